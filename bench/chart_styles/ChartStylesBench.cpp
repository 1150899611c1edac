// The chart's series styles on one 1,600 x 600 image, two ways. Ours: the series objects draw
// 2,000 candles and two lines in a price pane and 2,000 volume bars in a volume pane through the
// drawing context over the image (the chart's paint of those panes, without scales). The
// reference: bare QPainter draws the same rectangles and lines, recorded once from the styles
// beforehand, with the same pixel rules (half-open rectangles, a line without its end point).
// The two pictures are compared first and the differing pixels printed; then after a warm-up the
// sides run interleaved round by round. Prints min, median and max per picture of each side and
// the ratio of the medians (ours over the reference: at most 1.3 is the goal).

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <variant>
#include <vector>

#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "ChartEngineEx/series/CTimeDataCell.h"
#include "Rounds.h"
#include "platform/ui/RecordingContext.h"
#include "platform/ui/Surfaces.h"

namespace {

using namespace platform::ui;

// At 1,600 pixels for 2,000 bars each bar gets 0.8 of a pixel, so neighbouring bars share pixel
// columns and many candles are drawn over each other.
constexpr int32_t kBars = 2000;
constexpr int32_t kWidth = 1600;
constexpr int32_t kHeight = 600;
const Rect kPricePlot{0, 0, kWidth, 440};
const Rect kVolumePlot{0, 450, kWidth, kHeight};
constexpr ColorRef kBack = Rgb(16, 24, 64);

// A series as the chart window loads one: a time axis without blanks and a data cell of a kind,
// its value arrays given oldest first and stored newest first.
struct Series {
    CTimeDataCell axis;
    CDataCell cell;
    // The length of the first array sets the bar count for the axis and for every AddData, so
    // arrays must not be empty and all its members must be at least that long.
    Series(CProperties* options, int32_t kind, const std::vector<std::vector<int32_t>>& arrays) {
        const auto n = static_cast<int32_t>(arrays.front().size());
        std::vector<int32_t> times(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            // Running numbers rather than calendar dates: slot 0 gets 20002100 and the last slot
            // 20000101 for 2,000 bars, so the times fall along the array just as the reversed
            // values do.
            times[static_cast<size_t>(i)] = 20000101 + (n - 1 - i);
        }
        axis.AddData(times.data(), n, 1, n);
        axis.SetTimeKind(CTimeDataCell::kIntraday);
        axis.SetPropPoint(options);
        cell.SetTimeDataCell(&axis);
        cell.SetPropSavePlace(options);
        cell.SetDataKind(kind);
        cell.SetScale(100, 2);
        int32_t a = 0;
        for (const auto& oldestFirst : arrays) {
            // Oldest first 10, 20, 30 becomes 30, 20, 10, which puts the newest value in slot 0
            // beside the newest time.
            std::vector<int32_t> newestFirst(oldestFirst.rbegin(), oldestFirst.rend());
            cell.AddData(newestFirst.data(), n, 0, a++, 1, n);
        }
        cell.m_nDataArrayCnt = a;
        cell.m_nDataCnt = n;
        cell.SetMinMax(n);
        // Slot n - 1 holds the oldest bar and slot 0 the newest, in line with the reversed arrays.
        cell.SetFrontBackIndex(n - 1, 0);
    }
};

// Sets an object up to show all kBars bars across the plot. The object keeps a bare pointer to the
// cell, so the cell must outlive it, and max must be greater than min because their difference is
// a divisor.
void Place(CDrawObject& object, CDataCell& cell, int32_t style, int32_t min, int32_t max,
           const Rect& plot) {
    object.m_pDataCell = &cell;
    object.m_nChartStyle = style;
    object.SetChartInit();
    object.SetTimeDataCnt(kBars);
    object.SetDrawStartP(0);
    object.SetDispCnt(kBars);
    object.SetXScale(static_cast<float>(plot.width()) / kBars);
    // Pixels per unit of value: the volume plot is 150 pixels high for a range of 0 to 400, which
    // gives 0.375.
    object.SetYScale(static_cast<float>(plot.height()) / static_cast<float>(max - min));
    object.SetMin(min);
    object.SetMax(max);
    object.SetMinMaxMask(object.GetMask());
}

// Owns the series and the objects that draw them. The series sit on the heap, so the cell
// addresses kept by the draw objects and the options stay valid, and being declared before the
// draw objects they are destroyed after them.
struct Chart {
    CProperties options;
    std::unique_ptr<Series> prices, fast, slow, volume;
    CDrawObject candles, fastLine, slowLine, bars;

    Chart() {
        // The four arrays are open, high, low and close, in that order.
        std::vector<std::vector<int32_t>> ohlc(4);
        std::vector<int32_t> vol, fastMa, slowMa;
        double close = 15000;
        double f = close, s = close;
        for (int32_t i = 0; i < kBars; ++i) {
            const double open = close;
            // Sine and cosine make the same prices on every run, and each bar opens at the close
            // before it. Bar 0 opens at 15000 and closes at 15035; its high is 15035 + 25 = 15060
            // and its low 15000 - 25 = 14975.
            close = open + 60.0 * std::sin(i * 0.13) + 35.0 * std::cos(i * 0.71);
            ohlc[0].push_back(static_cast<int32_t>(open));
            ohlc[1].push_back(static_cast<int32_t>(std::max(open, close) + 25 + i % 17));
            ohlc[2].push_back(static_cast<int32_t>(std::min(open, close) - 25 - i % 13));
            ohlc[3].push_back(static_cast<int32_t>(close));
            // Each average moves a fixed part of the way to the new close, a fifth for the fast
            // and a twenty-fifth for the slow one. After bar 0 they are 15007 and 15001.4, the
            // latter stored as 15001.
            f += (close - f) / 5;
            s += (close - s) / 25;
            fastMa.push_back(static_cast<int32_t>(f));
            slowMa.push_back(static_cast<int32_t>(s));
            // The result stays between 200 and 380, inside the fixed 0 to 400 range given to the
            // volume bars below.
            vol.push_back(200 + static_cast<int32_t>(180 * std::fabs(std::sin(i * 0.29))));
        }
        // The start values lie far outside the prices, so the first bar replaces both. Scanning
        // lows and highs is enough: opens and closes lie between them, and so do the averages,
        // which are blends of the first open and the closes.
        int32_t lo = 1 << 30, hi = -(1 << 30);
        for (int32_t i = 0; i < kBars; ++i) {
            lo = std::min(lo, ohlc[2][static_cast<size_t>(i)]);
            hi = std::max(hi, ohlc[1][static_cast<size_t>(i)]);
        }
        prices = std::make_unique<Series>(&options, 0, ohlc);
        fast = std::make_unique<Series>(&options, 2, std::vector<std::vector<int32_t>>{fastMa});
        slow = std::make_unique<Series>(&options, 2, std::vector<std::vector<int32_t>>{slowMa});
        volume = std::make_unique<Series>(&options, 1, std::vector<std::vector<int32_t>>{vol});
        options.m_pPriceDataCell = &prices->cell;
        // Candles and both lines must get the same limits, or equal prices would land at different
        // heights. The extra 50 keeps the extremes off the plot's edges.
        Place(candles, prices->cell, 1, lo - 50, hi + 50, kPricePlot);
        Place(fastLine, fast->cell, 0, lo - 50, hi + 50, kPricePlot);
        fastLine.GetLineProps()->m_Line[0].m_crLine = Rgb(255, 210, 60);
        Place(slowLine, slow->cell, 0, lo - 50, hi + 50, kPricePlot);
        slowLine.GetLineProps()->m_Line[0].m_crLine = Rgb(120, 220, 120);
        Place(bars, volume->cell, 3, 0, 400, kVolumePlot);
    }

    // The fill covers the whole image, so a repeated call does not build on the picture before it.
    // The order matters where shapes overlap: the lines go over the candles, the slow one last.
    void Draw(DrawingContext& dc) {
        dc.fillRect({0, 0, kWidth, kHeight}, kBack);
        candles.DrawChart(kPricePlot, &dc, 0, 0, kBack, 0);
        fastLine.DrawChart(kPricePlot, &dc, 0, 0, kBack, 0);
        slowLine.DrawChart(kPricePlot, &dc, 0, 0, kBack, 0);
        bars.DrawChart(kVolumePlot, &dc, 0, 0, kBack, 0);
    }
};

QColor Q(ColorRef c) {
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

// The recorded picture drawn with bare QPainter, with the drawing context's pixel rules for what
// the styles use: filled rectangles, rectangles with a one-pixel frame and a solid fill, and
// solid lines without their end point.
class Reference {
public:
    // Turns the recorded calls into plain operations once, colours included, so that Draw spends
    // its time on painting and not on sorting out call types. What it cannot replay is counted,
    // and main refuses to time anything unless that count is zero.
    explicit Reference(const std::vector<RecordedCall>& calls) {
        for (const RecordedCall& recorded : calls) {
            // The replay can only overwrite pixels, so a call that combines its colour with what
            // is already there has no equivalent here.
            if (recorded.rasterOp != RasterOp::CopyPen) {
                ++unsupported_;
                continue;
            }
            std::visit(
                [this, &recorded](const auto& call) {
                    using T = std::decay_t<decltype(call)>;
                    if constexpr (std::is_same_v<T, FillRectCall>) {
                        ops_.push_back({Op::Fill, call.rect, {}, {}, Q(call.color), 1});
                    } else if constexpr (std::is_same_v<T, FrameRectCall>) {
                        ops_.push_back({Op::Frame, call.rect, {}, {}, Q(call.color), 1});
                    } else if constexpr (std::is_same_v<T, RectangleCall>) {
                        if (call.brush.style == BrushStyle::Solid) {
                            const bool framed = call.pen.style != PenStyle::Null;
                            // A framed rectangle from 10 to 20 is filled on pixels 11 to 18, with
                            // the frame on 10 and 19. Without a frame the fill covers 10 to 18,
                            // because the last column and row are left out.
                            const Rect inner =
                                framed ? Rect{call.rect.left + 1, call.rect.top + 1,
                                              call.rect.right - 1, call.rect.bottom - 1}
                                       : Rect{call.rect.left, call.rect.top, call.rect.right - 1,
                                              call.rect.bottom - 1};
                            ops_.push_back({Op::Fill, inner, {}, {}, Q(call.brush.color), 1});
                        }
                        if (call.pen.style != PenStyle::Null) {
                            ops_.push_back({Op::Frame, call.rect, {}, {}, Q(call.pen.color), 1});
                        }
                    } else if constexpr (std::is_same_v<T, LineCall>) {
                        if (call.pen.style == PenStyle::Solid) {
                            ops_.push_back({Op::Line,
                                            {},
                                            call.from,
                                            call.to,
                                            Q(call.pen.color),
                                            call.pen.width});
                        } else {
                            ++unsupported_;
                        }
                    } else {
                        ++unsupported_;
                        std::fprintf(stderr, "unsupported call %zu\n", recorded.call.index());
                    }
                },
                recorded.call);
        }
    }

    void Draw(QImage& image) const {
        QPainter p(&image);
        p.fillRect(0, 0, kWidth, kHeight, Q(kBack));
        for (const OpRecord& op : ops_) {
            switch (op.kind) {
                case Op::Fill:
                    // A framed rectangle only two pixels wide or high has no inside, so its fill
                    // comes out empty and is skipped.
                    if (op.rect.right > op.rect.left && op.rect.bottom > op.rect.top) {
                        p.fillRect(op.rect.left, op.rect.top, op.rect.width(), op.rect.height(),
                                   op.color);
                    }
                    break;
                case Op::Frame: {
                    const Rect& r = op.rect;
                    // Four strips, each one pixel thick. The corners are painted twice, which
                    // changes nothing because the colour is opaque.
                    p.fillRect(r.left, r.top, r.width(), 1, op.color);
                    p.fillRect(r.left, r.bottom - 1, r.width(), 1, op.color);
                    p.fillRect(r.left, r.top, 1, r.height(), op.color);
                    p.fillRect(r.right - 1, r.top, 1, r.height(), op.color);
                    break;
                }
                case Op::Line:
                    Line(p, op);
                    break;
            }
        }
    }

    int unsupported() const { return unsupported_; }
    size_t size() const { return ops_.size(); }

private:
    enum class Op { Fill, Frame, Line };
    struct OpRecord {
        Op kind;
        Rect rect;
        Point from, to;
        QColor color;
        int32_t width;
    };

    static void Line(QPainter& p, const OpRecord& op) {
        const Point a = op.from;
        const Point b = op.to;
        // Wider pens go to Qt with its default cap, and the end point is not cut off.
        if (op.width > 1) {
            p.setPen(QPen(op.color, op.width));
            p.drawLine(a.x, a.y, b.x, b.y);
            return;
        }
        if (a.y == b.y) {  // a run without its end pixel
            if (a.x != b.x) {
                // From x 10 to 14 this fills 10 to 13; from 14 back to 10 it starts at min(14, 11)
                // = 11 and fills 11 to 14. Either way the four pixels leave out the end.
                p.fillRect(std::min(a.x, b.x + 1), a.y, std::abs(b.x - a.x), 1, op.color);
            }
            return;
        }
        if (a.x == b.x) {
            p.fillRect(a.x, std::min(a.y, b.y + 1), 1, std::abs(b.y - a.y), op.color);
            return;
        }
        // Towards larger x (wide lines) or larger y (steep ones) Qt's flat-ended line leaves the
        // end out itself; otherwise both ends are drawn and the end's column or row clipped off.
        const int32_t dx = b.x - a.x;
        const int32_t dy = b.y - a.y;
        // A line at exactly 45 degrees counts as wide, so its end is cut off by column.
        const bool wide = std::abs(dx) >= std::abs(dy);
        if ((wide && dx > 0) || (!wide && dy > 0)) {
            // Width 0 is Qt's cosmetic pen, one pixel wide under any transform.
            QPen pen(op.color, 0);
            pen.setCapStyle(Qt::FlatCap);
            p.setPen(pen);
            p.drawLine(a.x, a.y, b.x, b.y);
            return;
        }
        // Large enough to make the clip a half plane for any coordinate on this image, while its
        // double still fits an int.
        constexpr int32_t kFar = 1 << 24;
        p.save();
        // For a line from (10, 5) to (4, 3) the clip begins at x 5, so column 4 with the end point
        // is dropped. Save and restore keep this clip from cutting off the operations that follow.
        p.setClipRect(wide ? QRect(b.x + 1, -kFar, kFar, 2 * kFar)
                           : QRect(-kFar, b.y + 1, 2 * kFar, kFar));
        QPen pen(op.color, 0);
        pen.setCapStyle(Qt::SquareCap);
        p.setPen(pen);
        p.drawLine(a.x, a.y, b.x, b.y);
        p.restore();
    }

    std::vector<OpRecord> ops_;
    int unsupported_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    Chart chart;

    FixedPitchMeasurer measurer{6, 12};
    RecordingContext recorder({0, 0, kWidth, kHeight}, measurer);
    chart.Draw(recorder);
    const Reference reference(recorder.calls());

    MemorySurface ours({kWidth, kHeight}, kBack);
    // The same pixel format on both sides keeps conversion costs and rounding out of the
    // comparison. The image starts uninitialised, which is fine because the replay first fills all
    // of it.
    QImage theirs(kWidth, kHeight, ours.image().format());
    chart.Draw(ours.dc());
    reference.Draw(theirs);
    int64_t differing = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            differing += ours.image().pixel(x, y) != theirs.pixel(x, y) ? 1 : 0;
        }
    }
    std::printf(
        "2,000 candles, two lines and volume bars on %d x %d: %zu primitives, %d not "
        "replayable, %lld of %d pixels differ\n",
        kWidth, kHeight, reference.size(), reference.unsupported(),
        static_cast<long long>(differing), kWidth * kHeight);
    // One differing pixel is enough to stop with status 1 before timing; both pictures are saved
    // so that they can be looked at side by side.
    if (reference.unsupported() != 0 || differing != 0) {
        std::printf("the pictures differ: the comparison is not of the same work\n");
        ours.image().save("/tmp/chart_styles_ours.png");
        theirs.save("/tmp/chart_styles_reference.png");
        return 1;
    }

    kxbench::Rounds rounds("time per picture", "ms", 1e3);
    rounds.add("series styles", kxbench::Timed(20, [&] { chart.Draw(ours.dc()); }));
    rounds.add("bare QPainter", kxbench::Timed(20, [&] { reference.Draw(theirs); }));
    rounds.run(9);
    rounds.print();
    const double ratio = rounds.printRatio("series styles", "bare QPainter");
    // Missing the goal changes only the printed word; the exit status stays 0.
    std::printf("goal: at most 1.3 -> %s\n", ratio <= 1.3 ? "met" : "NOT met");
    return 0;
}
