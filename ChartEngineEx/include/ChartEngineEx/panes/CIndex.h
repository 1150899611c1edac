#pragma once
// CIndex: the drawer of a price scale. A pane (and each derived chart) makes one on the stack for
// a drawing pass, fills its format fields and asks it to draw its right-hand scale (DrawIndex),
// its left-hand scale (DrawSubIndex) or a horizontal value scale (DrawHorzIndex); everything
// else comes as arguments. It keeps nothing between calls but those fields.
//
// What a vertical scale draws: the axis line, labels at a rounded step (1, 2 or 5 times a power
// of ten, GetRoundStep) chosen so that labels never crowd, the unit text at its foot, the
// horizontal grid rows it collected (only while the pane's shared gridDrawn flag is 0, so a
// pane's second scale draws no grid of its own) and, on a pane's main price scale, the vertical
// time separators, the current-price tag and the current-price line.
//
// Values are fixed-point (price x unit); 2147483647 and -2147483648 mark a missing bound, and a
// scale with one draws nothing. Every pen, font, colour and mode it selects is put back before a
// member returns.
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <cstdint>
#include <string>
#include <vector>

#include "ChartEngineEx/records/StyleRecords.h"
#include "platform/ui/Geometry.h"

namespace platform::ui {
class DrawingContext;
}

#pragma GCC visibility push(default)

class CProperties;

class CIndex {
public:
    CIndex() = default;
    virtual ~CIndex() = default;

    // The right-hand scale: axis down the left edge of scaleRect, labels to its right.
    void DrawIndex(platform::ui::DrawingContext* dc, platform::ui::Rect scaleRect,
                   platform::ui::Rect plotRect, CProperties* options, float yScale, int32_t max,
                   int32_t min, int32_t logScale, COLORREF gridColor, COLORREF gridColor2,
                   uint32_t unit, std::string unitText, int32_t decimals, int32_t gridStyle,
                   const std::vector<uint32_t>* timeGridX, int32_t drawGrid, int32_t* gridDrawn,
                   int32_t mainScale, int32_t reverse);
    // The left-hand scale: axis down the right edge of scaleRect, labels to its left.
    void DrawSubIndex(platform::ui::DrawingContext* dc, platform::ui::Rect scaleRect,
                      platform::ui::Rect plotRect, CProperties* options, float yScale, int32_t max,
                      int32_t min, int32_t logScale, COLORREF gridColor, COLORREF gridColor2,
                      uint32_t unit, std::string unitText, int32_t decimals, int32_t gridStyle,
                      const std::vector<uint32_t>* timeGridX, int32_t drawGrid, int32_t* gridDrawn,
                      int32_t mainScale, int32_t reverse);
    // A horizontal value scale along the top of scaleRect with vertical grid lines through
    // plotRect (the reverse-clock chart's).
    void DrawHorzIndex(platform::ui::DrawingContext* dc, platform::ui::Rect scaleRect,
                       platform::ui::Rect plotRect, CProperties* options, float xScale, int32_t max,
                       int32_t min, COLORREF axisColor, COLORREF gridColor, COLORREF gridColor2,
                       uint32_t unit, std::string unitText, int32_t unused, int32_t gridStyle,
                       int32_t drawGrid);

    // The rounded step of a raw step: 1, 2, 5 or 10 times a power of ten; exponent (when not
    // null) receives the power of ten of the result's leading digit.
    static int32_t GetRoundStep(int32_t rawStep, int32_t* exponent);
    // The widths of the right-hand and left-hand scales that show `label` whole in the options'
    // label fonts, measured on dc: the right one holds the axis gap, the label and the
    // current-price tag around it; the left one the label and the axis gap.
    static int32_t RightWidthFor(platform::ui::DrawingContext& dc, const CProperties& options,
                                 const std::string& label);
    static int32_t LeftWidthFor(platform::ui::DrawingContext& dc, const CProperties& options,
                                const std::string& label);

    int32_t m_nFormatKind = 1;  // 8 eighths, 32 thirty-seconds, else decimal labels
    int32_t m_nFraction1 = 0;
    int32_t m_nFraction2 = 0;
    int32_t m_nDataKind = 0;  // data kind of the series whose scale is drawn
    int32_t m_nMultiplier = 0;
    bool m_bCurPriceLine = true;
    COLORREF m_crCurPrice = 0;

private:
    std::string Label(int32_t value, uint32_t unit, int32_t decimals) const;
};

#pragma GCC visibility pop
