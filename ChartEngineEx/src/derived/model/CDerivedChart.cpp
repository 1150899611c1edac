// What every derived chart holds: its derived series, records and canvas values.
#include "ChartEngineEx/derived/CDerivedChart.h"

#include "ChartEngineEx/series/CDataCell.h"

// Keeps the time and date inputs a derived chart is given and hands out its properties together
// with its series' parameters.
CDerivedChart::CDerivedChart() = default;
CDerivedChart::~CDerivedChart() = default;

// Stores the pointers without copying, so the arrays must outlive their use here.
void CDerivedChart::SetDrawInfo(const int32_t* timeData, int32_t timeKind, const int32_t* dateData,
                                int32_t dateInUse) {
    m_pTimeData = timeData;
    m_nTimeKind = timeKind;
    m_pDateData = dateData;
    m_bDateData = dateInUse;
}

DALLPROPNPARAM CDerivedChart::GetAllPropNParam() {
    DALLPROPNPARAM result;
    result.m_AllProp = m_AllProp;
    // Without a series, m_Param stays as default-constructed.
    if (m_pDataCell != nullptr) {
        result.m_Param = m_pDataCell->m_Param;
    }
    return result;
}
