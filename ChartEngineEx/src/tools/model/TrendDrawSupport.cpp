// Shared pieces of the tool drawing (TrendDrawSupport.h).

#include "TrendDrawSupport.h"

#include <cmath>

#include "../../text/model/ChartTextsInternal.h"

using platform::ui::Pen;
using platform::ui::PenStyle;
using platform::ui::Point;

namespace trenddraw {

// Numbers outside 1 to 4, including 0, give a solid pen.
PenStyle ToPenStyle(int32_t penStyle) {
    switch (penStyle) {
        case 1:
            return PenStyle::Dash;
        case 2:
            return PenStyle::Dot;
        case 3:
            return PenStyle::DashDot;
        case 4:
            return PenStyle::DashDotDot;
        default:
            return PenStyle::Solid;
    }
}

FigureStyle MakeStyle(const CTrendAttribute& attribute, int32_t mode, COLORREF rubberColour) {
    FigureStyle style;
    style.colour = attribute.colour;
    style.rubberColour = rubberColour;
    style.rubber = mode != 0;
    if (style.rubber) {
        style.pen = Pen{PenStyle::Dot, 1, rubberColour};
    } else {
        // Stored widths below 1 are raised to 1; the rubber band ignores the stored width and pen
        // style.
        const int32_t width = attribute.width < 1 ? 1 : attribute.width;
        style.pen = Pen{ToPenStyle(attribute.penStyle), width, attribute.colour};
    }
    return style;
}

COLORREF BlendRubber(COLORREF colour, COLORREF back) {
    return Gl_BlendColor(colour, back, 50);
}

bool CutAtLimit(Point& a, Point& b, int32_t limit) {
    // The ends are overwritten in this case too, so a caller that still needs them must pass
    // copies.
    if (a.x > limit && b.x > limit) {
        a = {-1, -1};
        b = {-1, -1};
        return false;
    }
    if (a.x <= limit && b.x <= limit) {
        // Only a segment wholly before the limit is left untouched; an end exactly on it goes on
        // to be moved to limit - 1.
        if (a.x < limit && b.x < limit)
            return true;
    }
    const float m =
        a.x == b.x ? 0.0f : static_cast<float>(b.y - a.y) / static_cast<float>(b.x - a.x);
    // For (100, 100) to (600, 350) with limit 510, m is 0.5 and c is 50, so the far end becomes
    // (509, 304), truncated from 304.5.
    const float c = static_cast<float>(a.y) - static_cast<float>(a.x) * m;
    const float edge = static_cast<float>(limit - 1);
    if (a.x >= limit)
        a = {limit - 1, static_cast<int32_t>(edge * m + c)};
    if (b.x >= limit)
        b = {limit - 1, static_cast<int32_t>(edge * m + c)};
    return true;
}

std::array<Tine, 3> PitchforkTines(Point p1, Point p2, Point p3, int32_t limit) {
    // The pivot: the leftmost point; on equal x point 1 before point 2, point 3 only when it is
    // strictly left of both.
    int32_t pivot = p2.x < p1.x ? 1 : 0;
    const Point pts[3] = {p1, p2, p3};
    if (p3.x < p1.x && p3.x < p2.x)
        pivot = 2;
    // The two points other than the pivot, whose midpoint gives the median its direction.
    const Point& a = pts[(pivot + 1) % 3];
    const Point& b = pts[(pivot + 2) % 3];
    const float midX = (static_cast<float>(a.x) + static_cast<float>(b.x)) / 2.0f;
    const float midY = (static_cast<float>(a.y) + static_cast<float>(b.y)) / 2.0f;
    const float dx = midX - static_cast<float>(pts[pivot].x);
    // The slope is 0 when the midpoint lies on the pivot's column, which avoids the division. A
    // pivot (100, 100) with others at (200, 50) and (200, 250) gives 0.5.
    const float slope = dx == 0.0f ? 0.0f : (midY - static_cast<float>(pts[pivot].y)) / dx;
    std::array<Tine, 3> tines;
    for (size_t i = 0; i < 3; ++i) {
        const Point from = pts[i];
        if (from.x >= limit)
            continue;
        const float run = static_cast<float>(limit - 1 - from.x);
        // All tines share the slope and are therefore parallel: from (100, 100) with limit 510 the
        // run is 409 and the end row 100 + 204 = 304.
        tines[i] = {from, {limit - 1, from.y + static_cast<int32_t>(run * slope)}, true};
    }
    return tines;
}

// The size comes from the caller; DrawValueLabels passes the properties' font size, or 9 without
// properties.
platform::ui::LogicalFont LabelFont(int32_t points) {
    platform::ui::LogicalFont font = platform::ui::LogicalFont::fromPoints("VIVadi", points);
    font.pitchAndFamily = platform::ui::kFamilySwiss;
    return font;
}

void XMark(platform::ui::DrawingContext& dc, Point at) {
    dc.line({at.x - 5, at.y - 5}, {at.x + 5, at.y + 5});
    dc.line({at.x - 5, at.y + 5}, {at.x + 5, at.y - 5});
}

}  // namespace trenddraw
