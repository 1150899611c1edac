// The chart window's mouse and keys: the press dispatch (close buttons, series selection, the
// view drag), the drag steps, the release notices, the keys and the cursor choice.

#include <algorithm>
#include <array>

#include "ChartEngineEx/canvas/CCanvasBase.h"
#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "ChartEngineEx/tools/CTrendInfo.h"

using platform::ui::Point;

namespace {
constexpr uint32_t kKeyEscape = 27;
constexpr uint32_t kKeyDelete = 46;
constexpr uint32_t kKeyLeft = 37;
constexpr uint32_t kKeyUp = 38;
constexpr uint32_t kKeyRight = 39;
constexpr uint32_t kKeyDown = 40;

template <typename Visit>
void ForEachPane(const CMapIntToOb& panes, Visit visit) {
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
}  // namespace

int32_t CCanvasBase::IsCloseBtnClicked(Point pt) const {
    int32_t hit = 0;
    ForEachPane(m_mapRegionCanvas, [&](int32_t, CRegionCanvas& pane) {
        hit = pane.IsInCloseBtn(pt);
        return hit == 0;
    });
    return hit;
}

void CCanvasBase::OnCloseBtnClicked(Point pt) {
    const int32_t id = GetRegionIndex(pt);
    CRegionCanvas* pane = GetRegion(id);
    if (pane == nullptr) {
        return;
    }
    SendParent(chartmsg::kSeriesDeleted, static_cast<platform::WParam>(pane->GetFirstDataKind()),
               static_cast<platform::LParam>(-1));
    RemoveRegion(id);
    InitActiveInfo();
    SetAutoScale();
    Invalidate();
}

void CCanvasBase::OnLButtonDown(Point pt) {
    if (m_mapDataCell.GetSize() == 0 || m_nDrawFlag == 0) {
        return;
    }
    // The close buttons work in every mode, before anything else is asked.
    if (IsCloseBtnClicked(pt) != 0) {
        OnCloseBtnClicked(pt);
        return;
    }
    TakeFocusHideTips();
    if (m_Properties.m_bSimpleMode) {
        return;
    }
    const bool inChart = IsPtInVeiwRect(pt) != 0;
    const bool toolMode = m_Properties.m_nTrendMode != 0;
    if (toolMode && TrendCreatePress(pt)) {
        return;
    }
    // A signal mark under the press tells the parent its signal and the bar's time.
    if (inChart && m_bExclusive == 0) {
        if (const int32_t signal = SignalUnderPoint(pt, nullptr); signal != 0) {
            const int32_t n = m_MainTimeDataCell.GetDataCnt();
            const int32_t d = n - m_nStartIndex - GetIndexFromPt(pt, 1) - 1;
            const int32_t* times = m_MainTimeDataCell.GetTimeData();
            const int32_t time = times != nullptr && d >= 0 && d < n ? times[d] : 0;
            SendParent(chartmsg::kSignalClicked, static_cast<platform::WParam>(signal),
                       static_cast<platform::LParam>(time));
            return;
        }
    }
    const Point size{ClientSize().cx, ClientSize().cy};
    const bool inClient = pt.x >= 0 && pt.y >= 0 && pt.x < size.x && pt.y < size.y;
    // The drawing tools, then the order and position marks, take the press first.
    bool gesture = false;
    if (inClient && m_bExclusive == 0 && !toolMode && ToolPress(pt)) {
        DeactivateAll();
        gesture = true;
    }
    if (!gesture && inChart && m_bExclusive == 0 && !toolMode && GetRegion(0) != nullptr &&
        MarkPress(pt)) {
        DeactivateAll();
        gesture = true;
    } else {
        // A mark pressed or right-clicked before is no longer the one Delete acts on.
        ForgetMarkSelection();
    }
    bool activated = false;
    if (!gesture && inChart && m_bExclusive == 0 && !toolMode && m_bActivateEnable != 0) {
        ForEachPane(m_mapRegionCanvas, [&](int32_t id, CRegionCanvas& pane) {
            if (pane.PtInRegionRect(pt) == 0) {
                return true;
            }
            const int32_t index = pane.IsSeletedDrawObject(pt);
            PostParent(chartmsg::kRegionPressed, static_cast<platform::WParam>(id), 0);
            if (index == -1) {
                return true;
            }
            // A click on the active series keeps it and repaints.
            if (index == m_nActiveDrawObject) {
                Invalidate();
            }
            if (m_bActive != 0 && (id != m_nActiveRegion || index != m_nActiveDrawObject)) {
                if (CRegionCanvas* old = GetRegion(m_nActiveRegion); old != nullptr) {
                    ToggleActive(*old, m_nActiveDrawObject);
                }
                m_bActive = 0;
            }
            if (m_bActive == 0) {
                m_nActiveDrawObject = index;
                m_nActiveRegion = id;
                m_bActive = 1;
                m_pActiveProp = ToggleActive(pane, index);
            }
            activated = true;
            return false;
        });
    }
    if (!activated && !gesture) {
        DeactivateAll();
    }
    if (inClient && !activated && !gesture && m_bExclusive == 0 && !toolMode &&
        m_MainTimeDataCell.GetDataCnt() > 0) {
        const int32_t count = GetRegionCount();
        for (int32_t id = 0; id < count; ++id) {
            const CRegionCanvas* pane = GetRegion(id);
            if (pane != nullptr && pane->IsInRegion(pt) != 0) {
                m_bViewDragging = 1;
                m_nViewDragRegion = id;
                MouseAction(pt);
                m_nViewDragY = pt.y;
                m_nDragIndex = GetIndexFromPt(pt, 1);
                break;
            }
        }
    }
}

void CCanvasBase::OnMouseMove(Point pt, uint32_t flags) {
    if (m_mapDataCell.GetSize() == 0 || m_nDrawFlag == 0) {
        return;
    }
    CrossOnMove(pt);
    // The view drag step; the data window below follows the pointer during it too, and then the
    // move ends (the hand cursor of the press gives way to the default after the first step).
    const bool viewDrag = m_bViewDragging != 0 && m_bExclusive == 0;
    if (viewDrag) {
        const int32_t dy = m_nViewDragY - pt.y;
        const int32_t index = GetIndexFromPt(pt, 1);
        const int32_t d = m_nDragIndex - index;
        m_nDragIndex = index;
        m_nViewDragY = pt.y;
        // In the price pane the drag also shifts the price range: the first vertical step turns
        // the automatic Y scale off (the parent hears it once).
        if (m_nViewDragRegion == 0) {
            if (dy != 0 && m_Properties.m_nUserYScale[0] != 0) {
                m_Properties.m_nUserYScale[0] = 0;
                SendParent(chartmsg::kYScaleModeChanged, 0, 0);
            }
            const CRegionCanvas* price = GetRegion(0);
            const float yScale = price != nullptr ? price->GetYScale() : 0.0f;
            if (yScale != 0.0f) {
                const auto shift =
                    static_cast<int32_t>(static_cast<float>(dy) / yScale) * (m_nReverse ? -1 : 1);
                m_Properties.m_nUserYScale[1] -= shift;
                m_Properties.m_nUserYScale[2] -= shift;
            }
        }
        if (d != 0) {
            const int32_t most = std::max(
                std::min(ConvertTotalCnt4EQUALDIVID() - m_nDispCnt, LastStartIndex(m_nDispCnt)), 0);
            m_nStartIndex = std::clamp(m_nStartIndex + d, 0, most);
            SetScroll();
        }
        SetAutoScale();
        m_nCursorKind = 0;
        Invalidate();
    }
    // The data window and the data list follow the bar under the pointer.
    const int32_t n = m_MainTimeDataCell.GetDataCnt();
    const int32_t position = n - m_nStartIndex - GetIndexFromPt(pt, 1) - 1;
    if (m_bSearchData != 0) {
        DispSearachData(position, pt);
    }
    if (m_bSearchDataList != 0) {
        const CDataCell* price = m_Properties.m_pPriceDataCell;
        const int32_t invalid = price != nullptr && !price->m_bLastDataValid ? 1 : 0;
        if (FillSearchDataList(position, m_MainTimeDataCell.GetFeedBlankCnt() + invalid, false)) {
            SearchWndUpdate(1);
        }
    }
    if (viewDrag) {
        return;
    }
    // A tool being dragged comes after the data window as well; a move to the drag's last point
    // ends the handling, any other goes on to the cursor.
    if (m_bTrendDragging != 0 && m_bExclusive == 0) {
        if (pt == m_ptTrendMoveLast) {
            return;
        }
        TrendMouseMove(pt);
    }
    // A mark being dragged comes after the data window, which thus follows the pointer too. A
    // price drag (or a move to the drag's last point) ends the handling; a box drag goes on to
    // the cursor and the hover step.
    if (m_bModifyPosition != 0 && m_bExclusive == 0 && MarkDragMove(pt, flags)) {
        return;
    }
    // A tool being created draws its rubber band and ends the handling.
    if (m_bTrendCreating != 0 && TrendMouseMove(pt)) {
        return;
    }
    if (m_bExclusive == 0) {
        MouseAction(pt);
    }
    // The data tip and the marks' tips, while the pointer hovers over this window (not during a
    // tool drag).
    if (m_bExclusive != 0 || m_bTrendDragging != 0) {
        return;
    }
    if ((flags & kMouseLeftHeld) != 0) {
        return;
    }
    if (PointerOverCanvas(pt) && ChartActive()) {
        int32_t markTip = -1;
        if (pt != m_ptTip) {
            markTip = ShowPositionInfoToolTip(pt);
        }
        if (m_bChartToolTip != 0 && pt != m_ptTip && markTip == -1) {
            NeedText(pt);
        }
    } else if (DataTipVisible()) {
        HideDataTip();
    }
}

void CCanvasBase::OnLButtonUp(Point pt) {
    if (m_mapDataCell.GetSize() == 0 || m_nDrawFlag == 0) {
        // A chart emptied during a mark drag still ends it, or the paint would stay suspended.
        if (m_bModifyPosition != 0) {
            InitModifyPositionInfo();
            Invalidate();
        }
        return;
    }
    TakeFocusHideTips();
    if (m_Properties.m_bSimpleMode) {
        return;
    }
    if (m_bViewDragging != 0 && m_bExclusive == 0) {
        const int32_t dy = m_nViewDragY - pt.y;
        m_bViewDragging = 0;
        m_nViewDragY = -1;
        // The last step's rows in price units (the options' price divisor and decimals).
        int32_t step = m_Properties.m_CurValue[3];
        for (int32_t i = 0; i < m_Properties.m_CurValue[4]; ++i) {
            step /= 10;
        }
        m_Properties.m_nUserYScale[1] -= step * dy;
        m_Properties.m_nUserYScale[2] -= step * dy;
        SetAutoYScale();
        m_nCursorKind = 4;
        Invalidate();
    }
    // The mark drag's end asks the parent for its order action, then a tool drag or a tool
    // creation ends; the pane notices and the close buttons below still run after them, unless a
    // tool could not be created.
    MarkDragRelease(pt);
    if (TrendMouseUp(pt)) {
        return;
    }
    if (m_bRegionSelMsg != 0) {
        ForEachPane(m_mapRegionCanvas, [&](int32_t, CRegionCanvas& pane) {
            if (pane.PtInRegionRect(pt) != 0) {
                PostParent(chartmsg::kRegionSelected,
                           reinterpret_cast<platform::WParam>(&pane.m_strKey), 0);
            }
            return true;
        });
    }
    ForEachPane(m_mapRegionCanvas, [&](int32_t id, CRegionCanvas& pane) {
        if (pane.IsInCloseBtn(pt) == 0) {
            return true;
        }
        // The title travels in a zero-filled buffer of the size the parent reads.
        std::array<char, 260> title{};
        std::copy_n(pane.m_strTitle.begin(), std::min<size_t>(pane.m_strTitle.size(), 259),
                    title.begin());
        SendParent(chartmsg::kRegionClose, static_cast<platform::WParam>(id),
                   reinterpret_cast<platform::LParam>(title.data()));
        return false;
    });
}

void CCanvasBase::OnKeyDown(uint32_t key) {
    switch (key) {
        case kKeyDelete:
            if (m_bActive != 0 || m_nSelTrend != 0 || ToolOrMarkSelected()) {
                OnActivedel();
            }
            break;
        case kKeyLeft:
        case kKeyUp:
        case kKeyRight:
        case kKeyDown:
            ToolNudge(key);
            break;
        case kKeyEscape:
            // Leaves the tool mode and abandons a tool being placed.
            m_bTrendCreating = 0;
            SetTrendMode(0);
            Invalidate();
            break;
        default:
            break;
    }
}

void CCanvasBase::MouseAction(Point pt) {
    // A tool's body moves (the move cursor), one of its points resizes (the resize cursor).
    const auto byPart = [](int32_t part) { return part == 0 ? 1 : 2; };
    if (m_Properties.m_nTrendMode != 0) {
        m_nCursorKind = 0;
    } else if (m_bViewDragging != 0) {
        m_nCursorKind = 3;
    } else if (m_bTrendDragging != 0) {
        // The arrow marks keep the default cursor; a drag without a grabbed part keeps the one
        // it has.
        if (m_nSelTrendKind == trendkind::kUpArrow || m_nSelTrendKind == trendkind::kDownArrow) {
            m_nCursorKind = 0;
        } else if (m_nSelHandle >= 0) {
            m_nCursorKind = byPart(m_nSelHandle);
        }
    } else {
        // The tools under the pointer: the panes' first, then the window's own.
        LinkTrendHolders();
        const int32_t start = m_nStartIndex;
        const int32_t end = m_nStartIndex + m_nDispCnt - 1;
        int32_t part = -1;
        for (const int32_t key : m_mapRegionCanvas.GetOrder()) {
            auto* pane = static_cast<CRegionCanvas*>(m_mapRegionCanvas.GetAt(key));
            if (pane != nullptr &&
                pane->HitTestTrend(pt.x, pt.y, start, end, m_fXScale, &part, 0) != nullptr) {
                break;
            }
            part = -1;
        }
        if (part < 0 &&
            CanvasTrend().HitTestTrend(pt.x, pt.y, start, end, m_fXScale, &part, 1) == nullptr) {
            part = -1;
        }
        m_nCursorKind = part >= 0 ? byPart(part) : 0;
    }
}
