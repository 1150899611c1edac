// The chart window's switches over its panes and series: dragging series out of panes, the log
// option of a series' settings page and the up/down colouring of price series.

#include "ChartEngineEx/canvas/CCanvasBase.h"
#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/series/CDataCell.h"

namespace {

// Series the up/down colouring never reaches: volumes, kind 3 and price series without open,
// high, low and close.
bool OutsideUpDownColouring(const CDrawObject& object) {
    const CDataCell* cell = object.GetDataCell();
    if (cell == nullptr) {
        return true;
    }
    const int32_t kind = cell->GetDataKind();
    // A price series passes only with exactly four data arrays, so a price line with a single
    // array is left out.
    return (kind == CDataCell::kPrice && cell->GetDataArrayCnt() != 4) ||
           kind == CDataCell::kVolume || kind == CDataCell::kVolumeLike;
}

}  // namespace

// Walks the series in the pane's order and ends at the first null or excluded one, so the order
// decides which series take the new flag.
void CRegionCanvas::SetChangeUpDownColor(int32_t value) {
    for (const int32_t key : m_mapDrawObject.GetOrder()) {
        auto* object = static_cast<CDrawObject*>(m_mapDrawObject.GetAt(key));
        if (object == nullptr || OutsideUpDownColouring(*object)) {
            return;
        }
        object->m_bChangeUpDownColor = value;
    }
}

// Judges the pane by its first series alone. The answer is 0 or 1 from that series' flag, or 2 for
// "no answer" when the pane is empty or its first series is null or excluded.
int32_t CRegionCanvas::IsChangeUpDownColor() const {
    const std::vector<int32_t>& order = m_mapDrawObject.GetOrder();
    const auto* first =
        order.empty() ? nullptr : static_cast<const CDrawObject*>(m_mapDrawObject.GetAt(order[0]));
    if (first == nullptr || OutsideUpDownColouring(*first)) {
        return 2;
    }
    return first->m_bChangeUpDownColor != 0 ? 1 : 0;
}

// The flag is kept both on the window and on each pane, so the two copies must change together.
void CCanvasBase::SetRegionMove(int32_t flag) {
    m_bRegionMove = flag;
    for (const int32_t key : m_mapRegionCanvas.GetOrder()) {
        if (CRegionCanvas* pane = GetRegion(key)) {
            pane->m_bRegionMove = flag;
        }
    }
    Invalidate();
}

// An unknown pane or index is ignored. Only the flag changes here; no repaint is asked for.
void CCanvasBase::DispLogInDlg(int32_t paneId, int32_t index, int32_t value) {
    CRegionCanvas* pane = GetRegion(paneId);
    CDrawObject* object = pane != nullptr ? pane->GetDrawObject(index) : nullptr;
    if (object != nullptr) {
        object->m_bLogInDlg = value;
    }
}

void CCanvasBase::SetChangeUpDownColor(int32_t value) {
    for (const int32_t key : m_mapRegionCanvas.GetOrder()) {
        if (CRegionCanvas* pane = GetRegion(key)) {
            pane->SetChangeUpDownColor(value);
        }
    }
}

// The first pane with a real answer decides: panes answering 2, 0 and 1 give 0. The result is 2
// only when no pane has an answer.
int32_t CCanvasBase::IsChangeUpDownColor() const {
    for (const int32_t key : m_mapRegionCanvas.GetOrder()) {
        const CRegionCanvas* pane = GetRegion(key);
        const int32_t answer = pane != nullptr ? pane->IsChangeUpDownColor() : 2;
        if (answer != 2) {
            return answer;
        }
    }
    return 2;
}
