#pragma once
// What the drawing of the tool kinds shares: the pens of the drawing modes, the cut of a segment
// at the drawing limit, the pitchfork's tines and the label font. Not exported.
//
// Layer: model.

#include <array>
#include <cstdint>

#include "ChartEngineEx/tools/CTrendInfo.h"
#include "platform/ui/DrawingContext.h"

namespace trenddraw {

// The style a figure is drawn with in one mode: mode 0 the record's pen; modes 1 and 2 one XOR
// pass with a dotted 1-pixel pen in the rubber-band colour.
struct FigureStyle {
    COLORREF colour = 0;        // the tool colour (record, or the holder's own in mode 2)
    COLORREF rubberColour = 0;  // the rubber-band colour of the kind
    bool rubber = false;        // modes 1 and 2
    platform::ui::Pen pen;      // the main pen of the mode
};

platform::ui::PenStyle ToPenStyle(int32_t penStyle);
// The style of a kind in a mode: the attribute is the record's (modes 0 and 1) or the holder's
// own (mode 2); `rubberColour` the kind's rubber-band colour.
FigureStyle MakeStyle(const CTrendAttribute& attribute, int32_t mode, COLORREF rubberColour);
// Gl_BlendColor(colour, back, 50): the rubber band of most kinds.
COLORREF BlendRubber(COLORREF colour, COLORREF back);
inline COLORREF Complement(COLORREF colour) {
    return ~colour & 0x00FFFFFFu;
}

// A segment cut at the drawing limit: both ends beyond it give (-1, -1) twice (false); an end at
// or beyond it moves along the segment to limit - 1.
bool CutAtLimit(platform::ui::Point& a, platform::ui::Point& b, int32_t limit);

// The three tines of a pitchfork: from each point along the median slope to limit - 1; a point
// at or beyond the limit has no tine (valid false).
struct Tine {
    platform::ui::Point from, to;
    bool valid = false;
};
std::array<Tine, 3> PitchforkTines(platform::ui::Point p1, platform::ui::Point p2,
                                   platform::ui::Point p3, int32_t limit);

// Truncation toward zero of a pixel computed in floating point, held within +-1e9 (a steep
// line's far end) so the conversion is always defined.
inline int32_t Trunc(float value) {
    if (!(value == value))
        return 0;
    if (value > 1.0e9f)
        return 1000000000;
    if (value < -1.0e9f)
        return -1000000000;
    return static_cast<int32_t>(value);
}

// The 8-point "VIVadi" label font.
platform::ui::LogicalFont LabelFont(int32_t points);
// An X of two diagonals through at with the selected pen (placement marks).
void XMark(platform::ui::DrawingContext& dc, platform::ui::Point at);

}  // namespace trenddraw
