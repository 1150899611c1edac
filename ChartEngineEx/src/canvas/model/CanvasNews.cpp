// The chart window's news marks and history members: news categories written into a series'
// four news arrays at the bars holding their times (the candle style draws them in the pane's
// news strip), and a saved price series or indicator drawn again.

#include <array>

#include "ChartEngineEx/canvas/CCanvasBase.h"
#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/panes/TimeAxisDrawer.h"
#include "ChartEngineEx/series/CDataCell.h"

namespace {

// Writes one time's four categories into the series' news arrays; false when no bar holds it.
// On minute bars with dates the time is one of the day *today*.
bool WriteNews(CDataCell& cell, const CTimeDataCell* axis, int32_t time, int32_t today,
               const std::array<int32_t, 4>& values) {
    const int32_t slot = FindTimeDataIndexNew(axis, time, today);
    // The news arrays are as long as the first value array.
    if (slot < 0 || slot >= cell.GetArrayLength(0)) {
        return false;
    }
    int32_t** news = cell.GetNewsData();
    for (size_t i = 0; i < values.size(); ++i) {
        if (news[i] != nullptr) {
            news[i][slot] = values[i];
        }
    }
    return true;
}

}  // namespace

void CCanvasBase::AddNewsData(int32_t series, const int32_t* times, const int32_t* news1,
                              const int32_t* news2, const int32_t* news3, const int32_t* news4,
                              int32_t count) {
    CDataCell* cell = GetDataCell(series);
    if (cell == nullptr) {
        return;
    }
    m_nNewsDataCell = series;
    if (times == nullptr || count <= 0) {
        return;
    }
    const CTimeDataCell* axis =
        cell->GetTimeDataCell() != nullptr ? cell->GetTimeDataCell() : &m_MainTimeDataCell;
    auto at = [](const int32_t* values, int32_t i) {
        return values != nullptr ? values[i] : CDataCell::kEmptySlot;
    };
    for (int32_t i = 0; i < count; ++i) {
        WriteNews(*cell, axis, times[i], m_MainTimeDataCell.GetToday(),
                  {at(news1, i), at(news2, i), at(news3, i), at(news4, i)});
    }
}

void CCanvasBase::AddNewsDataPoint(int32_t series, int32_t time, int32_t news1, int32_t news2,
                                   int32_t news3, int32_t news4) {
    CDataCell* cell = GetDataCell(series);
    if (cell == nullptr) {
        return;
    }
    const CTimeDataCell* axis =
        cell->GetTimeDataCell() != nullptr ? cell->GetTimeDataCell() : &m_MainTimeDataCell;
    WriteNews(*cell, axis, time, m_MainTimeDataCell.GetToday(), {news1, news2, news3, news4});
    Invalidate();
}

namespace {

// The id of the first series of data kind 0, or -1.
int32_t FirstPriceSeries(const CMapIntToOb& map) {
    for (const int32_t key : map.GetOrder()) {
        const auto* cell = static_cast<const CDataCell*>(map.GetAt(key));
        if (cell != nullptr && cell->GetDataKind() == CDataCell::kPrice) {
            return key;
        }
    }
    return -1;
}

}  // namespace

int32_t CCanvasBase::AddGeneralHistory(const DHISTORYDATA* record) {
    if (record == nullptr) {
        return -1;
    }
    const int32_t id = FirstPriceSeries(m_mapDataCell);
    CDataCell* cell = GetDataCell(id);
    if (cell == nullptr) {
        return -1;
    }
    const int32_t timeId = cell->GetTimeDataIndex();
    AddTimeReference(timeId);
    int32_t paneId = record->m_nRegion;
    bool paneAdded = false;
    if (GetRegion(paneId) == nullptr) {
        paneId = AddRegion(0, 0, 0);
        paneAdded = true;
    }
    const int32_t index = AddDrawObject(paneId, id, record->m_nChartStyle, record->m_nScaleMode,
                                        &record->m_AllProp, 0, 0, std::string());
    if (index < 0) {
        // Nothing of the attempt stays: the pane made for it and the axis reference taken.
        if (paneAdded) {
            RemoveRegion(paneId);
        }
        RemoveTime(timeId);
        return -1;
    }
    // The draw object holds its own reference to the series (AddDrawObject takes it), and the
    // axis reference above pairs with the RemoveData that a removal with its series makes.
    return id;
}

int32_t CCanvasBase::AddJipyoHistory(const DHISTORYDATA* record) {
    if (record == nullptr) {
        return -1;
    }
    const int32_t source = FirstPriceSeries(m_mapDataCell);
    if (source < 0) {
        return -1;
    }
    DJIPYOPROP prop;
    prop.m_Param = record->m_Param;
    prop.m_LineProps = record->m_AllProp.m_LineProps;
    // The indicator members compute the series, find or add the pane and take back both when
    // the draw object cannot be added.
    const int32_t packed = AddJipyoEx(record->m_nJipyoKind, record->m_nScaleMode, prop, source, -1,
                                      record->m_nRegion, 0);
    if (packed < 0) {
        return -1;
    }
    CRegionCanvas* pane = GetRegion(packed & 0xFFFF);
    CDrawObject* object = pane != nullptr ? pane->GetDrawObject(packed >> 16) : nullptr;
    const CDataCell* made = object != nullptr ? object->GetDataCell() : nullptr;
    for (const int32_t key : m_mapDataCell.GetOrder()) {
        if (m_mapDataCell.GetAt(key) == made) {
            return key;
        }
    }
    return -1;
}
