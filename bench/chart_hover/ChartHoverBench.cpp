// Pointer moves with the cross cursor on over a 1,280 x 800 chart window, two ways. Ours: a
// chart window (2,000 shown daily candles, three moving averages and Bollinger bands in the
// price pane, volume and MACD panes below) shown offscreen, each move delivered as a mouse event
// and the repaint it asks for run (the cross erased and drawn again with XOR on the front
// image, the value tips and data tip updated). The reference does the same pixels by hand: the
// old cross XORed off and the new one on, and the strips they cover copied to a second image as
// the window's repaint copies them to its backing store; and the same texts: the three value
// tips' texts (the price on both scales, the bar's date) and, where the window shows a data tip
// for a new bar, the fifteen rows it lists (the bar's date and prices, the three averages and
// the Bollinger lines, whose values are worked out by hand once before timing as the chart works
// out its indicators when it loads), formatted and painted with QPainter into images of tip
// size. The reference paints each tip the cheapest honest way: its background and labels are
// painted once before timing, and per move the kept background is copied in and only the values
// are drawn.
// After a warm-up the sides run interleaved round by round; prints min, median and max of each
// and the ratio of the medians (goal at most 2).

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ChartEngineEx/canvas/CCanvas.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartWindowBench.h"
#include "Rounds.h"
#include "SameCpu.h"
#include "TextPanel.h"
#include "platform/core/QtMessagePump.h"

namespace {

constexpr int kBars = 2000;
constexpr int kMovesPerRound = 1000;
constexpr int kRounds = 10;  // 10,000 moves per side

DJIPYOPROP Indicator(int32_t p1, int32_t p2, int32_t count) {
    DJIPYOPROP prop;
    prop.m_Param.m_nValue = {p1, p2, 0, 20, 0, 0};
    prop.m_Param.m_nCount = count;
    return prop;
}

// The price and volume panes with three moving averages and Bollinger bands over the candles
// and a MACD pane below.
void Load(kxbench::ShownChart& chart) {
    chart.LoadPriceAndVolume(kxbench::MakeDailyBars(kBars));
    CCanvas& canvas = chart.canvas;
    const int32_t series = chart.series;
    const int32_t pricePane = chart.pricePane;
    for (const int32_t period : {5, 25, 75}) {
        canvas.AddJipyo(2, 0, Indicator(period, 999, 1), series, pricePane, 0);
    }
    DJIPYOPROP bollinger = Indicator(20, 1, 4);
    bollinger.m_Param.m_nValue[2] = 2;
    bollinger.m_Param.m_nValue[3] = 3;
    canvas.AddJipyo(13, 0, bollinger, series, pricePane, 0);
    DJIPYOPROP macd = Indicator(12, 26, 2);
    macd.m_Param.m_nValue[2] = 9;
    canvas.AddJipyo(33, 0, macd, series, 9, 1);
    chart.FinishLoad();
}

}  // namespace

int main(int argc, char** argv) {
    const int cpu = kxbench::KeepOnCurrentCpu();
    QApplication app(argc, argv);
    platform::QtMessagePump pump;
    kxbench::ShownChart window;
    Load(window);
    CCanvas& canvas = window.canvas;
    canvas.SetChartCrossCursor(1);
    canvas.PaintNow();
    QApplication::processEvents();

    const platform::ui::Rect plot = canvas.GetRegion(0)->GetCalcuRegionRect();
    const platform::ui::Rect chart = canvas.m_rcChart;
    std::vector<QPoint> moves;
    for (int i = 0; i < kMovesPerRound; ++i) {
        moves.emplace_back(plot.left + 20 + (i * 37) % (plot.width() - 40),
                           plot.top + 10 + (i * 23) % (plot.height() - 20));
    }
    const int composedBefore = canvas.m_nComposeCount;

    size_t next = 0;
    auto ours = [&] {
        const QPoint at = moves[next++ % moves.size()];
        QMouseEvent event(QEvent::MouseMove, QPointF(at), QPointF(canvas.mapToGlobal(at)),
                          Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&canvas, &event);
        QApplication::processEvents();
    };

    // The reference: the same pixels by hand. Per move the old cross is XORed off and the new one
    // on (each pixel under the lines inverted once, as the chart's XOR pen leaves them) on a copy
    // of the picture, and the strips those lines cover are copied to a second image, as the
    // window's repaint copies its flushed strips from the front image to the backing store.
    QImage shown = canvas.FrontSurface().image().copy().convertToFormat(QImage::Format_RGB32);
    QImage store(shown.size(), shown.format());
    store.fill(Qt::black);
    const int width = shown.width();
    const int height = shown.height();
    // Rows by address, as code that owns its pixels walks them.
    auto* pixels = reinterpret_cast<uint32_t*>(shown.bits());
    auto* stored = reinterpret_cast<uint32_t*>(store.bits());
    const auto stride = static_cast<size_t>(shown.bytesPerLine() / 4);
    const auto storeStride = static_cast<size_t>(store.bytesPerLine() / 4);
    const int left = std::max(0, chart.left);
    const int right = std::min(width - 1, chart.right);
    const int firstRow = std::max(0, chart.top);
    const int lastRow = std::min(height - 1, chart.bottom);
    auto xorPixels = [&](const QPoint pt) {
        uint32_t* row = pixels + static_cast<size_t>(pt.y()) * stride;
        for (int x = left; x <= right; ++x) {
            row[x] ^= 0x00FFFFFFu;
        }
        uint32_t* column = pixels + static_cast<size_t>(firstRow) * stride + pt.x();
        for (int y = firstRow; y <= lastRow; ++y, column += stride) {
            *column ^= 0x00FFFFFFu;
        }
    };
    auto copyStrips = [&](const QPoint pt) {
        std::memcpy(stored + static_cast<size_t>(pt.y()) * storeStride + left,
                    pixels + static_cast<size_t>(pt.y()) * stride + left,
                    sizeof(uint32_t) * static_cast<size_t>(right - left + 1));
        const uint32_t* from = pixels + static_cast<size_t>(firstRow) * stride + pt.x();
        uint32_t* to = stored + static_cast<size_t>(firstRow) * storeStride + pt.x();
        for (int y = firstRow; y <= lastRow; ++y, from += stride, to += storeStride) {
            *to = *from;
        }
    };
    // The texts the move shows, painted as a bare program would: the price under the pointer on
    // both scales and the bar's date in the three value tips, and the rows of the data tip on the
    // moves where the chart window shows one for a new bar (found by a pass of the window over
    // the moves before timing).
    std::vector<bool> dataTip(moves.size());
    for (size_t i = 0; i < moves.size(); ++i) {
        ours();
        dataTip[i] = canvas.ToolTip().isVisible();
    }
    next = 0;
    const kxbench::DailyBars bars = kxbench::MakeDailyBars(kBars);
    const CRegionCanvas& pane = *canvas.GetRegion(0);
    const double top = pane.GetMax() / 100000.0;
    const double range = (pane.GetMax() - pane.GetMin()) / 100000.0;
    kxbench::TextPanel leftTip(60, 18, 16), rightTip(60, 18, 16), timeTip(80, 18, 16);
    kxbench::TextPanel dataPanel(140, 15 * 16 + 4, 16);
    for (kxbench::TextPanel* tip : {&leftTip, &rightTip, &timeTip})
        tip->keepLabels({""});
    dataPanel.keepLabels({"日付", "始値", "高値", "安値", "終値", "5   ", "25  ", "75  ", "中心線",
                          "標準偏差+1σ", "標準偏差-1σ", "標準偏差+2σ", "標準偏差-2σ", "標準偏差+3σ",
                          "標準偏差-3σ"});
    auto dateText = [&](size_t bar) {
        char text[16];
        std::snprintf(text, sizeof text, "%04d/%02d/%02d", bars.dates[bar] / 10000,
                      bars.dates[bar] / 100 % 100, bars.dates[bar] % 100);
        return std::string(text);
    };
    auto shortDateText = [&](size_t bar) {
        char text[16];
        std::snprintf(text, sizeof text, "%02d/%02d/%02d", bars.dates[bar] / 10000 % 100,
                      bars.dates[bar] / 100 % 100, bars.dates[bar] % 100);
        return std::string(text);
    };
    // The data tip's indicator rows of every bar: the 5, 25 and 75-bar averages of the closes
    // and the 20-bar Bollinger lines (the average and 1, 2 and 3 standard deviations either
    // side), each over the bar and the older bars before it (the bars are newest first).
    struct Lines {
        double averages[3];
        double centre;
        double deviation;
    };
    std::vector<Lines> lines(kBars);
    const auto averageOf = [&](size_t bar, size_t period) {
        double sum = 0;
        size_t n = 0;
        for (size_t k = bar; k < bars.close.size() && n < period; ++k, ++n) {
            sum += bars.close[k] / 100000.0;
        }
        return n == 0 ? 0.0 : sum / static_cast<double>(n);
    };
    for (size_t bar = 0; bar < static_cast<size_t>(kBars); ++bar) {
        Lines& l = lines[bar];
        l.averages[0] = averageOf(bar, 5);
        l.averages[1] = averageOf(bar, 25);
        l.averages[2] = averageOf(bar, 75);
        l.centre = averageOf(bar, 20);
        double squares = 0;
        size_t n = 0;
        for (size_t k = bar; k < bars.close.size() && n < 20; ++k, ++n) {
            const double d = bars.close[k] / 100000.0 - l.centre;
            squares += d * d;
        }
        l.deviation = n == 0 ? 0.0 : std::sqrt(squares / static_cast<double>(n));
    }
    auto priceText = [](double value) {
        char text[24];
        std::snprintf(text, sizeof text, "%.3f", value);
        return std::string(text);
    };
    auto paintTexts = [&](QPoint at, size_t index, size_t lastBar) {
        const size_t bar = static_cast<size_t>(at.x() - plot.left) * kBars / plot.width();
        const std::string price =
            priceText(top - range * (at.y() - plot.top) / std::max(1, plot.height()));
        leftTip.paintValues({price});
        rightTip.paintValues({price});
        timeTip.paintValues({dateText(bar)});
        if (dataTip[index] && bar != lastBar) {
            const Lines& l = lines[bar];
            dataPanel.paintValues(
                {shortDateText(bar), priceText(bars.open[bar] / 100000.0),
                 priceText(bars.high[bar] / 100000.0), priceText(bars.low[bar] / 100000.0),
                 priceText(bars.close[bar] / 100000.0), priceText(l.averages[0]),
                 priceText(l.averages[1]), priceText(l.averages[2]), priceText(l.centre),
                 priceText(l.centre + l.deviation), priceText(l.centre - l.deviation),
                 priceText(l.centre + 2 * l.deviation), priceText(l.centre - 2 * l.deviation),
                 priceText(l.centre + 3 * l.deviation), priceText(l.centre - 3 * l.deviation)});
        }
        kxbench::Keep(rightTip.image().constBits());
        return bar;
    };
    QPoint last(-1, -1);
    size_t lastBar = kBars;
    size_t bare = 0;
    auto reference = [&] {
        const size_t index = bare++ % moves.size();
        const QPoint at = moves[index];
        if (last.x() >= 0) {
            xorPixels(last);
        }
        xorPixels(at);
        if (last.x() >= 0) {
            copyStrips(last);
        }
        copyStrips(at);
        last = at;
        lastBar = paintTexts(at, index, lastBar);
        kxbench::Keep(store.constBits());
    };

    kxbench::Rounds rounds("time per pointer move", "us", 1e6);
    rounds.add("chart window", kxbench::Timed(kMovesPerRound, ours));
    rounds.add("same pixels by hand + copies + tips", kxbench::Timed(kMovesPerRound, reference));
    rounds.run(kRounds);
    if (cpu >= 0)
        std::printf("both sides run on processor %d\n", cpu);
    rounds.print();
    const double ratio =
        rounds.median("chart window") / rounds.median("same pixels by hand + copies + tips");
    std::printf("ratio (chart window / same pixels by hand): %.2f\n", ratio);
    std::printf("  goal: at most 2 -> %s\n", ratio <= 2.0 ? "met" : "NOT met");
    std::printf("pictures composed during the moves: %d\n",
                canvas.m_nComposeCount - composedBefore);
    return 0;
}
