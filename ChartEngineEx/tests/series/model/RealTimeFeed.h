#pragma once
// What the chart window does with a real-time update, for the series tests: ask the main time
// axis how many bars the update needs, open one bar in every series and every axis when that is
// positive, then write the values into the newest bar of the updated series.

#include <cstdint>
#include <vector>

#include "ChartEngineEx/series/CDataCell.h"
#include "ChartEngineEx/series/CTimeDataCell.h"

namespace chart_feed {

struct Update {
    CDataCell* cell;
    std::vector<int32_t> values;
};

// An intraday update at time (HHMMSS): returns what CalcuTimeNeed answered.
inline int32_t FeedIntraday(CTimeDataCell& axis, const std::vector<CDataCell*>& cells, int32_t time,
                            const std::vector<Update>& updates) {
    const int32_t need = axis.CalcuTimeNeed(time);
    if (need > 0) {
        const int32_t target = axis.GetDataCnt();
        for (CDataCell* cell : cells) {
            cell->SetRealData(1, target);
        }
        axis.AddRealTime(axis.GetTimeKind(), time, 1, 0, axis.GetTimeTerm(), target);
    }
    for (const Update& update : updates) {
        update.cell->AddGeneralRealData(update.values.data(),
                                        static_cast<int32_t>(update.values.size()), 0);
    }
    return need;
}

}  // namespace chart_feed
