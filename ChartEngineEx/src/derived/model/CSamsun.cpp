// The three-line-break chart: the left price scale and one line per slot, rising lines framed in
// the up colour and falling lines filled in the down colour, the newest lines that fill the
// slots; the data window answers the line under the cursor from the same line walk.
#include <vector>

#include "ChartEngineEx/derived/DerivedCharts.h"
#include "ChartEngineEx/derived/DerivedFrame.h"
#include "ChartEngineEx/derived/DerivedWalks.h"
#include "ChartEngineEx/seams/ChartDialogs.h"
#include "ChartEngineEx/seams/DerivedPages.h"
#include "ChartEngineEx/series/CDataCell.h"

using platform::ui::Point;
using platform::ui::Rect;

namespace {

// The x span of line slot k of slots over the plot from left to right.
std::pair<int32_t, int32_t> SamsunSlotSpan(int32_t k, int32_t slots, int32_t left, int32_t right) {
    // Both edges are computed from k rather than by adding up a rounded width, so the right edge
    // of one slot is the left edge of the next and rounding never accumulates. Three slots over
    // 100 pixels give 0 to 33, 33 to 66 and 66 to 100.
    const auto pw = static_cast<float>(right - left);
    const auto n = static_cast<float>(slots);
    return {left + static_cast<int32_t>(static_cast<float>(k) * pw / n),
            left + static_cast<int32_t>(static_cast<float>(k + 1) * pw / n)};
}

}  // namespace

// The result is 0 whether or not anything was drawn, so callers can't tell the two apart by it.
int32_t CSamsun::DrawChart(Rect rc, platform::ui::DrawingContext* dc) {
    derived::DerivedLayout l;
    if (dc == nullptr || !derived::MakeLayout(m_pDataCell.get(), rc, l) || l.hi == l.lo) {
        return 0;
    }
    derived::DrawFrame(*dc, rc, l, rc.top - 7);
    derived::DrawScales(*dc, l, m_nScaleOpt, m_clrIndicator1, m_clrIndicator2, m_nIndicatorOption,
                        false);
    // Kept in a member because GetSearchInfo lays out its lines with the same slot count; a draw
    // has to come before a search.
    m_nLineSlots = derived::ThreeLineSlots(l.count);
    m_nSlotWidth =
        static_cast<int32_t>(static_cast<float>(l.Rt - l.L) / static_cast<float>(m_nLineSlots));
    // Prices rise as y falls: with l.B 400, l.lo 1000 and a yscale of 2, a price of 1050 lands at
    // y 300.
    const auto y = [&l](int64_t v) {
        return static_cast<int32_t>(static_cast<float>(l.B) -
                                    static_cast<float>(v - l.lo) * l.yscale);
    };
    const auto oldMode = dc->setBackgroundMode(platform::ui::BackgroundMode::Transparent);
    for (const derived::BreakLine& line :
         derived::NewestBreakLines(l.close, l.count, l.newest, m_nLineSlots)) {
        const auto [x0, x1] = SamsunSlotSpan(line.index, m_nLineSlots, l.L, l.Rt);
        const int32_t ya = y(line.from);
        const int32_t yb = y(line.to);
        // A rising line ends above its start, so yb is the top edge; for a falling line the top is
        // ya. Swapping them would turn the rectangle upside down.
        if (line.rising) {
            dc->frameRect({x0, yb, x1, ya}, m_AllProp.m_JapanProp.m_crUp);
        } else {
            dc->fillRect({x0, ya, x1, yb}, m_AllProp.m_JapanProp.m_crDown);
        }
    }
    dc->setBackgroundMode(oldMode);
    return 0;
}

// Returns the source slot of the line under the cursor, or -1 when the cursor is on none.
int32_t CSamsun::GetSearchInfo(CSearchDataList* rows, Point pt, Rect rc) {
    derived::DerivedLayout l;
    if (rows == nullptr || !derived::MakeLayout(m_pDataCell.get(), rc, l)) {
        return -1;
    }
    if (l.hi == l.lo) {
        return 0;
    }
    // These are the same edges as l.L and l.Rt from MakeLayout, so the spans tested match the
    // spans drawn.
    const int32_t left = rc.left - 6 + l.W;
    const int32_t right = rc.right - l.R - 6;
    for (const derived::BreakLine& line :
         derived::NewestBreakLines(l.close, l.count, l.newest, m_nLineSlots)) {
        const auto [x0, x1] = SamsunSlotSpan(line.index, m_nLineSlots, left, right);
        // The right edge is excluded because it is also the left edge of the next line.
        if (x0 <= pt.x && pt.x < x1) {
            derived::AppendRows(*rows, l, {m_pTimeData, m_nTimeKind, nullptr, 0}, line.slot, "価格",
                                l.close[line.slot], 7, m_nScaleOpt);
            return line.slot;
        }
    }
    return -1;
}

// No rebuild follows, since the lines are walked afresh from the source's closes at each draw. The
// appearance settings are kept even when there is no data cell.
int32_t CSamsun::DoDlgProp() {
    DSamsun members;
    if (m_pDataCell != nullptr) {
        members.m_Param = m_pDataCell->m_Param;
    }
    members.m_AllProp = m_AllProp;
    if (CurrentChartDialogs().DoModal(chartdialogs::kSamsun, members) != chartdialogs::kIdOk) {
        return 0;
    }
    if (m_pDataCell != nullptr) {
        m_pDataCell->m_Param = members.m_Param;
    }
    m_AllProp = members.m_AllProp;
    return 1;
}
