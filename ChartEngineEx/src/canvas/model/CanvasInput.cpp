// The chart window's mouse and keys: the press dispatch (close buttons, series selection, the
// view drag), the drag steps, the release notices, the keys and the cursor choice.

#include <algorithm>
#include <array>

#include "ChartEngineEx/canvas/CCanvasBase.h"
#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"

using platform::ui::Point;

namespace {
constexpr uint32_t kKeyEscape = 27;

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
    if (!toolMode && m_bExclusive == 0 && ToolPress(pt)) {
        DeactivateAll();
        return;
    }
    bool activated = false;
    if (inChart && m_bExclusive == 0 && !toolMode && m_bActivateEnable != 0) {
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
    if (!activated) {
        DeactivateAll();
    }
    const Point size{ClientSize().cx, ClientSize().cy};
    const bool inClient = pt.x >= 0 && pt.y >= 0 && pt.x < size.x && pt.y < size.y;
    if (inClient && !activated && m_bExclusive == 0 && !toolMode &&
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

void CCanvasBase::OnMouseMove(Point pt) {
    if (m_mapDataCell.GetSize() == 0 || m_nDrawFlag == 0) {
        return;
    }
    CrossOnMove(pt);
    if (TrendMouseMove(pt)) {
        return;
    }
    if (m_bViewDragging != 0 && m_bExclusive == 0) {
        const int32_t index = GetIndexFromPt(pt, 1);
        const int32_t d = m_nDragIndex - index;
        m_nDragIndex = index;
        m_nViewDragY = pt.y;
        if (d != 0) {
            const int32_t most = std::max(ConvertTotalCnt4EQUALDIVID() - m_nDispCnt, 0);
            m_nStartIndex = std::clamp(m_nStartIndex + d, 0, most);
            SetScroll();
        }
        SetAutoScale();
        m_nCursorKind = 0;
        Invalidate();
        return;
    }
    if (m_bExclusive == 0) {
        MouseAction(pt);
    }
}

void CCanvasBase::OnLButtonUp(Point pt) {
    if (m_mapDataCell.GetSize() == 0 || m_nDrawFlag == 0) {
        return;
    }
    TakeFocusHideTips();
    if (m_Properties.m_bSimpleMode) {
        return;
    }
    if (TrendMouseUp(pt)) {
        return;
    }
    if (m_bViewDragging != 0 && m_bExclusive == 0) {
        m_bViewDragging = 0;
        m_nViewDragY = -1;
        SetAutoYScale();
        m_nCursorKind = 4;
        Invalidate();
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
    if (key == kKeyEscape) {
        // Leaves the tool mode and abandons a tool being placed.
        m_bTrendCreating = 0;
        SetTrendMode(0);
        Invalidate();
        return;
    }
    ToolNudge(key);
}

void CCanvasBase::MouseAction(Point /*pt*/) {
    if (m_Properties.m_nTrendMode != 0) {
        m_nCursorKind = 0;
    } else if (m_bViewDragging != 0) {
        m_nCursorKind = 3;
    } else {
        m_nCursorKind = 0;  // no drawing tool under the pointer
    }
}
