#pragma once
// CLine: the line style of a series (chart style id 0 on a linear scale). Each value array is a
// polyline in its line record's pen, with the base line and its value label, the buy and sell
// condition lines of line 0, dots, oscillator stems, shadows and the Ichimoku's leading spans
// running on beyond the newest bar with the hatch between them.
//
// Rules:
// - A value v lands on base - trunc((v * k - lo) * s) in single precision (k the display factor
//   over the multiplier; base the plot's bottom, or its top with s negated when upside down).
//   The c-th visible position is at trunc((c + 0.5) * xs + left), in double precision.
// - Points that share a pixel column only widen that column's vertical extent: a column costs
//   one vertical stroke and one joining segment whatever the number of bars in it.
// - 2147483647 and 99999999 are gaps everywhere; the cell's own marker is one while its marker
//   flag is set. A gap cuts the line: the next point starts afresh.
// - Thickness 1 to 4 is a solid pen that wide; above 4 a dotted 1-pixel pen.
//
// Layer: model. Qt-free, built into ChartEngineEx-base; draws only through DrawingContext.

#include <cstdint>

#include "platform/ui/DrawingContext.h"
#include "platform/ui/Geometry.h"

#pragma GCC visibility push(default)

class CDrawObject;

class CLine {
public:
    CLine() = default;
    virtual void SetLineInit(CDrawObject* owner) { m_pDrawObject = owner; }
    virtual ~CLine() = default;

    // Every line of the series, the form chosen by data kind: 0 failure, else the last result.
    int32_t DrawLine(const platform::ui::Rect& plot, platform::ui::DrawingContext* dc);
    // One value array as line number `line` (0-6): 1 drawn (also when nothing was visible), 0
    // when the equivolume time axis is missing.
    int32_t DrawLine(const platform::ui::Rect& plot, platform::ui::DrawingContext* dc,
                     const int32_t* values, int32_t line);
    // One segment in the selected pen; with the shadow switch a 1-pixel copy in line record 0's
    // colour goes 2 pixels below (slope up to 1) or 2 pixels right (steeper) first.
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t ignored, int32_t shadow,
                  platform::ui::DrawingContext* dc);

    // The pen of a line record's thickness: solid up to 4, dotted 1 pixel above.
    static platform::ui::Pen PenOf(uint32_t colour, int32_t thickness);
    static bool IsGap(int32_t value) { return value == 2147483647 || value == 99999999; }

    uint32_t m_crFillUp = 0;
    uint32_t m_crFillDown = 0;

protected:
    CDrawObject* m_pDrawObject = nullptr;
};

#pragma GCC visibility pop
