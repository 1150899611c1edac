// The chart window's remaining gestures: the signal marks under a press, the double click (the
// active series' settings and the news marks), the pointer leaving the window and a series moved
// to another pane.

#include "ChartEngineEx/canvas/CCanvasBase.h"
#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/seams/ChartDialogs.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "ChartEngineEx/tools/SeriesDrag.h"

using platform::ui::Point;
using platform::ui::Rect;

// Returns the first non-zero hit among the panes containing the point, in map order, or 0. On a
// miss *paneId is left unwritten, so test the result before using it.
int32_t CCanvasBase::SignalUnderPoint(Point pt, int32_t* paneId) const {
    CMapIntToOb::Position position = m_mapRegionCanvas.GetStartPosition();
    while (position) {
        int32_t id = 0;
        void* entry = nullptr;
        m_mapRegionCanvas.GetNextAssoc(position, id, entry);
        auto* pane = static_cast<CRegionCanvas*>(entry);
        if (pane == nullptr || pane->PtInRegionRect(pt) == 0) {
            continue;
        }
        if (const int32_t hit = pane->IsSignalSeletedDrawObject(pt); hit != 0) {
            if (paneId != nullptr) {
                *paneId = id;
            }
            return hit;
        }
    }
    return 0;
}

// Opens the active series' settings first, then looks for a news strip under the point. The first
// strip that contains it ends the search.
void CCanvasBase::OnLButtonDblClk(Point pt) {
    if (m_mapDataCell.GetSize() == 0 || m_nDrawFlag == 0) {
        return;
    }
    OnActivePropertySet();
    for (int32_t position = 0; position < GetRegionCount(); ++position) {
        CRegionCanvas* pane = GetRegionAt(position);
        if (pane == nullptr || pane->m_bNewsArea == 0 ||
            !pane->m_rcNews.contains(Point{pt.x, pt.y - 31})) {
            continue;
        }
        // The bar under the pointer, kept within the shown bars (a point left of the first
        // shown bar still names it).
        const int32_t v = GetIndexFromPt(pt, 1);
        const int32_t n = m_MainTimeDataCell.GetDataCnt();
        // News values are stored newest first, so the bar is counted from the end: with 300 bars,
        // a start of 200 and v = 10, d is 89, and the newest bar, 299, gives 0.
        const int32_t d = n - m_nStartIndex - v - 1;
        // The category row under the point: 4-pixel rows upwards from the strip's bottom.
        const int32_t y = pt.y - 33;
        const int32_t b = pane->m_rcNews.bottom - m_Properties.m_nBottomMargin;
        int32_t category = -1;
        // With b = 100, y from 97 to 100 is category 1 and y from 85 to 88 is category 4. Outside
        // 85 to 100 the category stays -1.
        for (int32_t k = 1; k <= 4; ++k) {
            if (y > b - 4 * k && y <= b - 4 * (k - 1)) {
                category = k;
            }
        }
        m_nNewsKind = -1;
        CDataCell* news = GetDataCell(m_nNewsDataCell);
        if (category != -1 && news != nullptr && news->GetNewsData() != nullptr && d >= 0 &&
            d < news->GetArrayLength(0)) {
            const int32_t* values = news->GetNewsData()[category - 1];
            if (values != nullptr && values[d] != 99999999) {
                m_nNewsKind = category;
            }
        }
        m_strDragDate = GetDragDate(m_nStartIndex + v);
        // The message carries only zeros, so the kind and date must be stored before it is sent.
        // It goes out even when no mark was hit, with m_nNewsKind at -1.
        SendParent(chartmsg::kNewsClicked, 0, 0);
        return;
    }
}

void CCanvasBase::OnMouseLeave() {
    if (DataTipVisible()) {
        HideDataTip();
    }
    HideValueTips();
    if (m_bCrossCursor != 0) {
        Invalidate();
        m_nCursorKind = 4;
    }
}

// Moves a draw object by copying it into the target pane and then removing the original. Returns
// its new index there, or -1 if something is missing or the dialog is not confirmed, in which case
// both panes are unchanged.
int32_t CCanvasBase::MoveDrawObject(int32_t index, int32_t from, int32_t to) {
    CRegionCanvas* source = GetRegion(from);
    CRegionCanvas* target = GetRegion(to);
    CDrawObject* object = source != nullptr ? source->GetDrawObject(index) : nullptr;
    if (object == nullptr || target == nullptr) {
        return -1;
    }
    DIndexOptionMembers option;
    // The dialog starts with 0 for an empty target pane and with 1 if it already holds draw
    // objects.
    option.m_nIndexOption = target->GetSizeDrawObject() > 0 ? 1 : 0;
    if (CurrentChartDialogs().DoModal(seriesdrag::kIndexOptionDialog, option) !=
        chartdialogs::kIdOk) {
        return -1;
    }
    object->m_nScaleMode = option.m_nIndexOption;
    const int32_t moved = target->AddDrawObject(*object);
    if (CDrawObject* copy = target->GetDrawObject(moved)) {
        copy->m_bShow = object->m_bShow;
    }
    // Comes after the copy is complete, since object points into the source pane and must not be
    // read afterwards.
    source->RemoveDrawObject(index);
    InitActiveInfo();
    if (m_bSearchDataList != 0) {
        DispSearachDataList();
    }
    SetAutoScale();
    Invalidate();
    return moved;
}
