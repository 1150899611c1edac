#pragma once
// Small drawing helpers of the chart's owner-drawn controls: scope-bound selectors that put a
// font, brush, pen or text colour into a drawing context and put the previous one back when they
// go out of scope, and the colour helper that makes lighter, darker or less saturated shades of a
// colour in hue-lightness-saturation space.
//
// Hue, lightness and saturation are kept in bytes (0..255), each cut toward zero; the arithmetic
// between them is double precision, so a byte that is a whole number in exact arithmetic is never
// cut one below it (a hue byte one off moves a saturated colour by up to 6 of 255). The shades
// match Python's colorsys on the golden cases of the tests.
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <cstdint>

#include "platform/ui/DrawingContext.h"

#pragma GCC visibility push(default)

using COLORREF = platform::ui::ColorRef;

// Stock font indexes, as the chart's drawing code names them.
inline constexpr int32_t DEFAULT_GUI_FONT = 17;
// The font a stock index stands for: the UI font (9-point "MS UI Gothic") for every index.
platform::ui::LogicalFont StockFont(int32_t index);

// Colour → packed HLS: hue in bits 0-7, lightness in bits 8-15, saturation in bits 16-23, each
// 0..255.
uint32_t RGBtoHLS(COLORREF cr);
COLORREF HLStoRGB(uint32_t hls);
// One colour component 0..255 of the hue (degrees) between the two levels.
int32_t HueToRGB(double m1, double m2, double hue);
// The colour with its lightness and saturation moved by percentages: p > 0 moves p percent of
// the way to 255, p < 0 moves -p percent of the way to 0, 0 keeps it. The hue stays.
COLORREF AdjustColorHLS(COLORREF cr, int32_t nLightPct, int32_t nSatPct);

// Makes the selected font bold (or normal) for its scope; changes nothing when the font already
// has that weight.
class CFontWeightSelector {
public:
    CFontWeightSelector(platform::ui::DrawingContext& dc, bool bBold);
    ~CFontWeightSelector();
    CFontWeightSelector(const CFontWeightSelector&) = delete;
    CFontWeightSelector& operator=(const CFontWeightSelector&) = delete;
    bool changed() const { return changed_; }

private:
    platform::ui::DrawingContext& dc_;
    platform::ui::LogicalFont old_;
    bool changed_ = false;
};

// Selects a solid brush of the colour; 0xFFFFFFFF selects the null brush (shapes unfilled).
class CBrushSelector {
public:
    CBrushSelector(platform::ui::DrawingContext& dc, COLORREF cr);
    ~CBrushSelector();
    CBrushSelector(const CBrushSelector&) = delete;
    CBrushSelector& operator=(const CBrushSelector&) = delete;

private:
    platform::ui::DrawingContext& dc_;
    platform::ui::Brush old_;
};

// Selects a solid pen one pixel wide in the colour.
class CPenSelector {
public:
    CPenSelector(platform::ui::DrawingContext& dc, COLORREF cr);
    ~CPenSelector();
    CPenSelector(const CPenSelector&) = delete;
    CPenSelector& operator=(const CPenSelector&) = delete;

private:
    platform::ui::DrawingContext& dc_;
    platform::ui::Pen old_;
};

// Selects a stock font and, unless crText is kKeepTextColor, a text colour; both come back at
// the end of the scope.
class CTextSelector {
public:
    static constexpr COLORREF kKeepTextColor = 0xFF000000;
    CTextSelector(platform::ui::DrawingContext& dc, int32_t nStockFont,
                  COLORREF crText = kKeepTextColor);
    ~CTextSelector();
    CTextSelector(const CTextSelector&) = delete;
    CTextSelector& operator=(const CTextSelector&) = delete;

    // Selects another stock font (the first one selected by this helper is what comes back).
    void SetStockFont(int32_t index);
    // Sets the text colour; the colour before the first call comes back at the end.
    void SetTextColor(COLORREF cr);

private:
    platform::ui::DrawingContext& dc_;
    bool fontSelected_ = false;
    platform::ui::LogicalFont oldFont_;
    bool colorChanged_ = false;
    COLORREF oldColor_ = 0;
};

#pragma GCC visibility pop
