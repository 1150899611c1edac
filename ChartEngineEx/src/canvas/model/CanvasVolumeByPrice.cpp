// The chart window's volume-by-price series in a pane (data kind 21): their bands are counted
// over the bars the chart shows, so they are made again whenever the shown range is set
// (SetAutoScale, a roll of the main axis).

#include "ChartEngineEx/canvas/CCanvasBase.h"
#include "ChartEngineEx/series/CDataCell.h"

void CCanvasBase::SetAutoMeamulScale() {
    for (const int32_t key : m_mapDataCell.GetOrder()) {
        auto* cell = static_cast<CDataCell*>(m_mapDataCell.GetAt(key));
        if (cell != nullptr && cell->GetDataKind() == CDataCell::kVolumeByPrice &&
            cell->m_pSrcCell1 != nullptr)
            cell->AddJipyoRealData();
    }
}
