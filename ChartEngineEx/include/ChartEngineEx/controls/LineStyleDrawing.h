#pragma once
// The pictures of the line-style controls, apart from their windows so they are tested without
// a screen: the items of the line-style combo (a line 1 to 4 pixels thick, a pen style, or a
// dotted double line), the seven rows of the line-style pop-up and the row under a point.
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <cstdint>

#include "platform/ui/DrawingContext.h"

#pragma GCC visibility push(default)

// Draws item `index` of a combo with the style option (0 or 1: widths; 2: pen styles; 3: widths
// and a dotted line) into rect: white ground, the sample in black, a focus rectangle when
// selected and a black frame. `value` is the item's value (its index unless the item list says
// otherwise). An index the option does not draw (above 3 for options 0-2, outside 0-4 for
// option 3, -1 for a cleared selection) draws nothing.
void DrawLineStyleItem(platform::ui::DrawingContext& dc, const platform::ui::Rect& rect,
                       int32_t option, int32_t index, int32_t value, bool selected);

// The pop-up's rows: 7, 18 pixels apart from y = 5, each a 60 x 12 sample at x = 6.
inline constexpr int32_t kLineStyleRows = 7;
inline constexpr int32_t kLineStyleRowPitch = 18;
inline constexpr platform::ui::Size kLineStyleSampleSize{60, 12};

// What a row stands for, as the chart window applies it: rows 0-3 a solid line 1 to 4 pixels
// wide, rows 4-6 the broken line styles 2 to 4 (dash, dot, dash-dot) one pixel wide.
struct LineStyleRowSample {
    int32_t width = 1;
    platform::ui::PenStyle style = platform::ui::PenStyle::Solid;
    bool dashDot = false;
};
LineStyleRowSample LineStyleRowSampleOf(int32_t row);

// Draws the sample of a row into the 60 x 12 rectangle at origin.
void DrawLineStyleSample(platform::ui::DrawingContext& dc, platform::ui::Point origin, int32_t row);
// Draws the whole pop-up client area: the 3-D face ground, the seven samples and the raised
// frame of the selected row.
void DrawLineStylePopup(platform::ui::DrawingContext& dc, const platform::ui::Rect& client,
                        int32_t selected);
// The row under a client y, or -1 outside the client area; never beyond the last drawn row (the
// lowest pixels of the client area belong to row 6).
int32_t LineStyleRowAt(platform::ui::Point client, const platform::ui::Rect& clientRect);

#pragma GCC visibility pop
