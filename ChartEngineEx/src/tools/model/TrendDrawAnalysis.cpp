// The drawing of the analysis tools: Fibonacci arcs, fan, retracement, time zones and the
// Fibonacci indicator's levels, the Gann fans, the two Ichimoku tools, the angle, the circle,
// the down arrow and the cross marker.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ChartEngineEx/panes/CLocationUtil.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/panes/PixelMath.h"
#include "ChartEngineEx/records/CProperties.h"
#include "TrendDrawSupport.h"
#include "platform/ui/PolygonRegion.h"

using platform::ui::Brush;
using platform::ui::DrawingContext;
using platform::ui::Pen;
using platform::ui::PenStyle;
using platform::ui::Point;
using platform::ui::RasterOp;
using platform::ui::Rect;
using platform::ui::ScopedBrush;
using platform::ui::ScopedClip;
using platform::ui::ScopedPen;
using platform::ui::ScopedRasterOp;
using trenddraw::FigureStyle;

namespace trenddraw {

// A label colour that reads on its ground: the colour itself when its luminance stands at least
// 96 of 255 off the ground's, else the colour halfway to white on a dark ground or to black on a
// light one (a dark teal level reads as light teal on black, a pink one as dark rose on white).
COLORREF ReadableOn(COLORREF colour, COLORREF ground) {
    // The weights add up to 1000, so the result stays within 0 to 255. Red is the lowest byte of a
    // COLORREF, hence 299 on the unshifted value.
    const auto luminance = [](COLORREF c) {
        return static_cast<int32_t>(
            (299 * (c & 0xFF) + 587 * (c >> 8 & 0xFF) + 114 * (c >> 16 & 0xFF)) / 1000);
    };
    if (std::abs(luminance(colour) - luminance(ground)) >= 96) {
        return colour;
    }
    const bool darkGround = luminance(ground) < 128;
    COLORREF out = 0;
    // Each channel is mixed on its own and stays within 255, so nothing carries into the next one.
    // Teal with red 0, green 128 and blue 128 has luminance 89; on black that is under the 96
    // limit, and the result is 127, 191, 191.
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t c = colour >> shift & 0xFF;
        const uint32_t mixed = darkGround ? (c + 255) / 2 : c / 2;
        out |= mixed << shift;
    }
    return out;
}
void DrawLabelsOf(CTrend& holder, DrawingContext& dc, const Point* p, COLORREF blend,
                  const CTrendInfo& info, DrawingContext* second);
}  // namespace trenddraw

namespace {

int32_t RightEdge(const CTrend& holder) {
    return holder.TrendDrawLimit();
}

// The off-screen copy of kinds 8, 9, 16 and 24 clips the figure to (0, 0)-(R, bottom).
Rect CopyArea(const CTrend& holder) {
    return {0, 0, RightEdge(holder), holder.TrendDrawRect().bottom};
}

// Draws three half circles around the right-hand point, with radii of 38.2%, 50% and 61.8% of the
// distance between the two points, then the line joining them. With equal x the centre is p1.
void FiboArcs(CTrend& holder, DrawingContext& dc, Point p1, Point p2, const FigureStyle& st) {
    ScopedClip clip(dc, CopyArea(holder));
    const Point a = p1.x >= p2.x ? p1 : p2;
    const Point b = p1.x >= p2.x ? p2 : p1;
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const float r = static_cast<float>(std::sqrt(dx * dx + dy * dy));
    ScopedPen pen(dc, st.pen);
    for (const float f : {0.382f, 0.5f, 0.618f}) {
        const int32_t ri = chartpx::ToPixel(r * f);
        // A very short figure can round a radius down to 0, which would leave an empty box for the
        // arc.
        if (ri <= 0)
            continue;
        const Rect box{a.x - ri, a.y - ri, a.x + ri, a.y + ri};
        // The order of the start and end points selects which half of the circle is drawn, so it
        // is swapped according to whether b lies below the centre.
        if (a.y < b.y) {
            dc.arc(box, {a.x - ri, a.y}, {a.x + ri, a.y});
        } else {
            dc.arc(box, {a.x + ri, a.y}, {a.x - ri, a.y});
        }
    }
    dc.line(a, b);
}

// Draws the line between the points and three rays from the left-hand point to the right limit.
// The line is first extended to x = R to find yR, and each ray then gives back a fraction of the
// height d. With a = (100, 200), b = (200, 100) and R = 300, yR is 0 and d is -200, so the 0.5 ray
// ends at row 100.
void FiboFan(CTrend& holder, DrawingContext& dc, Point p1, Point p2, const FigureStyle& st) {
    ScopedClip clip(dc, CopyArea(holder));
    const int32_t R = RightEdge(holder);
    const Point a = p1.x <= p2.x ? p1 : p2;
    const Point b = p1.x <= p2.x ? p2 : p1;
    ScopedPen pen(dc, st.pen);
    Point s = a, e = b;
    if (trenddraw::CutAtLimit(s, e, R))
        dc.line(s, e);
    // A vertical line has no row at x = R, and the slope below would divide by zero. The line
    // itself is already drawn by now.
    if (a.x == b.x)
        return;
    const int32_t yR =
        chartpx::ToPixel(static_cast<float>(b.y - a.y) * static_cast<float>(R - a.x) /
                             static_cast<float>(b.x - a.x) +
                         static_cast<float>(a.y));
    const int32_t d = yR - a.y;
    for (const float f : {0.382f, 0.5f, 0.618f}) {
        dc.line(a, {R, yR - chartpx::ToPixel(static_cast<float>(d) * f)});
    }
}

// Draws the joining line, a horizontal line through each point and seven level lines, all the
// horizontals spanning the columns between the two points. The three groups use separate pens, so
// each of the first two pens lives in its own block and is released before the next is selected.
void FiboRetracement(CTrend& holder, DrawingContext& dc, Point p1, Point p2, const FigureStyle& st,
                     int32_t width) {
    const int32_t R = RightEdge(holder);
    {
        const Pen base = st.rubber ? st.pen : Pen{PenStyle::Solid, width, st.colour};
        ScopedPen pen(dc, base);
        Point s = p1, e = p2;
        if (trenddraw::CutAtLimit(s, e, R))
            dc.line(s, e);
    }
    const Point a = p1.x >= p2.x ? p1 : p2;
    const Point b = p1.x >= p2.x ? p2 : p1;
    int32_t from = std::min(p1.x, p2.x);
    int32_t to = std::max(p1.x, p2.x);
    if (from >= R) {
        return;  // the extent is empty: no end lines and no levels
    }
    // The horizontals stop one pixel short of the limit. The test above guarantees from <= R - 1,
    // so the extent cannot turn round.
    to = std::min(to, R - 1);
    {
        const Pen ends = st.rubber ? Pen{PenStyle::Solid, 1, st.rubberColour}
                                   : Pen{PenStyle::Solid, width, st.colour};
        ScopedPen pen(dc, ends);
        dc.line({from, a.y}, {to, a.y});
        dc.line({from, b.y}, {to, b.y});
    }
    // Levels measured from the right-hand point towards the left-hand one; the last three lie
    // beyond it.
    const int32_t d = std::abs(a.y - b.y);
    // s points from a towards b, so the levels follow the figure up or down. With a.y = 300 and
    // b.y = 100, d is 200 and s is -1; the 618 level is 200 * 618 / 1000 = 123 rows up, at row
    // 177.
    const int32_t s = b.y < a.y ? -1 : 1;
    ScopedPen pen(dc, st.pen);
    for (const int32_t m : {236, 382, 500, 618, 1618, 2618, 4236}) {
        const int32_t y = a.y + s * (d * m / 1000);
        dc.line({from, y}, {to, y});
    }
}

// Draws vertical lines to the right of p2.x, spaced by a growing Fibonacci count of bars, until
// one falls outside the stored rectangle. At 10 pixels a bar the lines stand 0, 10, 20, 40, 70 and
// 120 pixels from p2.x. A second context, when given, receives the same lines.
void FiboTimeZones(CTrend& holder, DrawingContext& dc, Point p2, const FigureStyle& st,
                   DrawingContext* second) {
    const Rect& r = holder.m_rcTrendStored;
    const float s = holder.m_fTrendStoredXScale;
    // Testing a point on the middle row makes contains() depend on x alone for a rectangle that
    // has any height.
    const int32_t middle = (r.top + r.bottom) / 2;
    ScopedPen pen(dc, st.pen);
    int32_t x = p2.x;
    int64_t prev = 0;
    int64_t cur = 0;
    // The bound ends the loop when the scale is so small that the steps round to 0 and x never
    // leaves the rectangle.
    for (int32_t n = 0; n < 2000; ++n) {
        if (!r.contains({x, middle}))
            break;
        dc.line({x, r.top}, {x, r.bottom});
        if (second != nullptr) {
            ScopedPen pen2(*second, st.pen);
            second->line({x, r.top}, {x, r.bottom});
        }
        // F runs 0, 1, 1, 2, 3, 5, ...: each the sum of the two before, a sum of 0 counting as 1.
        int64_t next = n == 0 ? 0 : prev + cur;
        if (n > 0 && next == 0)
            next = 1;
        // The cap keeps the sequence from growing without end while a tiny scale holds the pixel
        // steps small.
        if (next > 100000000)
            next = 100000000;
        prev = cur;
        cur = next;
        const int32_t step = chartpx::ToPixel(static_cast<float>(next) * s);
        // Leaving before the addition keeps a huge step from overflowing x.
        if (step > 100000000)
            break;
        x += step;
    }
}

// Draws up to nine rays from p2, each at a fixed ratio to the 1/1 slope. D is the horizontal run
// in thousandths of a pixel for each pixel of height on the 1/1 ray. With X = 8, P = 8 and Y =
// 0.5, f is 2 and D is 2000, so over 200 pixels to the right the 1/1 ray moves 100 rows and the
// 1/8 ray 25.
void GannFan(CTrend& holder, DrawingContext& dc, Point p2, int32_t kind, int32_t mode,
             const CTrendInfo* info, const FigureStyle& st) {
    const bool down = kind == trendkind::kGannFanDown;
    const Rect rect = down && mode != 0 ? holder.GetRealRegionRect() : holder.TrendDrawRect();
    const int32_t gap =
        holder.m_pProperties != nullptr ? holder.m_pProperties->m_nRightIndexGap : 10;
    const int32_t topMargin =
        holder.m_pProperties != nullptr ? holder.m_pProperties->m_nTopMargin : 20;
    const int32_t R = rect.right - 20 + gap;
    // The start must lie left of R, so that fR - x2 is positive in the ray arithmetic below.
    if (p2.x >= R || p2.y <= rect.top)
        return;
    // Bit i of the mask switches ray i on, in the order of kNames; 0x10 leaves just the 1/1 ray.
    // The value -1 has all bits set and shows the whole fan.
    const int32_t mask = mode == 2 || info == nullptr ? -1 : info->gannLineMask;
    const float X = holder.GetXScale();
    const float Y = holder.GetYScale();
    float P = 0.0f;
    if (mode == 2 || info == nullptr) {
        // With no price per bar from a record, P is chosen as X / Y, which brings f close to 1 and
        // the 1/1 ray close to 45 degrees. The truncation makes P 0 when X / Y is below 1.
        P = Y == 0.0f ? 0.0f : static_cast<float>(trenddraw::Trunc(X / Y));
    } else {
        P = static_cast<float>(info->gannPricePerBar);
    }
    // D or P of 0 gives no slope unit: the fan is not drawn.
    if (P == 0.0f || Y == 0.0f)
        return;
    const float f = X / (P * Y);
    const int32_t D = trenddraw::Trunc(f * 1000.0f);
    if (D == 0)
        return;
    static constexpr float kRatios[9] = {0.125f, 0.25f,       1.0f / 3.0f, 0.5f,  1.0f,
                                         0.5f,   1.0f / 3.0f, 0.25f,       0.125f};
    static constexpr const char* kNames[9] = {"1/8", "1/4", "1/3", "1/2", "1/1",
                                              "2/1", "3/1", "4/1", "8/1"};
    const float x2 = static_cast<float>(p2.x);
    const float y2 = static_cast<float>(p2.y);
    const float fR = static_cast<float>(R);
    // T is the row where rays stop vertically: the bottom for the downward fan, and topMargin rows
    // above the rectangle for the upward one.
    const float T =
        down ? static_cast<float>(rect.bottom) : static_cast<float>(rect.top - topMargin);
    const float sign = down ? -1.0f : 1.0f;  // up: rows fall; down: rows grow
    ScopedPen pen(dc, st.pen);
    for (int32_t i = 0; i < 9; ++i) {
        if ((mask & (1 << i)) == 0)
            continue;
        const float ratio = kRatios[i];
        Point end;
        // The flat rays, up to 1/1, are worked out at the right edge first; the steep ones start
        // from row T instead. Each group then falls back to the other border if its end lies past
        // it.
        if (i <= 4) {
            float y = y2 - sign * static_cast<float>(trenddraw::Trunc((fR - x2) * ratio * 1000.0f /
                                                                      static_cast<float>(D)));
            float x = fR;
            // The ray crosses T before the right edge, so its end moves back along the same slope.
            // From (100, 200) towards (300, 0) with T = 50, x becomes 100 + 200 * 150 / 200 = 250.
            if ((!down && y < T) || (down && y > T)) {
                const float yy = y;
                x = x2 - static_cast<float>(trenddraw::Trunc((x2 - fR) * ((y2 - T) / (y2 - yy))));
                y = T;
            }
            end = {trenddraw::Trunc(x), trenddraw::Trunc(y)};
        } else {
            float x = x2 + static_cast<float>(trenddraw::Trunc(sign * (y2 - T) * ratio *
                                                               static_cast<float>(D) / 1000.0f));
            float y = T;
            // The mirror case: a steep ray passes the right edge before reaching T, so y is taken
            // by proportion at x = fR.
            if (x > fR) {
                const float xx = x;
                y = y2 - static_cast<float>(trenddraw::Trunc((y2 - T) * ((x2 - fR) / (x2 - xx))));
                x = fR;
            }
            end = {trenddraw::Trunc(x), trenddraw::Trunc(y)};
        }
        dc.line(p2, end);
        if (mode == 0 && info != nullptr && info->gannShowInfo != 0) {
            platform::ui::LogicalFont font = platform::ui::LogicalFont::fromPoints("Gulim", 8);
            font.charSet = platform::ui::kCharSetAnsi;
            font.pitchAndFamily = platform::ui::kPitchFixed;
            platform::ui::ScopedFont scoped(dc, font);
            const COLORREF old = dc.setTextColor(st.colour);
            // This local holds the previous background mode and hides the mode parameter until the
            // block closes. The tests outside the block still see the parameter.
            const auto mode = dc.setBackgroundMode(platform::ui::BackgroundMode::Transparent);
            dc.textOut({end.x + 2, end.y + 2}, kNames[i]);
            dc.setBackgroundMode(mode);
            dc.setTextColor(old);
        }
    }
    if (mode == 0 && info != nullptr && info->showInfo != 0) {
        // The first point lies D across and 1000 up from p2, which is the 1/1 slope of the upward
        // fan since D counts thousandths. The labels therefore get a line with the slope of the
        // fan rather than a bare point.
        const Point pts[3] = {{p2.x + D, p2.y - 1000}, p2, p2};
        trenddraw::DrawLabelsOf(holder, dc, pts, st.rubberColour, *info, nullptr);
    }
}

// Draws a base line at p2.x and, on both sides of it, lines at fixed bar counts. Mode 0 takes the
// base bar from the record; otherwise it is looked up from the x position. The lambda repeats the
// same drawing on the second context, in mode 0 only.
void IchimokuTime(CTrend& holder, DrawingContext& dc, Point p2, int32_t mode,
                  const CTrendInfo* info, const FigureStyle& st, DrawingContext* second,
                  int32_t start, float xScale) {
    const Rect& r = holder.m_rcTrendStored;
    int32_t base = 0;
    if (mode == 0 && info != nullptr) {
        base = info->barIndex[1];
    } else {
        base = holder.GetIndexFromX(p2.x, start, start, xScale, 1);
    }
    const Pen baseLine =
        st.rubber ? Pen{PenStyle::Dot, 1, st.rubberColour} : Pen{PenStyle::DashDot, 1, st.colour};
    auto draw = [&](DrawingContext& target) {
        if (p2.x < r.right) {
            ScopedPen pen(target, baseLine);
            target.line({p2.x, r.top}, {p2.x, r.bottom});
        }
        ScopedPen pen(target, st.pen);
        for (const int32_t n : {9, 17, 26, 33, 42, 65, 76, 129, 172, 200}) {
            // The base bar counts as number 1, so a count of 9 lies 8 bars away on either side.
            for (const int32_t bar : {base - (n - 1), base + (n - 1)}) {
                // Adding 0.5 puts the line in the middle of its bar. With start = 100, bar = 108
                // and a scale of 10, x is 85 pixels right of r.left.
                const int32_t x =
                    chartpx::ToPixel((static_cast<float>(bar - start) + 0.5f) * xScale) + r.left;
                if (x > r.left && x < r.right)
                    target.line({x, r.top}, {x, r.bottom});
            }
        }
    };
    draw(dc);
    if (mode == 0 && second != nullptr)
        draw(*second);
}

// Draws a horizontal measure at row p3.y between the columns of p1 and p2, with dotted stems
// towards the two points, an arrowhead at either end and, in mode 0 with showInfo set, the bar
// count above it.
void IchimokuSpan(CTrend& holder, DrawingContext& dc, Point p1, Point p2, Point p3, int32_t mode,
                  int32_t extra, const CTrendInfo* info, const FigureStyle& st) {
    const int32_t R = RightEdge(holder);
    // Both end bars are counted: bar indexes 10 and 18 give 9.
    const int32_t c =
        mode == 0 && info != nullptr ? std::abs(info->barIndex[1] - info->barIndex[0]) + 1 : extra;
    {
        ScopedPen pen(dc, st.pen);
        if (p1.x < R)
            dc.line({p1.x, p3.y}, {std::min(p2.x, R - 1), p3.y});
    }
    {
        ScopedPen pen(dc, Pen{PenStyle::Dot, 1, st.rubber ? st.rubberColour : st.colour});
        // The stem overshoots the measure by 5 rows and leaves a gap of 10 rows at the point. With
        // p1.y = 100 and p3.y = 150 it runs from 155 to 110. When the rows are equal it becomes a
        // short tick from 5 rows above to 5 below.
        const int32_t t1 = p3.y > p1.y ? 5 : -5;
        const int32_t u1 = p1.y != p3.y ? 2 * t1 : -t1;
        dc.line({p1.x, p3.y + t1}, {p1.x, p1.y + u1});
        if (p2.x != p1.x && p2.x < R) {
            const int32_t t2 = p3.y > p2.y ? 5 : -5;
            const int32_t u2 = p2.y != p3.y ? 2 * t2 : -t2;
            dc.line({p2.x, p3.y + t2}, {p2.x, p2.y + u2});
        }
    }
    // The sign of a puts both heads inside the span, with their bases 8 pixels in from the tips.
    // Two of them need 16 pixels, so on a narrower span the sign flips and the heads sit outside.
    int32_t a = p1.x < p2.x ? 8 : -8;
    if (16 > std::abs(p1.x - p2.x))
        a = -a;
    ScopedBrush brush(dc, Brush::solid(st.rubber ? st.rubberColour : st.colour));
    ScopedPen pen(dc, Pen::none());
    if (p1.x < R) {
        // Near the limit the first head is shortened so that its base stands on R - 1.
        const int32_t aa = p1.x + a >= R ? R - p1.x - 1 : a;
        const Point head[3] = {{p1.x + aa, p3.y + 4}, {p1.x, p3.y}, {p1.x + aa, p3.y - 4}};
        dc.polygon(head, 3);
    }
    if (p2.x - a < R) {
        if (p2.x < R) {
            const Point head[3] = {{p2.x - a, p3.y + 4}, {p2.x, p3.y}, {p2.x - a, p3.y - 4}};
            dc.polygon(head, 3);
        } else {
            const int32_t h = (R - 1 - (p2.x - a)) / 2;
            const Point head[4] = {
                {p2.x - a, p3.y + 4}, {R - 1, p3.y + h}, {R - 1, p3.y - h}, {p2.x - a, p3.y - 4}};
            dc.polygon(head, 4);
        }
    }
    if (mode == 0 && info != nullptr && info->showInfo != 0) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", c);
        platform::ui::ScopedFont font(dc, trenddraw::LabelFont(8));
        const platform::ui::Size size = dc.textExtent(text);
        // The number is centred between the two columns whichever point is on the left, and its
        // box ends at row p3.y so that it rests on the measure.
        const int32_t x = (p1.x + p2.x - size.cx) / 2;
        if (x < R) {
            const COLORREF old = dc.setTextColor(st.colour);
            const auto bk = dc.setBackgroundMode(platform::ui::BackgroundMode::Transparent);
            dc.drawText(text, {x, p3.y - size.cy, std::min(x + size.cx, R - 1), p3.y},
                        platform::ui::TextFormat::Left);
            dc.setBackgroundMode(bk);
            dc.setTextColor(old);
        }
    }
}

// Draws the line p1 to p2, a horizontal arm of the same length on the same side, and the arc
// between them. From (100, 200) to (130, 160), L is 50, E is (150, 200), the arc radius is 25 and
// the label reads 53.13.
void Angle(CTrend& holder, DrawingContext& dc, Point p1, Point p2, int32_t mode,
           const CTrendInfo* info, const FigureStyle& st) {
    ScopedClip clip(dc, CopyArea(holder));
    const double dx = p2.x - p1.x;
    const double dy = p2.y - p1.y;
    const float L = static_cast<float>(std::sqrt(dx * dx + dy * dy));
    const Point E{p1.x <= p2.x ? p1.x + chartpx::ToPixel(L) : p1.x - chartpx::ToPixel(L), p1.y};
    // Absolute differences keep theta between 0 and 90 degrees in all four directions. Equal
    // columns get a quarter turn directly, which avoids a division by zero.
    const double theta = p1.x == p2.x ? 1.57079632675 : std::atan(std::abs(dy) / std::abs(dx));
    ScopedPen pen(dc, st.pen);
    dc.line(p1, p2);
    dc.line(p1, E);
    const int32_t r = std::abs(E.x - p1.x) / 2;
    const Rect box{p1.x - r, p1.y - r, p1.x + r, p1.y + r};
    const bool right = p2.x >= p1.x;
    const bool above = p2.y <= p1.y;
    if (r > 0) {
        // The start and end swap from one quadrant to the next, so that the arc stays between the
        // two arms instead of going round the outside.
        if ((right && above) || (!right && !above)) {
            dc.arc(box, E, p2);
        } else {
            dc.arc(box, p2, E);
        }
    }
    if (mode == 0 && info != nullptr && info->showInfo != 0) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", theta * 180.0 / 3.1415926535);
        // The label is placed half an arm's length from p1 along the line that halves the angle,
        // moved 5 pixels further out sideways.
        int32_t ox = 5 + chartpx::ToPixel(0.5 * L * std::cos(theta / 2));
        int32_t oy = chartpx::ToPixel(0.5 * L * std::sin(theta / 2));
        if (above) {
            oy += 5;
        } else {
            oy = -oy;
        }
        platform::ui::ScopedFont font(dc, trenddraw::LabelFont(8));
        const platform::ui::Size size = dc.textExtent(text);
        // On the left-hand side the text must end at the offset, so its width is subtracted too.
        const int32_t left = right ? p1.x + ox : p1.x - ox - size.cx;
        const COLORREF old = dc.setTextColor(st.colour);
        const auto bk = dc.setBackgroundMode(platform::ui::BackgroundMode::Transparent);
        dc.drawText(text, {left, p1.y - oy, left + size.cx, p1.y - oy + size.cy},
                    platform::ui::TextFormat::Center);
        dc.setBackgroundMode(bk);
        dc.setTextColor(old);
    }
}

// Draws the ellipse that fits the box spanned by the two points, in XOR mode. The rubber form adds
// the box itself, and drawing the same rubber shape again restores the pixels below it.
void Circle(CTrend& holder, DrawingContext& dc, Point p1, Point p2, const FigureStyle& st,
            int32_t width, int32_t penStyle) {
    ScopedClip clip(dc, CopyArea(holder));
    if (std::min(p1.x, p2.x) >= RightEdge(holder))
        return;
    const Rect box{std::min(p1.x, p2.x), std::min(p1.y, p2.y), std::max(p1.x, p2.x),
                   std::max(p1.y, p2.y)};
    ScopedRasterOp rop(dc, RasterOp::XorPen);
    ScopedBrush brush(dc, Brush::solid(0));  // XOR with black leaves the inside alone
    if (!st.rubber) {
        // XOR with the background is built into the pen, so that on plain ground the result is the
        // wanted colour: over white FFFFFF, colour 0000FF gives pen FFFF00, and FFFFFF ^ FFFF00 is
        // 0000FF. The mask keeps the 24 colour bits.
        ScopedPen pen(dc, Pen{trenddraw::ToPenStyle(penStyle), std::max(width, 1),
                              (st.colour ^ holder.m_crTrendBack) & 0x00FFFFFFu});
        dc.ellipse(box);
        return;
    }
    ScopedPen pen(dc, Pen{PenStyle::Dot, 1, (holder.m_crTrendBack & ~st.colour) & 0x00FFFFFFu});
    ScopedBrush none(dc, Brush::none());
    dc.rectangle(box);
    dc.ellipse(box);
}

void DownArrow(CTrend& holder, DrawingContext& dc, Point p2, const FigureStyle& st) {
    const int32_t R = RightEdge(holder);
    const int32_t x = p2.x;
    const int32_t y = p2.y;
    if (x - 6 >= R)
        return;
    // p2 lies where the shaft meets the head: the shaft rises 6 rows above it and the tip is 7
    // rows below.
    Point pts[8] = {{x - 2, y - 6}, {x - 2, y}, {x - 6, y},     {x, y + 7},
                    {x + 7, y},     {x + 3, y}, {x + 3, y - 6}, {x - 3, y - 6}};
    // Points past the limit are pulled back to R - 1, which flattens the right side of the arrow
    // without a clip.
    for (Point& p : pts)
        p.x = std::min(p.x, R - 1);
    const platform::ui::PolygonRegion region =
        platform::ui::PolygonRegion::FromPolygon(pts, 8, dc.surface());
    if (!st.rubber) {
        dc.fillRegion(region, Brush::solid(holder.m_crDownArrow));
        return;
    }
    ScopedRasterOp rop(dc, RasterOp::XorPen);
    dc.frameRegion(region, Brush::solid(trenddraw::Complement(holder.m_crDownArrow)), 1, 1);
}

// Draws a vertical line at p2.x and a horizontal one, both across the stored rectangle. Mode 2
// uses the row of p2; the other modes need a record with a pane and find the row from the record's
// second price on that pane's scale.
void CrossMarker(CTrend& holder, DrawingContext& dc, Point p2, int32_t mode, const CTrendInfo* info,
                 CRegionCanvas* other, const FigureStyle& st) {
    const Rect& r = holder.m_rcTrendStored;
    int32_t y = p2.y;
    if (mode != 2) {
        CRegionCanvas* pane = info != nullptr ? info->otherPane : other;
        if (pane == nullptr || info == nullptr)
            return;
        int32_t multiplier = 1;
        int32_t format = 0;
        pane->TrendValueFormat(multiplier, format);
        // The price is converted from the record's multiplier to the pane's, with 0 counting as 1.
        // A price of 123 stored with multiplier 1 becomes 1230 on a pane with multiplier 10.
        const float to = static_cast<float>(multiplier == 0 ? 1 : multiplier);
        const float from =
            static_cast<float>(info->valueMultiplier == 0 ? 1 : info->valueMultiplier);
        const int32_t value = chartpx::ToInt32(to / from * static_cast<float>(info->price[1]));
        const CLocationUtil util(pane->GetRealRegionRect());
        y = util.ValueToY(value, pane->GetMax(), pane->GetMin(), pane->GetYScale(),
                          pane->GetLogFlag(), pane->GetReverseUse());
    }
    ScopedPen pen(dc, st.pen);
    dc.line({p2.x, r.top}, {p2.x, r.bottom});
    dc.line({r.left, y}, {r.right, y});
}

}  // namespace

namespace trenddraw {

// Sends a figure to its drawing function by kind. Cases that end in break share the label call at
// the bottom; those that return draw their own text or have none, so a new kind must choose
// between the two.
void DrawAnalysisKind(CTrend& holder, DrawingContext& dc, Point p1, Point p2, Point p3,
                      int32_t kind, int32_t mode, int32_t extra, CTrendInfo* info,
                      CRegionCanvas* otherPane, DrawingContext* second, const FigureStyle& st) {
    // Without a record, or in mode 2, the width and pen style come from the holder's own
    // attribute.
    const CTrendAttribute& attribute =
        mode == 2 || info == nullptr ? holder.m_ownAttribute : info->attribute;
    const bool labels = mode == 0 && info != nullptr && info->showInfo != 0;
    const Point pts[3] = {p1, p2, p3};
    switch (kind) {
        case trendkind::kIchimokuTime: {
            const int32_t start = info != nullptr ? 0 : 0;
            (void)start;
            IchimokuTime(holder, dc, p2, mode, info, st, second, holder.m_nTrendStart,
                         holder.m_fTrendStoredXScale);
            // For this kind the labels go to the second context, so none appear when it is null.
            if (labels && second != nullptr)
                DrawLabelsOf(holder, *second, pts, st.rubberColour, *info, nullptr);
            return;
        }
        case trendkind::kIchimokuSpan:
            IchimokuSpan(holder, dc, p1, p2, p3, mode, extra, info, st);
            return;
        case trendkind::kFiboArc:
            FiboArcs(holder, dc, p1, p2, st);
            break;
        case trendkind::kFiboFan:
            FiboFan(holder, dc, p1, p2, st);
            break;
        case trendkind::kFiboRetracement:
            FiboRetracement(holder, dc, p1, p2, st, attribute.width);
            break;
        case trendkind::kFiboTimeZone:
            FiboTimeZones(holder, dc, p2, st, second);
            break;
        case trendkind::kGannFanUp:
        case trendkind::kGannFanDown:
            GannFan(holder, dc, p2, kind, mode, info, st);
            return;
        case trendkind::kAngle:
            Angle(holder, dc, p1, p2, mode, info, st);
            return;
        case trendkind::kCircle:
            Circle(holder, dc, p1, p2, st, attribute.width, attribute.penStyle);
            return;
        case trendkind::kDownArrow:
            DownArrow(holder, dc, p2, st);
            return;
        case trendkind::kCrossMarker:
            CrossMarker(holder, dc, p2, mode, info, otherPane, st);
            break;
        default:
            return;
    }
    if (labels)
        DrawLabelsOf(holder, dc, pts, st.rubberColour, *info, nullptr);
}

}  // namespace trenddraw

// Draws four price levels across the full region, measured from price[1] towards price[0], and
// labels them in a second pass. Prices of 2000 and 1000 put the 50% level at 1500. A mode other
// than 0 also draws the dotted XOR line between the two points.
void CTrend::DrawFiboLevels(DrawingContext& dc, Point p1, Point p2, int32_t mode,
                            const CTrendInfo& info, const int32_t* colours, const int32_t* widths) {
    (void)p1;
    (void)p2;
    platform::ui::ScopedDrawingState state(dc);
    const Rect rect = GetDrawRegionRect(1);
    const CLocationUtil util(rect);
    static constexpr int32_t kRatios[4] = {1272, 382, 500, 618};
    static constexpr const char* kLabels[4] = {"127.2%", "38.2%", "50%", "61.8%"};
    if (mode != 0) {
        const Point a = p1.x >= p2.x ? p1 : p2;
        const Point b = p1.x >= p2.x ? p2 : p1;
        dc.setRasterOp(RasterOp::XorPen);
        ScopedPen pen(dc, Pen{PenStyle::Dot, 1, trenddraw::Complement(info.attribute.colour)});
        dc.line(a, b);
        dc.setRasterOp(RasterOp::CopyPen);
    }
    platform::ui::ScopedFont font(dc, trenddraw::LabelFont(8));
    struct Level {
        int32_t y = 0;
        COLORREF colour = 0;
    };
    std::array<Level, 4> levels{};
    for (int32_t i = 0; i < 4; ++i) {
        // The subtraction is done in 64 bits because two 32-bit prices of opposite sign can differ
        // by more than 32 bits hold.
        const int64_t span = static_cast<int64_t>(info.price[0]) - info.price[1];
        // In double and held within the 32-bit range: the levels of a wide range lie far out.
        const double level =
            std::trunc(kRatios[i] / 1000.0 * static_cast<double>(span)) + info.price[1];
        const int32_t value = static_cast<int32_t>(std::clamp(level, -2147483648.0, 2147483647.0));
        int32_t multiplier = 1;
        int32_t format = 0;
        TrendValueFormat(multiplier, format);
        const double scaled = static_cast<double>(value) * (multiplier == 0 ? 1 : multiplier) /
                              (info.valueMultiplier == 0 ? 1 : info.valueMultiplier);
        // Clamping comes before the cast, since converting an out-of-range double to an integer is
        // undefined in C++.
        int32_t v = static_cast<int32_t>(std::clamp(scaled, -2147483647.0, 2147483647.0));
        // A logarithmic scale has no place for zero or negative values, so they are raised to 1.
        if (GetLogFlag() != 0 && v < 1)
            v = 1;
        const int32_t y =
            util.ValueToY(v, GetMax(), GetMin(), GetYScale(), GetLogFlag(), GetReverseUse());
        // The colour and width arrays run opposite to kRatios: entry 3 belongs to 127.2% and entry
        // 0 to 61.8%.
        const COLORREF colour = static_cast<COLORREF>(colours[3 - i]);
        const int32_t width = widths[3 - i];
        // A stored width of 5 or more selects a dotted pen one pixel wide; smaller values are real
        // widths, with a minimum of 1.
        const Pen pen = width >= 5 ? Pen{PenStyle::Dot, 1, colour}
                                   : Pen{PenStyle::Solid, std::max(width, 1), colour};
        ScopedPen scoped(dc, pen);
        dc.line({rect.left, y}, {rect.right, y});
        // Row and colour are kept so that the labels can wait until the last line is drawn.
        levels[static_cast<size_t>(i)] = {y, colour};
    }
    // The labels over the lines and the bars: each on a box of the chart's ground, in its
    // level's colour made readable on that ground.
    dc.setBackgroundMode(platform::ui::BackgroundMode::Opaque);
    dc.setBackgroundColor(m_crTrendBack);
    for (int32_t i = 0; i < 4; ++i) {
        const auto [y, colour] = levels[static_cast<size_t>(i)];
        dc.setTextColor(trenddraw::ReadableOn(colour, m_crTrendBack));
        dc.textOut({rect.left, y + 1}, kLabels[i]);
        // The caption appears once, above the 61.8% line, while the level labels sit just below
        // their lines.
        if (i == 3)
            dc.textOut({rect.left, y - 13}, "フィボナッチ");
    }
}
