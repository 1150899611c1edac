// The horizontal bar style: volume-by-price bands drawn on a price pane's own scale.
#include "ChartEngineEx/derived/CBarHori.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/PixelMath.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "ChartEngineEx/text/ChartTexts.h"
#include "platform/ui/MulDiv.h"

using platform::ui::Point;
using platform::ui::Rect;

namespace {

// Draws one horizontal bar per price band, its length set by the band's share, and answers which
// band lies under a point and what its figures are. Drawing and hit testing both build their
// price-to-pixel mapping from the owner's current settings through one helper, so a change there
// moves bars and hits together. The band data sits in parallel arrays indexed by band: upper
// price, lower price, share, volume. The band count comes from the cell's first parameter, and is
// checked against the stored data before the arrays are read.
constexpr int32_t kHBarMinBands = 5;

// The pane's vertical mapping of a band value, as the series object sets it before a paint.
struct HBarScale {
    float ratio = 1.0f;
    int32_t base = 0;
    float yscale = 0.0f;
    int32_t min = 0;
    bool log = false;
    // The log fields hold lnV * factor units: lo is the unit position of the pane minimum and
    // range the signed span up to the maximum.
    double factor = 0.0;
    int32_t lo = 0;
    int32_t range = 0;
    int32_t height = 0;

    // Linear example: ratio 1, min 100, yscale 2 and base 300 put 150 at 300 - 50 * 2 = 200.
    int32_t Y(int32_t p) const {
        const float v = static_cast<float>(p) * ratio;
        if (!log) {
            return base - chartpx::ToPixel((v - static_cast<float>(min)) * yscale);
        }
        // Values below 1 are clamped, so the logarithm never goes negative or undefined.
        const double lnV = std::log(std::max(1.0, static_cast<double>(v)));
        return base - chartpx::ToPixel((lnV * factor - lo) * height / range);
    }
};

// Returns nullopt when the log span collapses to zero, because Y divides by range; callers must
// test the result before mapping anything.
std::optional<HBarScale> MakeHBarScale(const CDrawObject& owner, const CDataCell& k, Rect rc) {
    HBarScale s;
    // Brings band values to the owner's price units: a mask of 100 and a multiplier of 10 turn
    // 1234 into 12340. A zero multiplier leaves values unscaled.
    s.ratio = k.m_nMultiplier != 0
                  ? static_cast<float>(owner.GetMinMaxMask()) / static_cast<float>(k.m_nMultiplier)
                  : 1.0f;
    // An upside-down pane measures from the top edge with a negated scale, so larger values move
    // down.
    const bool reversed = owner.GetUpsideDown() != 0;
    s.base = reversed ? rc.top : rc.bottom;
    s.min = owner.GetMinDraw();
    s.yscale = reversed ? -owner.GetYScale() : owner.GetYScale();
    s.log = owner.GetLogFlag() != 0;
    s.height = rc.bottom - rc.top;
    if (s.log) {
        const double lnMax = std::log(std::max(1, owner.GetMaxDraw()));
        const double lnMin = std::log(std::max(1, owner.GetMinDraw()));
        const auto d = static_cast<float>(lnMax - lnMin);
        // Stretches the visible log span to about 400 units whatever the prices: for 100 to 1000,
        // d is about 2.303 and factor about 173.7. Equal limits give factor 0 and so range 0.
        s.factor = d != 0.0f ? 400.0 / d : 0.0;
        s.lo = chartpx::ToInt32(lnMin * s.factor);
        s.range = chartpx::ToInt32(lnMax * s.factor) - s.lo;
        if (s.range == 0) {
            return std::nullopt;
        }
        // Y reads yscale only in linear mode, so the log mapping is flipped through the sign of
        // range instead.
        if (reversed) {
            s.range = -s.range;
        }
    }
    return s;
}

// Either extreme of int32_t marks a missing value.
bool HBarGap(int32_t v) {
    return v == 2147483647 || v == -2147483647 - 1;
}

}  // namespace

void CBarHori::DrawHBar(const CDrawObject& owner, Rect rc, platform::ui::DrawingContext& dc) {
    CDataCell* k = owner.GetDataCell();
    if (k == nullptr) {
        return;
    }
    const int32_t n = k->m_Param.m_nValue[0];
    if (n < kHBarMinBands || k->GetDataCnt() < n || k->m_nDataArrayCnt < 4) {
        return;
    }
    const std::optional<HBarScale> scale = MakeHBarScale(owner, *k, rc);
    if (!scale) {
        return;
    }
    int32_t* const* data = k->GetData();
    const int32_t* upper = data[0];
    const int32_t* lower = data[1];
    const int32_t* share = data[2];
    const int32_t* volume = data[3];
    // Starting from 0 means that with no positive share it stays 0, and the loop below then gives
    // zero-length bars instead of dividing by zero.
    int32_t maxShare = 0;
    for (int32_t b = 0; b < n; ++b) {
        if (!HBarGap(share[b])) {
            maxShare = std::max(maxShare, share[b]);
        }
    }
    const DALLPROP& prop = *const_cast<CDrawObject&>(owner).GetAllProp();
    platform::ui::LogicalFont font;
    // 9 points at 96 dpi, which comes to 12 pixels.
    font.height = -platform::ui::MulDiv(9, 96, 72);
    font.weight = 400;
    font.charSet = 1;
    font.pitchAndFamily = 0x20;
    font.face = "VIVadi";
    platform::ui::ScopedFont scopedFont(dc, font);
    platform::ui::ScopedPen pen(dc, platform::ui::Pen::solid(0x828080));
    platform::ui::ScopedBrush brush(
        dc, platform::ui::Brush::solid(prop.m_LineProps.m_Line[0].m_crLine));
    // Mode and text colour are put back by hand at the end, so a return added in between must
    // restore them too.
    const auto oldMode = dc.setBackgroundMode(platform::ui::BackgroundMode::Transparent);
    const auto oldColour = dc.setTextColor(prop.m_LineProps.m_Line[1].m_crLine);
    const CDataCell* v = k->m_pSrcCell2;
    const int32_t width = rc.right - rc.left;
    // Only the first band's lower price sets an edge; each later bar starts where the previous one
    // ended, which keeps the bars touching.
    int32_t bottomY = scale->Y(lower[0]);
    for (int32_t b = 0; b < n; ++b) {
        const int32_t top = std::max(upper[b], lower[b]);
        if (HBarGap(top)) {
            // Skipping leaves bottomY alone, so the next valid band stretches down over the gap.
            continue;
        }
        // The longest bar fills the pane width: share 1250 against a maximum of 2500 in 400 pixels
        // gives 200. The product is taken in 64 bits so it cannot overflow.
        const int32_t barRight =
            maxShare == 0
                ? rc.left
                : rc.left +
                      chartpx::ToPixel(static_cast<float>(static_cast<int64_t>(share[b]) * width) /
                                       static_cast<float>(maxShare));
        const int32_t topY = scale->Y(top);
        if (barRight != rc.left) {
            const int32_t y0 = std::min(bottomY, topY);
            const int32_t y1 = std::max(bottomY, topY);
            // The extra pixel makes neighbouring bars overlap by one row at their common edge.
            dc.rectangle({rc.left, y0, barRight, y1 + 1});
            char percent[32];
            // Shares are hundredths of a percent, so 1250 prints as 12.50.
            std::snprintf(percent, sizeof percent, "%.2f", static_cast<double>(share[b]) / 100.0);
            std::string text =
                v != nullptr
                    ? Gl_GetMaskedString(volume[b], v->m_strUnit,
                                         static_cast<uint32_t>(v->m_nMultiplier), v->m_nDecimal)
                    : std::to_string(volume[b]);
            // Cuts the text from the unit character onwards, unless it comes first, which would
            // leave nothing.
            for (const char* strip : {"株", "枚"}) {
                if (const size_t at = text.find(strip); at != std::string::npos && at > 0) {
                    text.erase(at);
                }
            }
            const std::string label = std::string(percent) + "% (" + text + ")";
            const platform::ui::Size size = dc.textExtent(label);
            // Labels appear only on bars taller than the text. One wider than its bar goes 2
            // pixels to the right of it, otherwise it sits inside against the right end.
            if (y1 - y0 > size.cy) {
                const Rect box = barRight - rc.left < size.cx
                                     ? Rect{barRight + 2, y0 + 2, barRight + 2 + size.cx, y1}
                                     : Rect{barRight - size.cx - 2, y0 + 2, barRight, y1};
                dc.drawText(
                    label, box,
                    platform::ui::TextFormat::VCenter | platform::ui::TextFormat::SingleLine);
            }
        }
        bottomY = topY;
    }
    dc.setTextColor(oldColour);
    dc.setBackgroundMode(oldMode);
}

// Returns the band index, n when no band matches, -1 when there is no usable scale, and 0 without
// a cell or bands. Callers must therefore check the result against n. Only pt.y is tested, so a
// hit does not require being on the bar itself.
int32_t CBarHori::GetSearchIndexMeamul(const CDrawObject& owner, Point pt, Rect rc) {
    CDataCell* k = owner.GetDataCell();
    if (k == nullptr) {
        return 0;
    }
    const int32_t n = k->m_Param.m_nValue[0];
    if (n <= 0) {
        return 0;
    }
    const std::optional<HBarScale> scale = MakeHBarScale(owner, *k, rc);
    if (!scale) {
        return -1;
    }
    if (k->GetDataCnt() < n || k->m_nDataArrayCnt < 2) {
        return n;
    }
    const int32_t* upper = k->GetData()[0];
    const int32_t* lower = k->GetData()[1];
    for (int32_t b = 0; b < n; ++b) {
        const int32_t a = scale->Y(upper[b]);
        const int32_t c = scale->Y(lower[b]);
        // Both ends count, so on a shared edge the lower index wins; min and max cover upside-down
        // panes.
        if (std::min(a, c) <= pt.y && pt.y <= std::max(a, c)) {
            return b;
        }
    }
    return n;
}

void CBarHori::GetSearchInfoMeamul(const CDrawObject& owner, Point pt, Rect rc,
                                   CSearchDataList* rows) {
    CDataCell* k = owner.GetDataCell();
    if (rows == nullptr || k == nullptr) {
        return;
    }
    const int32_t b = GetSearchIndexMeamul(owner, pt, rc);
    const int32_t n = k->m_Param.m_nValue[0];
    // The index search needs just two arrays, while the rows below read four.
    if (b < 0 || b >= n || k->m_nDataArrayCnt < 4) {
        return;
    }
    int32_t* const* data = k->GetData();
    const CDataCell* v = k->m_pSrcCell2;
    auto heading = std::make_unique<CSearchData>();
    heading->SetLabel("価格帯別出来高");
    heading->value = CSearchData::kNoValue;
    rows->push_back(std::move(heading));
    const auto row = [&](const char* label, int32_t value, int32_t unit, int32_t decimals,
                         std::string suffix) {
        auto data = std::make_unique<CSearchData>();
        data->SetLabel(label);
        data->value = value;
        data->unit = unit;
        data->decimals = decimals;
        data->suffix = std::move(suffix);
        data->dataKind = k->GetDataKind();
        data->multiplier = k->GetMainKeyValue();
        rows->push_back(std::move(data));
    };
    row("高価格", data[0][b], k->m_nMultiplier, k->m_nDecimal, "");
    row("低価格", data[1][b], k->m_nMultiplier, k->m_nDecimal, "");
    // Unit 100 with 2 decimals matches the hundredths of a percent used in the bar label.
    row("出来高比率", data[2][b], 100, 2, "%");
    std::string unit = v != nullptr ? v->m_strUnit : "";
    // Removes each occurrence but keeps the rest of the unit, so 千枚 becomes 千.
    for (size_t at = unit.find("枚"); at != std::string::npos; at = unit.find("枚")) {
        unit.erase(at, std::string("枚").size());
    }
    row("出来高量", data[3][b], v != nullptr ? v->m_nMultiplier : 1,
        v != nullptr ? v->m_nDecimal : 0, unit);
}
