// The Kagi and swing chart: steps between the turning points of the derived series, time labels
// under the steps where there is room, and the data window's rows of the step under the cursor.
#include <cstdio>
#include <vector>

#include "ChartEngineEx/derived/DerivedCharts.h"
#include "ChartEngineEx/derived/DerivedFrame.h"
#include "ChartEngineEx/derived/DerivedWalks.h"
#include "ChartEngineEx/seams/ChartDialogs.h"
#include "ChartEngineEx/seams/DerivedPages.h"
#include "ChartEngineEx/series/CDataCell.h"

using platform::ui::Pen;
using platform::ui::Point;
using platform::ui::Rect;

namespace {

// Compared with the data kind of the series, not with the style the chart was bound under.
constexpr int32_t kKagiSwingStyle = 1011;

// The valued slots of the derived series from its oldest slot down to the newest bar.
std::vector<int32_t> KagiValuedSlots(CDataCell& cell, int32_t newest) {
    std::vector<int32_t> slots;
    const int32_t* values = cell.GetData()[0];
    if (values == nullptr) {
        return slots;
    }
    // Slot 0 is the newest, so counting down gives the steps from left to right in time. Gaps are
    // left out altogether, which makes neighbouring entries consecutive turning points even when
    // their slots are far apart. The second test on i guards against a negative newest slot.
    for (int32_t i = cell.GetDataCnt() - 1; i >= newest && i >= 0; --i) {
        if (!derived::IsGap(values[i])) {
            slots.push_back(i);
        }
    }
    return slots;
}

}  // namespace

bool CKakiSwing::IsSwing() const {
    // Without a series the chart counts as Kagi, which also decides the title.
    return m_pDataCell != nullptr && m_pDataCell->GetDataKind() == kKagiSwingStyle;
}

std::string CKakiSwing::Title() const {
    const int32_t p1 = m_pDataCell != nullptr ? m_pDataCell->m_Param.m_nValue[0] : 0;
    return std::string(IsSwing() ? "SWINGチャート ( 値幅: " : "KAKIチャート ( 値幅: ") +
           std::to_string(p1) + " )";
}

void CKakiSwing::ChangeData() {
    if (m_pDataCell != nullptr) {
        m_pDataCell->ChangeDataKakiSwing();
    }
}

int32_t CKakiSwing::DrawChart(Rect rc, platform::ui::DrawingContext* dc) {
    derived::DerivedLayout l;
    if (dc == nullptr || !derived::MakeLayout(m_pDataCell.get(), rc, l)) {
        return 0;
    }
    derived::DrawFrame(*dc, rc, l, rc.top - l.Tm - 7);
    // With a flat range only the frame is drawn, since there is no height to spread the values
    // over.
    if (l.hi == l.lo) {
        return 0;
    }
    derived::DrawScales(*dc, l, m_nScaleOpt, m_clrIndicator1, m_clrIndicator2, 0, true);
    const std::vector<int32_t> slots = KagiValuedSlots(*m_pDataCell, l.newest);
    const auto n = static_cast<int32_t>(slots.size());
    if (n == 0) {
        return 0;
    }
    // The steps share the plot's whole width: more steps than pixels still spread over it (an
    // integer step of 0 stacked them all on the left edge).
    const float step = static_cast<float>(l.Rt - l.L) / static_cast<float>(n);
    const bool swing = IsSwing();
    const int32_t thickness = m_AllProp.m_LineProps.m_Line[0].m_nThickness;
    const Pen upPen = Pen::solid(m_AllProp.m_JapanProp.m_crUp, thickness);
    const Pen downPen = Pen::solid(m_AllProp.m_JapanProp.m_crDown, thickness);
    const Pen gridPen = Pen::solid(m_clrIndicator1);
    platform::ui::ScopedFont font(*dc, derived::LabelFont(l));
    const int32_t spacing = derived::LabelSpacing(*dc, m_bDateData);
    platform::ui::ScopedPen scoped(*dc, upPen);
    const int32_t* v = m_pDataCell->GetData()[0];
    std::vector<int32_t> xs(slots.size());
    std::vector<int32_t> ys(slots.size());
    std::vector<std::pair<int32_t, int32_t>> labels;
    int32_t lastLabel = 0;
    const auto line = [dc](Point a, Point b) {
        dc->moveTo(a);
        dc->lineTo(b);
    };
    for (int32_t k = 0; k < n; ++k) {
        const int32_t slot = slots[static_cast<size_t>(k)];
        // Each position is computed from k and not by adding to the last one, so rounding does not
        // build up. With a plot 500 wide and 8 steps the step is 62.5, and k = 3 lands at L + 188.
        xs[k] = k == 0 ? l.L : l.L + static_cast<int32_t>(static_cast<float>(k) * step + 0.5f);
        // The difference is taken in 64 bits so that distant values cannot overflow. With B = 400,
        // a scale of 0.5 and a value 100 above the low, y is 350.
        ys[k] = static_cast<int32_t>(
            static_cast<double>(static_cast<float>(l.B) -
                                static_cast<float>(static_cast<int64_t>(v[slot]) - l.lo) *
                                    l.yscale) +
            0.5);
        if (k == 0) {
            continue;
        }
        const int64_t delta = static_cast<int64_t>(v[slot]) - v[slots[k - 1]];
        // A Kagi line takes its first colour from the direction of its first move. Later it
        // changes only at a break, while a swing line keeps the up pen throughout.
        if (!swing && k == 1) {
            dc->selectPen(delta > 0 ? upPen : downPen);
        }
        if (xs[k] - lastLabel > spacing) {
            labels.emplace_back(xs[k], slot);
            lastLabel = xs[k];
            // The pen in use carries the Kagi line's current state, so it is saved around the grid
            // line and selected again. Without that the next step would be drawn in the grid's
            // colour.
            const Pen current = dc->selectPen(gridPen);
            line({xs[k], l.Tp}, {xs[k], l.B + l.G});
            dc->selectPen(current);
        }
        const int32_t m = (ys[k] + ys[k - 1]) / 2;
        const int32_t w = xs[k] - xs[k - 1];
        const auto mark = [&] { line({xs[k], m}, {xs[k] + w / 2, m}); };
        // Screen y grows downwards, so a smaller y is a higher price. The turning point two steps
        // back is the previous high on a rise and the previous low on a fall; passing it is what
        // switches the pen. The first step has no such point, hence k >= 2.
        const bool breaksHigh = !swing && k >= 2 && delta > 0 && ys[k] < ys[k - 2];
        const bool breaksLow = !swing && k >= 2 && delta < 0 && ys[k] > ys[k - 2];
        if (breaksHigh || breaksLow) {
            dc->moveTo({xs[k - 1], ys[k - 1]});
            dc->lineTo({xs[k], ys[k - 1]});
            dc->lineTo({xs[k], ys[k - 2]});
            // The mark sits at the middle of the step and must have the colour of the part it
            // touches. With y values 200, 260 and 150 the rise breaks the high at 200; the middle
            // is 205, still below the break, so the mark is drawn before the pen changes.
            const bool markFirst = breaksHigh ? m > ys[k - 2] : m < ys[k - 2];
            if (markFirst) {
                mark();
            }
            dc->selectPen(breaksHigh ? upPen : downPen);
            line({xs[k], ys[k - 2]}, {xs[k], ys[k]});
            if (!markFirst) {
                mark();
            }
        } else {
            // Without a break the whole step stays in the current pen. Swing steps all come
            // through here and get no middle mark.
            dc->moveTo({xs[k - 1], ys[k - 1]});
            dc->lineTo({xs[k], ys[k - 1]});
            dc->lineTo({xs[k], ys[k]});
            if (!swing) {
                mark();
            }
        }
    }
    dc->selectPen(Pen::solid(derived::kFrameGrey));
    const auto oldColour = dc->setTextColor(m_AllProp.m_JapanProp.m_crUp);
    const auto oldMode = dc->setBackgroundMode(platform::ui::BackgroundMode::Transparent);
    dc->textOut({l.L + 10, l.Tp + 3}, Title());
    dc->setBackgroundMode(oldMode);
    dc->setTextColor(oldColour);
    derived::DrawTimeStrip(*dc, l, {m_pTimeData, m_nTimeKind, m_pDateData, m_bDateData}, labels,
                           m_clrTimeBack, m_clrTimeFont);
    return 1;
}

int32_t CKakiSwing::GetSearchInfo(CSearchDataList* rows, Point pt, Rect rc) {
    derived::DerivedLayout l;
    if (rows == nullptr || !derived::MakeLayout(m_pDataCell.get(), rc, l) || l.hi == l.lo) {
        return 0;
    }
    const std::vector<int32_t> slots = KagiValuedSlots(*m_pDataCell, l.newest);
    const auto n = static_cast<int32_t>(slots.size());
    if (n == 0) {
        return 0;
    }
    const int32_t left = rc.left + l.W;
    const float step = static_cast<float>(rc.right - l.R - left) / static_cast<float>(n);
    for (int32_t k = 0; k < n; ++k) {
        const int32_t x =
            k == 0 ? left : left + static_cast<int32_t>(static_cast<float>(k) * step + 0.5f);
        // The first step at or right of the cursor wins. With left at 70 and a step of 60, a
        // cursor at x = 100 picks k = 1 at 130. Right of the last step no rows are added. The
        // positions repeat DrawChart's formula, so the two must change together.
        if (pt.x <= x) {
            const int32_t slot = slots[static_cast<size_t>(k)];
            if (slot < l.newest || slot >= l.count) {
                return 0;
            }
            derived::AppendRows(*rows, l, {m_pTimeData, m_nTimeKind, m_pDateData, m_bDateData},
                                slot, "終値", m_pDataCell->GetData()[0][slot],
                                m_pDataCell->GetDataKind(), m_nScaleOpt);
            return 0;
        }
    }
    return 0;
}

int32_t CKakiSwing::DoDlgProp() {
    if (m_pDataCell == nullptr) {
        return 0;
    }
    // The dialog works on copies, so leaving it without OK changes neither the series nor the
    // chart. After OK the parameters are stored before ChangeData, which has the series
    // recalculated, and the 1 tells the caller that something changed.
    DKakiSwingSet members;
    members.m_Param = m_pDataCell->m_Param;
    members.m_AllProp = m_AllProp;
    members.m_bSwing = IsSwing() ? 1 : 0;
    if (CurrentChartDialogs().DoModal(chartdialogs::kKakiSwingSet, members) !=
        chartdialogs::kIdOk) {
        return 0;
    }
    m_pDataCell->m_Param = members.m_Param;
    m_AllProp = members.m_AllProp;
    ChangeData();
    return 1;
}
