#pragma once
// A price series over closes given oldest first (open = high = low = close), one feed blank in
// front, intraday times ending at 23:59:59 with the date 2026-12-31, and a derived chart of any
// kind made from it as the chart window's holder makes one.
#include <memory>
#include <vector>

#include "ChartEngineEx/derived/CDerivedChart.h"
#include "ChartEngineEx/derived/CExcluDrawObj.h"
#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "ChartEngineEx/series/CTimeDataCell.h"
#include "platform/ui/TextLayout.h"

namespace derived_fixture {

inline constexpr platform::ui::Rect kPane{0, 0, 600, 300};
inline constexpr COLORREF kUp = 0x0000FF;
inline constexpr COLORREF kDown = 0xFF0000;

inline const platform::ui::FixedPitchMeasurer& Measure() {
    static const platform::ui::FixedPitchMeasurer measurer(7, 14);
    return measurer;
}

struct SourceChart {
    CProperties options;
    CTimeDataCell axis;
    CDataCell price;
    std::vector<int32_t> times;
    std::vector<int32_t> dates;
    CExcluDrawObj holder;

    explicit SourceChart(const std::vector<int32_t>& oldestFirst) {
        const auto n = static_cast<int32_t>(oldestFirst.size());
        const std::vector<int32_t> closes(oldestFirst.rbegin(), oldestFirst.rend());
        for (int32_t i = 0; i < n; ++i) {
            times.push_back(235959 - i * 100);
        }
        axis.AddData(times.data(), n, 1, n + 1);
        axis.SetTimeKind(CTimeDataCell::kIntraday);
        axis.SetBasicLackIndex();
        axis.SetPropPoint(&options);
        options.m_pMainTimeData = &axis;
        price.SetTimeDataCell(&axis);
        price.SetPropSavePlace(&options);
        for (int32_t a = 0; a < 4; ++a) {
            price.AddData(closes.data(), n, 0, a, 1, n + 1);
        }
        price.m_nDataArrayCnt = 4;
        price.m_nDataCnt = n + 1;
        price.SetScale(1, 0);
        price.SetMinMax(n + 1);
        times.insert(times.begin(), 0);
        dates.assign(times.size(), 20261231);
    }

    // Makes the derived chart of style with P1 (and P2) as the holder does; null when the
    // series refused the source.
    CDerivedChart* Make(int32_t style, int32_t p1, int32_t p2 = 0) {
        auto cell = std::make_unique<CDataCell>();
        cell->SetPropSavePlace(&options);
        cell->m_Param.m_nValue[0] = p1;
        cell->m_Param.m_nValue[1] = p2;
        cell->SetDataKind(style);
        int32_t built = 0;
        switch (style) {
            case 1007:
                built = cell->MakePf(&price);
                break;
            case 1008:
                built = cell->MakeSamsun(&price);
                break;
            case 1009:
                built = cell->MakeZigZag(&price);
                break;
            case 1012:
                built = cell->MakeRenko(&price);
                break;
            default:
                built = cell->MakeKakiSwing(&price);
                break;
        }
        if (built == 0) {
            return nullptr;
        }
        holder.Create(style);
        holder.BindSeries(style, std::move(cell));
        DALLPROP prop;
        prop.m_JapanProp.m_crUp = kUp;
        prop.m_JapanProp.m_crDown = kDown;
        prop.m_JapanProp.m_nUpFill = 1;
        holder.m_clrTimeBack = 0xEEEEEE;
        holder.m_clrTimeFont = 0x202020;
        holder.SetProperties(style, prop);
        holder.SetPfInfo(p1, p2);
        holder.SetDrawInfo(style, times.data(), 1, dates.data(), 1);
        CDerivedChart* chart = holder.Chart(style);
        // Make* sets the range-made step; the tests choose their own.
        if (chart != nullptr && (style == 1010 || style == 1011 || style == 1012)) {
            chart->m_pDataCell->m_Param.m_nValue[0] = p1;
            chart->ChangeData();
        }
        return chart;
    }
};

}  // namespace derived_fixture
