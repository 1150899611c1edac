// The chart window's smaller series and draw-object members: axis bounds, draw-object changes,
// titles, news panes, min/max markers, main keys and signals.

#include "ChartEngineEx/canvas/CCanvasBase.h"
#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/series/CDataCell.h"

// Looks up an axis, pane, draw object or series and reads or changes one aspect of it. Most
// lookups go by id, but GetRegionMainKey and ModifyData go by position in the map. A failed lookup
// leaves things as they are and, where there is a result, reports -1 or 0. The members here do not
// call Invalidate themselves, so repainting is left to the caller.
void CCanvasBase::GetFrontBackIndex(int32_t timeId, int32_t* first, int32_t* last) const {
    const CTimeDataCell* axis = GetTimeDataCell(timeId);
    if (axis == nullptr) {
        return;
    }
    if (first != nullptr) {
        *first = axis->GetLackEnd();
    }
    if (last != nullptr) {
        *last = axis->GetLackStart();
    }
}

int32_t CCanvasBase::ModifyDrawObject(int32_t index, int32_t paneId, int32_t series,
                                      int32_t chartStyle, int32_t scaleMode) {
    CRegionCanvas* pane = GetRegion(paneId);
    if (pane == nullptr || pane->IsExistDrawObject(index) == 0) {
        return -1;
    }
    // An unknown series id is not rejected here: the pane then receives a null series, as it does
    // from ModifyScaleOption. Success returns the index, which can be 0, so callers must test for
    // a negative result.
    pane->ModifyDrawObject(index, scaleMode, GetDataCell(series), chartStyle);
    return index;
}

int32_t CCanvasBase::ModifyScaleOption(int32_t index, int32_t paneId, int32_t scaleMode) {
    CRegionCanvas* pane = GetRegion(paneId);
    if (pane == nullptr || pane->IsExistDrawObject(index) == 0) {
        return -1;
    }
    // Only the scale mode comes from the caller; the null series and style 0 fill the places of
    // the values this call has nothing to say about.
    pane->ModifyDrawObject(index, scaleMode, nullptr, 0);
    return index;
}

void CCanvasBase::GetLastDataCell(int32_t paneId, int32_t index, int32_t* values,
                                  int32_t& n) const {
    const CRegionCanvas* pane = GetRegion(paneId);
    const CDrawObject* object = pane != nullptr ? pane->GetDrawObject(index) : nullptr;
    // When the object or the buffer is missing, neither values nor n is touched, so a caller
    // should set n beforehand to recognise that case.
    if (object != nullptr && values != nullptr) {
        object->GetLastDataCell(values, n);
    }
}

void CCanvasBase::ChangeTitle(int32_t paneId, int32_t index, const std::string& title) {
    if (paneId < 0 || paneId >= m_mapRegionCanvas.GetSize()) {
        return;
    }
    CRegionCanvas* pane = GetRegion(paneId);
    if (pane == nullptr || index < 0 || index >= pane->GetSizeDrawObject()) {
        return;
    }
    CDrawObject* object = pane->GetDrawObject(index);
    if (object == nullptr || object->GetChartStyle() == 3) {
        return;
    }
    // The title goes into the name of the first line's properties, not into the series'
    // m_strTitle, which GetFocusedJipyo compares with "EMA".
    object->GetLineProps()->m_Line[0].m_strName = title;
}

void CCanvasBase::SetRegionForNews(int32_t paneId, int32_t value) {
    if (m_mapRegionCanvas.GetSize() <= paneId) {
        return;
    }
    if (CRegionCanvas* pane = GetRegion(paneId)) {
        // The flag must be set before the pane gets its own rectangle back, so that whatever
        // SetRegionRect works out from it already sees the new value.
        pane->m_bNewsArea = value;
        pane->SetRegionRect(pane->m_rcRegion);
    }
}

void CCanvasBase::SetDrawObjectDispMinMaxOpt(int32_t index, int32_t paneId, int32_t option) {
    CRegionCanvas* pane = GetRegion(paneId);
    CDrawObject* object = pane != nullptr ? pane->GetDrawObject(index) : nullptr;
    if (object == nullptr) {
        return;
    }
    object->m_nDispMinMaxOpt = option;
    // The window keeps the option last applied to an existing object, whichever pane that object
    // is in.
    m_nDispMinMaxOpt = option;
}

// Appends one entry per pane without clearing the vector first. A pane with no object or series
// adds an empty string, so entries stay in step with the pane positions.
void CCanvasBase::GetRegionMainKey(std::vector<std::string>* keys) const {
    if (keys == nullptr) {
        return;
    }
    for (int32_t i = 0; i < m_mapRegionCanvas.GetSize(); ++i) {
        const CRegionCanvas* pane = GetRegionAt(i);
        // One branch is a temporary, so the whole expression yields a temporary vector, which the
        // const reference keeps alive until the end of the loop body.
        const std::vector<int32_t>& order =
            pane != nullptr ? pane->GetDrawObjectMap().GetOrder() : std::vector<int32_t>{};
        const CDrawObject* first = order.empty() ? nullptr : pane->GetDrawObject(order.front());
        const CDataCell* cell = first != nullptr ? first->GetDataCell() : nullptr;
        keys->push_back(cell != nullptr ? cell->GetMainKey() : std::string());
    }
}

// The first draw object's series decides for the whole pane: on a match all its objects go, while
// a pane that has the key only in a later object is left alone.
void CCanvasBase::RemoveMainKeyOfRegion(const std::string& key) {
    for (const int32_t paneKey : m_mapRegionCanvas.GetOrder()) {
        CRegionCanvas* pane = GetRegion(paneKey);
        if (pane == nullptr) {
            continue;
        }
        const std::vector<int32_t>& order = pane->GetDrawObjectMap().GetOrder();
        const CDrawObject* first = order.empty() ? nullptr : pane->GetDrawObject(order.front());
        const CDataCell* cell = first != nullptr ? first->GetDataCell() : nullptr;
        if (cell != nullptr && cell->GetMainKey() == key) {
            // order, first and cell were read from the objects being removed and must not be used
            // after this call.
            pane->RemoveDrawObjectAll();
        }
    }
}

int32_t CCanvasBase::SetSignalCell(int32_t t, int32_t value) {
    const CTimeDataCell& main = m_MainTimeDataCell;
    int32_t found = -1;
    if (main.IsDatedIntraday()) {
        // Minute bars with dates: the bar of the moment on the chart's day, not the first bar
        // whose time of day fits, which across midnight is a bar of the wrong day.
        found = main.GetSlotByDayTime(main.GetToday(), t);
    } else {
        const int32_t* times = main.GetTimeData();
        const int32_t slots = main.GetDataCnt();
        // Slots run from newest to oldest, after the blank ones at the front. Slot k takes times
        // later than slot k+1 and up to its own: with 30, 20, 10, a time of 15 falls in the slot
        // of 20. A time past the newest, or not later than the oldest, finds no slot.
        for (int32_t k = main.GetFeedBlankCnt(); times != nullptr && k + 1 < slots; ++k) {
            if (times[k + 1] < t && t <= times[k]) {
                found = k;
                break;
            }
        }
    }
    if (found < 0) {
        return 0;
    }
    for (const int32_t key : m_mapDataCell.GetOrder()) {
        auto* cell = static_cast<CDataCell*>(m_mapDataCell.GetAt(key));
        // Only the first price series in map order receives the signal; with no such series the
        // result is 0, as when no bar was found.
        if (cell != nullptr && cell->GetDataKind() == CDataCell::kPrice) {
            cell->SetSignalCell(found, value);
            return 1;
        }
    }
    return 0;
}

int32_t CCanvasBase::ModifyData(int32_t open, int32_t high, int32_t low, int32_t close,
                                int32_t time, int32_t date, int32_t position) {
    int32_t key = -1;
    void* object = nullptr;
    if (m_mapDataCell.GetAtWithIndex(position, key, object) == 0) {
        return 0;
    }
    // Whether dates count is decided by the main time axis, not by the axis of the series being
    // changed.
    return static_cast<CDataCell*>(object)->ModifyData(
        open, high, low, close, time, date, m_MainTimeDataCell.IsDateDataUse() != 0, false);
}

// The flag and both bounds are stored as given, without checking their order, and no scale is
// recalculated here.
void CCanvasBase::SetFixMinMax(int32_t series, int32_t flag, int32_t min, int32_t max) {
    if (CDataCell* cell = GetDataCell(series)) {
        cell->m_Param.m_nFixFlag = flag;
        cell->m_Param.m_nFixMin = min;
        cell->m_Param.m_nFixMax = max;
    }
}

void CCanvasBase::SetDotOpt(int32_t series, int32_t value) {
    if (CDataCell* cell = GetDataCell(series)) {
        cell->m_bDotFlag = value;
    }
}

void CCanvasBase::SetOscillationOpt(int32_t series, int32_t value) {
    if (CDataCell* cell = GetDataCell(series)) {
        cell->m_bOscFlag = value;
    }
}
