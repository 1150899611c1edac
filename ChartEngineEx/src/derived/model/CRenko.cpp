// The Renko chart: frame, price scales, bricks, time strip, title and time labels, and the
// data window's rows for the brick column under the cursor.
#include "ChartEngineEx/derived/CRenko.h"

#include <string>
#include <vector>

#include "ChartEngineEx/derived/DerivedFrame.h"
#include "ChartEngineEx/derived/DerivedWalks.h"
#include "ChartEngineEx/panes/CIndex.h"
#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/seams/ChartDialogs.h"
#include "ChartEngineEx/seams/DerivedPages.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "platform/ui/MulDiv.h"

using platform::ui::Brush;
using platform::ui::Pen;
using platform::ui::Point;
using platform::ui::Rect;

namespace {

// As a COLORREF the bytes run blue, green, red, so this is red 0x80, green 0x80, blue 0x82. The
// frame, the border of the time strip and the ticks above the time labels share it.
constexpr COLORREF kRenkoFrameGrey = 0x828080;
constexpr int32_t kRenkoPixelsPerInch = 96;

}  // namespace

// The areas of Part "shared layout": plot (L, Tp, Rt, B), the time strip and the scale range.
struct CRenko::Layout {
    CProperties* options = nullptr;
    CDataCell* source = nullptr;
    const int32_t* close = nullptr;
    // These defaults stand only while the data cell has no saved options; MakeLayout overwrites
    // all eight otherwise. With W at 80 and rc.left at 0 the plot starts at x = 74.
    int32_t W = 80, R = 60, Lm = 10, Rm = 10, F = 9, T = 18, Tm = 20, G = 3;
    int32_t L = 0, Tp = 0, Rt = 0, B = 0;
    // The price range comes from the source cell. yscale is pixels per price unit and stays 0
    // while hi equals lo, so callers test for that before placing any price.
    int32_t hi = 0, lo = 0;
    float yscale = 0.0f;
};

CRenko::CRenko() {
    m_nChartStyle = 1012;
}
CRenko::~CRenko() = default;

// Rebuilds the brick counts that drawing and hit testing read from the data cell. DoDlgProp calls
// it after storing new parameters.
void CRenko::ChangeData() {
    if (m_pDataCell != nullptr) {
        m_pDataCell->ChangeDataRenko();
    }
}

std::string CRenko::Title() const {
    const int32_t p1 = m_pDataCell != nullptr ? m_pDataCell->m_Param.m_nValue[0] : 0;
    return "Renkoチャート ( 値幅: " + std::to_string(p1) + " )";
}

// Fills the geometry shared by DrawChart and GetSearchInfo, so both work from the same plot and
// price range. It fails without a data cell, a source cell, closes or data in either cell. True
// does not promise a usable scale, since hi may still equal lo.
bool CRenko::MakeLayout(Rect rc, Layout& layout) const {
    if (m_pDataCell == nullptr || m_pDataCell->m_pSrcCell1 == nullptr) {
        return false;
    }
    layout.source = m_pDataCell->m_pSrcCell1;
    layout.close = layout.source->GetCloseData();
    if (layout.close == nullptr || layout.source->m_nDataCnt <= 0 ||
        m_pDataCell->GetDataCnt() <= 0) {
        return false;
    }
    layout.options = m_pDataCell->GetPropSavePlace();
    if (const CProperties* o = layout.options; o != nullptr) {
        layout.W = o->GetIndexWidth(0);
        layout.R = o->m_nRightIndexWidth;
        layout.Lm = o->m_nLeftIndexGap;
        layout.Rm = o->m_nRightIndexGap;
        layout.F = o->m_nFontSize;
        layout.T = o->m_nTimeRegionHeight;
        layout.Tm = o->m_nTopMargin;
        layout.G = o->m_nBottomMargin;
    }
    layout.L = rc.left + layout.W - 6;
    layout.Tp = rc.top + layout.Tm - 6;
    layout.Rt = rc.right - layout.R - 6;
    layout.B = rc.bottom - layout.G - layout.T - 6;
    layout.hi = layout.source->GetMax(0, 0, 0);
    layout.lo = layout.source->GetMin(0, 0, 0);
    derived::OpenFlatRange(layout.hi, layout.lo);
    if (layout.hi != layout.lo) {
        // A plot 300 pixels high over a range of 150 gives 2 pixels per unit. The range is widened
        // to 64 bits before subtracting, so extreme highs and lows cannot overflow.
        layout.yscale = static_cast<float>(layout.B - layout.Tp) /
                        static_cast<float>(static_cast<int64_t>(layout.hi) - layout.lo);
    }
    return true;
}

namespace {

// The bricks summed from the oldest slot down to the newest bar f (gaps have no count).
int64_t RenkoBrickSum(const CDataCell& cell, int32_t f) {
    const int32_t* bricks = const_cast<CDataCell&>(cell).GetData()[0];
    int64_t sum = 0;
    // Slot 0 is the newest end, so counting down moves forward in time. The i >= 0 test protects
    // the array if f is ever negative.
    for (int32_t i = cell.GetDataCnt() - 1; i >= f && i >= 0; --i) {
        if (!derived::IsGap(bricks[i]) && bricks[i] > 0) {
            sum += bricks[i];
        }
    }
    return sum;
}

}  // namespace

// Draws back to front: frame, scales, bricks with their grid lines, time strip, title, then time
// labels. It returns 1 only for a full drawing; a flat range or a chart without bricks returns 0
// although the frame is already on the canvas.
int32_t CRenko::DrawChart(Rect rc, platform::ui::DrawingContext* dc) {
    Layout layout;
    if (dc == nullptr || !MakeLayout(rc, layout)) {
        return 0;
    }
    {
        platform::ui::ScopedPen frame(*dc, Pen::solid(kRenkoFrameGrey));
        const int32_t x = rc.left - layout.Lm + layout.W - 6;
        const int32_t xr = rc.right - layout.R + layout.Rm - 6;
        dc->moveTo({x, rc.top + layout.Tm - 6});
        dc->lineTo({x, rc.bottom - 7});
        dc->lineTo({xr, rc.bottom - 7});
        dc->lineTo({xr, rc.top - 7});
    }
    if (layout.hi == layout.lo) {
        return 0;
    }
    const Rect plot{layout.L, layout.Tp, layout.Rt, layout.B};
    CDataCell& source = *layout.source;
    {
        CIndex scale;
        scale.m_nFormatKind = m_nScaleOpt[0];
        scale.m_nFraction1 = m_nScaleOpt[1];
        scale.m_nFraction2 = m_nScaleOpt[2];
        scale.m_nMultiplier = m_nScaleOpt[4];
        // The right scale and then the left one receive the same ticks and gridDrawn, so the two
        // calls are linked and their order matters.
        int32_t gridDrawn = 0;
        std::vector<uint32_t> ticks;
        scale.DrawIndex(dc, {layout.Rt, layout.Tp, layout.Rt + layout.R, layout.B}, plot,
                        layout.options, layout.yscale, layout.hi, layout.lo, 0, m_clrIndicator1,
                        m_clrIndicator2, static_cast<uint32_t>(source.m_nMultiplier), "",
                        source.m_nDecimal, 0, &ticks, 1, &gridDrawn, 0, 0);
        scale.DrawSubIndex(dc, {layout.L - layout.W, layout.Tp, layout.L, layout.B}, plot,
                           layout.options, layout.yscale, layout.hi, layout.lo, 0, m_clrIndicator1,
                           m_clrIndicator2, static_cast<uint32_t>(source.m_nMultiplier), "",
                           source.m_nDecimal, 0, &ticks, 0, &gridDrawn, 0, 0);
    }
    const int32_t f = m_pDataCell->GetCurFeedBlankCnt();
    const int64_t sum = RenkoBrickSum(*m_pDataCell, f);
    const DJAPANPROP& candle = m_AllProp.m_JapanProp;
    // Shared by the early exit for a chart without bricks and the normal path, where it runs after
    // the bricks so that they cannot cover the title. It puts back the text colour and background
    // mode it changes.
    const auto drawTitle = [&] {
        const auto oldColour = dc->setTextColor(candle.m_crUp);
        const auto oldMode = dc->setBackgroundMode(platform::ui::BackgroundMode::Transparent);
        dc->textOut({layout.L + 10, rc.top - 3}, Title());
        dc->setBackgroundMode(oldMode);
        dc->setTextColor(oldColour);
    };
    if (sum <= 0) {
        // No bricks (every price equal, or a brick size of 0): the title still names the chart.
        drawTitle();
        return 0;
    }
    // Each brick takes one column of equal width whatever time it spans: 600 pixels for 40 bricks
    // gives 15 each. The check above keeps the divisor positive.
    const float step = static_cast<float>(layout.Rt - layout.L) / static_cast<float>(sum);
    const int32_t brick = m_pDataCell->m_Param.m_nValue[0];
    // Pixel height of one brick, kept as a float so that levelY truncates only after multiplying.
    // With a brick of 10 and yscale 1.25, h is 12.5 and level 3 lies 37 pixels above y0.
    const float h = static_cast<float>(brick) * layout.yscale;
    const int32_t thickness = m_AllProp.m_LineProps.m_Line[0].m_nThickness;
    const Pen upPen = Pen::solid(candle.m_crUp, thickness);
    const Pen downPen = Pen::solid(candle.m_crDown, thickness);
    const Pen gridPen = Pen::solid(m_clrIndicator1);

    platform::ui::LogicalFont font;
    // Converts points to pixels at 96 per inch: size 9 gives 9 * 96 / 72 = 12, passed as -12.
    font.height = -platform::ui::MulDiv(layout.F, kRenkoPixelsPerInch, 72);
    font.weight = 400;
    font.charSet = platform::ui::kCharSetDefault;
    font.pitchAndFamily = platform::ui::kPitchFixed;
    font.face = "Verdana";
    platform::ui::ScopedFont scopedFont(*dc, font);
    const int32_t spacing = derived::LabelSpacing(*dc, m_bDateData);

    const int32_t count = source.m_nDataCnt;
    const int32_t* close = layout.close;
    const int32_t* bricks = m_pDataCell->GetData()[0];
    // The reference: the oldest priced close (the walk passes over gaps the same way).
    int32_t oldest = count - 1;
    while (oldest > f && derived::IsGap(close[oldest])) {
        --oldest;
    }
    const double a = close[oldest];
    // Screen y of the reference close, level 0 of the brick grid. Adding 0.5 before the cast
    // rounds it: B = 400, a = 110, lo = 100 and yscale 1.25 give 388.
    const int32_t y0 = static_cast<int32_t>(
        static_cast<float>(layout.B) - static_cast<float>(a - layout.lo) * layout.yscale + 0.5);
    const auto levelY = [&](int32_t level) {
        return y0 - static_cast<int32_t>(static_cast<float>(level) * h);
    };
    // Between bricks, level is the top edge of the last brick drawn, counted in bricks from the
    // reference. Two rising bricks from 0 leave it at 2; a falling brick then spans 1 down to 0
    // and leaves it at 1, so a turn starts one brick below the last top.
    int32_t level = 0;
    int64_t k = 1;
    int32_t xl = layout.L;
    int32_t lastLabel = 0;
    double c = a;
    bool first = true;
    std::vector<std::pair<int32_t, int32_t>> labels;  // x, slot
    platform::ui::ScopedPen scopedPen(*dc, upPen);
    // Starts one slot after the reference, which only supplies the starting price. Bars that are
    // gaps or have no bricks take no width and leave c and level untouched.
    for (int32_t i = oldest - 1; i >= f; --i) {
        const int32_t n = bricks[i];
        if (derived::IsGap(n) || n <= 0 || derived::IsGap(close[i])) {
            continue;
        }
        // The counts carry no direction, so it comes from comparing this close with that of the
        // last bar that drew bricks.
        const bool up = close[i] - c > 0;
        dc->selectPen(up ? upPen : downPen);
        const bool fill = (up ? candle.m_nUpFill : candle.m_nDownFill) != 0;
        const COLORREF colour = up ? candle.m_crUp : candle.m_crDown;
        // Without this a first falling brick would span levels -1 to -2. Starting from 1 makes it
        // span 0 to -1, hanging directly from the reference price.
        if (first && !up) {
            level = 1;
        }
        first = false;
        for (int32_t b = 0; b < n; ++b) {
            // The edge is computed from the running brick number instead of adding a truncated
            // width, so rounding loss does not build up: a step of 2.5 gives edges at 2, 5, 7 and
            // 10.
            const int32_t xr = static_cast<int32_t>(static_cast<float>(k) * step) + layout.L;
            int32_t top = 0;
            int32_t bottom = 0;
            if (up) {
                bottom = levelY(level);
                top = levelY(level + 1);
                ++level;
            } else {
                top = levelY(level - 1);
                bottom = levelY(level - 2);
                --level;
            }
            // A grid line and label are added only when more than spacing pixels have passed since
            // the last labelled edge. The text waits in labels because the time strip, filled
            // after the walk, would paint over it.
            if (xr - lastLabel > spacing) {
                const int32_t xm = xr + static_cast<int32_t>(step / 2);
                labels.emplace_back(xm, i);
                lastLabel = xr;
                dc->selectPen(gridPen);
                dc->moveTo({xm, rc.top - 6});
                dc->lineTo({xm, layout.B + layout.G});
                dc->selectPen(up ? upPen : downPen);
            }
            const Rect box{xl, top, xr, bottom};
            if (fill) {
                dc->fillRect(box, colour);
            } else {
                dc->frameRect(box, colour);
            }
            ++k;
            xl = xr;
        }
        c = close[i];
    }
    // This pen stays selected for the tick marks in the label loop below.
    dc->selectPen(Pen::solid(kRenkoFrameGrey));
    const Rect strip{layout.L - layout.Lm, layout.B + layout.G, layout.Rt + layout.Rm + 1,
                     layout.B + layout.G + layout.T};
    dc->fillRect(strip, m_clrTimeBack);
    dc->frameRect(strip, kRenkoFrameGrey);
    drawTitle();
    const auto oldColour = dc->setTextColor(m_clrTimeFont);
    const auto oldMode = dc->setBackgroundMode(platform::ui::BackgroundMode::Transparent);
    for (const auto& [xm, slot] : labels) {
        dc->moveTo({xm, layout.B + layout.G});
        dc->lineTo({xm, layout.B + layout.G + 3});
        const int32_t t = m_pTimeData != nullptr ? m_pTimeData[slot] : 0;
        const bool withDate = m_bDateData != 0 && m_pDateData != nullptr;
        const std::string text =
            derived::TimeLabel(m_nTimeKind, t, withDate ? 1 : 0, withDate ? m_pDateData[slot] : 0);
        const int32_t width = dc->textExtent(text).cx;
        dc->textOut({xm - width / 2, layout.B + layout.G + 3}, text);
    }
    dc->setBackgroundMode(oldMode);
    dc->setTextColor(oldColour);
    return 1;
}

// Repeats the brick walk to find the bar whose column holds pt.x, ignoring pt.y, then appends a
// date row and a closing price row. It returns 0 on a hit as well as a miss, so only the added
// rows tell the caller which it was.
int32_t CRenko::GetSearchInfo(CSearchDataList* rows, Point pt, Rect rc) {
    Layout layout;
    if (rows == nullptr || !MakeLayout(rc, layout) || layout.hi == layout.lo) {
        return 0;
    }
    const int32_t f = m_pDataCell->GetCurFeedBlankCnt();
    const int64_t sum = RenkoBrickSum(*m_pDataCell, f);
    if (sum <= 0) {
        return 0;
    }
    const float step = static_cast<float>(layout.Rt - layout.L) / static_cast<float>(sum);
    const int32_t* bricks = m_pDataCell->GetData()[0];
    const int32_t left = rc.left + layout.W;
    int32_t xl = left;
    int64_t k = 1;
    int32_t found = -1;
    for (int32_t i = m_pDataCell->GetDataCnt() - 2; i >= f && found < 0; --i) {
        if (derived::IsGap(bricks[i]) || bricks[i] <= 0) {
            continue;
        }
        for (int32_t b = 0; b < bricks[i]; ++b, ++k) {
            const int32_t xr = static_cast<int32_t>(static_cast<float>(k) * step) + left;
            // The column includes its left edge and excludes its right one, so a shared edge
            // belongs to the later brick and a column of zero width is never hit. All bricks of
            // one bar lead to the same slot.
            if (xl <= pt.x && pt.x < xr) {
                found = i;
                break;
            }
            xl = xr;
        }
    }
    if (found < 0) {
        return 0;
    }
    auto date = std::make_unique<CSearchData>();
    const bool withDate = m_bDateData != 0 && m_pDateData != nullptr;
    date->SetLabel(withDate ? "日付(時間)" : "日付");
    date->value = m_pTimeData != nullptr ? m_pTimeData[found] : 0;
    if (withDate) {
        // Puts the last four digits of the date in front of the time: date 20240315 and time 93000
        // give 315000000 + 93000 = 315093000.
        date->value += m_pDateData[found] % 10000 * 1000000;
    }
    date->timeKind = m_nTimeKind;
    rows->push_back(std::move(date));
    auto price = std::make_unique<CSearchData>();
    price->SetLabel("終値");
    price->value = layout.close[found];
    price->unit = layout.source->m_nMultiplier;
    price->decimals = layout.source->m_nDecimal;
    price->dataKind = 7;
    price->formatKind = m_nScaleOpt[0];
    price->fractionParam1 = m_nScaleOpt[1];
    price->fractionParam2 = m_nScaleOpt[2];
    price->multiplier = m_nScaleOpt[4];
    rows->push_back(std::move(price));
    return 0;
}

// The dialog edits a copy, so cancelling leaves the chart as it was.
int32_t CRenko::DoDlgProp() {
    if (m_pDataCell == nullptr) {
        return 0;
    }
    DRenkoSet members;
    members.m_Param = m_pDataCell->m_Param;
    members.m_AllProp = m_AllProp;
    if (CurrentChartDialogs().DoModal(chartdialogs::kRenkoSet, members) != chartdialogs::kIdOk) {
        return 0;
    }
    m_pDataCell->m_Param = members.m_Param;
    m_AllProp = members.m_AllProp;
    // Drawing takes the brick height from m_Param but the counts from the data cell, so the counts
    // are rebuilt as soon as the parameters change; otherwise the two could disagree.
    ChangeData();
    return 1;
}
