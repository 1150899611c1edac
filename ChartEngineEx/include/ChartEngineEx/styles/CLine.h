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
    // One value array as a step line: as the one-array DrawLine, but each new column is reached
    // by a level run at the previous value and a riser, dots are always dashes, and the base
    // line keeps the base colour with its label marked as the step form's.
    int32_t DrawStepLine(const platform::ui::Rect& plot, platform::ui::DrawingContext* dc,
                         const int32_t* values, int32_t line);
    // One segment in the selected pen; with the shadow switch a 1-pixel copy in line record 0's
    // colour goes 2 pixels below (slope up to 1) or 2 pixels right (steeper) first.
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t ignored, int32_t shadow,
                  platform::ui::DrawingContext* dc);

    // The area between the values and zero, in line record 3's colour above and 4's below;
    // markers are passed over and the fill joins their neighbours.
    int32_t DrawFillFromBase1(const platform::ui::Rect& plot, platform::ui::DrawingContext* dc,
                              const int32_t* values);
    // The area between value arrays `first` and `second`, in the colour of the line on top.
    int32_t DrawFillFromBase(const platform::ui::Rect& plot, platform::ui::DrawingContext* dc,
                             int32_t first, int32_t second);
    // The line coloured by its side of the base value (red above, blue below, green on it),
    // split at the base crossing, with the base line and its label.
    int32_t DrawUpDownFromBase(const platform::ui::Rect& plot, platform::ui::DrawingContext* dc,
                               const int32_t* values);
    // Fills p1, p2, p4, p3 / the triangle p3, p1, p2 in the up fill colour for sign 1, else down.
    void FillRect(platform::ui::DrawingContext* dc, platform::ui::Point p1, platform::ui::Point p2,
                  platform::ui::Point p3, platform::ui::Point p4, int32_t sign);
    void FillRect(platform::ui::DrawingContext* dc, platform::ui::Point p1, platform::ui::Point p2,
                  platform::ui::Point p3, int32_t sign);
    static platform::ui::Point GetCrossPt(platform::ui::Point a1, platform::ui::Point a2,
                                          platform::ui::Point b1, platform::ui::Point b2);
    static platform::ui::Point GetCrossPt(platform::ui::Point a, platform::ui::Point b, int32_t y);

    // Hit tests: the lines in a fixed order (Ichimoku spans first), recording the line hit in
    // the owner's selected part; one array against the segment from the bar under the point to
    // the bar before it, within 7 pixels.
    int32_t IsSelectedLine(const platform::ui::Rect& plot, platform::ui::Point pt);
    int32_t IsSelectedLine(const platform::ui::Rect& plot, platform::ui::Point pt,
                           const int32_t* values, int32_t line);
    // The distance from pt to the line through a and b, or tolerance + 100 outside their box
    // widened by tolerance; a vertical segment is hit anywhere inside its widened box.
    static int32_t CalculateDistance(platform::ui::Point pt, platform::ui::Point a,
                                     platform::ui::Point b, int32_t tolerance);
    // The signal mark of the price bar under the point: 1 lower arrow, 2 upper, 0 none.
    int32_t IsSelectedLineSignal(const platform::ui::Rect& plot, platform::ui::Point pt);
    // XOR selection squares about every 30 pixels on the selected line (drawn twice: gone).
    void ActivateLine(platform::ui::DrawingContext* dc, const platform::ui::Rect& plot,
                      int32_t unused);
    void ActivateLine(platform::ui::DrawingContext* dc, const platform::ui::Rect& plot,
                      const int32_t* values, int32_t line);

    // The pen of a line record's thickness: solid up to 4, dotted 1 pixel above.
    static platform::ui::Pen PenOf(uint32_t colour, int32_t thickness);
    static bool IsGap(int32_t value) { return value == 2147483647 || value == 99999999; }

    uint32_t m_crFillUp = 0;
    uint32_t m_crFillDown = 0;

    // The logarithmic value axis of the log form: ln(lowest) to ln(highest) in about 400
    // integer steps; every value is cut to a step before it is placed. A value of 0 or below
    // has no logarithm and lies on the base edge.
    struct LogScale {
        bool valid = false;
        float k = 0.0f, q = 0.0f;
        int32_t imin = 0, range = 0, base = 0, height = 0, lo = 1;
        int32_t Y(int32_t v) const;
    };
    static LogScale MakeLogScale(const CDrawObject& owner, const platform::ui::Rect& plot);

protected:
    enum class LineForm { Joined, Steps };
    int32_t DrawOneLine(const platform::ui::Rect& plot, platform::ui::DrawingContext* dc,
                        const int32_t* values, int32_t line, LineForm form);

    // The log form (CLineLog): values on the logarithmic axis, no merging per pixel column, no
    // equivolume positions, no fill from zero, grey shadows, and the base label marked
    // "(基準値)".
    virtual bool LogForm() const { return false; }

    int32_t DrawFillBetween(const platform::ui::Rect& plot, platform::ui::DrawingContext* dc,
                            const int32_t* a, const int32_t* b, int32_t line);

    CDrawObject* m_pDrawObject = nullptr;
};

// CLineLog: the line style on a logarithmic scale (chart style id 0 with the log flag).
class CLineLog : public CLine {
public:
    void SetLineLogInit(CDrawObject* owner) { SetLineInit(owner); }
    int32_t DrawLineLog(const platform::ui::Rect& plot, platform::ui::DrawingContext* dc) {
        return DrawLine(plot, dc);
    }
    void ActivateLineLog(platform::ui::DrawingContext* dc, const platform::ui::Rect& plot) {
        ActivateLine(dc, plot, 0);
    }
    int32_t IsSelectedLineLog(const platform::ui::Rect& plot, platform::ui::Point pt) {
        return IsSelectedLine(plot, pt);
    }

protected:
    bool LogForm() const override { return true; }
};

#pragma GCC visibility pop
