// The frame, scales, time strip and data-window rows the derived charts share.
#include "ChartEngineEx/derived/DerivedFrame.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "ChartEngineEx/panes/CIndex.h"
#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "platform/ui/MulDiv.h"

namespace derived {

namespace {

// Works out one DerivedLayout from a series, its options and a rectangle, and draws the shared
// parts of a chart from it. MakeLayout has to succeed first: DrawScales and AppendRows use the
// source in the layout without checking it. The text helpers measure with whatever font the
// context holds, so callers select LabelFont before LabelSpacing or DrawTimeStrip. DrawTimeStrip
// formats its labels through TimeLabel, while AppendRows hands over raw numbers with their format
// settings.
constexpr int32_t kFramePixelsPerInch = 96;

// Formats that use only two numbers ignore the third argument. Text beyond 31 characters is cut.
std::string FrameLabel(const char* format, int32_t a, int32_t b, int32_t c = 0) {
    char text[32];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

}  // namespace

// Changes both ends in place and leaves a range that already has some height alone.
void OpenFlatRange(int32_t& hi, int32_t& lo) {
    if (hi != lo) {
        return;
    }
    // A two-hundredth of the value, but at least 1 so that small values open too: 20000 becomes
    // 19900 to 20100, and 50 becomes 49 to 51. The 64-bit value lets abs take the lowest int32_t.
    const int64_t spread = std::max<int64_t>(1, std::abs(static_cast<int64_t>(hi)) / 200);
    // Held to the int32_t limits. Even at a limit the other end still moves, so the range always
    // ends up open.
    hi = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, hi + spread));
    lo = static_cast<int32_t>(std::max<int64_t>(INT32_MIN, lo - spread));
}

// On false the layout may be partly filled and must not be used.
bool MakeLayout(const CDataCell* derivedSeries, platform::ui::Rect rc, DerivedLayout& l) {
    if (derivedSeries == nullptr || derivedSeries->m_pSrcCell1 == nullptr) {
        return false;
    }
    l.source = derivedSeries->m_pSrcCell1;
    l.close = l.source->GetCloseData();
    l.count = l.source->m_nDataCnt;
    if (l.close == nullptr || l.count <= 0) {
        return false;
    }
    // The close array: the fourth of four arrays, the third of three, else the first.
    const int32_t arrays = l.source->m_nDataArrayCnt;
    const int32_t closeArray = arrays == 4 ? 3 : arrays == 3 ? 2 : 0;
    // Readers index l.close up to l.count, so the count may not exceed the length of the close
    // array.
    l.count = std::min<int32_t>(l.count, l.source->GetArrayLength(closeArray));
    // The slots before this one are the feed's blank ones; a negative count is taken as 0.
    l.newest = std::max(0, l.source->GetCurFeedBlankCnt());
    l.options = const_cast<CDataCell*>(derivedSeries)->GetPropSavePlace();
    // Without options the widths, margins and font size stay as the caller's layout had them.
    if (const CProperties* o = l.options; o != nullptr) {
        l.W = o->GetIndexWidth(0);
        l.R = o->m_nRightIndexWidth;
        l.Lm = o->m_nLeftIndexGap;
        l.Rm = o->m_nRightIndexGap;
        l.F = o->m_nFontSize;
        l.T = o->m_nTimeRegionHeight;
        l.Tm = o->m_nTopMargin;
        l.G = o->m_nBottomMargin;
    }
    // All four edges are shifted by the same 6 pixels. The bottom also leaves room for the margin
    // and the time strip: with rc.bottom 500, G 10 and T 20, l.B is 464.
    l.L = rc.left + l.W - 6;
    l.Tp = rc.top - 6;
    l.Rt = rc.right - l.R - 6;
    l.B = rc.bottom - l.G - l.T - 6;
    l.hi = l.source->GetMax(0, 0, 0);
    l.lo = l.source->GetMin(0, 0, 0);
    OpenFlatRange(l.hi, l.lo);
    // Pixels per price unit: a plot 300 high over a range of 1500 gives 0.2.
    l.yscale = 0.0f;
    if (l.hi != l.lo) {
        l.yscale =
            static_cast<float>(l.B - l.Tp) / static_cast<float>(static_cast<int64_t>(l.hi) - l.lo);
    }
    return true;
}

// Draws the left, bottom and right sides and no top. The right side stops at topEnd, which each
// chart chooses.
void DrawFrame(platform::ui::DrawingContext& dc, platform::ui::Rect rc, const DerivedLayout& l,
               int32_t topEnd) {
    platform::ui::ScopedPen frame(dc, platform::ui::Pen::solid(kFrameGrey));
    const int32_t x = rc.left - l.Lm + l.W - 6;
    const int32_t xr = rc.right - l.R + l.Rm - 6;
    dc.moveTo({x, rc.top - 6});
    dc.lineTo({x, rc.bottom - 7});
    dc.lineTo({xr, rc.bottom - 7});
    dc.lineTo({xr, topEnd});
}

void DrawScales(platform::ui::DrawingContext& dc, const DerivedLayout& l,
                const std::array<int32_t, 5>& scaleOpt, COLORREF colour1, COLORREF colour2,
                int32_t gridOption, bool withRight) {
    CIndex scale;
    scale.m_nFormatKind = scaleOpt[0];
    scale.m_nFraction1 = scaleOpt[1];
    scale.m_nFraction2 = scaleOpt[2];
    scale.m_nMultiplier = scaleOpt[4];
    const platform::ui::Rect plot{l.L, l.Tp, l.Rt, l.B};
    int32_t gridDrawn = 0;
    std::vector<uint32_t> ticks;
    const auto unit = static_cast<uint32_t>(l.source->m_nMultiplier);
    if (withRight) {
        scale.DrawIndex(&dc, {l.Rt, l.Tp, l.Rt + l.R, l.B}, plot, l.options, l.yscale, l.hi, l.lo,
                        0, colour1, colour2, unit, "", l.source->m_nDecimal, gridOption, &ticks, 1,
                        &gridDrawn, 0, 0);
    }
    // The flag before gridDrawn is 1 for just one of the two scales: the right one when it is
    // drawn, otherwise this one.
    scale.DrawSubIndex(&dc, {l.L - l.W, l.Tp, l.L, l.B}, plot, l.options, l.yscale, l.hi, l.lo, 0,
                       colour1, colour2, unit, "", l.source->m_nDecimal, gridOption, &ticks,
                       withRight ? 0 : 1, &gridDrawn, 0, 0);
}

platform::ui::LogicalFont LabelFont(const DerivedLayout& l) {
    platform::ui::LogicalFont font;
    // Converts points, 72 to the inch, to pixels: 9 points give 12 pixels. A negative height asks
    // for the character height, not the cell height.
    font.height = -platform::ui::MulDiv(l.F, kFramePixelsPerInch, 72);
    font.weight = 400;
    font.charSet = platform::ui::kCharSetDefault;
    font.pitchAndFamily = platform::ui::kPitchFixed;
    font.face = "Verdana";
    return font;
}

// Measures in the font now selected, so the label font must already be in the context.
int32_t LabelSpacing(platform::ui::DrawingContext& dc, int32_t withDate) {
    // A label's width and two characters more, so neighbouring labels read apart instead of
    // running into one another.
    return dc.textExtent(withDate != 0 ? "XX/XX XX:XX:XXXX" : "XX/XX/XXXX").cx;
}

// For kinds 2 and 3, 20240315 gives 24/03/15. Kinds other than 2, 3 and 4 read t as a clock time,
// so 93005 gives 09:30:05, with 03/15 in front when a date is wanted.
std::string TimeLabel(int32_t timeKind, int32_t t, int32_t withDate, int32_t date) {
    if (timeKind == 2 || timeKind == 3) {
        return FrameLabel("%02d/%02d/%02d", t / 10000 % 100, t % 10000 / 100, t % 100);
    }
    if (timeKind == 4) {
        // Accepts a month with or without a day: 20240315 is cut to 202403, while 202403 stays as
        // it is. Both give 24/03.
        const int32_t yearMonth = t >= 1000000 ? t / 100 : t;
        return FrameLabel("%02d/%02d月", yearMonth % 10000 / 100, yearMonth % 100);
    }
    const std::string clock = FrameLabel("%02d:%02d:%02d", t / 10000, t % 10000 / 100, t % 100);
    if (withDate != 0) {
        return FrameLabel("%02d/%02d ", date % 10000 / 100, date % 100) + clock;
    }
    return clock;
}

// Each label pairs an x with a slot, and the slot indexes the time and date arrays directly, so it
// must lie within them.
void DrawTimeStrip(platform::ui::DrawingContext& dc, const DerivedLayout& l, const TimeAxis& axis,
                   const std::vector<std::pair<int32_t, int32_t>>& labels, COLORREF back,
                   COLORREF fontColour) {
    platform::ui::ScopedPen grey(dc, platform::ui::Pen::solid(kFrameGrey));
    const platform::ui::Rect strip{l.L - l.Lm, l.B + l.G, l.Rt + l.Rm + 1, l.B + l.G + l.T};
    dc.fillRect(strip, back);
    dc.frameRect(strip, kFrameGrey);
    const auto oldColour = dc.setTextColor(fontColour);
    const auto oldMode = dc.setBackgroundMode(platform::ui::BackgroundMode::Transparent);
    // The date is used only when it is both asked for and present, which keeps the lookup below
    // off a null array.
    const bool withDate = axis.withDate != 0 && axis.date != nullptr;
    for (const auto& [x, slot] : labels) {
        dc.moveTo({x, l.B + l.G});
        dc.lineTo({x, l.B + l.G + 3});
        const int32_t t = axis.time != nullptr ? axis.time[slot] : 0;
        const std::string text =
            TimeLabel(axis.kind, t, withDate ? 1 : 0, withDate ? axis.date[slot] : 0);
        const int32_t width = dc.textExtent(text).cx;
        dc.textOut({x - width / 2, l.B + l.G + 3}, text);
    }
    dc.setBackgroundMode(oldMode);
    dc.setTextColor(oldColour);
}

// Appends exactly two rows, the date first and then the price.
void AppendRows(CSearchDataList& rows, const DerivedLayout& l, const TimeAxis& axis, int32_t slot,
                const std::string& priceLabel, int32_t value, int32_t dataKind,
                const std::array<int32_t, 5>& scaleOpt) {
    auto date = std::make_unique<CSearchData>();
    const bool withDate = axis.withDate != 0 && axis.date != nullptr;
    date->SetLabel(withDate ? "日付(時間)" : "日付");
    date->value = axis.time != nullptr ? axis.time[slot] : 0;
    if (withDate) {
        // Month and day go in front of the six clock digits: 20240315 with 93005 gives 315093005.
        // The year is dropped so that the sum fits an int32_t; the largest, for 31 December, is
        // about 1.23 billion.
        date->value += axis.date[slot] % 10000 * 1000000;
    }
    date->timeKind = axis.kind;
    date->dataKind = dataKind;
    date->multiplier = scaleOpt[4];
    rows.push_back(std::move(date));
    auto price = std::make_unique<CSearchData>();
    price->SetLabel(priceLabel);
    price->value = value;
    price->unit = l.source->m_nMultiplier;
    price->decimals = l.source->m_nDecimal;
    price->dataKind = dataKind;
    price->formatKind = scaleOpt[0];
    price->fractionParam1 = scaleOpt[1];
    price->fractionParam2 = scaleOpt[2];
    price->multiplier = scaleOpt[4];
    rows.push_back(std::move(price));
}

COLORREF TextColourOn(COLORREF background) {
    // A COLORREF holds red in its lowest byte and blue in its third.
    const uint32_t red = background & 0xFF;
    const uint32_t green = (background >> 8) & 0xFF;
    const uint32_t blue = (background >> 16) & 0xFF;
    // Weighted brightness from 0 to 255. Pure red gives 76 and gets light text; yellow gives 225
    // and gets dark text.
    const uint32_t brightness = (red * 299 + green * 587 + blue * 114) / 1000;
    return brightness < 128 ? platform::ui::Rgb(230, 230, 230) : platform::ui::Rgb(40, 40, 40);
}

}  // namespace derived
