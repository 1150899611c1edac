// The reverse clock: price average against volume average, one point per bar, with its price
// and volume scales, START and END marks, a pen per month, and the data window's marker.
#include <algorithm>
#include <optional>

#include "ChartEngineEx/derived/DerivedCharts.h"
#include "ChartEngineEx/derived/DerivedFrame.h"
#include "ChartEngineEx/derived/DerivedWalks.h"
#include "ChartEngineEx/panes/CIndex.h"
#include "ChartEngineEx/seams/ChartDialogs.h"
#include "ChartEngineEx/seams/DerivedPages.h"
#include "ChartEngineEx/series/CDataCell.h"

using platform::ui::Brush;
using platform::ui::Pen;
using platform::ui::Point;
using platform::ui::Rect;

namespace {

// Plots one point for each slot whose averages both hold a value, the volume average across and
// the price average up. ChangeData refills the two averages held by the data cell, and drawing
// only reads them. DrawChart and DrawSearchMark both place points through MakeRevClockPlot, so for
// the same rectangle and data the mark lands on the drawn curve. GetSearchInfo works differently:
// it spreads the slots evenly over the plot width, ignores the curve's shape, and leaves the slot
// it chose in m_nSelIndex.
constexpr COLORREF kRevClockRed = 0x0000FF;
constexpr COLORREF kRevClockMark = 0xFFFF00;

// The plot and both averages' ranges; false when there is nothing to place.
struct RevClockPlot {
    derived::DerivedLayout l;
    const int32_t* price = nullptr;
    const int32_t* volume = nullptr;
    int32_t count = 0;
    int32_t pHi = 0, pLo = 0, vHi = 0, vLo = 0;
    float yscale = 0.0f, xscale = 0.0f;

    // Offsets are taken from the low end of each range, and y is subtracted from the bottom
    // because screen y grows downwards. With vLo 100 and xscale 2, a volume average of 150 lands
    // 100 pixels right of l.L. The caller must pass a slot that is in range and not a gap.
    Point At(int32_t slot) const {
        return {l.L + static_cast<int32_t>(
                          static_cast<float>(static_cast<int64_t>(volume[slot]) - vLo) * xscale),
                l.B - static_cast<int32_t>(
                          static_cast<float>(static_cast<int64_t>(price[slot]) - pLo) * yscale)};
    }
};

// The vertical range comes from the averages themselves, not from the source's high and low that
// MakeLayout puts in the layout.
std::optional<RevClockPlot> MakeRevClockPlot(CDataCell* cell, Rect rc) {
    RevClockPlot p;
    if (cell == nullptr || cell->GetDataCnt() <= 0 || !derived::MakeLayout(cell, rc, p.l)) {
        return std::nullopt;
    }
    p.count = cell->GetDataCnt();
    p.price = cell->GetData()[0];
    p.volume = cell->GetData()[1];
    if (p.price == nullptr || p.volume == nullptr) {
        return std::nullopt;
    }
    // The ranges of both averages.
    p.vHi = -2147483647 - 1;
    // Each range starts inside out, so the first real value sets both ends. An average made only
    // of gaps stays inside out and is refused further down.
    p.vLo = 2147483647;
    for (int32_t i = 0; i < p.count; ++i) {
        if (!derived::IsGap(p.volume[i])) {
            p.vHi = std::max(p.vHi, p.volume[i]);
            p.vLo = std::min(p.vLo, p.volume[i]);
        }
    }
    p.pHi = -2147483647 - 1;
    p.pLo = 2147483647;
    for (int32_t i = 0; i < p.count; ++i) {
        if (!derived::IsGap(p.price[i])) {
            p.pHi = std::max(p.pHi, p.price[i]);
            p.pLo = std::min(p.pLo, p.price[i]);
        }
    }
    // A flat average would divide by zero in the scale, so it is opened by a two-hundredth each
    // way: 2000 becomes 1990 to 2010.
    if (p.pHi == p.pLo) {
        derived::OpenFlatRange(p.pHi, p.pLo);
    }
    if (p.vHi == p.vLo) {
        derived::OpenFlatRange(p.vHi, p.vLo);
    }
    if (p.pHi <= p.pLo || p.vHi <= p.vLo) {
        return std::nullopt;
    }
    // The subtraction is done in 64 bits because the distance between two int32_t values can
    // exceed int32_t.
    p.yscale = static_cast<float>(p.l.B - p.l.Tp) /
               static_cast<float>(static_cast<int64_t>(p.pHi) - p.pLo);
    p.xscale = static_cast<float>(p.l.Rt - p.l.L) /
               static_cast<float>(static_cast<int64_t>(p.vHi) - p.vLo);
    return p;
}

}  // namespace

// With no volume cell set, the data cell falls back on the volume series it was bound to.
void CRevClock::ChangeData() {
    if (m_pDataCell != nullptr) {
        m_pDataCell->ChangeDataRevClock(m_pVolumeCell);
    }
}

// Returns 0 with nothing drawn when there is no context or no plot, else 1.
int32_t CRevClock::DrawChart(Rect rc, platform::ui::DrawingContext* dc) {
    const std::optional<RevClockPlot> plot = MakeRevClockPlot(m_pDataCell.get(), rc);
    if (dc == nullptr || !plot) {
        return 0;
    }
    const RevClockPlot& p = *plot;
    const derived::DerivedLayout& l = p.l;
    CDataCell& source = *l.source;
    {
        CIndex scale;
        scale.m_nFormatKind = m_nScaleOpt[0];
        scale.m_nFraction1 = m_nScaleOpt[1];
        scale.m_nFraction2 = m_nScaleOpt[2];
        scale.m_nMultiplier = m_nScaleOpt[4];
        const Rect area{l.L, l.Tp, l.Rt, l.B};
        int32_t gridDrawn = 0;
        std::vector<uint32_t> ticks;
        const auto unit = static_cast<uint32_t>(source.m_nMultiplier);
        scale.DrawIndex(dc, {l.Rt, l.Tp, l.Rt + l.R, l.B}, area, l.options, p.yscale, p.pHi, p.pLo,
                        0, m_clrIndicator1, m_clrIndicator2, unit, source.m_strUnit,
                        source.m_nDecimal, m_nIndicatorOption, &ticks, 1, &gridDrawn, 0, 0);
        scale.DrawSubIndex(dc, {l.L - l.W, l.Tp, l.L, l.B}, area, l.options, p.yscale, p.pHi, p.pLo,
                           0, m_clrIndicator1, m_clrIndicator2, unit, source.m_strUnit,
                           source.m_nDecimal, m_nIndicatorOption, &ticks, 1, &gridDrawn, 0, 0);
        const Rect strip{l.L - l.Lm, l.B + l.G, l.Rt + l.Rm, l.B + l.G + l.T};
        dc->fillRect(strip, m_clrTimeBack);
        dc->frameRect(strip, m_clrTimeFrame);
        // The same CIndex now serves the volume axis, so the price format must be replaced here,
        // after both price scales and before DrawHorzIndex.
        scale.m_nFormatKind = 1;
        scale.m_nFraction1 = 0;
        scale.m_nFraction2 = 0;
        scale.m_nMultiplier = 1;
        // Without a volume cell the price source supplies the unit, multiplier and decimals of the
        // horizontal scale.
        const CDataCell* volume = m_pVolumeCell != nullptr ? m_pVolumeCell : &source;
        scale.DrawHorzIndex(dc, {l.L, l.B + l.G, l.Rt, l.B + l.G + l.T}, area, l.options, p.xscale,
                            p.vHi, p.vLo, m_clrTimeFont, m_clrIndicator1, m_clrIndicator2,
                            static_cast<uint32_t>(volume->m_nMultiplier), volume->m_strUnit,
                            volume->m_nDecimal, m_nIndicatorOption, 1);
    }
    platform::ui::LogicalFont font = derived::LabelFont(l);
    font.charSet = 0;
    platform::ui::ScopedFont scopedFont(*dc, font);
    platform::ui::ScopedPen scopedPen(*dc, Pen::solid(kMonthPens[0], 2));
    platform::ui::ScopedBrush scopedBrush(*dc, Brush::solid(kRevClockRed));
    const auto oldMode = dc->setBackgroundMode(platform::ui::BackgroundMode::Transparent);
    const auto oldColour = dc->setTextColor(kRevClockRed);
    // The triangle has its tip on the point and its base 10 pixels below. The text goes left of
    // the point if it fits there, else right: with l.L 50 and text 40 wide, a point at x 120 puts
    // the text at 70, while one at 90 puts it at 100.
    const auto endMark = [&](Point at, const char* text) {
        const Point triangle[3] = {at, {at.x - 8, at.y + 10}, {at.x + 8, at.y + 10}};
        const Pen pen = dc->selectPen(Pen::solid(kRevClockRed));
        dc->polygon(triangle, 3);
        // The month pen goes back in, so the curve continues in its own colour.
        dc->selectPen(pen);
        const platform::ui::Size size = dc->textExtent(text);
        const int32_t left = at.x > l.L + 10 + size.cx ? at.x - size.cx - 10 : at.x + 10;
        dc->drawText(text, {left, at.y, left + size.cx, at.y + size.cy},
                     platform::ui::TextFormat::Center);
        // Puts the current position back on the point, where the next lineTo must start.
        dc->moveTo(at);
    };
    bool first = true;
    int32_t month = 0;
    size_t pen = 0;
    Point last{};
    // Slots count back in time, so the walk runs from the highest slot, the oldest, down to 0.
    for (int32_t i = p.count - 1; i >= 0; --i) {
        // A price average of 0 is treated as missing, like a gap. Nothing moves the pen here, so
        // the next valid point is joined straight to the last one.
        if (p.price[i] == 0 || derived::IsGap(p.price[i]) || derived::IsGap(p.volume[i])) {
            continue;
        }
        const Point at = p.At(i);
        const int32_t t = m_pTimeData != nullptr ? m_pTimeData[i] : 0;
        if (first) {
            dc->moveTo(at);
            endMark(at, "START");
            month = t % 10000 / 100;
            first = false;
        }
        dc->lineTo(at);
        // The month is the third and fourth digit from the right: 20240315 gives 315, then 3. The
        // test follows lineTo, so the leg that enters a new month still has the old month's pen.
        // Without time data t stays 0 and the pen never changes.
        if (t % 10000 / 100 != month) {
            pen = (pen + 1) % 6;
            dc->selectPen(Pen::solid(kMonthPens[pen], 2));
            dc->ellipse({at.x - 3, at.y - 3, at.x + 3, at.y + 3});
            month = t % 10000 / 100;
            // Resumes the curve from the point itself after the circle.
            dc->moveTo(at);
        }
        last = at;
    }
    // If every slot was skipped, last was never set and there is no end to mark. A single point
    // gets both marks.
    if (!first) {
        endMark(last, "END");
    }
    dc->setTextColor(oldColour);
    dc->setBackgroundMode(oldMode);
    return 1;
}

// Returns the slot under the cursor, or -1 when nothing can be answered. The count check also
// keeps the upper bound of the clamp below from falling under 0.
int32_t CRevClock::GetSearchInfo(CSearchDataList* rows, Point pt, Rect rc) {
    if (rows == nullptr || m_pDataCell == nullptr || m_pDataCell->GetDataCnt() < 1) {
        return -1;
    }
    derived::DerivedLayout l;
    if (!derived::MakeLayout(m_pDataCell.get(), rc, l) || l.Rt - l.L <= 0) {
        return -1;
    }
    const int32_t n = m_pDataCell->GetDataCnt();
    // The left edge is the oldest slot. With 100 slots over 400 pixels, a cursor 100 pixels in
    // gives offset 25 and slot 74; at the right edge the offset is 100 and the result of -1 is
    // clamped to 0, the newest.
    const int64_t offset = static_cast<int64_t>(pt.x - l.L) * n / (l.Rt - l.L);
    const auto slot = static_cast<int32_t>(std::clamp<int64_t>(n - offset - 1, 0, n - 1));
    m_nSelIndex = slot;
    // A list that already has rows gets no further date row.
    if (rows->empty()) {
        auto date = std::make_unique<CSearchData>();
        date->SetLabel("日付");
        date->value = m_pTimeData != nullptr ? m_pTimeData[slot] : 0;
        date->timeKind = m_nTimeKind;
        rows->push_back(std::move(date));
    }
    // The price average is a price: it is shown with the price series' multiplier and decimals.
    auto price = std::make_unique<CSearchData>();
    price->SetLabel("株価移動平均");
    price->value = m_pDataCell->GetData()[0][slot];
    price->unit = l.source->m_nMultiplier;
    price->decimals = l.source->m_nDecimal;
    price->dataKind = 1;
    price->formatKind = m_nScaleOpt[0];
    price->fractionParam1 = m_nScaleOpt[1];
    price->fractionParam2 = m_nScaleOpt[2];
    price->multiplier = m_nScaleOpt[4];
    rows->push_back(std::move(price));
    // The volume row takes no unit, decimals or fraction settings from the price; only the
    // multiplier option is shared.
    auto volume = std::make_unique<CSearchData>();
    volume->SetLabel("出来高移動平均");
    volume->value = m_pDataCell->GetData()[1][slot];
    volume->dataKind = 1;
    volume->multiplier = m_nScaleOpt[4];
    rows->push_back(std::move(volume));
    return slot;
}

// The mark is drawn in XOR mode, so a second call with the same slot, rectangle and data removes
// it. Erase it before any of these change, or the second triangle falls elsewhere and both remain.
int32_t CRevClock::DrawSearchMark(platform::ui::DrawingContext* dc, Rect rc, int32_t slot) {
    const std::optional<RevClockPlot> plot = MakeRevClockPlot(m_pDataCell.get(), rc);
    if (dc == nullptr || !plot || slot < 0 || slot >= plot->count ||
        derived::IsGap(plot->price[slot]) || derived::IsGap(plot->volume[slot])) {
        return 0;
    }
    const Point at = plot->At(slot);
    const Point triangle[3] = {at, {at.x - 10, at.y + 10}, {at.x + 10, at.y + 10}};
    const platform::ui::RasterOp old = dc->setRasterOp(platform::ui::RasterOp::XorPen);
    {
        platform::ui::ScopedPen pen(*dc, Pen::solid(kRevClockMark));
        platform::ui::ScopedBrush brush(*dc, Brush::solid(kRevClockMark));
        dc->polygon(triangle, 3);
    }
    dc->setRasterOp(old);
    return 1;
}

// Parameter 0 is the period of both averages. Cancelling leaves it untouched; OK stores it and
// recomputes at once. A period of 0 or less leaves both arrays filled with kNoValue.
int32_t CRevClock::DoDlgProp() {
    if (m_pDataCell == nullptr) {
        return 0;
    }
    DRevclkSet members;
    members.m_nMaCnt = m_pDataCell->m_Param.m_nValue[0];
    if (CurrentChartDialogs().DoModal(chartdialogs::kRevclkSet, members) != chartdialogs::kIdOk) {
        return 0;
    }
    m_pDataCell->m_Param.m_nValue[0] = members.m_nMaCnt;
    ChangeData();
    return 1;
}
