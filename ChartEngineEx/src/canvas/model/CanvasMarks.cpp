// The chart window's order and position marks: the lists the chart screen hands over, the panes
// that draw them, the move-to-price commands, the mark tips and the mark drag (a press on an
// icon slides the icon along its line or, moved up or down, proposes a new price; the release
// asks the parent to change the order, cancel it or settle the position).

#include <cstdio>

#include "ChartEngineEx/canvas/CCanvasBase.h"
#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/marks/ChartMarks.h"
#include "ChartEngineEx/marks/PaneMarks.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "platform/ui/DrawingContext.h"

using platform::ui::Point;
using platform::ui::Rect;

namespace {

// The visitor returns true to go on and false to stop the walk. Entries without a pane are
// skipped, so the visitor can take a reference.
template <typename Visit>
void ForEachPaneInMapOrder(const CMapIntToOb& panes, Visit visit) {
    CMapIntToOb::Position position = panes.GetStartPosition();
    while (position) {
        int32_t id = 0;
        void* entry = nullptr;
        panes.GetNextAssoc(position, id, entry);
        if (entry != nullptr && !visit(id, *static_cast<CRegionCanvas*>(entry))) {
            return;
        }
    }
}

// Ids come in pairs that share a label, so 12 and 13 both read as the order cancel. Any other id
// gives an empty string, not null.
const char* ExtraIconLabel(int32_t id) {
    switch (id) {
        case 8:
        case 9:
            return "注文有り";
        case 10:
        case 11:
            return "建玉有り";
        case 12:
        case 13:
            return "注文取消";
        case 14:
        case 15:
            return "全注文取消";
        default:
            return "";
    }
}

}  // namespace

// ------------------------------------------------------------------------------------ lists

void CCanvasBase::SetOrderInfoList(const std::vector<const CChartOrderInfo*>& list) {
    // The capture is released before InitModifyPositionInfo, which clears the flag tested here;
    // the other way round the mouse would stay captured.
    if (m_bModifyPosition != 0) {
        CaptureMouse(false);
    }
    // m_pSelectedPosition points to a mark of the old list, and it can be set without a running
    // drag, so both are tested before the list is replaced.
    if (m_bModifyPosition != 0 || m_pSelectedPosition != nullptr) {
        InitModifyPositionInfo();
        Invalidate();
    }
    chartmarks::SetOrderInfoList(m_arrChartPosition, list);
}

void CCanvasBase::SetContractInfoList(const std::vector<const CChartContractInfo*>& list) {
    if (m_bModifyPosition != 0) {
        CaptureMouse(false);
    }
    if (m_bModifyPosition != 0 || m_pSelectedPosition != nullptr) {
        InitModifyPositionInfo();
        Invalidate();
    }
    // The shift binds tighter than the mask, so this reads bit 4 of the option: 0x10 merges
    // positions, 0x0F does not.
    const bool merge = (m_Properties.m_ContractLineProp.m_nDispOption >> 4 & 1) != 0;
    chartmarks::SetContractInfoList(m_arrChartPosition, list, merge);
}

void CCanvasBase::RemoveAllPositionInfo(int32_t kind) {
    // A held or right-clicked mark that goes must not be reached afterwards.
    if (m_pSelectedPosition != nullptr && (kind < 0 || m_pSelectedPosition->m_nKind == kind)) {
        if (m_bModifyPosition != 0) {
            CaptureMouse(false);
        }
        InitModifyPositionInfo();
    }
    chartmarks::RemoveAllPositionInfo(m_arrChartPosition, kind);
}

void CCanvasBase::SetPositionInfo(int32_t pane) {
    if (CRegionCanvas* region = GetRegion(pane); region != nullptr) {
        // The pane gets a pointer to the window's own list, not a copy, so later list changes
        // reach it without another call. The list must outlive the pane's use of it.
        region->m_pPositionArray = &m_arrChartPosition;
    }
}

void CCanvasBase::SetPositionProperties(const DORDERLINEPROP& order,
                                        const DCONTRACTLINEPROP& position) {
    m_Properties.m_OrderLineProp = order;
    m_Properties.m_ContractLineProp = position;
}

// An empty list is reported as null, so callers must test the pointer before using it.
CPositionArray* CCanvasBase::GetChartPositionArray() {
    return m_arrChartPosition.empty() ? nullptr : &m_arrChartPosition;
}

CPositionInfo* CCanvasBase::GetPositionInfoByPositionID(int32_t kind, const std::string& id) const {
    return chartmarks::GetPositionInfoByPositionID(m_arrChartPosition, kind, id);
}

int32_t CCanvasBase::IsExistPosition(int32_t kind, const std::string& key1, const std::string& key2,
                                     int32_t& index) const {
    return chartmarks::IsExistPosition(m_arrChartPosition, kind, key1, key2, index);
}

int32_t CCanvasBase::GetMergePositionIndex(const std::string& side, int32_t price) const {
    return chartmarks::GetMergePositionIndex(m_arrChartPosition, side, price);
}

// Clears the drag state and the selection but does not release the mouse capture; callers ending a
// running drag do that first, while m_bModifyPosition is still set.
void CCanvasBase::InitModifyPositionInfo() {
    m_nModifyPosKind = -1;
    m_bModifyPosition = 0;
    m_bModifyFirstMove = 0;
    m_bModifyAutoScroll = 0;
    m_pSelectedPosition = nullptr;
}

// This colour, the text colour and the font below all come from the same style group, picked by
// mark kind, side and the new-or-settle text, so the three stay consistent for one mark.
COLORREF CCanvasBase::GetPositionStyleBackColor(int32_t order, const std::string& side,
                                                const std::string& newSettle) const {
    return chartmarks::StyleGroup(m_Properties, order, side, newSettle).m_crLabelBack;
}

COLORREF CCanvasBase::GetPositionStyleForeColor(int32_t order, const std::string& side,
                                                const std::string& newSettle) const {
    return chartmarks::StyleGroup(m_Properties, order, side, newSettle).m_crLabelText;
}

CHARTLOGFONT CCanvasBase::GetPositionStyleFont(int32_t order, const std::string& side,
                                               const std::string& newSettle) const {
    return chartmarks::StyleGroup(m_Properties, order, side, newSettle).m_Font;
}

int32_t CCanvasBase::InsertMovePriceList(int32_t price) {
    return chartmarks::InsertMovePriceList(m_arrMovePrice, price);
}

// Menu commands count up from 37000 in list order, so 37002 moves to the third price in
// m_arrMovePrice. Unknown commands, a missing main pane and an empty chart are ignored.
void CCanvasBase::OnMoveToPositionPrice(uint32_t command) {
    // A command below 37000 wraps to a huge index here, which is harmless because the range test
    // below rejects it before the index is used.
    const uint32_t i = command - 37000;
    const CRegionCanvas* main = GetRegion(0);
    if (command < 37000 || i >= m_arrMovePrice.size() || main == nullptr ||
        m_MainTimeDataCell.GetDataCnt() == 0) {
        return;
    }
    const int64_t price = static_cast<int32_t>(m_arrMovePrice[i]);
    // The sum is taken in 64 bits so that two large limits cannot overflow. With limits 19900 and
    // 20100 and a price of 20300, the middle is 20000 and the shift 300.
    const int64_t middle = (static_cast<int64_t>(main->GetMax()) + main->GetMin()) / 2;
    const auto shift = static_cast<int32_t>(price - middle);
    auto& user = m_Properties.m_nUserYScale;
    // The automatic Y scale goes off first. Both limits then move by the same shift, which centres
    // the price and leaves the height of the range unchanged.
    user[0] = 0;
    user[1] += shift;
    user[2] += shift;
    SendParent(chartmsg::kYScaleModeChanged, 0, user[0]);
    SetAutoScale();
    Invalidate();
}

// ------------------------------------------------------------------------------------- tips

int32_t CCanvasBase::MarkTipAt(Point pt) {
    m_bPositionTipShow = 0;
    // A data tip stays for the data tip's step to replace or take down; a mark's tip goes.
    if (MarkTipVisible() && !DataTipShown()) {
        HideMarkTip();
    }
    if (IsPtInVeiwRect(pt) == 0) {
        return -1;
    }
    const int32_t last = m_nStartIndex + m_nDispCnt - 1;
    int32_t result = -1;
    ForEachPaneInMapOrder(m_mapRegionCanvas, [&](int32_t, CRegionCanvas& pane) {
        if (panemarks::PtInPositionDrawRect(pane, pt, 0) == 0) {
            return true;
        }
        int32_t hit = -1;
        const CPositionInfo* mark = panemarks::CalculateDistanceFromPointToPosition(
            pane, pt, m_nStartIndex, last, m_fXScale, hit, 0);
        if (mark == nullptr) {
            // With no mark under the pointer the pane's extra icons are tried; a miss there goes
            // on to the next pane.
            const int32_t icon = panemarks::PtInExtraPositionIcon(pane, pt);
            if (icon < 0) {
                return true;
            }
            if (MarkTipVisible()) {
                HideMarkTip();
            }
            // The label's box is 25 pixels square, placed right of and below the pointer: a point
            // at 100, 200 gives 110, 230 to 135, 255.
            ShowMarkLabel({pt.x + 10, pt.y + 30, pt.x + 35, pt.y + 55}, ExtraIconLabel(icon));
            m_ptMarkTip = pt;
            m_ptTip = pt;
            result = 0;
            return false;
        }
        const int32_t tipBit = mark->IsOrder() ? m_Properties.m_OrderLineProp.m_nDispOption
                                               : m_Properties.m_ContractLineProp.m_nDispOption;
        // Bit 1 of the option turns tips on for this kind of mark. When it is off the search ends
        // with -1, which leaves the point to the data tip.
        if ((tipBit >> 1 & 1) == 0) {
            result = -1;
            return false;
        }
        bool summary = false;
        const std::string text = chartmarks::MarkTipText(*mark, m_Properties, &summary);
        if (MarkTipVisible()) {
            HideMarkTip();
        }
        if (!text.empty()) {
            ShowMarkTip(pt, text, summary,
                        chartmarks::StyleGroup(m_Properties, mark->m_nKind, mark->GetBuySell(),
                                               mark->GetNewSettle()));
        }
        // m_ptMarkTip is where UpdatePositionTooltip looks again, and m_ptTip keeps OnMouseMove
        // from rebuilding the tip while the pointer rests. The flag below is set only for marks,
        // so icon labels are not refreshed.
        m_ptMarkTip = pt;
        m_ptTip = pt;
        m_bPositionTipShow = 1;
        result = 0;
        return false;
    });
    return result;
}

// Refreshes a visible mark tip after its data changed: 1 concerns orders, 0 positions, and 2
// positions only if bit 10 of the info items is set.
void CCanvasBase::UpdatePositionTooltip(int32_t what) {
    if (!MarkTipVisible() || m_bPositionTipShow == 0) {
        return;
    }
    const int32_t last = m_nStartIndex + m_nDispCnt - 1;
    const CPositionInfo* found = nullptr;
    ForEachPaneInMapOrder(m_mapRegionCanvas, [&](int32_t, CRegionCanvas& pane) {
        int32_t hit = -1;
        // The mark is looked up again at the tip's point instead of through a kept pointer, since
        // the lists may have been replaced since the tip appeared.
        found = panemarks::CalculateDistanceFromPointToPosition(pane, m_ptMarkTip, m_nStartIndex,
                                                                last, m_fXScale, hit, 1);
        return found == nullptr;
    });
    if (found == nullptr) {
        return;
    }
    const bool profitShown = (m_Properties.m_ContractLineProp.m_nDispInfoItems >> 10 & 1) != 0;
    const bool refresh = (what == 1 && found->IsOrder()) || (what == 0 && !found->IsOrder()) ||
                         (what == 2 && !found->IsOrder() && profitShown);
    if (refresh) {
        MarkTipAt(m_ptMarkTip);
    }
}

int32_t CCanvasBase::ShowPositionInfoToolTip(Point pt) {
    return MarkTipAt(pt);
}

// ------------------------------------------------------------------------------------- drag

bool CCanvasBase::MarkPress(Point pt) {
    return MarkDragPress(pt);
}

// OnLButtonDown calls this whenever the press did not start a mark drag. The main pane keeps mark
// state of its own, so it is reset along with the window's.
void CCanvasBase::ForgetMarkSelection() {
    InitModifyPositionInfo();
    if (CRegionCanvas* main = GetRegion(0); main != nullptr) {
        panemarks::InitPositionState(*main);
    }
}

// m_nModifyPosKind is -1 after a reset, and 0 does not count as a selection either; only a
// positive value lets the Delete key act.
bool CCanvasBase::ToolOrMarkSelected() const {
    return m_nSelTrend != 0 || m_nModifyPosKind > 0;
}

// During a price drag the line is drawn directly on the window by XOR, and a repaint in between
// would leave the next erase drawing a stray line. While the range scrolls the repaint is needed,
// so it is let through.
bool CCanvasBase::PaintSuspended() const {
    return m_bModifyPosition != 0 && m_nModifyPosKind == 1 && m_bModifyAutoScroll == 0;
}

// Starts a drag on a mark of the main pane only. The hit value is stored as a provisional kind,
// which the first real move replaces; false leaves the press to the other handlers.
bool CCanvasBase::MarkDragPress(Point pt) {
    CRegionCanvas* main = GetRegion(0);
    if (main == nullptr || m_bExclusive != 0 || m_Properties.m_nTrendMode != 0 ||
        IsPtInVeiwRect(pt) == 0) {
        return false;
    }
    int32_t hit = -1;
    CPositionInfo* mark = panemarks::CalculateDistanceFromPointToPosition(
        *main, pt, m_nStartIndex, m_nStartIndex + m_nDispCnt - 1, m_fXScale, hit, 1);
    if (mark == nullptr) {
        return false;
    }
    m_pSelectedPosition = mark;
    m_nModifyPosKind = hit;
    m_bModifyAutoScroll = 0;
    m_ptDragLast = pt;
    m_bModifyPosition = 1;
    // Until a move clears this flag the press is a mere click, and MarkDragRelease then sends no
    // order action.
    m_bModifyFirstMove = 1;
    CaptureMouse(true);
    return true;
}

namespace {

// The XOR price line of a dragged mark at a client y, drawn on the window and shown.
void DragLine(CRegionCanvas& main, platform::ui::DrawingContext* dc, const CPositionInfo& mark,
              int32_t clientY) {
    // Without a drawing context the line is skipped, but the drag itself goes on.
    if (dc == nullptr) {
        return;
    }
    // Converts the client y to the pane's drawing coordinates: with a shift of 40, a client y of
    // 150 becomes 110. The shift is also passed on for drawing on the window.
    const Point shift = panemarks::DrawingToClient(main, {0, 0});
    panemarks::DrawPositionPriceLine(main, *dc, clientY - shift.y, mark.GetBuySell(),
                                     mark.GetNewSettle(), 1, mark.m_nKind, shift);
}

}  // namespace

// The move step of a running mark drag, called by the move handler after the data window's step.
// True when the move's handling ends here (a price drag, a move to the drag's last point, a lost
// mark); false when the cursor and hover steps follow (a box drag, or no drag at all).
bool CCanvasBase::MarkDragMove(Point pt, uint32_t flags) {
    if (m_bModifyPosition == 0 || m_bExclusive != 0) {
        return false;
    }
    CRegionCanvas* main = GetRegion(0);
    const bool replay = m_bModifyAutoScroll != 0;
    // A mouse move to the last point changes nothing and would only redraw; a replayed move is
    // exempt, as it has to carry the scroll on.
    if (!replay && pt == m_ptDragLast) {
        return true;
    }
    if (MarkTipVisible()) {
        HideMarkTip();
    }
    // The price tip stays up while the price drag goes on and is replaced in place below.
    const int32_t dx = pt.x - m_ptDragLast.x;
    const int32_t dy = pt.y - m_ptDragLast.y;
    const bool firstMove = m_bModifyFirstMove != 0;
    if (firstMove) {
        // The first move fixes the kind for the whole drag: any vertical part makes it a price
        // drag, so 5 across and 1 down gives 1, while 5 across and 0 down gives 2.
        m_nModifyPosKind = dy != 0 ? 1 : 2;
        m_bModifyFirstMove = 0;
    }
    CPositionInfo* mark = m_pSelectedPosition;
    if (main == nullptr || mark == nullptr || m_nModifyPosKind == 2) {
        HideDragTip();
    }
    if (main == nullptr || mark == nullptr) {
        InitModifyPositionInfo();
        Invalidate();
        return true;
    }
    const Rect r = main->GetRegionRect();
    if (m_nModifyPosKind == 2) {
        // The icon slides along its line; it never passes the pane's right edge.
        m_ptDragLast = pt;
        mark->m_nIconX += dx;
        mark->m_bAutoIconX = 0;
        // The width to keep inside the pane is 12 pixels, or 28 for a position with option 0x20
        // and a nonzero valuation. With the right edge at 400 the icon stops at 388 or 372.
        int32_t w = 12;
        if (!mark->IsOrder() && (m_Properties.m_ContractLineProp.m_nDispOption & 0x20) != 0 &&
            mark->GetHyokaSoneki() != 0) {
            w += 16;
        }
        const int32_t right = panemarks::ClientToDrawing(*main, {r.right, 0}).x;
        if (mark->m_nIconX + w >= right) {
            mark->m_nIconX = right - w;
        }
        // A composite order has several marks under one order number, so the new icon place is
        // passed on to keep them in step.
        if (mark->IsOrder() && mark->GetCompositeType() != "0") {
            panemarks::UpdateMultiOrdPosInfo(*main, mark->m_pOrderInfo->m_strOrderNo,
                                             mark->m_nIconX, mark->m_bAutoIconX);
        }
        Invalidate();
        return false;
    }
    // The price drag: beyond the pane's top or bottom the price range scrolls, one step per
    // paint, while the paint replays the move one pixel nearer the pane.
    const bool across = pt.x >= r.left && pt.x <= r.right;
    // The zones start one pixel inside the bottom and one above the top: with a pane from 20 to
    // 300, y 299 gives 1 and y 19 gives -1. Beside the pane there is no scrolling.
    const int32_t dir = across && pt.y >= r.bottom - 1 ? 1 : across && pt.y <= r.top - 1 ? -1 : 0;
    if (dir != 0) {
        HideDragTip();
        m_bModifyAutoScroll = 1;
        m_Properties.m_nUserYScale[0] = 0;
        SendParent(chartmsg::kYScaleModeChanged, 0, 0);
        // The scroll step is the price divisor scaled down by the decimals in integer steps: 1000
        // with 2 decimals gives 10.
        int32_t unit = m_Properties.m_CurValue[3];
        for (int32_t k = 0; k < m_Properties.m_CurValue[4]; ++k) {
            unit /= 10;
        }
        // A reversed scale flips the direction. The same step is taken from both limits, so the
        // range moves without changing its height.
        const int32_t s = unit * dir * (m_nReverse != 0 ? -1 : 1);
        m_Properties.m_nUserYScale[1] -= s;
        m_Properties.m_nUserYScale[2] -= s;
        SetAutoYScale();
        m_nReplayFlags = flags;
        // Each replay comes one pixel nearer the pane, so a pointer held 10 pixels outside scrolls
        // about 10 steps and then stops until the mouse moves again.
        m_ptReplay = {pt.x, pt.y - dir};
        m_ptDragLast = pt;
        Invalidate();
        return true;
    }
    // Back inside the pane, the scroll ends and PaintSuspended holds the paint again, so the XOR
    // line stays intact between moves.
    m_bModifyAutoScroll = 0;
    // Positions have no cancel icons to be dropped on, so both values stay -1 for them and the bin
    // tests below fail.
    int32_t iconNow = -1;
    int32_t iconBefore = -1;
    if (mark->IsOrder()) {
        iconNow = panemarks::PtInExtraPositionIcon(*main, pt);
        iconBefore = panemarks::PtInExtraPositionIcon(*main, m_ptDragLast);
    }
    platform::ui::DrawingContext* dc = CrossContext();
    const bool beforeOnBin = iconBefore == 12 || iconBefore == 14;
    const bool nowOnBin = iconNow == 12 || iconNow == 14;
    const Point last = m_ptDragLast;
    // After a scroll the repaint took the old line away: nothing to erase then.
    if (main->PtInRegionRect(last) != 0 && !beforeOnBin && !(firstMove && dy != 0) && !replay) {
        DragLine(*main, dc, *mark, last.y);
        CrossFlush({r.left, last.y - 1, r.right + 12, last.y + 1});
    }
    m_ptDragLast = pt;
    std::string tip;
    if (main->PtInRegionRect(pt) != 0 && !nowOnBin) {
        DragLine(*main, dc, *mark, pt.y);
        // Only a thin strip around the line is shown, reaching 12 pixels past the pane's right
        // edge.
        CrossFlush({r.left, pt.y - 1, r.right + 12, pt.y + 1});
        // The tip shows the price the release would ask for: the right scale's value.
        const std::string before = chartmarks::PriceText(mark->GetPrice(), m_Properties);
        const std::string after =
            chartmarks::PriceText(panemarks::ClientYToPrice(*main, pt.y), m_Properties);
        // An order's tip repeats its execution condition before each price; a position's shows
        // just the old and new price.
        if (mark->IsOrder()) {
            const std::string& condition = mark->m_pOrderInfo->m_strExecCondName;
            tip = condition + ":" + before + "→" + condition + ":" + after;
        } else {
            tip = before + "→" + after;
        }
    }
    if (mark->IsOrder() && dc != nullptr) {
        const Point offset = panemarks::DrawingToClient(*main, {0, 0});
        // Icon corners are in drawing coordinates while the window is drawn in client ones, hence
        // the offset. The 16 by 16 area is then flushed by itself.
        const auto icon = [&](int32_t bin, int32_t picture) {
            const Point corner = panemarks::GetExtraIconPosition(*main, bin);
            const Point at{corner.x + offset.x, corner.y + offset.y};
            panemarks::DrawIcon(*dc, at, picture);
            CrossFlush({at.x, at.y, at.x + 16, at.y + 16});
        };
        // The cancel icon changes to picture 13 while the mark is over it and back to 12 on the
        // step that leaves it; the cancel-all icon does the same with 15 and 14.
        if (iconNow == 12) {
            icon(12, 13);
        } else if (iconBefore == 12) {
            icon(12, 12);
        }
        if (iconNow == 14) {
            icon(14, 15);
        } else if (iconBefore == 14) {
            icon(14, 14);
        }
    }
    // The text is empty when the pointer is on a bin or outside the pane, where a release would
    // not ask for a new price.
    if (!tip.empty()) {
        ShowDragTip(pt, tip,
                    chartmarks::StyleGroup(m_Properties, mark->m_nKind, mark->GetBuySell(),
                                           mark->GetNewSettle()));
    } else {
        HideDragTip();
    }
    return true;
}

// Does nothing unless a scroll is under way. The replayed move comes back to MarkDragMove, which
// either scrolls one more step or, once inside the pane, clears the scroll flag and ends the
// chain.
void CCanvasBase::ReplayMarkDrag() {
    if (m_bModifyPosition != 0 && m_bModifyAutoScroll != 0) {
        // The replay is a move like the mouse's: the data window follows it as well.
        OnMouseMove(m_ptReplay, m_nReplayFlags);
    }
}

// Ends a running mark drag and sends at most one request to the parent. The result is true
// whenever a drag was running, even if nothing was asked.
bool CCanvasBase::MarkDragRelease(Point pt) {
    if (m_bModifyPosition == 0 || m_bExclusive != 0) {
        return false;
    }
    CaptureMouse(false);
    HideDragTip();
    CRegionCanvas* main = GetRegion(0);
    CPositionInfo* mark = m_pSelectedPosition;
    // Only a price drag that has really moved can ask for something; a click or an icon slide just
    // ends.
    if (main != nullptr && mark != nullptr && m_nModifyPosKind == 1 && m_bModifyFirstMove == 0) {
        const int32_t icon = panemarks::PtInExtraPositionIcon(*main, pt);
        const bool inside = main->PtInRegionRect(pt) != 0;
        // The price the line was dropped at, on the right scale, as the tip showed it.
        const std::string after =
            chartmarks::PriceText(panemarks::ClientYToPrice(*main, pt.y), m_Properties);
        // Both prices are compared as shown text, so a move too small to change the displayed
        // price asks for nothing.
        const std::string before = chartmarks::PriceText(mark->GetPrice(), m_Properties);
        // This points into the local string, so the parent can read it only while it handles the
        // message and must copy what it keeps.
        const auto text = reinterpret_cast<platform::LParam>(after.c_str());
        if (mark->IsOrder()) {
            // The bins are tested before the price, so a cancel is sent even for an order that is
            // not changeable.
            if (icon == 12) {
                SendParent(chartmsg::kOrderCancel, 0, 0);
            } else if (icon == 14) {
                SendParent(chartmsg::kOrderCancelAll, 0, 0);
            } else if (inside && mark->m_pOrderInfo->m_strChangeable == "1" && after != before) {
                SendParent(chartmsg::kOrderCorrect, 0, text);
            }
        } else if (inside && !mark->m_arrContractInfo.empty() && m_bAutoTrader == 0 &&
                   mark->GetPossibleQuantity() > 0 && after != before) {
            // A settlement needs at least one contract behind the mark, a quantity left to settle
            // and automatic trading off.
            SendParent(chartmsg::kPositionSettle, 0, text);
        }
    }
    // The reset comes after the messages, so the selected mark and the drag kind are still set
    // while the parent handles them.
    InitModifyPositionInfo();
    Invalidate();
    return true;
}

// ------------------------------------------------------------------ buy and sell registers

namespace {

// The pane and the draw-object id packed in a register call's id.
CRegionCanvas* RegisterPane(const CCanvasBase& canvas, int32_t id) {
    // The low 16 bits name the pane and the high 16 bits the draw object: 0x00030002 is object 3
    // in pane 2.
    return canvas.GetRegion(id & 0xFFFF);
}

int32_t RegisterIndex(int32_t id) {
    // The shift is done unsigned so that a set top bit is not extended: 0x80010000 gives 0x8001,
    // not a negative index.
    return static_cast<int32_t>(static_cast<uint32_t>(id) >> 16);
}

}  // namespace

// This and the three calls below return the pane's own result, or 0 when the id names no pane.
int32_t CCanvasBase::RegisterBuy(int32_t id, int32_t price) {
    CRegionCanvas* pane = RegisterPane(*this, id);
    return pane != nullptr ? pane->RegisterBuy(RegisterIndex(id), price) : 0;
}

int32_t CCanvasBase::RegisterSell(int32_t id, int32_t price) {
    CRegionCanvas* pane = RegisterPane(*this, id);
    return pane != nullptr ? pane->RegisterSell(RegisterIndex(id), price) : 0;
}

int32_t CCanvasBase::UnRegisterBuy(int32_t id) {
    CRegionCanvas* pane = RegisterPane(*this, id);
    return pane != nullptr ? pane->UnRegisterBuy(RegisterIndex(id)) : 0;
}

int32_t CCanvasBase::UnRegisterSell(int32_t id) {
    CRegionCanvas* pane = RegisterPane(*this, id);
    return pane != nullptr ? pane->UnRegisterSell(RegisterIndex(id)) : 0;
}
