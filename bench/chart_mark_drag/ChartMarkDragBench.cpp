// Pointer moves of an order mark dragged to a new price, with the data window shown, over a
// 1,280 x 800 chart window, two ways. Ours: a chart window (2,000 shown daily candles, volume)
// shown offscreen, the mark's icon pressed, then each move delivered as a mouse event with the
// left button held: the data window follows the bar under the pointer, the XOR price line is
// erased and drawn again on the front image, the price tip is updated. The reference: the same
// old and new price lines XORed by hand, the rows they cover copied as the repaint copies them,
// plus the data window's six texts (date, four prices, volume) formatted for a new bar under the
// pointer and painted with QPainter into a picture of the data window's size, and the price tip's
// text formatted and painted into a tip picture. After a warm-up the sides run interleaved round
// by round; prints min, median and max of each and the ratio of the medians (goal at most 2).

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ChartEngineEx/canvas/CCanvas.h"
#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/marks/PaneMarks.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartWindowBench.h"
#include "Rounds.h"
#include "TextPanel.h"
#include "platform/core/QtMessagePump.h"

namespace {

constexpr int kBars = 2000;
constexpr int kMovesPerRound = 1000;
constexpr int kRounds = 10;  // 10,000 moves per side

CChartOrderInfo Order(int32_t price) {
    CChartOrderInfo o;
    o.m_strOrderNo = "O1";
    o.m_strCompositeType = "0";
    o.m_strOrderStatus = "1";
    o.m_strBuySell = "3";
    o.m_strNewSettle = "0";
    o.m_strOrderType = "0";
    o.m_lLimitPrice = price;
    o.m_strOrderQty = "2";
    o.m_strOrderDateTime = "2026/12/20 10:00:00";
    o.m_strChangeable = "1";
    o.m_strBuySellName = "買";
    o.m_strNewSettleName = "新規";
    o.m_strExecCondName = "指値";
    o.m_strStatusName = "有効";
    return o;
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
    kxbench::ShownChart chart;
    const kxbench::DailyBars bars = kxbench::MakeDailyBars(kBars);
    chart.LoadPriceAndVolume(bars);
    chart.FinishLoad();
    CCanvas& canvas = chart.canvas;
    canvas.SetCurrentValue(15000000, 100000, 0, 0, 0, 0, 0, "", 3, 0, 0, 99999999);
    canvas.SetPositionInfo(0);
    canvas.m_Properties.m_OrderLineProp.m_nDispOption |= 1;
    // The data window on, as its bottom-bar command turns it on.
    platform::MessageQueue::ui().send(canvas.handle(), chartmsg::kCommand, 2010, 0);
    canvas.PaintNow();
    QApplication::processEvents();
    CRegionCanvas& main = *canvas.GetRegion(0);
    const CChartOrderInfo order = Order((main.GetMax() + main.GetMin()) / 2);
    canvas.SetOrderInfoList({&order});
    canvas.PaintNow();
    QApplication::processEvents();
    const CPositionInfo& mark = *canvas.m_arrChartPosition.at(0);
    const platform::ui::Point icon =
        panemarks::DrawingToClient(main, {mark.m_nIconX, mark.m_nIconY});
    const QPoint press(icon.x, icon.y);
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(press), QPointF(canvas.mapToGlobal(press)),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &down);
    QApplication::processEvents();
    Move(canvas, press + QPoint(0, -5));  // vertical first: a price drag
    if (canvas.m_nModifyPosKind != 1) {
        std::fprintf(stderr, "the press did not start a price drag\n");
        return 1;
    }

    const platform::ui::Rect plot = main.GetCalcuRegionRect();
    std::vector<QPoint> moves;
    for (int i = 0; i < kMovesPerRound; ++i) {
        moves.emplace_back(plot.left + 20 + (i * 37) % (plot.width() - 40),
                           plot.top + 10 + (i * 23) % (plot.height() - 20));
    }
    const int composedBefore = canvas.m_nComposeCount;
    size_t next = 0;
    auto ours = [&] { Move(canvas, moves[next++ % moves.size()]); };

    // The reference: the same pixels by hand. The old price line is XORed off and the new one on
    // (each pixel inverted once), the rows they cover are copied to a second image as the
    // window's repaint copies its flushed strips to the backing store, and the data window's
    // texts of the bar under the pointer are formatted.
    QImage shown = canvas.FrontSurface().image().copy().convertToFormat(QImage::Format_RGB32);
    QImage store(shown.size(), shown.format());
    store.fill(Qt::black);
    const platform::ui::Rect pane = main.GetRegionRect();
    const int left = std::max(0, pane.left);
    const int right = std::min(shown.width() - 1, pane.right);
    auto xorRow = [&](int y) {
        auto* row = reinterpret_cast<uint32_t*>(shown.scanLine(y));
        for (int x = left; x <= right; ++x) {
            row[x] ^= 0x00FFFFFFu;
        }
    };
    auto copyRow = [&](int y) {
        std::memcpy(reinterpret_cast<uint32_t*>(store.scanLine(y)) + left,
                    reinterpret_cast<const uint32_t*>(shown.constScanLine(y)) + left,
                    sizeof(uint32_t) * static_cast<size_t>(right - left + 1));
    };
    // The data window's values painted into a picture of its size when the bar changes, and
    // the price tip's text ("指値:before→指値:after") formatted and painted into a tip picture.
    kxbench::TextPanel dataWindow(155, 6 * 18 + 2, 18);
    kxbench::TextPanel priceTip(190, 20, 18);
    const double top = main.GetMax() / 100000.0;
    const double range = (main.GetMax() - main.GetMin()) / 100000.0;
    char before[24];
    std::snprintf(before, sizeof before, "%.3f", order.m_lLimitPrice / 100000.0);
    const std::string condition = order.m_strExecCondName;
    int lastY = -1;
    size_t lastBar = kBars;
    size_t bare = 0;
    std::vector<std::string> texts(6);
    auto reference = [&] {
        const QPoint at = moves[bare++ % moves.size()];
        if (lastY >= 0) {
            xorRow(lastY);
            copyRow(lastY);
        }
        xorRow(at.y());
        copyRow(at.y());
        lastY = at.y();
        char after[24];
        std::snprintf(after, sizeof after, "%.3f",
                      top - range * (at.y() - plot.top) / std::max(1, plot.height()));
        priceTip.paint({{"", condition + ":" + before + "→" + condition + ":" + after}});
        kxbench::Keep(priceTip.image().constBits());
        const size_t bar = static_cast<size_t>(at.x() - plot.left) * kBars / plot.width();
        if (bar == lastBar) {
            kxbench::Keep(store.constBits());
            return;
        }
        lastBar = bar;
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
        dataWindow.paint({{"日付", texts[0]},
                          {"始値", texts[1]},
                          {"高値", texts[2]},
                          {"安値", texts[3]},
                          {"終値", texts[4]},
                          {"出来高", texts[5]}});
        kxbench::Keep(store.constBits());
        kxbench::Keep(dataWindow.image().constBits());
    };

    kxbench::Rounds rounds("time per pointer move of a dragged mark", "us", 1e6);
    rounds.add("chart window", kxbench::Timed(kMovesPerRound, ours));
    rounds.add("same pixels by hand + painted texts", kxbench::Timed(kMovesPerRound, reference));
    rounds.run(kRounds);
    rounds.print();
    const double ratio =
        rounds.median("chart window") / rounds.median("same pixels by hand + painted texts");
    std::printf("ratio (chart window / same pixels by hand): %.2f\n", ratio);
    std::printf("  goal: at most 2 -> %s\n", ratio <= 2.0 ? "met" : "NOT met");
    std::printf("pictures composed during the drag: %d\n", canvas.m_nComposeCount - composedBefore);
    return 0;
}
