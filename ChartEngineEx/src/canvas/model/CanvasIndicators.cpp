// The chart window's indicator members: adding an indicator series with its draw object and
// pane, changing a draw object's properties (recomputing an indicator whose parameters
// changed), and recomputing the indicators of a series after a real-time update.
#include <algorithm>
#include <memory>

#include "ChartEngineEx/canvas/CCanvasBase.h"
#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/series/CDataCell.h"

namespace canvas_indicators {

// Kinds drawn as bars from a zero line, and the volume-by-price kind drawn as horizontal bars.
int32_t ChartStyleOf(int32_t kind) {
    if (kind == 25 || kind == 59) {
        return 3;
    }
    return kind == CDataCell::kVolumeByPrice ? 7 : 0;
}

// Kind 33 gets a base line although ChartStyleOf gives it style 0, so the two tests cannot be
// merged into one.
bool WithBaseLine(int32_t kind) {
    return kind == 25 || kind == 59 || kind == 33;
}

}  // namespace canvas_indicators

// Passes -1 as the second source, so the indicator is computed from one series; the result and its
// failure value are those of AddJipyoEx.
int32_t CCanvasBase::AddJipyo(int32_t kind, int32_t scaleMode, const DJIPYOPROP& prop,
                              int32_t source, int32_t pane, int32_t showCloseBtn) {
    return AddJipyoEx(kind, scaleMode, prop, source, -1, pane, showCloseBtn);
}

// Computes the series, stores it in the window and then attaches a draw object to a pane. The
// result is the draw-object index and the pane id packed into one value, or -1 when the first
// source is missing, the computation gives 0 or no draw object can be added.
int32_t CCanvasBase::AddJipyoEx(int32_t kind, int32_t scaleMode, const DJIPYOPROP& prop,
                                int32_t source, int32_t source2, int32_t paneId,
                                int32_t showCloseBtn) {
    CDataCell* first = GetDataCell(source);
    if (first == nullptr) {
        return -1;
    }
    // A negative id and an id without a series both leave this null. MakeJipyo then gets -1 as the
    // id as well, so it never sees an id without its cell.
    CDataCell* second = source2 >= 0 ? GetDataCell(source2) : nullptr;
    auto cell = std::make_unique<CDataCell>();
    cell->SetPropSavePlace(&m_Properties);
    cell->SetParam(prop.m_Param);
    // The parameters are set before this call because the computation works from the cell. On 0
    // the unique_ptr frees the cell, and nothing has been stored in the window yet.
    if (cell->MakeJipyo(kind, source, first, second != nullptr ? source2 : -1, second) == 0) {
        return -1;
    }
    cell->SetMinMax(first->GetDataCnt());
    const int32_t timeId = first->GetTimeDataIndex();
    AddTimeReference(timeId);
    if (kind == CDataCell::kIchimoku) {
        // The first parameter doubles as the shift: a value of 26 is kept as m_nIchimokuShift and
        // also passed to SetEQUALDIVIDEDDisplay for the source's time index.
        const int32_t shift = prop.m_Param.m_nValue[0];
        m_Properties.m_nIchimokuTime = timeId;
        m_Properties.m_nIchimokuShift = shift;
        SetEQUALDIVIDEDDisplay(shift, timeId);
        ++m_Properties.m_nIchimokuCnt;
    }
    // The unique_ptr gives the cell up here, so a later failure has to take the series away by its
    // id through RemoveData.
    const int32_t id = StoreSeries(cell.release(), kind);
    bool paneAdded = false;
    // An id that names no pane asks for a new one. paneId is overwritten, so the draw object and
    // the packed result both refer to the pane really used.
    if (GetRegion(paneId) == nullptr) {
        paneId = AddRegion(0, 0, showCloseBtn);
        paneAdded = true;
    }
    const int32_t index =
        AddDrawObject(paneId, id, canvas_indicators::ChartStyleOf(kind), scaleMode,
                      &prop.m_LineProps, canvas_indicators::WithBaseLine(kind) ? 1 : 0, 0);
    if (index < 0) {
        // Only a pane made for this indicator goes again: a given pane keeps what it shows.
        if (paneAdded) {
            RemoveRegion(paneId);
        }
        RemoveData(id);
        return -1;
    }
    if (kind == CDataCell::kVolumeByPrice) {
        m_Properties.m_nMeamulState = 1;
        m_Properties.m_nChangeKey = index;
        m_Properties.m_nReserved2 = paneId;
    }
    if (kind == CDataCell::kIchimoku || kind == 13 || kind == 14) {
        SetAutoScale();
        if (kind == CDataCell::kIchimoku) {
            SetAutoEquiXScale();
        }
    }
    return chartmsg::PackDrawObject(index, paneId);
}

int32_t CCanvasBase::SetDrawObjectProp(int32_t index, int32_t paneId, const DALLPROP* prop) {
    CRegionCanvas* pane = GetRegion(paneId);
    CDrawObject* object = pane != nullptr ? pane->GetDrawObject(index) : nullptr;
    if (object == nullptr || prop == nullptr) {
        return -1;
    }
    object->SetPropA(prop);
    Invalidate();
    return 1;
}

int32_t CCanvasBase::SetDrawObjectProp(int32_t index, int32_t paneId, const DLINEPROPS* prop) {
    CRegionCanvas* pane = GetRegion(paneId);
    CDrawObject* object = pane != nullptr ? pane->GetDrawObject(index) : nullptr;
    if (object == nullptr || prop == nullptr) {
        return -1;
    }
    object->SetPropLine(*prop);
    Invalidate();
    return 1;
}

// The line style is applied in every case, but the series is recomputed only when a compared
// parameter differs, so a change of style alone costs no computation. Price series skip the
// parameter test.
int32_t CCanvasBase::SetDrawObjectProp(int32_t index, int32_t paneId, const DJIPYOPROP* prop) {
    CRegionCanvas* pane = GetRegion(paneId);
    CDrawObject* object = pane != nullptr ? pane->GetDrawObject(index) : nullptr;
    if (object == nullptr || prop == nullptr) {
        return -1;
    }
    object->SetPropLine(prop->m_LineProps);
    CDataCell* cell = object->GetDataCell();
    if (cell != nullptr && cell->GetDataKind() != CDataCell::kPrice) {
        // Kind 2 compares two slots more than its count, so a count of 3 compares 5. The cap at
        // kSlots keeps the index inside the parameter array.
        const int32_t compared = std::min<int32_t>(
            cell->m_Param.m_nCount + (cell->GetDataKind() == 2 ? 2 : 0), DJIPYOPARAM::kSlots);
        for (int32_t i = 0; i < compared; ++i) {
            if (cell->m_Param.m_nValue[static_cast<size_t>(i)] !=
                prop->m_Param.m_nValue[static_cast<size_t>(i)]) {
                // The whole parameter block is taken over at the first difference, so one
                // recomputation covers the remaining slots too and the loop can stop.
                cell->SetParam(prop->m_Param);
                cell->MakeJipyo(cell->GetDataKind(), -1, nullptr, -1, nullptr);
                SetAutoScale();
                break;
            }
        }
    }
    Invalidate();
    return 1;
}

// Only cells that name the source directly as their first or second source are picked; an
// indicator built on another indicator is not selected by this call.
void CCanvasBase::RecomputeIndicatorsOf(const CDataCell* source) {
    if (source == nullptr) {
        return;
    }
    for (const int32_t key : m_mapDataCell.GetOrder()) {
        auto* cell = static_cast<CDataCell*>(m_mapDataCell.GetAt(key));
        if (cell == nullptr || cell == source ||
            (cell->m_pSrcCell1 != source && cell->m_pSrcCell2 != source)) {
            continue;
        }
        cell->AddJipyoRealData();
        cell->m_bLastDataValid = true;
    }
}
