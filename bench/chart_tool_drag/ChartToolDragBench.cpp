// Pointer moves of a trend line dragged by its body, with the data window shown, over a
// 1,280 x 800 chart window, two ways. Ours: a chart window (2,000 shown daily candles, volume)
// shown offscreen, a trend line drawn from its command by a press, a move and a release, its
// middle pressed, then each move delivered as a mouse event with the left button held: the data
// window follows the bar under the pointer, the line's XOR outline is erased and drawn again on
// the front image at the shifted points. The reference: bare QPainter with the XOR composition
// drawing the same old and new segments per move, plus the data window's six texts (date, four
// prices, volume) formatted for the bar under the pointer.
// After a warm-up the sides run interleaved round by round; prints min, median and max of each
// and the ratio of the medians (goal at most 2).

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <cstdio>
#include <string>
#include <vector>

#include "ChartEngineEx/canvas/CCanvas.h"
#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/tools/CTrendInfo.h"
#include "Rounds.h"
#include "platform/core/QtMessagePump.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kBars = 2000;
constexpr int kMovesPerRound = 1000;
constexpr int kRounds = 10;  // 10,000 moves per side

struct Bars {
    std::vector<int32_t> dates, open, high, low, close, volume;
};

Bars MakeBars() {
    Bars b;
    int32_t y = 2026, m = 12, d = 28;
    int32_t price = 15000000;
    for (int32_t i = 0; i < kBars; ++i) {
        b.dates.push_back(y * 10000 + m * 100 + d);
        if (--d == 0) {
            d = 28;
            if (--m == 0) {
                m = 12;
                --y;
            }
        }
        const int32_t step = ((i * 7919) % 41) - 20;
        b.open.push_back(price);
        price += step * 100;
        b.close.push_back(price);
        b.high.push_back(std::max(b.open.back(), price) + 300);
        b.low.push_back(std::min(b.open.back(), price) - 300);
        b.volume.push_back(100 + (i * 37) % 900);
    }
    return b;
}

void Load(CCanvas& canvas, Bars& b) {
    canvas.StopDraw();
    const int32_t time = canvas.AddTime(b.dates.data(), kBars, 2, 0, 0);
    const int32_t series =
        canvas.AddData(b.open.data(), b.high.data(), b.low.data(), b.close.data(), kBars, 0, time,
                       0, 100000, "USD/JPY", 3, 0, 0, 0, "USDJPY", 0);
    const int32_t vol =
        canvas.AddData(b.volume.data(), kBars, 0, time, 1, 1, "出来高", 0, 0, 0, 0, "", 0);
    const int32_t pricePane = canvas.AddRegion(0, 1, 0);
    const int32_t volumePane = canvas.AddRegion(0, 1, 1);
    DALLPROP prop;
    canvas.AddDrawObject(pricePane, series, 1, 0, &prop, 0, 0, "USDJPY");
    canvas.AddDrawObject(volumePane, vol, 3, 0, &prop, 0, 0, "");
    canvas.StartDraw();
    canvas.SetDispCnt(kBars);
    canvas.CalcXScale();
    canvas.SetAutoScale();
}

void Send(CCanvas& canvas, QEvent::Type type, QPoint at, Qt::MouseButton button,
          Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), QPointF(canvas.mapToGlobal(at)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(&canvas, &event);
    QApplication::processEvents();
}

void Move(CCanvas& canvas, QPoint at) {
    QMouseEvent event(QEvent::MouseMove, QPointF(at), QPointF(canvas.mapToGlobal(at)), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &event);
    QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::QtMessagePump pump;
    QWidget parent;
    parent.resize(kWidth, kHeight);
    CCanvas canvas;
    canvas.SetToolBarNeed(0);
    canvas.Create(&parent);
    canvas.setGeometry(0, 0, kWidth, kHeight);
    parent.show();
    parent.activateWindow();
    QApplication::processEvents();
    Bars bars = MakeBars();
    Load(canvas, bars);
    // The data window on, as its bottom-bar command turns it on.
    platform::MessageQueue::ui().send(canvas.handle(), chartmsg::kCommand, 2010, 0);
    canvas.PaintNow();
    QApplication::processEvents();
    CRegionCanvas& main = *canvas.GetRegion(0);
    const platform::ui::Rect plot = main.GetCalcuRegionRect();

    // A trend line drawn as a person draws it: its command, then a drag across the price pane.
    platform::MessageQueue::ui().send(canvas.handle(), chartmsg::kCommand, 32786, 0);
    QApplication::processEvents();
    const QPoint a(plot.left + plot.width() / 4, plot.top + plot.height() / 3);
    const QPoint b(plot.left + plot.width() / 2, plot.top + 2 * plot.height() / 3);
    Send(canvas, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    Move(canvas, (a + b) / 2);
    Move(canvas, b);
    Send(canvas, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
    canvas.PaintNow();
    QApplication::processEvents();
    if (main.GetTrendCount() != 1) {
        std::fprintf(stderr, "the drag did not draw a trend line\n");
        return 1;
    }
    platform::ui::Point p1, p2, p3;
    int32_t kind = 0;
    main.GetTrendPoints(main.GetTrendList().front().get(), canvas.m_nStartIndex,
                        canvas.m_nStartIndex + canvas.m_nDispCnt - 1, canvas.m_fXScale, p1, p2, p3,
                        kind);
    const QPoint middle((p1.x + p2.x) / 2, (p1.y + p2.y) / 2);
    Send(canvas, QEvent::MouseButtonPress, middle, Qt::LeftButton, Qt::LeftButton);
    if (canvas.m_bTrendDragging == 0) {
        std::fprintf(stderr, "the press did not grab the line\n");
        return 1;
    }

    std::vector<QPoint> moves;
    for (int i = 0; i < kMovesPerRound; ++i) {
        moves.emplace_back(plot.left + 20 + (i * 37) % (plot.width() - 40),
                           plot.top + 10 + (i * 23) % (plot.height() - 20));
    }
    const int composedBefore = canvas.m_nComposeCount;
    size_t next = 0;
    auto ours = [&] { Move(canvas, moves[next++ % moves.size()]); };

    // The reference: the old segment off and the new one on with XOR, shifted by the pointer's
    // step, and the data window's texts of the bar under the pointer.
    QImage shown = canvas.FrontSurface().image().copy();
    QPoint from(p1.x, p1.y);
    QPoint to(p2.x, p2.y);
    QPoint last = middle;
    bool drawn = false;
    size_t bare = 0;
    std::vector<std::string> texts(6);
    auto reference = [&] {
        const QPoint at = moves[bare++ % moves.size()];
        {
            QPainter p(&shown);
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            p.setPen(QPen(Qt::white, 1, Qt::DotLine));
            if (drawn) {
                p.drawLine(from, to);
            }
            from += at - last;
            to += at - last;
            last = at;
            p.drawLine(from, to);
            drawn = true;
        }
        const size_t bar = static_cast<size_t>(at.x() - plot.left) * kBars / plot.width();
        char text[32];
        std::snprintf(text, sizeof text, "%02d/%02d/%02d", bars.dates[bar] / 10000 % 100,
                      bars.dates[bar] / 100 % 100, bars.dates[bar] % 100);
        texts[0] = text;
        const int32_t* values[] = {bars.open.data(), bars.high.data(), bars.low.data(),
                                   bars.close.data()};
        for (size_t k = 0; k < 4; ++k) {
            std::snprintf(text, sizeof text, "%.3f", values[k][bar] / 100000.0);
            texts[k + 1] = text;
        }
        texts[5] = std::to_string(bars.volume[bar]);
        kxbench::Keep(shown.constBits());
        kxbench::Keep(texts.data());
    };

    kxbench::Rounds rounds("time per pointer move of a dragged trend line", "us", 1e6);
    rounds.add("chart window", kxbench::Timed(kMovesPerRound, ours));
    rounds.add("bare QPainter XOR + texts", kxbench::Timed(kMovesPerRound, reference));
    rounds.run(kRounds);
    rounds.print();
    const double ratio = rounds.median("chart window") / rounds.median("bare QPainter XOR + texts");
    std::printf("ratio (chart window / bare): %.2f\n", ratio);
    std::printf("  goal: at most 2 -> %s\n", ratio <= 2.0 ? "met" : "NOT met");
    std::printf("pictures composed during the drag: %d\n", canvas.m_nComposeCount - composedBefore);
    return 0;
}
