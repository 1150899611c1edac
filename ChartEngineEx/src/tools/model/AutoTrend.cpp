// The automatic trend lines (tools/AutoTrend.h).

#include "ChartEngineEx/tools/AutoTrend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/ui/DrawingContext.h"

using platform::ui::Brush;
using platform::ui::DrawingContext;
using platform::ui::Pen;
using platform::ui::PenStyle;
using platform::ui::Point;
using platform::ui::Rect;

namespace autotrend {
namespace {

// Finds, draws and hit-tests trend lines that join turning points of a price series. The turn
// arrays hold a price at each turn and kNoTurn elsewhere, and a larger index is an older bar
// further left. From a turn the search goes to older bars for the nearest higher peak or lower
// trough, giving falling resistance and rising support lines, which DrawAutoTrend extends towards
// newer bars. Mapping turns index and price into pixels for drawing and hit-testing alike. Int
// makes whole pixels of the results: it cuts fractions, limits them to a billion either way and
// turns NaN into 0.
int32_t Int(double v) {
    if (!(v == v))
        return 0;
    return static_cast<int32_t>(std::clamp(v, -1.0e9, 1.0e9));
}

bool Turn(const int32_t* array, int32_t j) {
    return array[j] != kNoTurn;
}

struct Mapping {
    const Input& in;
    const Rect& plot;
    // Price to pixel row, rounded by the added 0.5. With bottom 200, ratio 1, lo 100 and yScale 2,
    // a price of 150 gives 200 - 100 + 0.5, cut to 100. A reversed scale starts at the top and
    // flips the sign, so higher prices lie lower.
    double Y(int32_t v) const {
        const double base = in.reverse != 0 ? plot.top : plot.bottom;
        const double s = in.reverse != 0 ? -in.yScale : in.yScale;
        return std::trunc(base - (v * in.ratio - in.lo) * s + 0.5);
    }
    double XN() const {
        const double xs = in.xScale;
        return (in.dataCount - in.drawStart - 1) * xs + xs / 2 + plot.left - in.feedBlank * xs;
    }
    // Written out, this is the centre of column dataCount - drawStart - 1 - j; feedBlank cancels
    // out. With 100 bars, drawStart 0, xScale 10 and left 0, bar 0 lies at 995 and bar 99 at 5.
    double X(int32_t j) const { return XN() + (in.feedBlank - j) * static_cast<double>(in.xScale); }
    double R() const {
        return (in.dispCount - 1) * static_cast<double>(in.xScale) + in.xScale / 2.0 + plot.left;
    }
};

Pen LinePen(COLORREF colour, int32_t width) {
    if (width > 4)
        return Pen{PenStyle::Dot, 1, colour};
    return Pen{PenStyle::Solid, std::max(width, 1), colour};
}

void Segment(DrawingContext& dc, double ax, double ay, double bx, double by) {
    dc.moveTo({Int(ax), Int(ay)});
    dc.lineTo({Int(bx), Int(by)});
}

// Draws from the end inside the plot to the side edge, or to the top or bottom if the line meets
// that first. p1 must be the left end and p2 the right one; if neither lies inside in both x and
// y, nothing is drawn.
void Draw2Point1OutRange(DrawingContext& dc, Point p1, Point p2, double ymin, double ymax,
                         double xmin, double xmax) {
    auto inside = [&](Point p) { return p.x >= xmin && p.x <= xmax && p.y >= ymin && p.y <= ymax; };
    auto leave = [&](Point start, double edge) {
        const double y = CalcCrossPointY(p2, p1, edge);
        if (y >= ymin && y <= ymax) {
            Segment(dc, start.x, start.y, edge, y);
        } else if (y > ymax) {
            Segment(dc, start.x, start.y, CalcCrossPointX(p2, p1, ymax), ymax);
        } else {
            Segment(dc, start.x, start.y, CalcCrossPointX(p2, p1, ymin), ymin);
        }
    };
    if (inside(p1)) {
        leave(p1, xmax);
    } else if (inside(p2)) {
        leave(p2, xmin);
    }
}

void Draw2Point2OutRange(DrawingContext& dc, Point p1, Point p2, double ymin, double ymax,
                         double xmin, double xmax) {
    const double ya = CalcCrossPointY(p2, p1, xmin);
    const double yb = CalcCrossPointY(p2, p1, xmax);
    if ((ya > ymax && yb > ymax) || (ya < ymin && yb < ymin))
        return;
    auto clip = [&](double x, double y, double& ox, double& oy) {
        ox = x;
        oy = y;
        if (y > ymax) {
            ox = CalcCrossPointX(p2, p1, ymax);
            oy = ymax;
        } else if (y < ymin) {
            ox = CalcCrossPointX(p2, p1, ymin);
            oy = ymin;
        }
    };
    double sx, sy, ex, ey;
    clip(xmin, ya, sx, sy);
    clip(xmax, yb, ex, ey);
    Segment(dc, sx, sy, ex, ey);
}

}  // namespace

Prices PricesOf(const int32_t* const* arrays, int32_t count) {
    Prices prices;
    if (arrays == nullptr || count < 3)
        return prices;
    prices.high = arrays[count - 3];
    prices.low = arrays[count - 2];
    prices.close = arrays[count - 1];
    return prices;
}

double CalcCrossPointX(Point a, Point b, double y) {
    if (a.x == b.x || a.y == b.y)
        return b.x;
    // Steps from b by the inverse slope: for (10,20) and (30,60), y 40 gives (40 - 60) / 2 + 30 =
    // 20. A level line would divide by zero here and is answered above with b.x.
    return (y - b.y) / (static_cast<double>(a.y - b.y) / (a.x - b.x)) + b.x;
}

double CalcCrossPointY(Point a, Point b, double x) {
    if (a.x == b.x || a.y == b.y)
        return b.y;
    return static_cast<double>(b.y - a.y) * (a.x - x) / (a.x - b.x) + a.y;
}

// Expects the right-hand end first, as the callers here pass the newer bar first; the clipped
// cases look for x1 past the right edge or x2 before the left one. With both x inside, the line is
// drawn as given and y is not checked.
void DrawLine(DrawingContext& dc, double x1, double y1, double x2, double y2, double xmin,
              double xmax, double ymin, double ymax) {
    const bool in1 = x1 >= xmin && x1 <= xmax;
    const bool in2 = x2 >= xmin && x2 <= xmax;
    const Point p1{Int(x2), Int(y2)};
    const Point p2{Int(x1), Int(y1)};
    if (in1 && in2) {
        Segment(dc, x1, y1, x2, y2);
    } else if (x2 < xmin && x1 > xmax) {
        Draw2Point2OutRange(dc, p1, p2, ymin, ymax, xmin, xmax);
    } else if ((x2 < xmin && in1) || (in2 && x1 > xmax)) {
        Draw2Point1OutRange(dc, p1, p2, ymin, ymax, xmin, xmax);
    }
}

// Keeps the arrow clear of y. Size 16 at y 100 with kind 1 gives an upward arrow below it, with
// tip 107, head base 116 and shaft end 128; kind 2 gives a downward one above it, with 92, 84 and
// 72.
void DrawArrow(DrawingContext& dc, const Rect& plot, double x, double y, double size,
               int32_t kind) {
    if (kind != 1 && kind != 2)
        return;
    const double d = std::min(size, 16.0);
    const double h = d / 2;
    const int32_t n = Int(d);
    const int32_t r = (n + 1) % 2;
    const int32_t cx = (2 * Int(x - h) - r + n) / 2 + 1;
    const int32_t sL = Int(cx - d / 4 + 1);
    const int32_t sR = Int(cx + d / 4);
    std::array<Point, 8> pts;
    COLORREF fill = 0;
    if (kind == 1) {
        // The tip rises one more pixel when the size's first decimal, as "%f" writes it, is
        // below 5.
        char text[64];
        std::snprintf(text, sizeof text, "%f", d);
        const char* dot = std::strchr(text, '.');
        const int32_t e = dot != nullptr && dot[1] >= '0' && dot[1] < '5' ? 1 : 0;
        const int32_t b = Int(y + d);
        const int32_t t = Int(b + 0.75 * d);
        const int32_t tip = Int(b - h - e);
        pts = {Point{sL, t},
               {sL, b},
               {Int(std::max<double>(plot.left, cx - h)), b},
               {cx, tip},
               {Int(std::min<double>(plot.right, cx + h)), b},
               {sR, b},
               {sR, t},
               {sL, t}};
        fill = 0x007800AA;
    } else {
        const int32_t b = Int(y - d);
        const int32_t t = Int(b - 0.75 * d);
        const int32_t tip = Int(b + h);
        pts = {Point{sL, t},
               {sL, b},
               {Int(std::max<double>(plot.left, cx - h + 1)), b},
               {cx, tip},
               {Int(std::min<double>(plot.right, cx + h)), b},
               {sR, b},
               {sR, t},
               {sL, t}};
        fill = 0x00E1964B;
    }
    platform::ui::ScopedBrush brush(dc, Brush::solid(fill));
    platform::ui::ScopedPen pen(dc, Pen::none());
    dc.polygon(pts.data(), pts.size());
}

void DrawFillEllipse(DrawingContext& dc, double x, double y, float size, COLORREF colour) {
    const double d = std::min<double>(size, 16.0);
    const int32_t left = Int(x - d / 2);
    const int32_t top = Int(y - d / 2);
    platform::ui::ScopedBrush brush(dc, Brush::solid(colour));
    dc.ellipse({left, top, left + Int(d), top + Int(d)});
}

// Returns 0 if a turn array is missing, else 1. lines receives bar indexes, older end first:
// support in 0 and 1, resistance in 2 and 3, and -1 where no pair was taken. Later pairs overwrite
// earlier ones, so the oldest pair taken remains.
int32_t DrawAutoTrend(DrawingContext& dc, const Rect& plot, const Input& in, const Prices& prices,
                      std::array<int32_t, 4>* lines) {
    std::array<int32_t, 4> found = {-1, -1, -1, -1};
    if (lines != nullptr)
        *lines = found;
    if (in.peaks == nullptr || in.troughs == nullptr)
        return 0;
    if (in.dispCount <= 0)
        return 1;
    platform::ui::ScopedDrawingState state(dc);
    dc.setBackgroundMode(platform::ui::BackgroundMode::Transparent);
    const Mapping map{in, plot};
    const double xs = in.xScale;
    const double R = map.R();
    const int32_t f = in.feedBlank;
    const double xmin = plot.left, xmax = plot.right, ymin = plot.top, ymax = plot.bottom;
    const bool haveCloses =
        prices.close != nullptr && prices.high != nullptr && prices.low != nullptr;
    bool newestPeak = true;
    bool newestTrough = true;
    for (int32_t j = f; j < in.dataCount; ++j) {
        const double x = map.X(j);
        const bool peak = Turn(in.peaks, j);
        const bool trough = !peak && Turn(in.troughs, j);
        if (!peak && !trough)
            continue;
        const int32_t* turns = peak ? in.peaks : in.troughs;
        bool& newest = peak ? newestPeak : newestTrough;
        const int32_t value = turns[j];
        const double y = map.Y(value);
        if (plot.left < x && x <= R) {
            DrawFillEllipse(dc, x, y, in.xScale, peak ? in.resistance : in.support);
        }
        const bool search = in.newestOnly == 0 || newest;
        int32_t k = -1;
        if (search) {
            for (int32_t m = j + 1; m < in.dataCount; ++m) {
                // Compares prices, not pixels, so a reversed scale changes nothing. A peak of 120
                // passes over an older 115 and stops at 130.
                if (Turn(turns, m) && (peak ? turns[m] > value : turns[m] < value)) {
                    k = m;
                    break;
                }
            }
        }
        if (k >= 0 && map.X(k) <= R) {
            const double xk = map.X(k);
            const double yk = map.Y(turns[k]);
            platform::ui::ScopedPen pen(dc, peak ? LinePen(in.resistance, in.resistanceWidth)
                                                 : LinePen(in.support, in.supportWidth));
            DrawLine(dc, x, y, xk, yk, xmin, xmax, ymin, ymax);
            if (peak) {
                found[2] = k;
                found[3] = j;
            } else {
                found[0] = k;
                found[1] = j;
            }
            const Point a{Int(x), Int(y)};
            const Point b{Int(xk), Int(yk)};
            for (int32_t i = j - 1; i >= f; --i) {
                const double xi = x + (j - i) * xs;
                const double li = CalcCrossPointY(a, b, xi);
                // The next newer turn of the same kind ends the line, three bars past its own
                // newer end.
                if (Turn(turns, i)) {
                    const double ex = x + 3 * xs;
                    DrawLine(dc, ex, CalcCrossPointY(a, b, ex), x, y, xmin, xmax, ymin, ymax);
                    break;
                }
                if (!haveCloses)
                    continue;
                const double close = map.Y(prices.close[i]);
                // Pixel rows grow downwards, so a close above a resistance line has the smaller y,
                // or the larger one on a reversed scale.
                const bool broken = peak ? (in.reverse != 0 ? close > li : close < li)
                                         : (in.reverse != 0 ? close < li : close > li);
                if (broken) {
                    if (xi <= R && in.noArrows == 0 && xi > plot.left) {
                        // Takes the price lying lower on screen for an upward arrow and higher for
                        // a downward one, so the arrow stays clear of the bar: for a peak the low,
                        // or the high on a reversed scale.
                        const int32_t* mark = peak != (in.reverse != 0) ? prices.low : prices.high;
                        DrawArrow(dc, plot, xi, map.Y(mark[i]), xs, peak ? 1 : 2);
                    }
                    // For the newest turn, i - f more bars reach exactly bar feedBlank; an older
                    // line stops one bar past its break.
                    double ex = newest ? xi + (i - f) * xs : xi + xs;
                    double ey = CalcCrossPointY(a, b, ex);
                    // Resistance lines fall and support lines rise, so an extension leaves the
                    // plot by the edge it heads for; a reversed scale swaps the two.
                    const double edge = peak != (in.reverse != 0) ? ymax : ymin;
                    if ((peak != (in.reverse != 0)) ? ey > edge : ey < edge) {
                        ex = CalcCrossPointX(a, b, edge);
                        ey = edge;
                    }
                    DrawLine(dc, ex, ey, x, y, xmin, xmax, ymin, ymax);
                    break;
                }
                // Reached on the last bar if no close broke the line, which then runs all the way
                // to that bar.
                if (i == f && newest) {
                    DrawLine(dc, xi, li, x, y, xmin, xmax, ymin, ymax);
                }
            }
        }
        // Cleared even if no partner was found, so with newestOnly set an unpaired newest turn
        // does not pass the search on to the next one.
        newest = false;
    }
    if (lines != nullptr)
        *lines = found;
    return 1;
}

void DrawActivateAutoTrend(DrawingContext& dc, const Rect& plot, const Input& in) {
    if (in.peaks == nullptr || in.troughs == nullptr || in.dispCount < 1)
        return;
    platform::ui::ScopedDrawingState state(dc);
    constexpr COLORREF kGrey = 0x00C8C8C8;
    // Xor drawing undoes itself: a second call with the same input takes the marks away again.
    dc.setRasterOp(platform::ui::RasterOp::XorPen);
    platform::ui::ScopedPen pen(dc, Pen::solid(kGrey));
    platform::ui::ScopedBrush brush(dc, Brush::solid(kGrey));
    const Mapping map{in, plot};
    const double xs = in.xScale;
    for (int32_t c = 0; c < in.dispCount; ++c) {
        // Inverse of Mapping::X: column 0 is the oldest visible bar, index 79 for 100 bars and
        // drawStart 20.
        const int32_t index = in.dataCount - in.drawStart - 1 - c;
        if (index < 0 || index >= in.dataCount)
            continue;
        const double x = plot.left + xs / 2 + c * xs;
        if (!(x > plot.left))
            continue;
        const int32_t cx = Int(x);
        if (Turn(in.peaks, index)) {
            const int32_t y = Int(map.Y(in.peaks[index]));
            if (y + 3 < plot.bottom && y - 3 >= plot.top - 3)
                dc.rectangle({cx - 3, y - 3, cx + 3, y + 3});
        } else if (Turn(in.troughs, index)) {
            const int32_t y = Int(map.Y(in.troughs[index]));
            if (y + 3 <= plot.bottom + 3 && y - 3 > plot.top)
                dc.rectangle({cx - 3, y - 3, cx + 3, y + 3});
        }
    }
    dc.setRasterOp(platform::ui::RasterOp::CopyPen);
}

// Gives the unclipped segment from the newer to the older bar. The indexes come in the order
// DrawAutoTrend reports them, and turns must be the array of that pair's kind. On false, out is
// left as it was.
bool SegmentBetween(const Rect& plot, const Input& in, const int32_t* turns, int32_t older,
                    int32_t newer, TrendSegment& out) {
    if (turns == nullptr || older < 0 || newer < 0 || older >= in.dataCount ||
        newer >= in.dataCount || !Turn(turns, older) || !Turn(turns, newer)) {
        return false;
    }
    const Mapping map{in, plot};
    out.from = {Int(map.X(newer)), Int(map.Y(turns[newer]))};
    out.to = {Int(map.X(older)), Int(map.Y(turns[older]))};
    return true;
}

// Repeats the pairing of DrawAutoTrend without the extensions, so a change to one search has to be
// made in both.
std::vector<TrendSegment> TrendSegments(const Rect& plot, const Input& in) {
    std::vector<TrendSegment> segments;
    if (in.peaks == nullptr || in.troughs == nullptr || in.xScale == 0.0f || in.dispCount < 1)
        return segments;
    const Mapping map{in, plot};
    const double R = map.R();
    bool newestPeak = true;
    bool newestTrough = true;
    for (int32_t j = in.feedBlank; j < in.dataCount; ++j) {
        const bool peak = Turn(in.peaks, j);
        if (!peak && !Turn(in.troughs, j))
            continue;
        const int32_t* turns = peak ? in.peaks : in.troughs;
        bool& newest = peak ? newestPeak : newestTrough;
        if (in.newestOnly == 0 || newest) {
            for (int32_t m = j + 1; m < in.dataCount; ++m) {
                if (Turn(turns, m) && (peak ? turns[m] > turns[j] : turns[m] < turns[j])) {
                    TrendSegment segment;
                    if (map.X(m) <= R && SegmentBetween(plot, in, turns, m, j, segment))
                        segments.push_back(segment);
                    // The nearest partner decides: if it lies out of sight, no older one is tried.
                    break;
                }
            }
        }
        newest = false;
    }
    return segments;
}

int32_t IsSelectedAutoTrend(const Rect& plot, const Input& in, Point pt, int32_t index) {
    if (in.peaks == nullptr || in.troughs == nullptr || in.xScale == 0.0f || in.dispCount < 1) {
        return 0;
    }
    if (index < 0 || index >= in.dataCount)
        return 0;
    int32_t value = in.peaks[index];
    if (value == kNoTurn)
        value = in.troughs[index];
    if (value == kNoTurn)
        return 0;
    const Mapping map{in, plot};
    const double y = map.Y(value);
    const double h = std::min<double>(in.xScale, 16.0) / 2;
    const double x = map.X(index);
    // The marker's box with 4 pixels to spare, shifted one pixel left: at x 50, y 100 and xScale
    // 10 it takes x 40 to 58 and y 91 to 109.
    return Int(y - h) - 4 <= pt.y && pt.y <= Int(y + h) + 4 && Int(x - h - 1) - 4 <= pt.x &&
                   pt.x <= Int(x + h - 1) + 4
               ? 1
               : 0;
}

int32_t FibonacciMarkStep(float xScale) {
    if (xScale == 0.0f)
        return 10;
    // Keeps marks more than 30 pixels apart for a positive xScale: 8 gives 1 + 3 = 4 bars, which
    // is 32 pixels.
    return 1 + static_cast<int32_t>(30.0f / xScale);
}

}  // namespace autotrend
