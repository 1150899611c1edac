// The series data cell: loading with lead-in and blanks, real-time updates by data kind,
// rewriting bars, averaged candles, extremes across the markers, regression bounds, links and
// reference counts.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "ChartEngineEx/series/CTimeDataCell.h"
#include "series/model/RealTimeFeed.h"

namespace data_cell_test {

constexpr int32_t kGap = 99999999;
constexpr int32_t kNoValue = 2147483647;
constexpr int32_t kNoMax = -2147483647 - 1;

std::vector<int32_t> Array(CDataCell& cell, int32_t index) {
    const int32_t* data = cell.GetData()[index];
    return data == nullptr ? std::vector<int32_t>{}
                           : std::vector<int32_t>(data, data + cell.GetArrayLength(index));
}

std::vector<int32_t> Copy(const int32_t* data, int32_t count) {
    return data == nullptr ? std::vector<int32_t>{} : std::vector<int32_t>(data, data + count);
}

// A chart as the chart window loads it: a one-minute axis with `blanks` feed blanks and a
// four-array price series (open, high, low, close newest first).
struct PriceChart {
    CProperties options;
    CTimeDataCell axis;
    CDataCell price;

    PriceChart(const std::vector<int32_t>& times, int32_t total,
               const std::vector<std::vector<int32_t>>& ohlc) {
        const int32_t count = static_cast<int32_t>(times.size());
        axis.AddData(times.data(), count, 1, total);
        axis.SetTimeKind(CTimeDataCell::kIntraday);
        axis.SetTimeTerm(60);
        axis.SetBasicLackIndex();
        axis.SetPropPoint(&options);
        price.SetTimeDataCell(&axis);
        price.SetPropSavePlace(&options);
        for (int32_t a = 0; a < 4; ++a) {
            price.AddData(ohlc[a].data(), count, 0, a, 1, total);
        }
        price.m_nDataArrayCnt = 4;
        price.m_nDataCnt = total;
        price.SetMinMax(total);
    }
};

TEST(CDataCellTest, LoadingWithBlanksAndLeadIn) {
    CTimeDataCell axis;
    const int32_t times[] = {100200, 100100, 100000};
    axis.AddData(times, 3, 1, 5);
    CDataCell price;
    price.SetTimeDataCell(&axis);
    const int32_t open[] = {11, 12, 13};
    const int32_t close[] = {21, 22, 23, 24, 25};  // two lead-in values behind the bars
    EXPECT_EQ(price.AddData(open, 3, 0, 0, 1, 5), 5);
    EXPECT_EQ(price.AddData(close, 3, 2, 3, 1, 5), 7);
    EXPECT_EQ(Array(price, 0), (std::vector<int32_t>{kGap, kGap, 11, 12, 13}));
    EXPECT_EQ(Array(price, 3), (std::vector<int32_t>{kGap, kGap, 21, 22, 23, 24, 25}));
    // The averaged candle starts as the loaded open and close.
    EXPECT_EQ(Copy(price.GetAvgOpen(), 5), (std::vector<int32_t>{kGap, kGap, 11, 12, 13}));
    EXPECT_EQ(Copy(price.GetAvgClose(), 5), (std::vector<int32_t>{kGap, kGap, 21, 22, 23}));
    for (int32_t mark = 0; mark < 4; ++mark) {
        EXPECT_EQ(Copy(price.GetNewsData()[mark], 5), std::vector<int32_t>(5, kGap));
    }

    // Only price series keep an averaged candle.
    CDataCell volume;
    volume.SetDataKind(CDataCell::kVolume);
    volume.SetTimeDataCell(&axis);
    EXPECT_EQ(volume.AddData(open, 3, 0, 0, 1, 5), 5);
    EXPECT_EQ(volume.GetAvgOpen(), nullptr);

    EXPECT_EQ(price.AddData(open, 3, 0, 7, 1, 5), 0);
    EXPECT_EQ(price.AddData(nullptr, 3, 0, 1, 1, 5), 0);
}

// Without the blank request the array still has room for the axis's blanks in front of the
// values.
TEST(CDataCellTest, LoadingWithoutTheBlankRequestMakesRoomForTheBlanks) {
    CTimeDataCell axis;
    const int32_t times[] = {100200, 100100, 100000};
    axis.AddData(times, 3, 1, 6);  // three feed blanks
    CDataCell cell;
    cell.SetDataKind(CDataCell::kVolume);
    cell.SetTimeDataCell(&axis);
    const int32_t values[] = {7, 8, 9, 10};
    EXPECT_EQ(cell.AddData(values, 3, 1, 0, 0, 0), 7);
    EXPECT_EQ(Array(cell, 0), (std::vector<int32_t>{kGap, kGap, kGap, 7, 8, 9, 10}));
}

TEST(CDataCellTest, FirstUpdateOfABarWritesValuesAsTheyCome) {
    PriceChart chart({100100, 100000}, 4, {{100, 90}, {120, 95}, {80, 85}, {110, 92}});
    CDataCell& price = chart.price;
    const std::vector<CDataCell*> cells = {&price};

    // A tick in the next minute opens a bar at the previous close.
    ASSERT_EQ(chart.axis.CalcuTimeNeed(100200), 1);
    price.SetRealData(1, chart.axis.GetDataCnt());
    EXPECT_EQ(price.GetRealDataValid(), 0);
    EXPECT_EQ(price.GetLastDataValid(), 0);
    chart.axis.AddRealTime(1, 100200, 1, 0, 60, chart.axis.GetDataCnt());
    const int32_t newest = chart.axis.GetFeedBlankCnt();
    ASSERT_EQ(newest, 1);
    for (int32_t a = 0; a < 4; ++a) {
        EXPECT_EQ(price.GetData()[a][newest], 110) << a;
    }

    // The first update writes all four, even a high below the pre-filled close.
    chart_feed::FeedIntraday(chart.axis, cells, 100205, {{&price, {105, 106, 104, 105}}});
    EXPECT_EQ(price.GetData()[0][newest], 105);
    EXPECT_EQ(price.GetData()[1][newest], 106);
    EXPECT_EQ(price.GetData()[2][newest], 104);
    EXPECT_EQ(price.GetData()[3][newest], 105);
    EXPECT_EQ(price.GetRealDataValid(), 1);
    EXPECT_EQ(price.GetLastDataValid(), 1);

    // Later updates keep the open, widen high and low and move the close.
    chart_feed::FeedIntraday(chart.axis, cells, 100230, {{&price, {999, 103, 105, 103}}});
    chart_feed::FeedIntraday(chart.axis, cells, 100250, {{&price, {999, 130, 101, 101}}});
    EXPECT_EQ(price.GetData()[0][newest], 105);
    EXPECT_EQ(price.GetData()[1][newest], 130);
    EXPECT_EQ(price.GetData()[2][newest], 101);
    EXPECT_EQ(price.GetData()[3][newest], 101);
    EXPECT_EQ(price.GetMax(0, 0, 0), 130);
    EXPECT_EQ(price.GetMin(0, 0, 0), 80);

    // With replace the high, low and close are overwritten.
    const int32_t replaced[] = {0, 104, 102, 103};
    EXPECT_EQ(price.AddGeneralRealData(replaced, 4, 1), 1);
    EXPECT_EQ(price.GetData()[0][newest], 105);
    EXPECT_EQ(price.GetData()[1][newest], 104);
    EXPECT_EQ(price.GetData()[2][newest], 102);

    // A count other than the number of arrays is refused.
    EXPECT_EQ(price.AddGeneralRealData(replaced, 3, 0), 0);
}

TEST(CDataCellTest, BarEndOptionLeavesTheNewBarEmpty) {
    PriceChart chart({100100, 100000}, 4, {{100, 90}, {120, 95}, {80, 85}, {110, 92}});
    chart.options.m_nRealMode = 1;
    chart.price.SetRealData(1, 4);
    const int32_t slot = chart.axis.GetFeedBlankCnt() - 1;
    for (int32_t a = 0; a < 4; ++a) {
        EXPECT_EQ(chart.price.GetData()[a][slot], kGap) << a;
    }
}

TEST(CDataCellTest, UpdatesByDataKind) {
    CTimeDataCell axis;
    const int32_t times[] = {100100, 100000};
    axis.AddData(times, 2, 1, 3);
    axis.SetTimeKind(CTimeDataCell::kIntraday);
    axis.SetBasicLackIndex();
    const auto cellOf = [&axis](int32_t kind, int32_t arrays) {
        auto cell = std::make_unique<CDataCell>();
        cell->SetDataKind(kind);
        cell->SetTimeDataCell(&axis);
        const int32_t values[] = {50, 40};
        for (int32_t a = 0; a < arrays; ++a) {
            cell->AddData(values, 2, 0, a, 1, 3);
        }
        cell->m_nDataArrayCnt = arrays;
        cell->m_nDataCnt = 3;
        return cell;
    };
    auto volume = cellOf(CDataCell::kVolume, 1);
    auto turnover = cellOf(CDataCell::kVolumeLike, 1);
    auto indicator = cellOf(2, 1);
    auto signal = cellOf(CDataCell::kSignal, 2);
    for (CDataCell* cell : {volume.get(), turnover.get(), indicator.get(), signal.get()}) {
        cell->SetRealData(1, 3);
    }
    // A new volume bar starts at 0; an indicator slot repeats the previous value.
    EXPECT_EQ(volume->GetData()[0][0], 0);
    EXPECT_EQ(indicator->GetData()[0][0], 50);
    EXPECT_EQ(signal->GetData()[1][0], 0);
    axis.AddRealTime(1, 100200, 1, 0, 60, 3);

    const int32_t five[] = {5};
    const int32_t seven[] = {7};
    EXPECT_EQ(volume->AddGeneralRealData(five, 1, 0), 1);
    EXPECT_EQ(volume->AddGeneralRealData(seven, 1, 0), 1);
    EXPECT_EQ(volume->GetData()[0][0], 12);  // accumulates within the bar
    EXPECT_EQ(volume->AddGeneralRealData(seven, 1, 1), 1);
    EXPECT_EQ(volume->GetData()[0][0], 7);  // replaced
    EXPECT_EQ(turnover->AddGeneralRealData(five, 1, 0), 1);
    EXPECT_EQ(turnover->AddGeneralRealData(five, 1, 0), 1);
    EXPECT_EQ(turnover->GetData()[0][0], 10);
    EXPECT_EQ(indicator->AddGeneralRealData(seven, 1, 0), 1);
    EXPECT_EQ(indicator->GetData()[0][0], 50);  // indicators are recomputed, not written
    const int32_t marks[] = {1, 2};
    EXPECT_EQ(signal->AddGeneralRealData(marks, 2, 0), 1);
    EXPECT_EQ(signal->GetData()[1][0], 2);

    // A volume that would pass 32 bits stops below the gap marker instead of wrapping.
    const int32_t huge[] = {2000000000};
    volume->AddGeneralRealData(huge, 1, 0);
    volume->AddGeneralRealData(huge, 1, 0);
    EXPECT_EQ(volume->GetData()[0][0], kGap - 1);

    // An axis kind beyond months is refused.
    axis.SetTimeKind(5);
    EXPECT_EQ(volume->AddGeneralRealData(five, 1, 0), 0);
}

TEST(CDataCellTest, TickUpdatesWriteEveryArray) {
    CTimeDataCell axis;
    const int32_t times[] = {100000};
    axis.AddData(times, 1, 1, 2);
    axis.SetTimeKind(CTimeDataCell::kTick);
    CDataCell line;
    line.SetTimeDataCell(&axis);
    const int32_t values[] = {12300};
    line.AddData(values, 1, 0, 0, 1, 2);
    line.m_nDataArrayCnt = 1;
    line.m_nDataCnt = 2;
    line.SetMinMax(2);
    axis.AddRealTime(0, 100001, 1, 0, 0, 2);
    const int32_t tick[] = {12500};
    EXPECT_EQ(line.AddGeneralRealData(tick, 1, 0), 1);
    EXPECT_EQ(line.GetData()[0][0], 12500);
    EXPECT_EQ(line.GetMax(0, 0, 0), 12500);
    EXPECT_EQ(line.GetAvgClose()[0], 12500);
    EXPECT_EQ(line.GetAvgOpen()[0], 12300);  // (12300 + 12300) / 2
}

// Averaged candles are kept in whole display units (100 stored units), rounded to the nearest,
// so bars of one unchanging price keep the averaged open at that price.
TEST(CDataCellTest, AveragedCandlesRoundToTheDisplayUnit) {
    PriceChart flat({100100, 100000}, 30,
                    {{10000, 10000}, {10000, 10000}, {10000, 10000}, {10000, 10000}});
    const std::vector<CDataCell*> cells = {&flat.price};
    for (int32_t minute = 2; minute < 25; ++minute) {
        chart_feed::FeedIntraday(flat.axis, cells, 100000 + minute * 100,
                                 {{&flat.price, {10000, 10000, 10000, 10000}}});
    }
    const int32_t newest = flat.axis.GetFeedBlankCnt();
    EXPECT_EQ(flat.price.GetAvgOpen()[newest], 10000);
    EXPECT_EQ(flat.price.GetAvgClose()[newest], 10000);

    struct Case {
        int32_t open;
        int32_t close;
        int32_t averagedOpen;  // of the next bar: (open + close) / 2 to the nearest 100
    };
    const Case cases[] = {
        {12300, 12456, 12400},     // 12378
        {12300, 12398, 12300},     // 12349
        {12300, 12400, 12400},     // 12350: halves away from zero
        {12300, 12399, 12400},     // 12349.5: to whole units first, as the averaged style does
        {-12300, -12400, -12400},  // -12350
        {-12300, -12356, -12300},  // -12328
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.open);
        PriceChart chart({100000}, 3, {{c.open}, {c.open}, {c.open}, {c.close}});
        chart_feed::FeedIntraday(chart.axis, {&chart.price}, 100100,
                                 {{&chart.price, {c.close, c.close, c.close, c.close}}});
        const int32_t newest = chart.axis.GetFeedBlankCnt();
        EXPECT_EQ(chart.price.GetAvgOpen()[newest], c.averagedOpen);
    }
}

// The averages of the real-time path are worked out in integers; they must round exactly as
// the floating-point rounding the recalculation uses (RoundAveraged of the mean): halves away
// from zero to whole units, then to the display unit, saturated to 32 bits.
TEST(CDataCellTest, AveragesInIntegersRoundAsTheFloatingPointRounding) {
    const auto check = [](int64_t sum) {
        ASSERT_EQ(CDataCell::AveragedValue<2>(sum),
                  CDataCell::RoundAveraged(static_cast<double>(sum) / 2))
            << "sum " << sum << " of two";
        ASSERT_EQ(CDataCell::AveragedValue<4>(sum),
                  CDataCell::RoundAveraged(static_cast<double>(sum) / 4))
            << "sum " << sum << " of four";
    };
    // Every small sum, so each remainder of the two roundings and both signs come up.
    for (int64_t sum = -100000; sum <= 100000; ++sum) {
        check(sum);
    }
    // Around the halves of both roundings and the saturation, at the largest magnitudes four
    // 32-bit prices reach.
    constexpr int64_t kLow = int64_t{INT32_MIN};
    constexpr int64_t kHigh = int64_t{INT32_MAX};
    for (const int64_t centre : {kLow * 4, kLow * 2, kLow, kLow / 2, kHigh / 2, kHigh, kHigh * 2,
                                 kHigh * 4, int64_t{1} << 33, -(int64_t{1} << 33)}) {
        for (int64_t step = -1000; step <= 1000; ++step) {
            const int64_t near = centre / 400 * 400 + step;
            if (near >= kLow * 4 && near <= kHigh * 4) {
                check(near);
            }
        }
    }
    // Sums of four random prices over the whole 32-bit range and of prices near 150.000.
    std::mt19937_64 random(20240507);
    std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
    std::uniform_int_distribution<int32_t> near(14000000, 16000000);
    for (int32_t i = 0; i < 200000; ++i) {
        check(int64_t{any(random)} + any(random) + any(random) + any(random));
        check(int64_t{near(random)} + near(random) + near(random) + near(random));
    }
}

TEST(CDataCellTest, ModifyingABar) {
    PriceChart chart(
        {100300, 100200, 100100, 100000}, 5,
        {{100, 200, 300, 400}, {150, 250, 350, 450}, {50, 150, 250, 350}, {120, 220, 320, 420}});
    CDataCell& price = chart.price;
    // Slot 1 is the newest bar, 2 the one before it, 4 the oldest.
    EXPECT_EQ(price.ModifyData(2, 1000, 1500, 900, 1400), 1);
    EXPECT_EQ(Array(price, 3)[2], 1400);
    // Averaged open from the older neighbour's averaged candle (300 and 320), close from the
    // bar's own four values.
    EXPECT_EQ(price.GetAvgOpen()[2], 300);
    EXPECT_EQ(price.GetAvgClose()[2], 1200);
    // The newest bar opens at the rewritten close.
    EXPECT_EQ(Array(price, 0)[1], 1400);
    EXPECT_EQ(price.GetAvgOpen()[1], 800);  // (300 + 1200) / 2 to the nearest 100

    // The neighbour is the oldest slot: the average of its four values.
    EXPECT_EQ(price.ModifyData(3, 1000, 1000, 1000, 1000), 1);
    EXPECT_EQ(price.GetAvgOpen()[3], 400);
    // The oldest bar itself has no neighbour: its averaged candle stays.
    EXPECT_EQ(price.ModifyData(4, 1, 2, 3, 4), 1);
    EXPECT_EQ(price.GetAvgOpen()[4], 400);

    EXPECT_EQ(price.ModifyData(5, 1, 2, 3, 4), 0);
    EXPECT_EQ(price.ModifyData(-1, 1, 2, 3, 4), 0);

    // By time: only bars older than the newest one.
    EXPECT_EQ(price.ModifyData(7, 8, 6, 7, 100100, 0, false, false), 1);
    EXPECT_EQ(Array(price, 3)[3], 7);
    EXPECT_EQ(price.ModifyData(7, 8, 6, 7, 100300, 0, false, false), 0);
    EXPECT_EQ(price.ModifyData(7, 8, 6, 7, 123456, 0, false, false), 0);
    EXPECT_EQ(price.ModifyData(5, 9, 4, 6, 0, 0, false, true), 1);
    EXPECT_EQ(Array(price, 3)[2], 6);
}

TEST(CDataCellTest, ExtremesSkipTheMarkers) {
    CTimeDataCell axis;
    const int32_t times[] = {4, 3, 2, 1};
    axis.AddData(times, 4, 1, 6);
    CDataCell indicator;
    indicator.SetDataKind(5);
    indicator.SetTimeDataCell(&axis);
    const int32_t line0[] = {kNoValue, 30, -10, kNoValue};
    const int32_t line1[] = {kNoValue, 55, 20, 5};
    indicator.AddData(line0, 4, 0, 0, 1, 6);
    indicator.AddData(line1, 4, 0, 1, 1, 6);
    indicator.m_nDataArrayCnt = 2;
    indicator.m_nDataCnt = 6;
    indicator.SetMinMax(6);
    EXPECT_EQ(indicator.GetMax(0, 0, 0), 55);
    EXPECT_EQ(indicator.GetMin(0, 0, 0), -10);
    EXPECT_EQ(indicator.GetMax(1, 2, 0), kNoMax);  // only blanks
    EXPECT_EQ(indicator.GetMin(1, 3, 0), kNoValue);
    EXPECT_EQ(indicator.GetMax(1, 2, 4), 20);
    EXPECT_EQ(indicator.GetMin(1, 10, 3), -10);  // cut at the end
    // The one-pass pair answers what the two searches answer, over every window.
    const auto expectPairAgrees = [](const CDataCell& cell) {
        for (int32_t useRange = 0; useRange < 2; ++useRange) {
            for (int32_t count = -1; count <= 8; ++count) {
                for (int32_t start = -2; start <= 7; ++start) {
                    const CCalculater::Extremes both = cell.GetMaxMin(useRange, count, start);
                    EXPECT_EQ(both.max, cell.GetMax(useRange, count, start))
                        << useRange << " " << count << " " << start;
                    EXPECT_EQ(both.min, cell.GetMin(useRange, count, start))
                        << useRange << " " << count << " " << start;
                }
            }
        }
    };
    expectPairAgrees(indicator);

    // The cell's own marker is skipped when asked.
    indicator.m_lNoValue = 55;
    indicator.m_bUseNoValue = 1;
    indicator.SetMinMax(6);
    EXPECT_EQ(indicator.GetMax(0, 0, 0), 30);
    expectPairAgrees(indicator);

    // The RCI kind shows its fixed range.
    indicator.SetDataKind(CDataCell::kRci);
    indicator.GetParam()->m_nFixMax = 100;
    indicator.GetParam()->m_nFixMin = -100;
    indicator.SetMinMax(6);
    EXPECT_EQ(indicator.GetMax(0, 0, 0), 100);
    EXPECT_EQ(indicator.GetMin(0, 0, 0), -100);

    CDataCell empty;
    empty.SetDataKind(5);
    EXPECT_EQ(empty.GetMax(0, 0, 0), kNoMax);
    EXPECT_EQ(empty.GetMin(1, 3, 0), kNoValue);
    expectPairAgrees(empty);

    int32_t max = 0;
    int32_t min = 0;
    CDataCell::CheckMinMax(5, max, min);
    CDataCell::CheckMinMax(-5, max, min);
    EXPECT_EQ(max, 5);
    EXPECT_EQ(min, -5);
}

TEST(CDataCellTest, RegressionBounds) {
    CTimeDataCell axis;
    const int32_t times[] = {4, 3, 2, 1};
    axis.AddData(times, 4, 0, 0);
    CDataCell line;
    line.SetTimeDataCell(&axis);
    line.SetDataKind(5);
    // Oldest first 10, 20, 30, 50: the line 13x - 5 runs from 8 at x = 1 to 47 at x = 4.
    const int32_t closes[] = {50, 30, 20, 10};
    line.AddData(closes, 4, 0, 0, 0, 0);
    line.m_nDataArrayCnt = 1;
    line.m_nDataCnt = 4;
    struct Case {
        int32_t mode;
        int32_t bound;
    };
    // 1: the largest distance (4); 2: two population deviations (2 x 14.79) and 1;
    // 3: twice the standard error (3.87) rounded.
    for (const Case& c : {Case{1, 12}, Case{2, 38}, Case{3, 16}, Case{0, 0}}) {
        int32_t first = 0;
        int32_t last = 0;
        EXPECT_EQ(line.GetLRTBound(4, 0, first, last, c.mode), c.bound) << c.mode;
        EXPECT_EQ(first, 8);
        EXPECT_EQ(last, 47);
    }
    int32_t first = -1;
    int32_t last = -1;
    EXPECT_EQ(line.GetLRTBound(0, 0, first, last, 1), 0);
    EXPECT_EQ(line.GetLRTBound(5, 0, first, last, 1), 0);  // beyond the slots
}

TEST(CDataCellTest, SignalAndCompanionLinks) {
    CTimeDataCell axis;
    const int32_t times[] = {3, 2, 1};
    axis.AddData(times, 3, 0, 0);
    CDataCell price;
    price.SetTimeDataCell(&axis);
    EXPECT_EQ(price.SetSignalCell(0, 1), 0);  // no signal series

    CDataCell signal;
    signal.SetDataKind(CDataCell::kSignal);
    signal.SetTimeDataCell(&axis);
    EXPECT_EQ(price.AddSignalIndex(&signal), 0);
    EXPECT_EQ(price.m_bSignal, 1);
    EXPECT_EQ(price.SetSignalCell(0, 1), 0);  // the signal series has no array yet
    const int32_t marks[] = {0, 0, 0};
    signal.AddData(marks, 3, 0, 0, 0, 0);

    struct Case {
        int32_t held;
        int32_t mark;
        int32_t result;
    };
    const Case cases[] = {{0, 1, 1}, {2, 1, 3}, {1, 1, 1}, {3, 1, 3}, {0, 2, 2},
                          {1, 2, 3}, {2, 2, 2}, {3, 5, 5}, {1, 0, 0}};
    for (const Case& c : cases) {
        signal.GetData()[0][1] = c.held;
        EXPECT_EQ(price.SetSignalCell(1, c.mark), 1);
        EXPECT_EQ(signal.GetData()[0][1], c.result) << c.held << " " << c.mark;
    }
    EXPECT_EQ(price.SetSignalCell(9, 1), 1);  // outside the series: nothing written

    CDataCell other;
    EXPECT_EQ(price.RemoveSignalIndex(&other), 0);
    EXPECT_EQ(price.RemoveSignalIndex(&signal), 1);
    EXPECT_EQ(price.m_bSignal, 0);
    EXPECT_TRUE(price.GetSignalArray()->empty());

    price.AddRightIndex(&other);
    EXPECT_EQ(price.GetRightCell(), &other);
    EXPECT_EQ(price.m_bRight, 1);
    price.RemoveRightIndex();
    EXPECT_EQ(price.GetRightCell(), nullptr);
    EXPECT_EQ(price.m_bRight, 0);
}

TEST(CDataCellTest, ParametersCountsAndAxisLinks) {
    CDataCell cell;
    EXPECT_EQ(cell.AddReference(), 1u);
    EXPECT_EQ(cell.AddReference(), 2u);
    EXPECT_EQ(cell.ReleaseReference(), 1u);
    EXPECT_EQ(cell.GetReference(), 1u);
    EXPECT_EQ(cell.ReleaseReference(), 0u);
    EXPECT_EQ(cell.ReleaseReference(), 0u);

    DJIPYOPARAM param;
    param.m_nValue = {9, 26, 52, 1, 7, 8};
    cell.SetParam(param);
    EXPECT_EQ(cell.GetParam()->m_nValue[0], 9);
    EXPECT_EQ(cell.CompareParam(&param), 1);
    param.m_nValue[4] = 99;  // beyond the four compared
    EXPECT_EQ(cell.CompareParam(&param), 1);
    param.m_nFixMax = 5;
    EXPECT_EQ(cell.CompareParam(&param), 0);
    EXPECT_EQ(cell.GetMaParam(), -1);
    cell.SetDataKind(2);
    EXPECT_EQ(cell.GetMaParam(), 9);

    cell.SetScale(0, 3);
    EXPECT_EQ(cell.m_nMultiplier, 1);
    cell.SetMainKeyValue("USD/JPY", 100);
    EXPECT_EQ(cell.GetMainKey(), "USD/JPY");
    EXPECT_EQ(cell.GetMainKeyValue(), 100);

    EXPECT_EQ(cell.GetCurFeedBlankCnt(), 1);  // no main axis
    CProperties options;
    CTimeDataCell main;
    const int32_t times[] = {1};
    main.AddData(times, 1, 1, 4);
    options.m_pMainTimeData = &main;
    cell.SetPropSavePlace(&options);
    EXPECT_EQ(cell.GetCurFeedBlankCnt(), 3);
    EXPECT_EQ(cell.GetFeedBlankCnt(), 0);
    cell.SetTimeDataCell(&main);
    EXPECT_EQ(cell.GetFeedBlankCnt(), 3);
    cell.SetFrontBackIndex(4, 10);
    EXPECT_EQ(cell.GetFrontIndex(), 4);
    EXPECT_EQ(cell.GetBackIndex(), 10);
}

}  // namespace data_cell_test
