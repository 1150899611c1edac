// The chart window's current-price part: the quote values the chart screen feeds, the change
// percent, the band across the top of the view and the current-price line's switches.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "ChartEngineEx/canvas/CCanvasBase.h"
#include "ChartEngineEx/marks/ChartMarks.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "platform/ui/DrawingContext.h"

using platform::ui::Point;
using platform::ui::Rect;

namespace {

// Display modes: first and second label, whether the quotes and the basis are shown.
struct BandMode {
    // Printed in front of the price, 10 from the inner box's left edge.
    const char* first;
    const char* second;
    // Besides adding the two quote columns, this moves the second label from 260 to 540 to make
    // room for them.
    bool quotes;
    // Even in a mode that has it, the basis is left out while m_lBasis holds 99999999.
    bool basis;
};
// Indexed by m_nCurrentDisplay. DrawCurrentPricePart lets only 0 to 5 through and takes row 0 for
// anything else, so that check has to change together with the number of rows.
constexpr BandMode kModes[6] = {
    {"現在値 :", "出来高 :", true, false},  {"現在値 :", "出来高 :", false, false},
    {"約定値 :", "出来高 :", false, false}, {"予想約定値 :", "予想出来高 :", false, false},
    {"現在値 :", "出来高 :", true, true},   {"現在値 :", "出来高 :", false, true},
};

// Two decimals and no percent sign, which the callers append. The widest finite float needs 43
// characters, so the buffer holds any value.
std::string Percent(float value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(value));
    return buffer;
}

}  // namespace

// Works back to the previous price from the current one and the change, with the state telling the
// direction. Price 1020, state 2, change 20 gives a previous price of 1000 and 2.0; price 980,
// state 5, change 20 also gives 1000 and 2.0. The result has the sign of the change over the
// previous price; the state itself adds none.
float CCanvasBase::ChangePercent(int32_t price, int32_t state, int32_t change) {
    int64_t base = 0;
    if (state == 1 || state == 2) {
        base = change;
    } else if (state == 4 || state == 5) {
        // Widened before the negation, because the smallest int32_t has no positive counterpart.
        // For states other than 1, 2, 4 and 5 the base stays 0 and the price itself is the
        // divisor.
        base = -static_cast<int64_t>(change);
    }
    const int64_t previous = price - base;
    // Guards the division below; a price of 0 with a change of 0 ends here, for instance.
    if (previous == 0) {
        return 0.0f;
    }
    return static_cast<float>(static_cast<double>(change) / static_cast<double>(previous) * 100.0);
}

// Takes a full quote. Everything is stored first, because the redraw and the refit at the end work
// from the members. The percent is reckoned from price, not from displayPrice.
void CCanvasBase::SetCurrentValue(int32_t price, int32_t divisor, int32_t volume, int32_t state,
                                  int32_t change, int32_t sellQuote, int32_t buyQuote,
                                  const std::string& unitText, int32_t decimals,
                                  int32_t referenceVolume, int32_t displayPrice, int32_t basis) {
    // Slots of m_CurValue: 0 price, 1 display price, 2 state, 3 divisor, 4 decimals. The band
    // reads slots 0 and 2 directly.
    auto& cur = m_Properties.m_CurValue;
    cur[0] = price;
    cur[1] = displayPrice;
    cur[2] = state;
    cur[3] = divisor;
    cur[4] = decimals;
    m_lVolume = volume;
    m_lChange = change;
    m_lSellQuote = sellQuote;
    m_lBuyQuote = buyQuote;
    m_lBasis = basis;
    m_strVolumeUnit = unitText;
    // A quote without a reference volume keeps the last one, so the percentage behind the volume
    // does not drop out of the band.
    if (referenceVolume > 0) {
        m_lReferenceVolume = referenceVolume;
    }
    m_fChangePercent = ChangePercent(price, state, change);
    // The switch governs only the redraw; the values above are stored either way.
    if (m_Properties.m_bMainCurPriceUse != 0) {
        RedrawCurrentPriceBand();
    }
    RefitIndexWidths();  // the tag's price may have gained or lost a digit
}

// The shorter feed: it brings no display price, quotes or basis, so slot 1 of m_CurValue,
// m_lSellQuote, m_lBuyQuote and m_lBasis keep what they held before.
void CCanvasBase::SetMultiCurrentValue(int32_t price, int32_t divisor, int32_t volume,
                                       int32_t state, int32_t change, const std::string& unitText,
                                       int32_t decimals, int32_t referenceVolume,
                                       const std::string& name) {
    auto& cur = m_Properties.m_CurValue;
    cur[0] = price;
    cur[2] = state;
    cur[3] = divisor;
    cur[4] = decimals;
    m_lVolume = volume;
    m_lChange = change;
    m_strVolumeUnit = unitText;
    // An empty name means no change and does not clear the stored one.
    if (!name.empty()) {
        m_strCurName = name;
    }
    // Besides zero and negative numbers, 99999999 also counts as no reference here and leaves the
    // stored one in place.
    if (referenceVolume >= 1 && referenceVolume != 99999999) {
        m_lReferenceVolume = referenceVolume;
    }
    m_fChangePercent = ChangePercent(price, state, change);
    if (m_Properties.m_bMainCurPriceUse != 0) {
        RedrawCurrentPriceBand();
    }
}

// Resets the quote without redrawing. The display price, the basis, the reference volume and the
// name are left as they are.
void CCanvasBase::SetCurValInit() {
    auto& cur = m_Properties.m_CurValue;
    cur[0] = 0;
    cur[2] = 0;
    // The divisor's neutral value is 1, not 0.
    cur[3] = 1;
    cur[4] = 0;
    m_lVolume = 0;
    m_lChange = 0;
    m_lSellQuote = 0;
    m_lBuyQuote = 0;
    m_fChangePercent = 0.0f;
    m_strVolumeUnit.clear();
}

// The order matters: the band picks index 0 for states 1 and 2, index 1 for states 4 and 5, and
// index 2 for the rest.
void CCanvasBase::SetCurrentPriceColor(COLORREF rise, COLORREF fall, COLORREF even) {
    m_Properties.m_crCurrentPrice = {rise, fall, even};
}

// The switch and the colour are held twice, in the window and in m_Properties, and are written
// together here so that the two copies agree.
void CCanvasBase::SetCurPriceLineColor(bool show, COLORREF colour) {
    m_bCurPriceLine = show;
    m_crCurPriceLine = colour;
    m_Properties.m_bCurPriceLine = show;
    m_Properties.m_crCurPriceLine = colour;
    DivideWndUpdate();
}

// Only sets the pane's flag and redraws nothing; a pane that GetRegion does not find is ignored.
void CCanvasBase::SetCurPriceDisplayHighLight(int32_t pane, int32_t flag) {
    if (CRegionCanvas* region = GetRegion(pane); region != nullptr) {
        region->m_bCurPriceHighLight = flag;
    }
}

// Hands one pane its own set of values as given: no percent is worked out here and nothing is
// redrawn. An unknown pane drops the whole call.
void CCanvasBase::SetCurrentPricePart(int32_t pane, const std::string& text1,
                                      const std::string& text2, int32_t price, int32_t state,
                                      int32_t change, int32_t volume, int32_t reference) {
    if (CRegionCanvas* region = GetRegion(pane); region != nullptr) {
        region->m_strKey = text1;
        region->m_strCurPriceText2 = text2;
        region->m_lCurPrice = price;
        region->m_nCurState = state;
        region->m_lCurChange = change;
        region->m_lCurVolume = volume;
        region->m_lCurReference = reference;
        region->m_bCurPricePart = 1;
    }
}

// The strip spans the full width of the view and is kCurPriceBand high; offset moves it down from
// the view's top edge.
Rect CCanvasBase::CurrentPriceBandRect(int32_t offset) const {
    const Rect& v = m_rcView;
    return {v.left, v.top + offset, v.right, v.top + offset + kCurPriceBand};
}

// Fills the strip, lays an inner box on it and writes the texts at fixed distances from the box's
// left edge. The texts go out in colour groups (labels, volume, price with change and symbol,
// quotes), since a text colour holds until the next setTextColor; moving a line between groups
// changes its colour.
void CCanvasBase::DrawCurrentPricePart(platform::ui::DrawingContext& dc, COLORREF background,
                                       int32_t offset) {
    const Rect a = CurrentPriceBandRect(offset);
    dc.fillRect(a, m_crCurFrame);
    const CProperties& o = m_Properties;
    const bool leftScale = m_bExclusive != 0 || o.m_nIndexDisplayOpt != 0 || o.m_nLeftScaleCnt > 0;
    // Pushes the box clear of the left scale. With a width of 60 and a gap of 10 the box starts 56
    // from the view's left edge; without a left scale it starts at 6.
    const int32_t s = leftScale ? o.m_nLeftIndexWidth - o.m_nLeftIndexGap : 0;
    const Rect b{m_rcView.left + 6 + s, a.top,
                 m_rcView.right - o.m_nRightIndexWidth + o.m_nRightIndexGap - 5, a.top + 25};
    dc.fillRect(b, background);
    dc.frameRect(b, platform::ui::Rgb(128, 128, 130));

    platform::ui::ScopedDrawingState saved(dc);
    platform::ui::LogicalFont font = platform::ui::LogicalFont::fromPoints("VIVadi", 9);
    font.pitchAndFamily = 0x20;
    dc.selectFont(font);
    dc.setBackgroundMode(platform::ui::BackgroundMode::Transparent);
    const int32_t mode = m_nCurrentDisplay >= 0 && m_nCurrentDisplay <= 5 ? m_nCurrentDisplay : 0;
    const BandMode& labels = kModes[mode];
    // Mode 3 has longer labels, so the volume, price and change columns move right by 10 * 3 = 30.
    const int32_t e = mode == 3 ? 3 : 0;
    const int32_t y = b.top + 6;
    // Returns the left edge of the text, which is how the change symbol finds its place below.
    const auto rightAligned = [&](const std::string& text, int32_t right) {
        const int32_t width = dc.textExtent(text).cx;
        dc.textOut({right - width, y}, text);
        return right - width;
    };

    // The labels keep their colour unless it would vanish into the band's ground (a light
    // chart with the default white labels): they then take the ground's inverse.
    const auto luminance = [](COLORREF c) {
        // The weights add up to 1000, so the result runs from 0 for black to 255 for white. Red is
        // the low byte of a COLORREF.
        return (299 * (c & 0xFF) + 587 * (c >> 8 & 0xFF) + 114 * (c >> 16 & 0xFF)) / 1000;
    };
    // The casts to signed come before the subtraction because the unsigned difference would wrap.
    // A white label (255) on a ground of 240, 240, 240 differs by 15, so the text takes the
    // inverse 15, 15, 15.
    const bool faint = std::abs(static_cast<int32_t>(luminance(m_crCurLabel)) -
                                static_cast<int32_t>(luminance(background))) < 64;
    dc.setTextColor(faint ? background ^ 0x00FFFFFFu : m_crCurLabel);
    dc.textOut({b.left + 10, y}, labels.first);
    const int32_t second = b.left + (labels.quotes ? 540 : 260);
    if (labels.quotes) {
        dc.textOut({b.left + 260, y}, "売気配値 :");
        dc.textOut({b.left + 390, y}, "買気配値 :");
    }
    dc.textOut({second, y}, labels.second);
    if (labels.basis && m_lBasis != 99999999) {
        dc.textOut({second + 190, y}, "BASIS : " + chartmarks::PriceText(m_lBasis, o));
    }

    const COLORREF even = o.m_crCurrentPrice[2];
    dc.setTextColor(even);
    std::string volume = chartmarks::AddComma(std::to_string(m_lVolume)) + m_strVolumeUnit;
    // The test also keeps the division from a zero reference. A volume of 1500 against a reference
    // of 1200 adds "125.00%" in brackets.
    if (m_lReferenceVolume > 0) {
        volume += "   (" +
                  Percent(static_cast<float>(static_cast<double>(m_lVolume) / m_lReferenceVolume *
                                             100.0)) +
                  "%)";
    }
    dc.textOut({second + 55 + 10 * e, y}, volume);

    const int32_t state = o.m_CurValue[2];
    const COLORREF stateColour = state == 1 || state == 2   ? o.m_crCurrentPrice[0]
                                 : state == 4 || state == 5 ? o.m_crCurrentPrice[1]
                                                            : even;
    dc.setTextColor(stateColour);
    const std::string priceText = chartmarks::PriceText(o.m_CurValue[0], o);
    dc.textOut({b.left + 70 + 10 * e, y}, priceText);
    const std::string change =
        chartmarks::PriceText(m_lChange, o) + "(" + Percent(m_fChangePercent) + "%)";
    // The change ends at its column unless a wide face would run it into the price: it then
    // keeps the symbol's room after the price.
    const int32_t priceEnd = b.left + 70 + 10 * e + dc.textExtent(priceText).cx;
    const int32_t changeWidth = dc.textExtent(change).cx;
    // With the box at 0, a price 60 wide ends at 130; a change 90 wide then needs 130 + 20 + 90 =
    // 240, which is past 215, so it ends at 240 and starts at 150.
    const int32_t changeRight = std::max(b.left + 215 + 10 * e, priceEnd + 20 + changeWidth);
    // The symbol's middle, 10 left of the change text. The shapes reach from x0 - 6 to x0 + 7,
    // which leaves 3 free before the text.
    const int32_t x0 = rightAligned(change, changeRight) - 10;
    const int32_t t = b.top;
    std::vector<Point> symbol;
    // States 1 and 4 get an arrow with a shaft, 2 and 5 a plain triangle, pointing up for 1 and 2
    // and down for 4 and 5. Other states leave the list empty and draw no symbol.
    switch (state) {
        case 1:
            symbol = {{x0 - 2, t + 17}, {x0 - 2, t + 11}, {x0 - 6, t + 11}, {x0, t + 4},
                      {x0 + 7, t + 11}, {x0 + 3, t + 11}, {x0 + 3, t + 17}, {x0 - 3, t + 17}};
            break;
        case 2:
            symbol = {{x0 - 5, t + 18}, {x0, t + 4}, {x0 + 6, t + 18}, {x0 - 5, t + 18}};
            break;
        case 4:
            symbol = {{x0 - 2, t + 6},  {x0 - 2, t + 11}, {x0 - 6, t + 11}, {x0, t + 19},
                      {x0 + 7, t + 11}, {x0 + 3, t + 11}, {x0 + 3, t + 6},  {x0 - 3, t + 6}};
            break;
        case 5:
            symbol = {{x0 - 5, t + 6}, {x0, t + 20}, {x0 + 6, t + 6}, {x0 - 5, t + 6}};
            break;
        default:
            break;
    }
    if (!symbol.empty()) {
        dc.selectPen(platform::ui::Pen::none());
        dc.selectBrush(platform::ui::Brush::solid(stateColour));
        dc.polygon(symbol.data(), symbol.size());
    }
    if (labels.quotes) {
        dc.setTextColor(even);
        // The quotes end at 375 and 515, short of the next labels at 390 and 540.
        rightAligned(chartmarks::PriceText(m_lSellQuote, o), b.left + 375);
        rightAligned(chartmarks::PriceText(m_lBuyQuote, o), b.left + 515);
    }
}
