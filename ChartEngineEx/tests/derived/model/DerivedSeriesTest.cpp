// The derived series of the Renko, Kagi/swing, zigzag and point-and-figure charts: built from a
// price series, refused without one, and rebuilt on real-time updates of the source.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ChartEngineEx/derived/DerivedWalks.h"
#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "ChartEngineEx/series/CTimeDataCell.h"
#include "kit/model/BarFixtures.h"

namespace derived_series_test {

constexpr int32_t kNone = 2147483647;
constexpr int32_t kBlanks = 3;

// The days fixture as the chart window loads it: a time axis and a four-array price series
// with three feed blanks in front.
struct DayChart {
    CProperties options;
    CTimeDataCell axis;
    CDataCell price;
    chart_bars::BarFixture bars = chart_bars::ReadBars("days");

    DayChart() {
        const auto n = static_cast<int32_t>(bars.size());
        const int32_t total = n + kBlanks;
        axis.AddData(bars.date.data(), n, 1, total);
        axis.SetTimeKind(CTimeDataCell::kDaily);
        axis.SetBasicLackIndex();
        axis.SetPropPoint(&options);
        price.SetTimeDataCell(&axis);
        price.SetPropSavePlace(&options);
        const std::vector<int32_t>* arrays[] = {&bars.open, &bars.high, &bars.low, &bars.close};
        for (int32_t a = 0; a < 4; ++a) {
            price.AddData(arrays[a]->data(), n, 0, a, 1, total);
        }
        price.m_nDataArrayCnt = 4;
        price.m_nDataCnt = total;
        price.SetScale(100000, 5);
        price.SetMinMax(total);
    }

    // What a walk gives over the source's current closes.
    std::vector<int32_t> Expected(int32_t kind, int32_t p1) const {
        const int32_t count = price.m_nDataCnt;
        std::vector<int32_t> out(static_cast<size_t>(count), kNone);
        const int32_t* close = price.GetCloseData();
        const int32_t start = price.GetFeedBlankCnt();
        if (kind == 1012) {
            derived::RenkoBricks(close, count, start, p1, out.data());
        } else if (kind == 1009) {
            derived::ZigZagTurns(close, count, start, p1, out.data());
        } else {
            derived::KagiTurns(close, count, start, p1, out.data());
        }
        return out;
    }
};

std::vector<int32_t> Values(CDataCell& cell) {
    return {cell.GetData()[0], cell.GetData()[0] + cell.GetDataCnt()};
}

struct Kind {
    int32_t kind;
    int32_t (CDataCell::*make)(CDataCell*);
    int32_t (CDataCell::*change)();
};
const Kind kKinds[] = {
    {1012, &CDataCell::MakeRenko, &CDataCell::ChangeDataRenko},
    {1010, &CDataCell::MakeKakiSwing, &CDataCell::ChangeDataKakiSwing},
    {1009, &CDataCell::MakeZigZag, &CDataCell::ChangeDataZigZag},
};

TEST(DerivedSeriesTest, BuildsFromThePriceSeriesWithTheRangeStep) {
    DayChart chart;
    const int32_t step =
        derived::RangeStep(chart.price.GetMax(0, 0, 0), chart.price.GetMin(0, 0, 0));
    ASSERT_GT(step, 0);
    for (const auto& k : kKinds) {
        CDataCell cell;
        cell.m_Param.m_nValue[0] = 500;  // the zigzag keeps its percentage
        ASSERT_EQ((cell.*k.make)(&chart.price), 1) << k.kind;
        const int32_t p1 = k.kind == 1009 ? 500 : step;
        EXPECT_EQ(cell.m_Param.m_nValue[0], p1) << k.kind;
        EXPECT_EQ(cell.GetDataKind(), k.kind);
        EXPECT_EQ(cell.m_pSrcCell1, &chart.price);
        EXPECT_EQ(cell.GetDataCnt(), chart.price.m_nDataCnt);
        EXPECT_EQ(cell.m_nMultiplier, 100000);
        EXPECT_EQ(cell.m_nDecimal, 5);
        EXPECT_EQ(Values(cell), chart.Expected(k.kind, p1)) << k.kind;
    }
    CDataCell pf;
    EXPECT_EQ(pf.MakePf(&chart.price), 1);
    EXPECT_EQ(pf.GetDataKind(), 1007);
    EXPECT_EQ(pf.GetDataCnt(), 0);
    EXPECT_EQ(pf.GetDataArrayCnt(), 0);
}

TEST(DerivedSeriesTest, RefusesASourceWithoutCloses) {
    CDataCell empty;
    for (const auto& k : kKinds) {
        CDataCell cell;
        EXPECT_EQ((cell.*k.make)(nullptr), 0) << k.kind;
        EXPECT_EQ((cell.*k.make)(&empty), 0) << k.kind;
        EXPECT_EQ((cell.*k.change)(), 0) << k.kind;  // nothing saved to rebuild from
        EXPECT_EQ(cell.GetDataCnt(), 0);
    }
    CDataCell pf;
    EXPECT_EQ(pf.MakePf(nullptr), 0);
}

TEST(DerivedSeriesTest, RealTimeUpdatesRebuildRenkoKagiAndZigZag) {
    for (const auto& k : kKinds) {
        DayChart chart;
        CDataCell cell;
        cell.m_Param.m_nValue[0] = 10;  // zigzag 0.1 %
        ASSERT_EQ((cell.*k.make)(&chart.price), 1);
        const int32_t p1 = cell.m_Param.m_nValue[0];
        // A new bar, then an update far above every earlier close.
        chart.price.SetRealData(1, chart.price.m_nDataCnt);
        const int32_t close = chart.price.GetMax(0, 0, 0) + 40 * p1 + 100000;
        const int32_t values[4] = {close, close, close, close};
        ASSERT_EQ(chart.price.AddGeneralRealData(values, 4, 1), 1);
        ASSERT_EQ((cell.*k.change)(), 1);
        EXPECT_EQ(cell.GetDataCnt(), chart.price.m_nDataCnt) << k.kind;
        const auto expected = chart.Expected(k.kind, p1);
        EXPECT_EQ(Values(cell), expected) << k.kind;
        // The newest bar carries the rise: bricks for Renko, the end point for the turns.
        const auto newest = static_cast<size_t>(chart.price.GetFeedBlankCnt());
        EXPECT_NE(expected[newest], kNone) << k.kind;
    }
}

}  // namespace derived_series_test
