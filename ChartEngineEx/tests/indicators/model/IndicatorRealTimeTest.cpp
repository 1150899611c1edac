// The recompute of real time: one tick on a 20,000-bar chart with its indicators (RCI 26,
// ten moving averages, Ichimoku, Bollinger) updates the price's newest bar and recomputes every
// indicator from its saved sources within one 60 Hz frame of processor time.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "ChartEngineEx/series/CTimeDataCell.h"
#include "kxtest/CpuTime.h"

namespace indicator_real_time_test {

constexpr int32_t kBars = 20000;
constexpr int32_t kBlanks = 10;

struct BigChart {
    CProperties options;
    CTimeDataCell axis;
    CDataCell price;
    std::vector<std::unique_ptr<CDataCell>> indicators;

    BigChart() {
        const int32_t total = kBars + kBlanks;
        std::vector<int32_t> times(kBars);
        std::vector<std::vector<int32_t>> ohlc(4, std::vector<int32_t>(kBars));
        int32_t value = 15000000;
        uint32_t seed = 99;
        for (int32_t i = kBars - 1; i >= 0; --i) {
            seed = seed * 1103515245u + 12345u;
            value += static_cast<int32_t>((seed >> 16) % 2001) - 1000;
            const auto s = static_cast<size_t>(i);
            times[s] = 100 + (kBars - 1 - i);
            ohlc[0][s] = value;
            ohlc[1][s] = value + 500;
            ohlc[2][s] = value - 500;
            ohlc[3][s] = value + 100;
        }
        axis.AddData(times.data(), kBars, 1, total);
        axis.SetTimeKind(CTimeDataCell::kIntraday);
        axis.SetTimeTerm(60);
        axis.SetBasicLackIndex();
        axis.SetPropPoint(&options);
        price.SetTimeDataCell(&axis);
        price.SetPropSavePlace(&options);
        for (int32_t a = 0; a < 4; ++a) {
            price.AddData(ohlc[static_cast<size_t>(a)].data(), kBars, 0, a, 1, total);
        }
        price.m_nDataArrayCnt = 4;
        price.m_nDataCnt = total;
        price.SetScale(100000, 5);
        price.SetMinMax(total);
        const auto add = [&](int32_t kind, std::array<int32_t, 4> params) {
            auto cell = std::make_unique<CDataCell>();
            for (size_t i = 0; i < 4; ++i) {
                cell->m_Param.m_nValue[i] = params[i];
            }
            EXPECT_EQ(cell->MakeJipyo(kind, 1, &price, -1, nullptr), 1) << kind;
            indicators.push_back(std::move(cell));
        };
        add(CDataCell::kRci, {26, 0, 0, 0});
        const int32_t types[] = {0, 2001, 2002, 2003, 2004, 0, 2001, 2002, 0, 0};
        for (int32_t i = 0; i < 10; ++i) {
            add(2, {5 + 10 * i, 999, types[i], 0});
        }
        add(CDataCell::kIchimoku, {26, 9, 52, 0});
        add(13, {20, 1, 2, 3});
    }
};

TEST(IndicatorRealTimeTest, OneTickRecomputesEveryIndicatorWithinAFrame) {
    auto chart = std::make_unique<BigChart>();
    ASSERT_EQ(chart->indicators.size(), 13u);
    const int32_t newest = chart->price.GetFeedBlankCnt();
    const int32_t before = chart->indicators[1]->GetData()[0][newest];
    std::chrono::nanoseconds worst{0};
    for (int32_t tick = 0; tick < 5; ++tick) {
        const int32_t close = 15000000 + 40000 * (tick + 1);
        const int32_t values[4] = {close, close + 500, close - 500, close};
        const auto spent = kxtest::ThreadCpuTimeOf([&] {
            ASSERT_EQ(chart->price.AddGeneralRealData(values, 4, 1), 1);
            for (auto& indicator : chart->indicators) {
                indicator->AddJipyoRealData();
            }
        });
        worst = std::max(worst, spent);
    }
    // The five-bar average moved with the new close: the recompute read the update.
    EXPECT_NE(chart->indicators[1]->GetData()[0][newest], before);
#ifndef __SANITIZE_ADDRESS__
    // The bound holds for the optimised library; the sanitizer build checks the recompute only.
    EXPECT_LT(worst, std::chrono::milliseconds(16))
        << std::chrono::duration<double, std::milli>(worst).count() << " ms";
#endif
}

}  // namespace indicator_real_time_test
