#pragma once
// The automatic trend lines (data kind 74) drawn from the indicator's turning points: a marker on
// every peak and trough, a resistance line from an older higher peak to each newer peak, a
// support line from an older lower trough to each newer trough, each continued to the right
// until a close breaks through it, and an arrow at the break; their selection marks and hit
// tests; and the step of the Fibonacci indicator's selection marks.
//
// Bars: array index j (the newest bar at the feed-blank count f, older bars above) stands at
// x = xN + (f - j) * xs with xN = (count - start - 1) * xs + xs / 2 + plot.left - f * xs; the
// right limit R is the centre of the last visible slot. Values: y = trunc(base - (v * k - lo) * s
// + 0.5) with base the plot's bottom (its top and s negated for a reversed pane).
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <array>
#include <cstdint>
#include <vector>

#include "ChartEngineEx/records/StyleRecords.h"
#include "platform/ui/Geometry.h"

#pragma GCC visibility push(default)

namespace platform::ui {
class DrawingContext;
}  // namespace platform::ui

namespace autotrend {

inline constexpr int32_t kNoTurn = 0x7fffffff;

// The indicator's arrays and the mapping of the pane.
struct Input {
    const int32_t* peaks = nullptr;    // the bar's high at a peak, else kNoTurn
    const int32_t* troughs = nullptr;  // the bar's low at a trough, else kNoTurn
    int32_t dataCount = 0;
    int32_t feedBlank = 0;
    int32_t drawStart = 0;
    int32_t dispCount = 0;
    float xScale = 0.0f;
    double ratio = 1.0;  // k
    int32_t lo = 0;
    float yScale = 0.0f;
    int32_t reverse = 0;
    int32_t newestOnly = 0;  // the fourth parameter
    int32_t noArrows = 0;    // the fifth parameter
    COLORREF support = 0x0000FF00;
    int32_t supportWidth = 1;
    COLORREF resistance = 0x000000FF;
    int32_t resistanceWidth = 1;
};

// The high, low and close arrays of a price series with `count` arrays (newest bar first): the
// last three arrays, so a three-array series (no open) reads its close from its last array as a
// four-array one does. Null arrays when the series has fewer than three.
struct Prices {
    const int32_t* high = nullptr;
    const int32_t* low = nullptr;
    const int32_t* close = nullptr;
};
Prices PricesOf(const int32_t* const* arrays, int32_t count);

double CalcCrossPointX(platform::ui::Point a, platform::ui::Point b, double y);
double CalcCrossPointY(platform::ui::Point a, platform::ui::Point b, double x);
// The segment clipped to the plot (x1 the right end).
void DrawLine(platform::ui::DrawingContext& dc, double x1, double y1, double x2, double y2,
              double xmin, double xmax, double ymin, double ymax);
// Break arrow: kind 1 up (under a bar, y its low), kind 2 down (over a bar, y its high); the
// size is cut to 16; the up arrow's tip rises one more pixel when the first decimal of the size
// ("%f") is below 5.
void DrawArrow(platform::ui::DrawingContext& dc, const platform::ui::Rect& plot, double x, double y,
               double size, int32_t kind);
// A filled turning-point marker at most 16 pixels across.
void DrawFillEllipse(platform::ui::DrawingContext& dc, double x, double y, float size,
                     COLORREF colour);
// Markers, lines, continuations and arrows; 0 without the peak or trough array, else 1. lines
// gets the support's older and newer turning points, then the resistance's (-1 when none).
int32_t DrawAutoTrend(platform::ui::DrawingContext& dc, const platform::ui::Rect& plot,
                      const Input& input, const Prices& prices, std::array<int32_t, 4>* lines);
// The selection marks of the turning points on the visible bars: grey squares in XOR (a second
// call removes them). Nothing without both arrays or visible bars.
void DrawActivateAutoTrend(platform::ui::DrawingContext& dc, const platform::ui::Rect& plot,
                           const Input& input);
// The trend lines between turning points as the drawing joins them (each newer peak to the first
// older higher peak, each newer trough to the first older lower trough, the older one within the
// visible slots), unclipped, in the order the drawing meets them. Empty without both arrays, an
// x scale or visible bars.
struct TrendSegment {
    platform::ui::Point from;  // the newer turning point
    platform::ui::Point to;    // the older one
};
std::vector<TrendSegment> TrendSegments(const platform::ui::Rect& plot, const Input& input);
// The segment between the turning points at array indexes older and newer of `turns` (peaks or
// troughs); false when either index is below 0 or outside the data or holds no turning point.
bool SegmentBetween(const platform::ui::Rect& plot, const Input& input, const int32_t* turns,
                    int32_t older, int32_t newer, TrendSegment& out);
// Whether pt hits the marker of the turning point at array index `index`.
int32_t IsSelectedAutoTrend(const platform::ui::Rect& plot, const Input& input,
                            platform::ui::Point pt, int32_t index);
// The selection marks' step of the Fibonacci indicator: 10 bars at an x scale of 0, else
// 1 + trunc(30 / xScale).
int32_t FibonacciMarkStep(float xScale);

}  // namespace autotrend

#pragma GCC visibility pop
