// What lies under the pointer in the chart window (bar, pane, chart area) and the active series
// a click selects.

#include <algorithm>

#include "ChartEngineEx/canvas/CCanvasBase.h"
#include "ChartEngineEx/canvas/RegionDrawing.h"
#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/series/CDataCell.h"

using platform::ui::Point;
using platform::ui::Rect;

// Turns a pointer position into a bar index or a pane, and keeps track of the one draw object that
// is active. The hit tests change nothing, while the activation methods share m_nActiveRegion,
// m_nActiveDrawObject and m_bActive. Those two ids are how the old object is found again, so it is
// toggled through ToggleActive before they are reset or overwritten.
int32_t CCanvasBase::GetIndexFromPt(Point pt, int32_t clamp) const {
    if (m_fXScale == 0.0f) {
        return 0;
    }
    const int32_t width = LeftWidth(m_bExclusive != 0 ? 0 : 1);
    int32_t x0 = m_rcChart.left + width;
    if (m_nDisplayStyle == 1 && !m_rcChart.contains(pt)) {
        x0 = GetNextVertRect(m_rcChart).left + width;
    }
    // The cast cuts toward zero: at 8 pixels per bar, 20 pixels past x0 gives 2, and 5 pixels
    // before it gives 0, not -1. Further left the index turns negative, which a caller passing
    // clamp 0 must handle.
    const int32_t index = static_cast<int32_t>(static_cast<float>(pt.x - x0) / m_fXScale);
    if (clamp == 0) {
        return index;
    }
    // The inner max keeps the upper bound at 0 when no bars are displayed; std::clamp is undefined
    // when its upper bound lies below the lower one.
    return std::clamp(index, 0, std::max(m_nDispCnt - 1, 0));
}

int32_t CCanvasBase::IsPtInVeiwRect(Point pt) const {
    switch (m_nDisplayStyle) {
        case 0:
            return m_rcChart.contains(pt) ? 1 : 0;
        case 1:
            return m_rcChart.contains(pt) || GetNextVertRect(m_rcChart).contains(pt) ? 1 : 0;
        default:
            return 0;
    }
}

// The first pane in map order that holds the point wins. On a miss the result is -1 and *pane
// keeps its old value, so callers must test the id before using the pointer.
int32_t CCanvasBase::GetRegionFromPt(Point pt, CRegionCanvas** pane) const {
    CMapIntToOb::Position position = m_mapRegionCanvas.GetStartPosition();
    while (position) {
        int32_t id = 0;
        void* entry = nullptr;
        m_mapRegionCanvas.GetNextAssoc(position, id, entry);
        auto* region = static_cast<CRegionCanvas*>(entry);
        if (region != nullptr && region->IsInRegion(pt) != 0) {
            if (pane != nullptr) {
                *pane = region;
            }
            return id;
        }
    }
    return -1;
}

int32_t CCanvasBase::GetRegionIndex(Point pt) const {
    CMapIntToOb::Position position = m_mapRegionCanvas.GetStartPosition();
    while (position) {
        int32_t id = 0;
        void* entry = nullptr;
        m_mapRegionCanvas.GetNextAssoc(position, id, entry);
        const auto* region = static_cast<const CRegionCanvas*>(entry);
        if (region == nullptr) {
            continue;
        }
        // The copy is stretched to the right by the close button's width, so a point just beside
        // the pane still counts as in it: a right edge at 500 and a 12-pixel button reach to 512.
        Rect widened = region->m_rcRegion;
        widened.right += region->m_rcCloseBtn.width();
        if (widened.contains(pt)) {
            return id;
        }
    }
    return -1;
}

// An overlay kind found in pane 0 answers 0 at once. Any other case falls through to a search that
// compares only each pane's GetFirstDataKind, so a kind that is merely a later object of its pane
// gives -1.
int32_t CCanvasBase::GetRegionIndex(int32_t dataKind) const {
    // The overlay kinds: averages, envelopes, bands, clouds and the automatic trend lines live in
    // the price pane when it has one of them.
    static constexpr int32_t kOverlays[] = {2, 13, 14, 17, 21, 29, 31, 73, 74, 75};
    if (std::find(std::begin(kOverlays), std::end(kOverlays), dataKind) != std::end(kOverlays)) {
        const CRegionCanvas* price = GetRegion(0);
        if (price != nullptr && price->GetDrawObjectIndex(dataKind) != -1) {
            return 0;
        }
    }
    CMapIntToOb::Position position = m_mapRegionCanvas.GetStartPosition();
    while (position) {
        int32_t id = 0;
        void* entry = nullptr;
        m_mapRegionCanvas.GetNextAssoc(position, id, entry);
        const auto* region = static_cast<const CRegionCanvas*>(entry);
        if (region != nullptr && region->GetFirstDataKind() == dataKind) {
            return id;
        }
    }
    return -1;
}

DALLPROP* CCanvasBase::ToggleActive(CRegionCanvas& pane, int32_t index) {
    return regiondraw::ActivateToggle(pane, nullptr, index);
}

// Only forgets the selection and toggles nothing, so a caller must toggle the old object first or
// lose track of it.
void CCanvasBase::InitActiveInfo() {
    m_nActiveRegion = -1;
    m_nActiveDrawObject = -1;
    m_bActive = 0;
}

void CCanvasBase::DeactivateAll() {
    // Ids that are both set still get toggled even when m_bActive is 0. If the pane no longer
    // exists, the toggle is skipped but the ids are cleared all the same.
    if (m_bActive == 0 && (m_nActiveRegion < 0 || m_nActiveDrawObject < 0)) {
        return;
    }
    if (CRegionCanvas* pane = GetRegion(m_nActiveRegion); pane != nullptr) {
        ToggleActive(*pane, m_nActiveDrawObject);
    }
    m_bActive = 0;
    m_nActiveRegion = -1;
    m_nActiveDrawObject = -1;
}

// The old selection is dropped before the new pane is looked up, so -1 or an unknown pane id ends
// with nothing active.
void CCanvasBase::SetActiveRegion(int32_t pane, int32_t index) {
    if (m_nActiveRegion != -1) {
        if (CRegionCanvas* old = GetRegion(m_nActiveRegion); old != nullptr) {
            ToggleActive(*old, m_nActiveDrawObject);
        }
        InitActiveInfo();
    }
    if (pane == -1) {
        return;
    }
    CRegionCanvas* target = GetRegion(pane);
    if (target == nullptr) {
        return;
    }
    ToggleActive(*target, index);
    m_nActiveRegion = pane;
    m_nActiveDrawObject = index;
    m_bActive = 1;
}

void CCanvasBase::SetActiveObjectInTopRegion(int32_t dataKind, int32_t /*unused*/) {
    if (m_nActiveRegion != -1) {
        if (CRegionCanvas* old = GetRegion(m_nActiveRegion); old != nullptr) {
            ToggleActive(*old, m_nActiveDrawObject);
        }
        InitActiveInfo();
    }
    CRegionCanvas* price = GetRegion(0);
    // A missing pane 0 also yields -1, so the return below guarantees that price is not null when
    // it is dereferenced. The previous selection is already gone by then.
    const int32_t index = price != nullptr ? price->GetDrawObjectIndex(dataKind) : -1;
    if (index == -1) {
        return;
    }
    m_pActiveProp = ToggleActive(*price, index);
    m_nActiveRegion = 0;
    m_nActiveDrawObject = index;
    m_bActive = 1;
}

int32_t CCanvasBase::GetFocusedJipyo() const {
    const CRegionCanvas* pane = GetRegion(m_nActiveRegion);
    const CDrawObject* object =
        pane != nullptr ? pane->GetDrawObject(m_nActiveDrawObject) : nullptr;
    if (object == nullptr) {
        return -1;
    }
    const int32_t kind = object->GetDataKind();
    // Data kind 2 is shared by several averages, so the series title tells them apart: exactly
    // "EMA" is reported as 73, and other titles stay 2.
    if (kind == 2 && object->GetDataCell() != nullptr &&
        object->GetDataCell()->m_strTitle == "EMA") {
        return 73;
    }
    return kind;
}
