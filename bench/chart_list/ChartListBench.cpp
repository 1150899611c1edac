// A 200 x 6 chart list control (text, check-box, text-choice, colour, line-thickness and text
// cells, with the header's check images) painted whole into an offscreen image, against a
// QTableWidget of the same size holding the same texts, check states and colours, rendered into
// the same image. Both widgets are laid out and painted once before timing. After a warm-up round
// they run interleaved round by round; prints min, median and max of each and the ratio of the
// medians (ours over QTableWidget's; the goal is at most 1.5).

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QTableWidget>
#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "ChartEngineEx/controls/CXListCtrl.h"
#include "Rounds.h"
#include "platform/core/AppPath.h"

namespace {

constexpr int kRows = 200;
constexpr int kColumns = 6;
constexpr int kPaints = 5;
constexpr int kRuns = 9;
const int kWidths[kColumns] = {150, 70, 110, 80, 100, 90};
const char* const kCaptions[kColumns] = {"名前", "表示", "色名", "色", "線の太さ", "値"};

QColor Q(platform::ui::ColorRef c) {
    return QColor(platform::ui::RedOf(c), platform::ui::GreenOf(c), platform::ui::BlueOf(c));
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    platform::SetAppPathForTesting(KX_RESOURCES_DIR);
    using namespace platform::ui;
    using namespace chart_list;

    const std::vector<std::string> names{"赤", "青", "緑", "黄色", "紫"};
    const std::vector<std::string> none;
    const int width = [] {
        int w = 0;
        for (int c : kWidths)
            w += c;
        return w;
    }();
    const int height = CXListCtrl::kHeaderHeight + kRows * CXListCtrl::kRowHeight;
    auto colourOf = [](int row) { return Rgb(40 + row % 200, 200 - row % 150, (row * 37) % 256); };

    CXListCtrl list;
    list.resize(width, height);
    list.SetImageCheck();
    for (int c = 0; c < kColumns; ++c)
        list.InsertColumn(c, kCaptions[c], kWidths[c]);
    list.SetHeaderCheckedState(1, CaptionState::Unchecked);
    for (int r = 0; r < kRows; ++r) {
        list.InsertItem(r, "移動平均 " + std::to_string(r + 1));
        list.SetCheckbox(r, 1, r % 3 == 0 ? 0 : 1);
        list.SetComboBox(r, 2, ComboType::Text, &names, 5, r % 5);
        list.SetComboBox(r, 3, ComboType::Colour, &none, 1, 0, colourOf(r));
        list.SetComboBox(r, 4, ComboType::LineThickness, &none, 6, 0);
        list.SetItemLine(r, 4, r % 6);
        list.SetItemText(r, 5, std::to_string(100000 + r * 13));
    }

    QTableWidget table(kRows, kColumns);
    table.resize(width, height);
    table.verticalHeader()->hide();
    for (int c = 0; c < kColumns; ++c) {
        table.setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromUtf8(kCaptions[c])));
        table.setColumnWidth(c, kWidths[c]);
    }
    table.horizontalHeader()->setFixedHeight(CXListCtrl::kHeaderHeight);
    for (int r = 0; r < kRows; ++r) {
        table.setRowHeight(r, CXListCtrl::kRowHeight);
        for (int c = 0; c < kColumns; ++c) {
            auto* item = new QTableWidgetItem(QString::fromStdString(list.GetItemText(r, c)));
            const XListModel::CellColours colours = list.model().DrawColours(r, c);
            item->setBackground(Q(colours.background));
            item->setForeground(Q(colours.text));
            if (c == 1)
                item->setCheckState(list.GetCheckbox(r, 1) == 1 ? Qt::Checked : Qt::Unchecked);
            if (c == 3)
                item->setBackground(Q(colourOf(r)));
            if (c == 4)
                item->setText(QString::number(r % 6 + 1) + " px");
            table.setItem(r, c, item);
        }
    }

    QImage image(width, height, QImage::Format_RGB32);
    image.fill(0);
    list.render(&image);
    table.render(&image);

    const auto ours = [&] {
        for (int i = 0; i < kPaints; ++i)
            list.render(&image);
    };
    const auto reference = [&] {
        for (int i = 0; i < kPaints; ++i)
            table.render(&image);
    };
    kxbench::Rounds rounds("chart list 200 x 6, " + std::to_string(kPaints) + " whole paints", "ms",
                           1e3);
    rounds.add("ours", kxbench::Timed(1, ours));
    rounds.add("QTableWidget", kxbench::Timed(1, reference));
    rounds.run(kRuns);
    rounds.print();
    const double ratio = rounds.printRatio("ours", "QTableWidget");
    std::printf("  goal: at most 1.5 -> %s\n", ratio <= 1.5 ? "met" : "NOT met");
    return 0;
}
