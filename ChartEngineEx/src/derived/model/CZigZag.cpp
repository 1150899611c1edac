// The zigzag chart: a line through the turning points whose legs are as wide as their share of
// the path's price length, time labels under the points where there is room, and the data
// window's rows of the point nearest the cursor.
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

// Turns the sparse array of turning points into a connected line. ZigZagWalk gathers the filled
// slots from oldest to newest and adds up the price distance between them, then ZigZagXs shares
// the plot width out by that distance. DrawChart and GetSearchInfo both take this route, and both
// must stop when the length is 0, because ZigZagXs divides by it. The turning points themselves
// are rebuilt by ChangeData, which the settings dialog calls after a change.
struct ZigZagPath {
    std::vector<int32_t> slots;  // oldest first
    int64_t length = 0;          // the sum of the legs' price changes
};

// Slots below newest are left out. A missing array, no turning point or just one gives a length of
// 0, which callers take as nothing to draw.
ZigZagPath ZigZagWalk(CDataCell& cell, int32_t newest) {
    ZigZagPath path;
    const int32_t* values = cell.GetData()[0];
    if (values == nullptr) {
        return path;
    }
    for (int32_t i = cell.GetDataCnt() - 1; i >= newest && i >= 0; --i) {
        if (derived::IsGap(values[i])) {
            continue;
        }
        if (!path.slots.empty()) {
            path.length += std::llabs(static_cast<int64_t>(values[i]) - values[path.slots.back()]);
        }
        path.slots.push_back(i);
    }
    return path;
}

// The x of every point from left: each leg tan(a) * |d| * yscale wide.
std::vector<int32_t> ZigZagXs(const ZigZagPath& path, const int32_t* values, int32_t left,
                              int32_t right, float yscale) {
    std::vector<int32_t> xs;
    // GetSearchInfo passes a negative scale, so the sign is dropped here.
    yscale = std::fabs(yscale);
    // The tangent undoes the arctangent, and yscale cancels out, so a leg is in effect width * d /
    // length. With a width of 600, a length of 300 and a yscale of 2, t is 1 and a leg of 50 is 1
    // * (50 * 2) = 100 pixels wide.
    const float a =
        std::atan(static_cast<float>(right - left) / (yscale * static_cast<float>(path.length)));
    const float t = std::tan(a);
    int32_t x = left;
    for (size_t k = 0; k < path.slots.size(); ++k) {
        if (k > 0) {
            const float d = static_cast<float>(std::llabs(
                static_cast<int64_t>(values[path.slots[k]]) - values[path.slots[k - 1]]));
            // Each leg is rounded on its own, so the last point can end a few pixels away from
            // right.
            x += static_cast<int32_t>(t * (d * yscale) + 0.5f);
        }
        xs.push_back(x);
    }
    return xs;
}

}  // namespace

std::string CZigZag::Title() const {
    // The parameter is in hundredths of a percent: 250 is shown as 2.50%. Without a data cell the
    // title shows 0.00%.
    const int32_t p1 = m_pDataCell != nullptr ? m_pDataCell->m_Param.m_nValue[0] : 0;
    char ratio[32];
    std::snprintf(ratio, sizeof ratio, "%.2f", static_cast<double>(p1) / 100.0);
    return std::string("ジグザグ ( 転換率 : ") + ratio + "% )";
}

void CZigZag::ChangeData() {
    if (m_pDataCell != nullptr) {
        m_pDataCell->ChangeDataZigZag();
    }
}

int32_t CZigZag::DrawChart(Rect rc, platform::ui::DrawingContext* dc) {
    derived::DerivedLayout l;
    if (dc == nullptr || !derived::MakeLayout(m_pDataCell.get(), rc, l)) {
        return 0;
    }
    // The frame comes before the range and path checks, so a chart with nothing to plot still
    // shows its frame.
    derived::DrawFrame(*dc, rc, l, rc.top - l.Tm - 7);
    if (l.hi == l.lo) {
        return 0;
    }
    derived::DrawScales(*dc, l, m_nScaleOpt, m_clrIndicator1, m_clrIndicator2, 0, true);
    const ZigZagPath path = ZigZagWalk(*m_pDataCell, l.newest);
    if (path.length <= 0) {
        return 0;
    }
    const int32_t* v = m_pDataCell->GetData()[0];
    const std::vector<int32_t> xs = ZigZagXs(path, v, l.L, l.Rt, l.yscale);
    const int32_t thickness = m_AllProp.m_LineProps.m_Line[0].m_nThickness;
    const Pen upPen = Pen::solid(m_AllProp.m_JapanProp.m_crUp, thickness);
    const Pen downPen = Pen::solid(m_AllProp.m_JapanProp.m_crDown, thickness);
    const Pen gridPen = Pen::solid(m_clrIndicator1);
    platform::ui::ScopedFont font(*dc, derived::LabelFont(l));
    const int32_t spacing = derived::LabelSpacing(*dc, m_bDateData);
    platform::ui::ScopedPen scoped(*dc, upPen);
    std::vector<int32_t> ys;
    std::vector<std::pair<int32_t, int32_t>> labels;
    int32_t lastLabel = 0;
    // Draws a vertical line down through the bottom margin to the time strip, then puts the leg's
    // pen back.
    const auto grid = [&](int32_t x) {
        const Pen current = dc->selectPen(gridPen);
        dc->moveTo({x, l.Tp});
        dc->lineTo({x, l.B + l.G});
        dc->selectPen(current);
    };
    for (size_t k = 0; k < path.slots.size(); ++k) {
        const int32_t slot = path.slots[k];
        // Filled for every point, even those skipped below, so that ys keeps the same index as xs
        // and path.slots.
        ys.push_back(static_cast<int32_t>(
            static_cast<float>(l.B) -
            static_cast<float>(static_cast<int64_t>(v[slot]) - l.lo) * l.yscale + 0.5f));
        if (k == 0) {
            continue;
        }
        const int64_t d = static_cast<int64_t>(v[slot]) - v[path.slots[k - 1]];
        // The second point always gets a label and a grid line, and its label is the one later
        // spacing is measured from. The leg leading to it is not drawn.
        if (k == 1) {
            labels.emplace_back(xs[1], slot);
            lastLabel = xs[1];
            grid(xs[1]);
            continue;
        }
        // The first drawn leg takes its colour from its direction. Later legs keep the current pen
        // until one breaks an earlier turning point.
        if (k == 2) {
            dc->selectPen(d > 0 ? upPen : downPen);
        }
        // With a spacing of 80 and the last label at 200, a point at 270 gets none and one at 281
        // does.
        if (xs[k] - lastLabel > spacing) {
            labels.emplace_back(xs[k], slot);
            lastLabel = xs[k];
            grid(xs[k]);
        }
        const Point from{xs[k - 1], ys[k - 1]};
        const Point to{xs[k], ys[k]};
        // The leg is compared with the turning point two back. A larger y is a lower price, so a
        // falling leg breaks when it ends at a greater y. Starting at k 3 keeps the very first
        // point out of the comparison.
        const bool breaksLow = k >= 3 && d <= -1 && ys[k] > ys[k - 2];
        const bool breaksHigh = k >= 3 && d >= 1 && ys[k] < ys[k - 2];
        dc->moveTo(from);
        if (breaksLow || breaksHigh) {
            // Interpolates the x where the leg crosses the earlier level. From (100, 200) to (140,
            // 120) with the level at 160, it is -40 * 40 / -80 = 20 pixels in, at x 120.
            const int32_t xc = static_cast<int32_t>(static_cast<float>(ys[k - 2] - ys[k - 1]) *
                                                        static_cast<float>(xs[k] - xs[k - 1]) /
                                                        static_cast<float>(ys[k] - ys[k - 1]) +
                                                    0.5f) +
                               xs[k - 1];
            dc->lineTo({xc, ys[k - 2]});
            // The colour changes exactly at the crossing and stays for the legs that follow.
            dc->selectPen(breaksHigh ? upPen : downPen);
            dc->lineTo(to);
        } else {
            dc->lineTo(to);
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

// Returns 0 in every case; a hit shows only in the rows that were added.
int32_t CZigZag::GetSearchInfo(CSearchDataList* rows, Point pt, Rect rc) {
    derived::DerivedLayout l;
    if (rows == nullptr || !derived::MakeLayout(m_pDataCell.get(), rc, l) || l.hi == l.lo) {
        return 0;
    }
    const ZigZagPath path = ZigZagWalk(*m_pDataCell, l.newest);
    if (path.length <= 0) {
        return 0;
    }
    const int32_t* v = m_pDataCell->GetData()[0];
    const int32_t left = rc.left + l.W;
    const int32_t bottom = rc.bottom - l.G - l.T;
    const float yscale =
        static_cast<float>(bottom - rc.top) / static_cast<float>(static_cast<int64_t>(l.lo) - l.hi);
    const std::vector<int32_t> xs = ZigZagXs(path, v, left, rc.right - l.R, yscale);
    for (size_t k = 0; k < xs.size(); ++k) {
        // Stops at the first point at or right of the cursor. A cursor beyond the last point adds
        // no rows.
        if (pt.x > xs[k]) {
            continue;
        }
        const int32_t before = k == 0 ? 0 : xs[k - 1];
        // Picks the nearer neighbour by the midpoint. Between points at 100 and 140, a cursor at
        // 115 takes the left one and a cursor at 120 the right.
        const size_t nearer = k > 0 && (before + xs[k]) / 2 > pt.x ? k - 1 : k;
        const int32_t slot = path.slots[nearer];
        if (slot < l.newest || slot >= l.count) {
            return 0;
        }
        derived::AppendRows(*rows, l, {m_pTimeData, m_nTimeKind, m_pDateData, m_bDateData}, slot,
                            "終値", v[slot], m_pDataCell->GetDataKind(), m_nScaleOpt);
        return 0;
    }
    return 0;
}

// The turning points depend on the parameters, so an accepted dialog must rebuild them through
// ChangeData; the line colours alone would not need it.
int32_t CZigZag::DoDlgProp() {
    if (m_pDataCell == nullptr) {
        return 0;
    }
    DZigZagSet members;
    members.m_Param = m_pDataCell->m_Param;
    members.m_AllProp = m_AllProp;
    if (CurrentChartDialogs().DoModal(chartdialogs::kZigZagSet, members) != chartdialogs::kIdOk) {
        return 0;
    }
    m_pDataCell->m_Param = members.m_Param;
    m_AllProp = members.m_AllProp;
    ChangeData();
    return 1;
}
