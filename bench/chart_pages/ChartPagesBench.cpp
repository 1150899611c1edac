// The indicator parameter page and the line-style page, both open in one property sheet, switched
// through the 44 indicator records of the shipped settings as the technical-settings dialog does
// when the selected indicator changes: the records are assigned, SetInitParam runs and each page's
// loading exchange fills its rows (labels, values, colours, widths and visibility). The reference
// sets the same texts, values, colours and visibility directly on plain Qt widgets (labels, line
// edits, check boxes, combo boxes and colour swatches). The sides take turns round by round so that
// both meet the same machine load. Prints the medians of 9 rounds per switch and their ratio.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ChartEngineEx/dialogs/DJipyoGeneralAttPage.h"
#include "ChartEngineEx/dialogs/DJipyoGeneralPage.h"
#include "platform/ui/DataExchange.h"

namespace {

// The table must yield exactly this many records or main stops with exit code 1. One round is 20
// passes over the 44 records, so 880 switches per side.
constexpr int kRecords = 44;
constexpr int kRounds = 9;
constexpr int kPassesPerRound = 20;
// Shared by both sides and raised on each switch, warm-up included. It is only printed at the end,
// which gives the work an observable result; the sides' shares are not compared.
long long checksum = 0;

struct Item {
    int kind;
    DJIPYOPROP record;
};

// Keeps empty parts, so "a||b" gives three parts and an empty text gives one empty part rather
// than none. Callers that need a count of zero therefore test for an empty text first.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        // On the last part end is npos, so the length is far larger than what remains, and substr
        // clamps it to the end of the text.
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// The 44 indicator records of the shipped settings (kinds, parameter labels and values, line
// labels, colours and widths), from the table the chart screen's settings tests read the shipped
// file into: "kind|name|labels|values|label:RGB(r,g,b):width;...", one record per line.
std::vector<Item> Records(const char* path) {
    // A file that cannot be opened gives no rows and so an empty list, which the count check in
    // main turns into an error.
    std::vector<Item> items;
    std::ifstream in(path);
    std::string row;
    while (std::getline(in, row)) {
        // getline removes only the line feed. With CRLF line ends the carriage return would
        // otherwise stay attached to the last field.
        if (!row.empty() && row.back() == '\r')
            row.pop_back();
        const std::vector<std::string> fields = Split(row, '|');
        // Blank and short rows are skipped without a message. A record without lines still passes
        // if it ends in "|", because Split then returns an empty fifth field.
        if (fields.size() < 5)
            continue;
        Item item;
        item.kind = std::atoi(fields[0].c_str());
        DJIPYOPROP& record = item.record;
        const std::vector<std::string> labels =
            fields[2].empty() ? std::vector<std::string>() : Split(fields[2], ',');
        const std::vector<std::string> values =
            fields[3].empty() ? std::vector<std::string>() : Split(fields[3], ',');
        // Up to six values are kept but only five labels, so a sixth value has no name. A list of
        // seven values gives a count of 6.
        record.m_Param.m_nCount = static_cast<int32_t>(std::min<size_t>(values.size(), 6));
        for (size_t p = 0; p < values.size() && p < 6; ++p) {
            record.m_Param.m_nValue[p] = std::atoi(values[p].c_str());
            if (p < labels.size() && p < 5)
                record.m_Param.m_strName[p] = labels[p];
        }
        const std::vector<std::string> lines =
            fields[4].empty() ? std::vector<std::string>() : Split(fields[4], ';');
        record.m_LineProps.m_nLineCnt = static_cast<int32_t>(std::min<size_t>(lines.size(), 5));
        for (size_t l = 0; l < lines.size() && l < 5; ++l) {
            const std::vector<std::string> parts = Split(lines[l], ':');
            DLINEPROP& line = record.m_LineProps.m_Line[l];
            line.m_strName = parts[0];
            int r = 0, g = 0, b = 0;
            // The colour is set only when all three numbers parse; otherwise the line keeps its
            // default. Red goes into the low byte: RGB(255,128,0) becomes 255 + 128 * 256 = 33023,
            // or 0x0080FF.
            if (parts.size() > 1 && std::sscanf(parts[1].c_str(), "RGB(%d,%d,%d)", &r, &g, &b) == 3)
                line.m_crLine = static_cast<COLORREF>(r | (g << 8) | (b << 16));
            if (parts.size() > 2)
                line.m_nThickness = std::max(1, std::atoi(parts[2].c_str()));
        }
        items.push_back(item);
    }
    return items;
}

// Makes exchange callable from OurPages, which runs the loading exchange itself.
struct General : chartpages::DJipyoGeneral {
    using DJipyoGeneral::exchange;
};
struct Attribute : chartpages::DJipyoGeneralAtt {
    using DJipyoGeneralAtt::exchange;
};

struct OurPages {
    OurPages() {
        sheet.addPage(general);
        sheet.addPage(attribute);
        // Both pages are activated once before Switch first dereferences their windows; page 0 is
        // left active.
        sheet.setActivePage(1);
        sheet.setActivePage(0);
    }
    // The order matters: kind, record and minimum are in place before SetInitParam, and the
    // exchange then copies the page's resulting state to its controls.
    void Switch(const Item& item) {
        general.m_nJipyoKind = item.kind;
        general.m_JipyoProp = item.record;
        general.SetMinJipyoParam(item.kind == 21 ? 5 : 1);
        general.SetInitParam();
        platform::ui::DataExchange generalDx(*general.window(),
                                             platform::ui::ExchangeDirection::ToControls);
        general.exchange(generalDx);
        attribute.m_nJipyoKind = item.kind;
        attribute.m_JipyoProp = item.record;
        attribute.SetInitParam();
        platform::ui::DataExchange lineDx(*attribute.window(),
                                          platform::ui::ExchangeDirection::ToControls);
        attribute.exchange(lineDx);
        checksum += general.m_nMaxParam;
    }
    General general;
    Attribute attribute;
    // Declared after the pages, so it is destroyed before them and never outlives a page it was
    // given.
    platform::ui::PropertySheet sheet{"テクニカル設定"};
};

// The child widgets belong to window, which deletes them, so the raw pointers need no cleanup. No
// layout is set, so switching visibility causes no layout pass here.
struct ReferencePages {
    ReferencePages() {
        for (int r = 0; r < 5; ++r) {
            use[r] = new QCheckBox(&window);
            label[r] = new QLabel(&window);
            edit[r] = new QLineEdit(&window);
            lineLabel[r] = new QLabel(&window);
            colour[r] = new QPushButton(&window);
            width[r] = new QComboBox(&window);
            // Widths 1 to 5 are added in order, so thickness n sits at index n - 1, which Switch
            // relies on.
            for (int w = 1; w <= 5; ++w)
                width[r]->addItem(QString::number(w));
        }
        cloud = new QCheckBox(&window);
        window.resize(400, 300);
        window.show();
    }
    void Switch(const Item& item) {
        const DJIPYOPROP& record = item.record;
        // Only five rows exist, so a record with six values shows the first five.
        const int rows = std::min(record.m_Param.m_nCount, 5);
        const int lines = std::min(record.m_LineProps.m_nLineCnt, 5);
        for (int r = 0; r < 5; ++r) {
            use[r]->setVisible(false);
            label[r]->setVisible(r < rows);
            edit[r]->setVisible(r < rows);
            if (r < rows) {
                edit[r]->setText(QString::number(record.m_Param.m_nValue[r]));
                label[r]->setText(QString::fromStdString(record.m_Param.m_strName[r]));
            }
            // Colour, name and width are set for all five rows, even the hidden ones, whereas
            // parameter texts are set only for visible rows.
            const DLINEPROP& line = record.m_LineProps.m_Line[r];
            lineLabel[r]->setVisible(r < lines);
            colour[r]->setVisible(r < lines);
            width[r]->setVisible(r < lines);
            lineLabel[r]->setText(QString::fromStdString(line.m_strName));
            QPalette palette = colour[r]->palette();
            // Unpacks in the order Records packed: 0x0080FF gives red 255, green 128, blue 0.
            palette.setColor(QPalette::Button,
                             QColor(line.m_crLine & 0xFF, (line.m_crLine >> 8) & 0xFF,
                                    (line.m_crLine >> 16) & 0xFF));
            colour[r]->setPalette(palette);
            width[r]->setCurrentIndex(line.m_nThickness - 1);
        }
        cloud->setVisible(item.kind == 31);
        // The box is shown for kind 31 alone, and is checked there when the fourth value is 0.
        cloud->setChecked(item.kind == 31 && record.m_Param.m_nValue[3] == 0);
        checksum += item.kind == 1 || item.kind == 2 || item.kind == 73 ? 900 : 150;
    }
    QWidget window;
    std::array<QCheckBox*, 5> use{};
    std::array<QLabel*, 5> label{};
    std::array<QLineEdit*, 5> edit{};
    std::array<QLabel*, 5> lineLabel{};
    std::array<QPushButton*, 5> colour{};
    std::array<QComboBox*, 5> width{};
    QCheckBox* cloud = nullptr;
};

// Returns the mean time of one switch in microseconds. The list must not be empty, as its size is
// part of the divisor.
template <typename Pages>
double MicrosPerSwitch(Pages& pages, const std::vector<Item>& items) {
    const auto start = std::chrono::steady_clock::now();
    for (int pass = 0; pass < kPassesPerRound; ++pass)
        for (const Item& item : items)
            pages.Switch(item);
    // Runs inside the timed span, so the events queued by the switches, such as repaints, are
    // counted too. It runs once per round, so its cost is spread over all 880 switches.
    QApplication::processEvents();
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    return took.count() / (kPassesPerRound * static_cast<double>(items.size()));
}

// Takes a copy, so the caller's list keeps its order. Nine rounds give index 4, the true middle;
// the list must not be empty.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const char* table = argc > 1 ? argv[1] : KX_INDICATOR_TABLE;
    const std::vector<Item> items = Records(table);
    if (items.size() != kRecords) {
        std::fprintf(stderr, "%s: %zu indicator records, expected %d\n", table, items.size(),
                     kRecords);
        return 1;
    }
    OurPages ours;
    ours.sheet.show();
    ReferencePages reference;
    // Handles the events of first showing both windows before anything is timed.
    QApplication::processEvents();
    // One untimed round per side as warm-up; the returned times are dropped.
    MicrosPerSwitch(ours, items);
    MicrosPerSwitch(reference, items);
    std::vector<double> oursTimes, referenceTimes;
    for (int round = 0; round < kRounds; ++round) {
        oursTimes.push_back(MicrosPerSwitch(ours, items));
        referenceTimes.push_back(MicrosPerSwitch(reference, items));
    }
    const double oursMedian = Median(oursTimes);
    const double referenceMedian = Median(referenceTimes);
    std::printf("parameter and line pages, SetInitParam and loading exchange: %.1f us per record\n",
                oursMedian);
    std::printf("plain Qt widgets, same texts, values and visibility:        %.1f us per record\n",
                referenceMedian);
    std::printf("ratio %.2f (goal at most 3)   [checksum %lld]\n", oursMedian / referenceMedian,
                checksum);
    return 0;
}
