#pragma once
// A series as the chart window loads one for a pane: a time axis without blanks and a data cell
// of a kind, its value arrays given in time order (oldest first) and stored newest first.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "ChartEngineEx/series/CTimeDataCell.h"

struct PaneTestSeries {
    CTimeDataCell axis;
    CDataCell cell;

    PaneTestSeries(CProperties* options, int32_t kind,
                   const std::vector<std::vector<int32_t>>& arraysOldestFirst,
                   int32_t multiplier = 1, int32_t decimals = 0) {
        const int32_t n = static_cast<int32_t>(arraysOldestFirst.front().size());
        std::vector<int32_t> times(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            times[static_cast<size_t>(i)] = 90000 + (n - 1 - i) * 100;
        }
        axis.AddData(times.data(), n, 1, n);
        axis.SetTimeKind(CTimeDataCell::kIntraday);
        axis.SetPropPoint(options);
        cell.SetTimeDataCell(&axis);
        cell.SetPropSavePlace(options);
        cell.SetDataKind(kind);
        cell.SetScale(multiplier, decimals);
        int32_t a = 0;
        for (const auto& oldestFirst : arraysOldestFirst) {
            std::vector<int32_t> newestFirst(oldestFirst.rbegin(), oldestFirst.rend());
            cell.AddData(newestFirst.data(), n, 0, a++, 1, n);
        }
        cell.m_nDataArrayCnt = a;
        cell.m_nDataCnt = n;
        cell.SetMinMax(n);
        // Every slot is a bar: the first drawable position is 0, the last n - 1.
        cell.SetFrontBackIndex(n - 1, 0);
    }

    int32_t Count() const { return cell.GetDataCnt(); }

    // A template as the chart window fills one before handing it to a pane.
    CDrawObject Template(int32_t chartStyle, int32_t scaleMode) {
        CDrawObject object;
        object.m_pDataCell = &cell;
        object.m_nChartStyle = chartStyle;
        object.m_nScaleMode = scaleMode;
        return object;
    }
};
