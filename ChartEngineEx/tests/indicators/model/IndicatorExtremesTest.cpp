// Prices, volumes and parameters at the ends of the int32 range (a corrupt history, a hostile
// settings file) through every indicator the catalogue builds, as built and on a real-time tick
// after. In the sanitizer build any signed overflow or out-of-range
// conversion on the way ends the test; in every build each band of the volume by price lies within
// the closes.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ChartEngineEx/series/CDataCell.h"
#include "kit/model/IndicatorChart.h"

namespace indicator_extremes_test {

constexpr int32_t kTop = 2147483600;
constexpr int32_t kBottom = -2147483600;

// 60 minute bars swinging between the ends, with a gap and a marker volume among them.
indicator_chart::Bars SwingingBars() {
    indicator_chart::Bars bars;
    for (int32_t i = 0; i < 60; ++i) {
        const bool up = i % 2 == 0;
        bars.time.push_back(100000 + (59 - i) * 100);
        bars.open.push_back(up ? kBottom : kTop);
        bars.close.push_back(up ? kTop : kBottom);
        bars.high.push_back(kTop + 40);
        bars.low.push_back(kBottom - 40);
        bars.volume.push_back(i % 3 == 0 ? 2147483000 : i % 3 == 1 ? 99999999 : 1);
    }
    bars.open[7] = bars.high[7] = bars.low[7] = bars.close[7] = 99999999;
    return bars;
}

TEST(IndicatorExtremesTest, EveryKindTakesValuesAndParametersAtTheEndsOfInt32) {
    const std::array<std::array<int32_t, 4>, 6> params = {{
        {2147483647, 2147483647, 2147483647, 2147483647},
        {-2147483647 - 1, -2147483647 - 1, -2147483647 - 1, -2147483647 - 1},
        {0, 0, 0, 0},
        {-1, -1, -1, -1},
        {1, 1, 1, 1},
        {5, 10, 15, 20},
    }};
    int32_t built = 0;
    for (int32_t kind = 2; kind <= 75; ++kind) {
        for (const auto& p : params) {
            SCOPED_TRACE("kind " + std::to_string(kind) + ", parameters " + std::to_string(p[0]));
            indicator_chart::Chart chart(SwingingBars(), 100000, 3);
            CDataCell cell;
            cell.SetPropSavePlace(&chart.options);
            for (size_t i = 0; i < 4; ++i) {
                cell.m_Param.m_nValue[i] = p[i];
            }
            if (cell.MakeJipyo(kind, 1, &chart.price, 2, &chart.volume) != 1) {
                continue;
            }
            ++built;
            // A tick at the other end into the newest bar, then one into a new bar.
            const int32_t tick[4] = {kTop, kTop + 40, kBottom - 40, kBottom};
            chart.price.AddGeneralRealData(tick, 4, 0);
            const int32_t lots = 2147483000;
            chart.volume.AddGeneralRealData(&lots, 1, 0);
            cell.AddJipyoRealData();
            const int32_t target = chart.axis.GetDataCnt();
            chart.price.SetRealData(1, target);
            chart.volume.SetRealData(1, target);
            cell.SetRealData(1, target);
            chart.axis.AddRealTime(CTimeDataCell::kIntraday, 110000, 1, 0, 60, target);
            chart.price.AddGeneralRealData(tick, 4, 0);
            chart.volume.AddGeneralRealData(&lots, 1, 0);
            cell.AddJipyoRealData();
            if (kind == CDataCell::kVolumeByPrice && p[0] > 0 && p[0] < 1000) {
                for (int32_t b = 0; b < p[0]; ++b) {
                    const int32_t upper = cell.GetData()[0][b];
                    const int32_t lower = cell.GetData()[1][b];
                    EXPECT_LE(lower, upper) << "band " << b;
                    EXPECT_GE(lower, kBottom) << "band " << b;
                    EXPECT_LE(upper, kTop) << "band " << b;
                }
            }
        }
    }
    EXPECT_GT(built, 100);
}

}  // namespace indicator_extremes_test
