// The smaller marks of a pane: the bar-colouring label of the title line, the XOR selection
// squares of a position mark, the XOR fill and the XOR marks of a horizontal range selection.

#include <algorithm>

#include "ChartEngineEx/canvas/RegionDrawing.h"
#include "ChartEngineEx/marks/ChartMarkRecords.h"
#include "ChartEngineEx/panes/CLocationUtil.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/series/CTimeDataCell.h"
#include "platform/ui/DrawingContext.h"

using platform::ui::DrawingContext;
using platform::ui::Pen;
using platform::ui::Point;
using platform::ui::Rect;

namespace {

constexpr COLORREF kEffectMagenta = 0x00FF00FF;
// XOR with white turns every colour into its complement.
constexpr COLORREF kRangeLine = 0x00FFFFFF;
// Flips one bit per colour channel, which shifts each by 32: 0xFF becomes 0xDF. The chart stays
// readable under the band.
constexpr COLORREF kRangeBand = 0x00202020;

int32_t RightGap(const CRegionCanvas& pane) {
    return pane.m_pProperties != nullptr ? pane.m_pProperties->m_nRightIndexGap : 10;
}

// The x of the centre of bar `position` counted from the pane's first bar, in chart-window
// coordinates; CLocationUtil::kNoLayout when the volume-proportional layout has no edges.
int32_t RangeX(const CRegionCanvas& pane, int32_t position, float spacing) {
    // Lets CLocationUtil turn the bar into an x. In the volume-proportional layout it needs the
    // edge tables of the main time axis first; without an axis it is given zero counts and null
    // tables.
    CLocationUtil util(pane.m_rcRegion);
    const CProperties* options = pane.m_pProperties;
    if (options != nullptr && options->m_bEquiVolume != 0) {
        // The edge tables are only read.
        const CTimeDataCell* axis = options->m_pMainTimeData;
        util.SetEquiVolInfo(axis != nullptr ? axis->GetDataCnt() : 0,
                            axis != nullptr ? axis->GetFeedBlankCnt() : 0, 1,
                            const_cast<int32_t*>(axis != nullptr ? axis->GetEquiRight() : nullptr),
                            const_cast<int32_t*>(axis != nullptr ? axis->GetEquiLeft() : nullptr));
    }
    // The last visible bar is included: start 100 and count 50 pass 100 and 149.
    const int32_t first = pane.m_nDrawStart;
    return util.OffsetToX(position, first, first + pane.m_nDrawCount - 1, spacing);
}

// The region's border columns count as outside, as does kNoLayout, which is no coordinate at all.
bool InsideRegion(const CRegionCanvas& pane, int32_t x) {
    return x != CLocationUtil::kNoLayout && x > pane.m_rcRegion.left && x < pane.m_rcRegion.right;
}

// Inverts one full-height column. A second call with the same x restores the pixels, so no
// background has to be saved.
void XorColumn(const CRegionCanvas& pane, DrawingContext& dc, int32_t x) {
    if (!InsideRegion(pane, x)) {
        return;
    }
    platform::ui::ScopedRasterOp xorMode(dc, platform::ui::RasterOp::XorPen);
    platform::ui::ScopedPen pen(dc, Pen::solid(kRangeLine));
    dc.moveTo({x, pane.m_rcRegion.top});
    dc.lineTo({x, pane.m_rcRegion.bottom});
}

void XorBand(const CRegionCanvas& pane, DrawingContext& dc, int32_t x1, int32_t x2) {
    const Rect& r = pane.m_rcRegion;
    // The ends may come in either order and are cut to the region: 300 and 120 in a region from 50
    // to 250 give 120 to 250. If nothing is left, nothing is drawn.
    const int32_t left = std::max(std::min(x1, x2), r.left);
    const int32_t right = std::min(std::max(x1, x2), r.right);
    if (left < right) {
        regiondraw::XORFillRect({left, r.top, right, r.bottom}, kRangeBand, &dc);
    }
}

}  // namespace

namespace regiondraw {

// Writes the label at the right end of the title line, behind the titles that end at x.
void DrawBarKind(const CRegionCanvas& pane, const Rect& rect, DrawingContext* dc,
                 const DLINEPROPS* lines, int32_t x, int32_t y) {
    if (dc == nullptr || lines == nullptr) {
        return;
    }
    static const char* const kLabels[4] = {"前日對比　終値　上昇/下落", "前日對比　高値　上昇/下落",
                                           "前日對比　出来高　上昇/下落",
                                           "当日始値對比　終値　上昇/下落"};
    // Here the line count is not a count but selects one of the four labels, 1 to 4.
    const int32_t kind = lines->m_nLineCnt;
    if (kind < 1 || kind > 4) {
        return;
    }
    const std::string label = kLabels[kind - 1];
    const int32_t cx = dc->textExtent(label).cx;
    const int32_t gR = RightGap(pane);
    // With rect.right 500, x 380 and a gap of 10 there are 130 pixels, so a label 140 wide is left
    // out instead of covering the titles.
    if (rect.right - x + gR < cx) {
        return;  // no room left on the title line
    }
    const uint32_t old = dc->setTextColor(lines->m_Line[0].m_crLine);
    // A y of 0 means no title was written; the label then takes the first title row, 5 pixels
    // down.
    dc->textOut({rect.right - cx + gR - 5, y == 0 ? rect.top + 5 : y}, label);
    dc->setTextColor(old);
}

// Inverts the outline of a square reaching 3 pixels to each side of p. Drawing it again at the
// same place removes it.
void DrawActivateEffect(const CRegionCanvas& pane, DrawingContext* dc, Point p) {
    if (dc == nullptr) {
        return;
    }
    const int32_t limit = pane.GetDrawRegionRect(1).right + RightGap(pane);
    const int32_t x1 = p.x - 3;
    // The whole square lies past the limit.
    if (x1 >= limit) {
        return;
    }
    const int32_t top = p.y - 3;
    const int32_t bottom = p.y + 3;
    // With the limit at 500 and p.x at 498, the right side would fall on 501, so the outline is
    // cut at 499.
    const bool cut = p.x + 3 >= limit;
    const int32_t x2 = cut ? limit - 1 : p.x + 3;
    platform::ui::ScopedRasterOp xorMode(*dc, platform::ui::RasterOp::XorPen);
    platform::ui::ScopedPen pen(*dc, Pen::solid(kEffectMagenta));
    // One continuous path, because a line leaves out its end point: each corner is inverted once.
    // A pixel drawn twice would vanish again.
    dc->moveTo({x1, top});
    dc->lineTo({x1, bottom});
    dc->lineTo({x2, bottom});
    if (cut) {
        // The limit cuts the square: its right side stays open.
        dc->moveTo({x2 - 1, top});
        dc->lineTo({x1, top});
    } else {
        dc->lineTo({x2, top});
        dc->lineTo({x1, top});
    }
}

void DrawActivateEffects(const CRegionCanvas& pane, DrawingContext* dc) {
    if (pane.m_pPositionArray == nullptr) {
        return;
    }
    // Only the first mark whose state is not -1 gets squares, on two opposite corners: an icon at
    // (100, 60) gives (88, 52) and (112, 68).
    for (const auto& mark : pane.m_pPositionArray->items) {
        if (mark != nullptr && mark->m_nState != -1) {
            DrawActivateEffect(pane, dc, {mark->m_nIconX - 12, mark->m_nIconY - 8});
            DrawActivateEffect(pane, dc, {mark->m_nIconX + 12, mark->m_nIconY + 8});
            return;
        }
    }
}

// Fills by inverting one column after another, each once; the right and bottom edges stay out.
// Repeating the call undoes it.
void XORFillRect(const Rect& rect, COLORREF colour, DrawingContext* dc) {
    if (dc == nullptr) {
        return;
    }
    platform::ui::ScopedRasterOp xorMode(*dc, platform::ui::RasterOp::XorPen);
    platform::ui::ScopedPen pen(*dc, Pen::solid(colour));
    for (int32_t x = rect.left; x < rect.right; ++x) {
        dc->moveTo({x, rect.top});
        dc->lineTo({x, rect.bottom});
    }
}

void EnterViewRangeProcess(const CRegionCanvas& pane, int32_t position, float spacing,
                           DrawingContext* dc) {
    if (dc != nullptr) {
        // XorColumn itself drops a bar without a layout or outside the region.
        XorColumn(pane, *dc, RangeX(pane, position, spacing));
    }
}

// Inverts the column at current, the band and the column at start. The same call repeated takes
// all three away again, in whatever order they were drawn.
void DragViewRangeProcess(const CRegionCanvas& pane, int32_t start, int32_t current, float spacing,
                          DrawingContext* dc) {
    const int32_t x0 = RangeX(pane, start, spacing);
    if (dc == nullptr || x0 == CLocationUtil::kNoLayout) {
        return;
    }
    const int32_t x1 = RangeX(pane, current, spacing);
    XorColumn(pane, *dc, x1);
    // Without an x for the current bar there is no band, but the start column is still inverted
    // below.
    if (x1 != CLocationUtil::kNoLayout) {
        XorBand(pane, *dc, x0, x1);
    }
    XorColumn(pane, *dc, x0);
}

// Inverts the start column and the band up to end once more, which removes them where they were
// showing; it draws no column at end.
void ExitViewRangeProcess(const CRegionCanvas& pane, int32_t start, int32_t end, float spacing,
                          DrawingContext* dc) {
    const int32_t x0 = RangeX(pane, start, spacing);
    if (dc == nullptr || x0 == CLocationUtil::kNoLayout) {
        return;
    }
    XorColumn(pane, *dc, x0);
    const int32_t x1 = RangeX(pane, end, spacing);
    if (x1 != CLocationUtil::kNoLayout) {
        XorBand(pane, *dc, x0, x1);
    }
}

}  // namespace regiondraw
