/*
 * Converts colours between red, green, blue and a packed hue, lightness and saturation value, and
 * provides scope objects for drawing state. AdjustColorHLS joins the two conversions: it unpacks a
 * colour, moves two bytes by percentages and converts back. The selectors change a DrawingContext
 * in the constructor and undo it in the destructor, so the context must outlive them and nested
 * ones must end in reverse order.
 */
#include "ChartEngineEx/controls/GdiHelpers.h"

#include <algorithm>

using namespace platform::ui;

namespace {

// A byte value cut toward zero. A value that is a whole number in exact arithmetic can come out a
// hair below it after the divisions; the millionth of tolerance keeps it from dropping one.
int32_t Truncate(double v) {
    return static_cast<int32_t>(v + 1e-6);
}

}  // namespace

LogicalFont StockFont(int32_t) {
    return LogicalFont::fromPoints("MS UI Gothic", 9);
}

// Hue goes into the low byte, lightness into the second and saturation into the third. Pure red
// gets a hue of 360 degrees, not 0, so its bytes are 255, 127 and 255.
uint32_t RGBtoHLS(COLORREF cr) {
    const double r = static_cast<double>(RedOf(cr));
    const double g = static_cast<double>(GreenOf(cr));
    const double b = static_cast<double>(BlueOf(cr));
    const double mx = std::max({r, g, b});
    const double mn = std::min({r, g, b});
    const double l = (mx + mn) / 510.0;
    double h = 0.0;
    double s = 0.0;
    if (mx != mn) {
        const double delta = mx - mn;
        // Neither divisor can be zero: unequal channels put mx + mn strictly between 0 and 510.
        s = l <= 0.5 ? delta / (mx + mn) : delta / (510.0 - (mx + mn));
        const double rd = (mx - r) / delta;
        const double gd = (mx - g) / delta;
        const double bd = (mx - b) / delta;
        // The last test that matches wins.
        if (r == mx)
            h = (bd + 6.0 - gd) * 60.0;
        if (g == mx)
            h = (rd + 2.0 - bd) * 60.0;
        if (b == mx)
            h = (gd + 4.0 - rd) * 60.0;
        // The red sector can pass a full turn: (255, 128, 0) comes out near 390 and becomes about
        // 30 degrees.
        if (h > 360.0)
            h -= 360.0;
    }
    const auto hByte = static_cast<uint32_t>(Truncate(h * 255.0 / 360.0)) & 0xFF;
    const auto lByte = static_cast<uint32_t>(Truncate(l * 255.0)) & 0xFF;
    const auto sByte = static_cast<uint32_t>(Truncate(s * 255.0)) & 0xFF;
    return hByte | (lByte << 8) | (sByte << 16);
}

// The level climbs from m1 to m2 over the first 60 degrees, holds until 180, falls back by 240 and
// then stays at m1. One wrap is enough because HLStoRGB passes hues from -120 to 480.
int32_t HueToRGB(double m1, double m2, double hue) {
    if (hue > 360.0)
        hue -= 360.0;
    else if (hue < 0.0)
        hue += 360.0;
    double v = m1;
    if (hue < 60.0)
        v = m1 + (m2 - m1) * hue / 60.0;
    else if (hue < 180.0)
        v = m2;
    else if (hue < 240.0)
        v = m1 + (m2 - m1) * (240.0 - hue) / 60.0;
    return Truncate(v * 255.0);
}

COLORREF HLStoRGB(uint32_t hls) {
    const uint32_t hByte = hls & 0xFF;
    const uint32_t lByte = (hls >> 8) & 0xFF;
    const uint32_t sByte = (hls >> 16) & 0xFF;
    const double hue = static_cast<double>(hByte) * 360.0 / 255.0;
    const double s = static_cast<double>(sByte) / 255.0;
    const double l = static_cast<double>(lByte) / 255.0;
    if (s == 0.0) {
        const auto grey = static_cast<uint8_t>(lByte);
        return Rgb(grey, grey, grey);
    }
    const double m2 = l <= 0.5 ? l + l * s : l + s - l * s;
    const double m1 = 2.0 * l - m2;
    auto component = [&](double h) {
        return static_cast<uint8_t>(std::clamp(HueToRGB(m1, m2, h), 0, 255));
    };
    // Red reads the curve 120 degrees ahead of the hue and blue 120 behind. Cut bytes make the
    // round trip lossy: pure red comes back as (254, 0, 0).
    return Rgb(component(hue + 120.0), component(hue), component(hue - 120.0));
}

namespace {

// One byte moved by a percentage; the result is kept in one byte.
uint32_t Adjust(uint32_t value, int32_t pct) {
    const auto v = static_cast<int32_t>(value);
    // A positive percentage covers that share of the distance to 255, a negative one scales toward
    // 0: 100 becomes 177 at +50 and 50 at -50. Keep pct within -100 to 100, because the mask wraps
    // and does not saturate.
    if (pct > 0)
        return static_cast<uint32_t>(v + (255 - v) * pct / 100) & 0xFF;
    if (pct < 0)
        return static_cast<uint32_t>(v * (pct + 100) / 100) & 0xFF;
    return value;
}

}  // namespace

COLORREF AdjustColorHLS(COLORREF cr, int32_t nLightPct, int32_t nSatPct) {
    const uint32_t hls = RGBtoHLS(cr);
    const uint32_t h = hls & 0xFF;
    const uint32_t l = Adjust((hls >> 8) & 0xFF, nLightPct);
    const uint32_t s = Adjust((hls >> 16) & 0xFF, nSatPct);
    return HLStoRGB(h | (l << 8) | (s << 16));
}

CFontWeightSelector::CFontWeightSelector(DrawingContext& dc, bool bBold) : dc_(dc) {
    const LogicalFont& current = dc.font();
    const bool isBold = current.weight == kWeightBold;
    // Any weight other than kWeightBold counts as not bold, so asking for normal leaves such a
    // font alone.
    if (bBold != isBold) {
        LogicalFont changed = current;
        changed.weight = bBold ? kWeightBold : kWeightNormal;
        old_ = dc.selectFont(changed);
        changed_ = true;
    }
}

CFontWeightSelector::~CFontWeightSelector() {
    if (changed_)
        dc_.selectFont(old_);
}

// The colour 0xFFFFFFFF selects no brush, so shapes stay unfilled.
CBrushSelector::CBrushSelector(DrawingContext& dc, COLORREF cr)
    : dc_(dc), old_(dc.selectBrush(cr == 0xFFFFFFFF ? Brush::none() : Brush::solid(cr))) {}

CBrushSelector::~CBrushSelector() {
    dc_.selectBrush(old_);
}

CPenSelector::CPenSelector(DrawingContext& dc, COLORREF cr)
    : dc_(dc), old_(dc.selectPen(Pen::solid(cr, 1))) {}

CPenSelector::~CPenSelector() {
    dc_.selectPen(old_);
}

CTextSelector::CTextSelector(DrawingContext& dc, int32_t nStockFont, COLORREF crText) : dc_(dc) {
    SetStockFont(nStockFont);
    if (crText != kKeepTextColor)
        SetTextColor(crText);
}

CTextSelector::~CTextSelector() {
    if (fontSelected_)
        dc_.selectFont(oldFont_);
    if (colorChanged_)
        dc_.setTextColor(oldColor_);
}

void CTextSelector::SetStockFont(int32_t index) {
    const LogicalFont previous = dc_.selectFont(StockFont(index & 0xFF));
    // Only the first call saves the old font; later calls would otherwise make the destructor
    // restore an intermediate one.
    if (!fontSelected_) {
        oldFont_ = previous;
        fontSelected_ = true;
    }
}

void CTextSelector::SetTextColor(COLORREF cr) {
    const COLORREF previous = dc_.setTextColor(cr);
    if (!colorChanged_) {
        oldColor_ = previous;
        colorChanged_ = true;
    }
}
