// A live price button repainted 1,000 times with a changing price (its three parts, rise and fall
// colours, frame and face) through CKXButton::Draw on a 120 x 48 image, against bare QPainter
// drawing the same face, frame and three texts at the same places with fonts resolved once. Both
// sides draw on the same image, allocated and touched first. After a warm-up round they run
// interleaved round by round; prints min, median and max of each and the ratio of the medians
// (ours over QPainter's; the goal is at most 1.5).

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/ControlMessages.h"
#include "Rounds.h"
#include "platform/core/AppPath.h"
#include "platform/ui/FontCache.h"
#include "platform/ui/PainterContext.h"
#include "platform/ui/WindowOps.h"

namespace {

constexpr int kRepaints = 1000;
constexpr int kRuns = 7;

std::vector<std::string> Prices() {
    std::vector<std::string> prices;
    for (int i = 0; i < kRepaints; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "%d.%03d", 110 + (i % 7), (i * 37) % 1000);
        prices.emplace_back(text);
    }
    return prices;
}

QColor Q(platform::ui::ColorRef c) {
    return QColor(platform::ui::RedOf(c), platform::ui::GreenOf(c), platform::ui::BlueOf(c));
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    platform::SetAppPathForTesting(KX_RESOURCES_DIR);
    ThemeManager()->ChangeThemeImage(0);

    using namespace platform::ui;
    QImage image(120, 48, QImage::Format_RGB32);
    image.fill(0);
    const std::vector<std::string> prices = Prices();

    Font font(LogicalFont::fromPoints("MS UI Gothic", 10));
    CKXButton button;
    button.resize(120, 48);
    button.SetColorIndex(21, 11);
    button.SetButtonDrawCurrency("USD/JPY");
    button.SetRealEffectType(1);
    SendToWidget(&button, kSetFontMessage, font.handle(), SetFontLParam(false, 2));

    const auto ours = [&] {
        for (const std::string& price : prices) {
            button.SetBidAsk(price);
            PainterContext dc(image);
            button.Draw(dc);
        }
    };

    // The reference: the same face, frame and parts with fonts resolved once.
    LogicalFont smallLogical = font.logical();
    smallLogical.weight = 700;
    smallLogical.face = "メイリオ";
    smallLogical.charSet = 238;
    LogicalFont bigLogical = smallLogical;
    bigLogical.weight = 800;
    bigLogical.height = static_cast<int32_t>(bigLogical.height * 2.4);
    const QFont small = ResolveFont(smallLogical).font;
    const QFont big = ResolveFont(bigLogical).font;
    const QFontMetrics smallMetrics(small);
    const QFontMetrics bigMetrics(big);
    const QColor face = Q(ThemeManager()->GetColor(11));
    const QColor frame = Q(ThemeManager()->GetColor(238));
    const QColor rise = Q(ThemeManager()->GetColor(24));
    const auto reference = [&] {
        for (const std::string& price : prices) {
            const QString text = QString::fromStdString(price);
            const QString head = text.left(text.size() - 3);
            const QString bigPart = text.mid(text.size() - 3, 2);
            const QString tail = text.right(1);
            QPainter p(&image);
            p.fillRect(0, 0, 120, 48, face);
            p.setPen(frame);
            p.drawRect(0, 0, 119, 47);
            p.setPen(rise);
            p.setFont(small);
            const int wh = smallMetrics.horizontalAdvance(head);
            const int wt = smallMetrics.horizontalAdvance(tail);
            p.setFont(big);
            const int wb = bigMetrics.horizontalAdvance(bigPart);
            const int x0 = (120 - wb - wt - wh) / 2;
            p.drawText(QRect(x0 + wh - 1, 0, 120, 38), Qt::AlignLeft | Qt::AlignBottom, bigPart);
            p.setFont(small);
            p.drawText(QRect(x0 - 2, 0, wh, 36), Qt::AlignRight | Qt::AlignBottom, head);
            p.drawText(QRect(x0 + wh - 1 + wb, 0, 120, 36), Qt::AlignLeft | Qt::AlignBottom, tail);
        }
    };
    kxbench::Rounds rounds("price button, " + std::to_string(kRepaints) + " repaints", "ms", 1e3);
    rounds.add("ours", kxbench::Timed(1, ours));
    rounds.add("QPainter", kxbench::Timed(1, reference));
    rounds.run(kRuns);
    rounds.print();
    const double ratio = rounds.printRatio("ours", "QPainter");
    std::printf("  goal: at most 1.5 -> %s\n", ratio <= 1.5 ? "met" : "NOT met");
    return 0;
}
