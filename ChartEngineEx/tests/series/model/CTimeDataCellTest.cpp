// The time axis: how many bars a real-time time needs (against the table gen_time_cases.py
// works out with Python's datetime), bar starts, feed blanks used up and grown in step with the
// series, merging, lookups, the equal-volume layout, data-window rows and drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "ChartEngineEx/series/CTimeDataCell.h"
#include "kit/model/CaseTable.h"
#include "kit/model/RecordingTimeDrawer.h"
#include "series/model/RealTimeFeed.h"

namespace time_data_cell_test {

constexpr int32_t kBlankSlot = 99999999;
using chart_cases::Case;

std::vector<int32_t> Slots(const CTimeDataCell& axis) {
    const int32_t* times = axis.GetTimeData();
    return times == nullptr ? std::vector<int32_t>{}
                            : std::vector<int32_t>(times, times + axis.GetDataCnt());
}

std::vector<int32_t> Dates(const CTimeDataCell& axis) {
    const int32_t* dates = axis.GetDateData();
    return dates == nullptr ? std::vector<int32_t>{}
                            : std::vector<int32_t>(dates, dates + axis.GetDataCnt());
}

// An axis as the chart window builds one: the times newest first, total slots with blanks in
// front.
void Load(CTimeDataCell& axis, int32_t kind, std::vector<int32_t> times, int32_t total,
          int32_t term = 60) {
    axis.AddData(times.data(), static_cast<int32_t>(times.size()), 1, total);
    axis.SetTimeTerm(term);
    axis.SetTimeKind(kind);
    axis.SetBasicLackIndex();
}

TEST(CTimeDataCellTest, TableFromTheGenerator) {
    const std::vector<Case> cases = chart_cases::ReadCases("time_cases.csv");
    ASSERT_GT(cases.size(), 100u);
    int checked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("time_cases.csv line " + std::to_string(c.line) + ": " + c.function);
        CProperties options;
        CTimeDataCell axis;
        axis.SetPropPoint(&options);
        if (c.function == "CalcuTimeNeed") {
            options.m_nRealMode = c.Int(3);
            Load(axis, CTimeDataCell::kIntraday, {c.Int(0), 90000}, 5, c.Int(2));
            EXPECT_EQ(axis.CalcuTimeNeed(c.Int(1)), c.Int(4));
            EXPECT_EQ(axis.GetDayChanged(), c.Int(5));
        } else if (c.function == "GetCurTime") {
            EXPECT_EQ(axis.GetCurTime(c.Int(0), 0, c.Int(1), 0), c.Int(4));
        } else if (c.function == "GetEndTime") {
            EXPECT_EQ(axis.GetEndTime(c.Int(0), 0, c.Int(1), 0), c.Int(4));
        } else if (c.function == "CalcuDayNeed") {
            Load(axis, CTimeDataCell::kDaily, {c.Int(0)}, 3);
            EXPECT_EQ(axis.CalcuDayNeed(c.Int(1)), c.Int(4));
        } else if (c.function == "CalcuWeekNeed") {
            Load(axis, CTimeDataCell::kWeekly, {c.Int(0)}, 3);
            EXPECT_EQ(axis.CalcuWeekNeed(c.Int(1)), c.Int(4));
        } else if (c.function == "CalcuMonthNeed") {
            Load(axis, CTimeDataCell::kMonthly, {c.Int(0)}, 3);
            EXPECT_EQ(axis.CalcuMonthNeed(c.Int(1)), c.Int(4));
        } else {
            ADD_FAILURE() << "unknown function";
        }
        ++checked;
    }
    EXPECT_EQ(checked, static_cast<int>(cases.size()));
}

TEST(CTimeDataCellTest, TimeNeedWithoutBarsAndConversions) {
    CTimeDataCell empty;
    EXPECT_EQ(empty.CalcuTimeNeed(100000), 2);
    EXPECT_EQ(empty.GetLastRealTime(), 100000);

    CTimeDataCell axis;
    Load(axis, CTimeDataCell::kIntraday, {100000}, 3);
    EXPECT_EQ(axis.CalcuTimeNeed(100500), 5);
    EXPECT_EQ(axis.GetLastRealTime(), 100500);  // more than one bar: remembered
    axis.SetTimeTerm(-60);
    EXPECT_EQ(axis.CalcuTimeNeed(100500), -1);

    EXPECT_EQ(CTimeDataCell::ConvertSecUnit(100530), 36330);
    CTimeDataCell daily;
    daily.SetTimeKind(CTimeDataCell::kDaily);
    EXPECT_EQ(daily.ConvertY2k(991231), 19991231);
    EXPECT_EQ(daily.ConvertY2k(120101), 20120101);
    CTimeDataCell monthly;
    monthly.SetTimeKind(CTimeDataCell::kMonthly);
    EXPECT_EQ(monthly.ConvertY2k(1212), 201212);
    EXPECT_EQ(monthly.ConvertY2k(9912), 199912);
}

TEST(CTimeDataCellTest, LoadingPutsTheBlanksInFront) {
    CTimeDataCell axis;
    const int32_t times[] = {100200, 100100, 100000};
    EXPECT_EQ(axis.AddData(times, 3, 1, 5), 5);
    EXPECT_EQ(Slots(axis), (std::vector<int32_t>{kBlankSlot, kBlankSlot, 100200, 100100, 100000}));
    EXPECT_EQ(axis.GetFeedBlankCnt(), 2);
    const int32_t dates[] = {20240507, 20240507, 20240507};
    EXPECT_EQ(axis.AddDateData(dates, 3, 1, 5), 5);
    EXPECT_EQ(axis.GetFeedBlankCnt(), 2);
    // Without the blank request, or with more times than the total: the times alone.
    EXPECT_EQ(axis.AddData(times, 3, 0, 5), 3);
    EXPECT_EQ(axis.GetFeedBlankCnt(), 0);
    EXPECT_EQ(axis.AddData(times, 3, 1, 2), 3);
}

// One-minute bars on a price and a volume series sharing the main axis: the feed blanks are used
// up bar by bar and then moved, on the axis and on every cell alike.
class FeedBlankTest : public ::testing::TestWithParam<int32_t> {};

TEST_P(FeedBlankTest, BlanksAreUsedUpAndRegrownInStep) {
    const bool growth = GetParam() != 0;
    CProperties options;
    options.m_nDataReservedOpt = GetParam();
    CTimeDataCell axis;
    Load(axis, CTimeDataCell::kIntraday, {90200, 90100, 90000}, 6);  // 3 blanks, 3 bars
    axis.SetPropPoint(&options);
    axis.SetTotalFeedBlankCnt(4);

    CDataCell price;
    price.SetTimeDataCell(&axis);
    price.SetPropSavePlace(&options);
    const std::vector<std::vector<int32_t>> bars = {
        {10200, 10100, 10000}, {10500, 10400, 10300}, {9900, 9800, 9700}, {10210, 10110, 10010}};
    for (int32_t a = 0; a < 4; ++a) {
        price.AddData(bars[a].data(), 3, 0, a, 1, 6);
    }
    price.m_nDataArrayCnt = 4;
    price.m_nDataCnt = 6;
    CDataCell volume;
    volume.SetDataKind(CDataCell::kVolume);
    volume.SetTimeDataCell(&axis);
    volume.SetPropSavePlace(&options);
    const int32_t volumes[] = {30, 20, 10};
    volume.AddData(volumes, 3, 0, 0, 1, 6);
    volume.m_nDataArrayCnt = 1;
    volume.m_nDataCnt = 6;

    const std::vector<CDataCell*> cells = {&price, &volume};
    // Fifteen minutes of ticks, one every 20 seconds.
    for (int32_t minute = 3; minute < 18; ++minute) {
        for (int32_t second = 0; second < 60; second += 20) {
            const int32_t time = 90000 + minute * 100 + second;
            const int32_t close = 10000 + minute * 10 + second;
            chart_feed::FeedIntraday(
                axis, cells, time,
                {{&price, {close, close + 5, close - 5, close}}, {&volume, {1}}});
        }
        SCOPED_TRACE(minute);
        const int32_t newest = axis.GetFeedBlankCnt();
        ASSERT_EQ(price.GetArrayLength(0), axis.GetDataCnt());
        ASSERT_EQ(volume.GetArrayLength(0), axis.GetDataCnt());
        ASSERT_EQ(price.m_nDataCnt, axis.GetDataCnt());
        EXPECT_EQ(axis.GetTimeData()[newest], 90000 + minute * 100);
        EXPECT_EQ(price.GetData()[0][newest], 10000 + minute * 10);  // the first tick's open
        EXPECT_EQ(price.GetData()[1][newest], 10000 + minute * 10 + 45);
        EXPECT_EQ(price.GetData()[3][newest], 10000 + minute * 10 + 40);
        EXPECT_EQ(volume.GetData()[0][newest], 3);
        for (int32_t slot = 0; slot < newest; ++slot) {
            EXPECT_EQ(axis.GetTimeData()[slot], kBlankSlot);
            EXPECT_EQ(price.GetData()[3][slot], kBlankSlot);
        }
    }
    // 18 bars were shown and the blanks moved three times (at 9:06, 9:10 and 9:14); with growth
    // all bars stay, without it the axis keeps 6 slots and the oldest bars dropped off.
    if (growth) {
        EXPECT_EQ(axis.GetDataCnt(), 6 + 3 * 4);
        EXPECT_EQ(axis.GetTimeData()[axis.GetDataCnt() - 1], 90000);
        EXPECT_EQ(price.GetData()[3][axis.GetDataCnt() - 1], 10010);
    } else {
        EXPECT_EQ(axis.GetDataCnt(), 6);
        EXPECT_EQ(axis.GetTimeData()[5], 91200);
    }
    EXPECT_EQ(axis.GetFeedBlankCnt(), 0);
}

INSTANTIATE_TEST_SUITE_P(HistoryGrowth, FeedBlankTest, ::testing::Values(0, 1));

// With history growth the axis regrows its blanks in front of the times and dates again and
// again; every bar keeps its time and date across the reallocations and the room kept from
// them (guards the in-place growth of the axis's slots).
TEST(CTimeDataCellTest, RegrownBlanksKeepEveryTimeAndDate) {
    CProperties options;
    options.m_nDataReservedOpt = 1;
    CTimeDataCell axis;
    Load(axis, CTimeDataCell::kIntraday, {90100, 90000}, 3);
    const int32_t dates[] = {20240507, 20240507};
    axis.AddDateData(dates, 2, 1, 3);
    axis.SetDateDataUse(1);
    axis.SetMinTodayBase(20240507);
    axis.SetPropPoint(&options);
    axis.SetTotalFeedBlankCnt(3);
    // The slots as they should stand, newest first, built by inserting at the front.
    std::vector<int32_t> times = {kBlankSlot, 90100, 90000};
    for (int32_t minute = 2; minute < 60; ++minute) {
        const int32_t time = 90000 + minute * 100;
        ASSERT_EQ(axis.CalcuTimeNeed(time), 1) << minute;
        axis.AddRealTime(CTimeDataCell::kIntraday, time, 1, 0, 60, axis.GetDataCnt());
        if (times.front() != kBlankSlot) {
            times.insert(times.begin(), 3, kBlankSlot);
        }
        const auto newest =
            std::find_if(times.begin(), times.end(), [](int32_t t) { return t != kBlankSlot; });
        *(newest - 1) = time;
        ASSERT_EQ(Slots(axis), times) << minute;
        std::vector<int32_t> expectedDates(times.size(), 20240507);
        for (size_t slot = 0; slot < times.size() && times[slot] == kBlankSlot; ++slot) {
            expectedDates[slot] = kBlankSlot;
        }
        ASSERT_EQ(Dates(axis), expectedDates) << minute;
    }
    EXPECT_EQ(axis.GetTimeData()[axis.GetDataCnt() - 1], 90000);
}

TEST(CTimeDataCellTest, MovesWithTheTotalAsTheChartOptionsSay) {
    CProperties options;
    CTimeDataCell axis;
    Load(axis, CTimeDataCell::kIntraday, {100200, 100100, 100000}, 3);  // no blank left
    axis.SetPropPoint(&options);
    axis.SetTotalFeedBlankCnt(2);
    axis.SetFeedBlank(3);
    EXPECT_EQ(Slots(axis), (std::vector<int32_t>{kBlankSlot, kBlankSlot, 100200}));
    EXPECT_EQ(axis.GetFeedBlankCnt(), 2);
    axis.SetFeedBlankEx(3);
    EXPECT_EQ(Slots(axis),
              (std::vector<int32_t>{kBlankSlot, kBlankSlot, kBlankSlot, kBlankSlot, 100200}));
    EXPECT_EQ(axis.GetFeedBlankCnt(), 2);
}

// An axis shorter than the main one (its oldest slot stands before the main axis's end) grows
// when moved, its values at the new end behind the blanks; every cell on it grows alike.
TEST(CTimeDataCellTest, ShortAxisKeepsItsValuesAtTheNewEnd) {
    for (const int32_t growth : {0, 1}) {
        SCOPED_TRACE(growth);
        CProperties options;
        options.m_nDataReservedOpt = growth;
        CTimeDataCell axis;
        Load(axis, CTimeDataCell::kIntraday, {100200, 100100, 100000}, 3);
        axis.SetPropPoint(&options);
        axis.SetTotalFeedBlankCnt(5);
        CDataCell cell;
        cell.SetDataKind(CDataCell::kVolume);
        cell.SetTimeDataCell(&axis);
        cell.SetPropSavePlace(&options);
        const int32_t values[] = {7, 8, 9};
        cell.AddData(values, 3, 0, 0, 0, 0);
        cell.m_nDataArrayCnt = 1;
        cell.m_nDataCnt = 3;

        // Main axis of 5 slots: g = 5 - 2 - 1 = 2, below the total of 5.
        cell.SetRealData(1, 5);
        axis.AddRealTime(CTimeDataCell::kIntraday, 100300, 1, 0, 60, 5);
        // Grown by g, or with history growth by g and the total; the new bar never lands on
        // an old value.
        const int32_t grownBy = growth ? 2 + 5 : 2;
        ASSERT_EQ(axis.GetDataCnt(), 3 + grownBy);
        ASSERT_EQ(cell.GetArrayLength(0), 3 + grownBy);
        EXPECT_EQ(cell.m_nDataCnt, 3 + grownBy);
        const std::vector<int32_t> times = Slots(axis);
        EXPECT_EQ(std::vector<int32_t>(times.end() - 3, times.end()),
                  (std::vector<int32_t>{100200, 100100, 100000}));
        const int32_t* data = cell.GetData()[0];
        EXPECT_EQ(std::vector<int32_t>(data + grownBy, data + grownBy + 3),
                  (std::vector<int32_t>{7, 8, 9}));
        EXPECT_EQ(axis.GetLackEnd(), axis.GetDataCnt() - 1);
        EXPECT_EQ(axis.GetLackStart(), 0);
        EXPECT_EQ(axis.GetFeedBlankCnt(), growth ? 4 : 1);
        EXPECT_EQ(axis.GetTimeData()[axis.GetFeedBlankCnt()], 100300);
        EXPECT_EQ(data[axis.GetFeedBlankCnt()], 0);  // the new volume bar
    }
}

TEST(CTimeDataCellTest, MidnightRaisesTheDateOfTheFrontSlot) {
    CTimeDataCell axis;
    Load(axis, CTimeDataCell::kIntraday, {235900, 235800}, 2);
    const int32_t dates[] = {20241231, 20241231};
    axis.AddDateData(dates, 2, 1, 2);
    axis.SetDateDataUse(1);
    axis.SetMinTodayBase(20250101);
    axis.SetTotalFeedBlankCnt(1);
    ASSERT_EQ(axis.CalcuTimeNeed(30), 1);
    EXPECT_EQ(axis.GetDayChanged(), 1);
    axis.AddRealTime(CTimeDataCell::kIntraday, 30, 1, 0, 60, 2);
    EXPECT_EQ(Slots(axis), (std::vector<int32_t>{0, 235900}));
    EXPECT_EQ(Dates(axis), (std::vector<int32_t>{20250101, 20241231}));
    EXPECT_EQ(axis.GetDayChanged(), 0);
}

TEST(CTimeDataCellTest, DailyBarsTakeTheDate) {
    CTimeDataCell axis;
    Load(axis, CTimeDataCell::kDaily, {20240507, 20240506}, 3);
    axis.SetTotalFeedBlankCnt(1);
    ASSERT_EQ(axis.CalcuDayNeed(20240508), 1);
    EXPECT_EQ(axis.AddRealDay(CTimeDataCell::kDaily, 20240508, 1, 3), 0);
    EXPECT_EQ(Slots(axis), (std::vector<int32_t>{20240508, 20240507, 20240506}));
    EXPECT_EQ(axis.AddRealDay(CTimeDataCell::kDaily, 20240509, 1, 3), 1);  // moved first
    EXPECT_EQ(Slots(axis).back(), 20240507);
    EXPECT_EQ(axis.AddRealDay(CTimeDataCell::kDaily, 20240509, 0, 3), 0);
}

TEST(CTimeDataCellTest, MergeOutcomes) {
    struct Case {
        std::vector<int32_t> own;
        std::vector<int32_t> other;
        int32_t result;
        std::vector<int32_t> merged;
    };
    const Case cases[] = {
        {{20240510, 20240509, 20240508},
         {20240510, 20240509, 20240508},
         0,
         {20240510, 20240509, 20240508}},
        // This axis covers the other.
        {{20240510, 20240509, 20240508, 20240507},
         {20240509, 20240508},
         -1,
         {20240510, 20240509, 20240508, 20240507}},
        // The other covers this one: its times are taken.
        {{20240509, 20240508},
         {20240511, 20240509, 20240508, 20240507},
         -2,
         {20240511, 20240509, 20240508, 20240507}},
        // This starts newer, the other reaches further back: joined.
        {{20240512, 20240511, 20240510},
         {20240511, 20240510, 20240509},
         -3,
         {20240512, 20240511, 20240510, 20240509}},
        // The other starts newer, this reaches further back: joined the other way.
        {{20240510, 20240509, 20240508},
         {20240512, 20240511, 20240510},
         -3,
         {20240512, 20240511, 20240510, 20240509, 20240508}},
        // No common slot: left as it was.
        {{20240512, 20240511, 20240510}, {20240509, 20240508}, -3, {20240512, 20240511, 20240510}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.own) + " + " + ::testing::PrintToString(c.other));
        CTimeDataCell own;
        Load(own, CTimeDataCell::kDaily, c.own, 0);
        CTimeDataCell other;
        Load(other, CTimeDataCell::kDaily, c.other, 0);
        EXPECT_EQ(own.MergeTimeData(&other), c.result);
        EXPECT_EQ(Slots(own), c.merged);
        EXPECT_EQ(own.GetDataCnt(), static_cast<int32_t>(c.merged.size()));
        EXPECT_EQ(own.GetLackEnd(), own.GetDataCnt() - 1);
    }
}

TEST(CTimeDataCellTest, MergeWithDatesMatchesTheSlotsDateAndTime) {
    CTimeDataCell own;
    Load(own, CTimeDataCell::kIntraday, {100200, 100100, 100000}, 0);
    const int32_t ownDates[] = {20240508, 20240508, 20240508};
    own.AddDateData(ownDates, 3, 0, 0);
    own.SetDateDataUse(1);
    CTimeDataCell other;
    // The same time of day a day earlier does not match; the join is at 10:01 on the 8th.
    Load(other, CTimeDataCell::kIntraday, {100100, 100000, 100200}, 0);
    const int32_t otherDates[] = {20240508, 20240508, 20240507};
    other.AddDateData(otherDates, 3, 0, 0);
    other.SetDateDataUse(1);
    EXPECT_EQ(own.MergeTimeData(&other), -3);
    EXPECT_EQ(Slots(own), (std::vector<int32_t>{100200, 100100, 100000, 100200}));
    EXPECT_EQ(Dates(own), (std::vector<int32_t>{20240508, 20240508, 20240508, 20240507}));
}

TEST(CTimeDataCellTest, LookupByTime) {
    CTimeDataCell axis;
    Load(axis, CTimeDataCell::kIntraday, {100300, 199900, 100100, 100000}, 6);
    const int32_t dates[] = {20240508, 20240508, 20240508, 20240508};
    axis.AddDateData(dates, 4, 1, 6);
    EXPECT_EQ(axis.GetTimeDataIndex(100100, 0, false), 4);
    EXPECT_EQ(axis.GetTimeDataIndex(100100, 20240507, false), 4);
    EXPECT_EQ(axis.GetTimeDataIndex(999999, 0, false), -1);

    axis.SetDateDataUse(1);
    EXPECT_EQ(axis.GetTimeDataIndex(100100, 20240507, true), -1);
    EXPECT_EQ(axis.GetTimeDataIndex(100100, 20240508, true), 4);
    axis.SetXScale(5.0f, 0, 6);  // everything visible
    // Positions count from the oldest bar: 10:00 is 0, 10:01 is 1, 10:03 is 3.
    EXPECT_EQ(axis.GetIndexByTime(20240508, 100130), 1);
    EXPECT_EQ(axis.GetIndexByTime(20240508, 100000), 0);
    EXPECT_EQ(axis.GetIndexByTime(20240508, 100330), 3);
    EXPECT_EQ(axis.GetIndexByTime(20240508, 100400), -1);  // after the newest bar's end
    EXPECT_EQ(axis.GetIndexByTime(20240509, 90000), -1);   // a later day
    EXPECT_EQ(axis.GetIndexByTime(20240508, 95959), -1);   // before the window
    axis.SetXScale(5.0f, 3, 3);                            // only the three newest slots
    EXPECT_EQ(axis.GetIndexByTime(20240508, 100000), -1);

    CTimeDataCell daily;
    Load(daily, CTimeDataCell::kDaily, {20240510, 20240508, 20240507}, 4);
    daily.SetXScale(5.0f, 0, 4);
    EXPECT_EQ(daily.GetIndexByTime(20240509, 0), 1);
    EXPECT_EQ(daily.GetIndexByTime(20240510, 0), 2);
    EXPECT_EQ(daily.GetIndexByTime(20240511, 0), -1);
    EXPECT_EQ(daily.GetIndexByTime(20240501, 0), -1);

    CTimeDataCell ticks;
    Load(ticks, CTimeDataCell::kTick, {100000}, 1);
    EXPECT_EQ(ticks.GetIndexByTime(20240508, 100000), -1);
}

TEST(CTimeDataCellTest, LackIndexesInTheMainAxis) {
    CTimeDataCell main;
    Load(main, CTimeDataCell::kDaily, {20240510, 20240509, 20240508, 20240507}, 0);
    CTimeDataCell part;
    Load(part, CTimeDataCell::kDaily, {20240509, 20240508}, 0);
    part.CalcuLack(&main);
    EXPECT_EQ(part.GetLackStart(), 1);
    EXPECT_EQ(part.GetLackEnd(), 2);
    CTimeDataCell stranger;
    Load(stranger, CTimeDataCell::kDaily, {20240601}, 0);
    stranger.CalcuLack(&main);
    EXPECT_EQ(stranger.GetLackStart(), -1);
    EXPECT_EQ(stranger.GetLackEnd(), -1);
    part.CalcuLack(nullptr);
    EXPECT_EQ(part.GetLackStart(), -1);
}

TEST(CTimeDataCellTest, EqualVolumeLayout) {
    CTimeDataCell axis;
    // Two blanks, then bars with volumes 10, 99999999 (a gap), 30, 60 from the newest.
    Load(axis, CTimeDataCell::kDaily, {20240510, 20240509, 20240508, 20240507}, 6);
    const int32_t volume[] = {kBlankSlot, kBlankSlot, 10, kBlankSlot, 30, 60};

    // The four bars over 100 pixels: 60, gap, 30, 10 from the oldest.
    axis.CaluEquiVolXScale(volume, 0, 4, 100);
    const int32_t* left = axis.GetEquiLeft();
    const int32_t* right = axis.GetEquiRight();
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(left[5], 0);
    EXPECT_EQ(right[5], 60);
    EXPECT_EQ(left[4], 60);
    EXPECT_EQ(right[4], 90);
    EXPECT_EQ(left[3], 90);  // the gap takes no width
    EXPECT_EQ(right[3], 90);
    EXPECT_EQ(right[2], 100);  // the newest bar ends at the full width

    // A window reaching two slots into the blanks gives up their share of the width.
    axis.CaluEquiVolXScale(volume, 2, 4, 100);
    EXPECT_EQ(right[2], 50);

    // Nothing to lay out.
    axis.CaluEquiVolXScale(volume, -1, 4, 100);
    axis.CaluEquiVolXScale(volume, 6, 4, 100);
    EXPECT_EQ(right[2], 50);
    const int32_t nothing[] = {kBlankSlot, kBlankSlot, 0, kBlankSlot, 0, 0};
    axis.CaluEquiVolXScale(nothing, 0, 4, 100);
    EXPECT_EQ(right[2], 50);
    axis.ReleaseEquiVolBuffer();
    EXPECT_EQ(axis.GetEquiRight(), nullptr);
}

TEST(CTimeDataCellTest, DataWindowRows) {
    CProperties options;
    CTimeDataCell axis;
    Load(axis, CTimeDataCell::kIntraday, {100200, 100100}, 4);  // blanks at 0 and 1
    const int32_t dates[] = {20240508, 20240507};
    axis.AddDateData(dates, 2, 1, 4);
    axis.SetDateDataUse(1);
    axis.SetPropPoint(&options);

    CSearchDataList rows;
    axis.GetSearchInfo(3, &rows);
    axis.GetSearchInfo(0, &rows);  // two slots beyond the newest bar
    axis.GetSearchInfo(-1, &rows);
    axis.GetSearchInfo(4, &rows);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->label, "日付");
    EXPECT_EQ(rows[0]->timeKind, 1);
    EXPECT_EQ(rows[0]->value, 507 * 1000000 + 100100);
    EXPECT_EQ(rows[0]->date, 240507);
    EXPECT_EQ(rows[0]->unit, 0);
    EXPECT_EQ(rows[1]->value, 508 * 1000000 + 100200);
    EXPECT_EQ(rows[1]->unit, 2);

    // With an Ichimoku of shift 2 shown, rows reach one slot beyond the newest bar.
    options.m_nIchimokuCnt = 1;
    options.m_nIchimokuShift = 2;
    rows.clear();
    axis.GetSearchInfo(1, &rows);
    axis.GetSearchInfo(0, &rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->unit, 1);

    rows.clear();
    axis.GetSearchDataList(&rows);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->label, "日付");
    EXPECT_EQ(rows[0]->values, axis.GetDateData());
    EXPECT_EQ(rows[1]->label, "時間");
    EXPECT_EQ(rows[1]->values, axis.GetTimeData());
    EXPECT_EQ(rows[1]->valueCount, 4);
    EXPECT_EQ(rows[1]->unit, 1);

    CTimeDataCell daily;
    Load(daily, CTimeDataCell::kDaily, {20240510}, 1);
    rows.clear();
    daily.GetSearchDataList(&rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->label, "日付");
    rows.clear();
    CTimeDataCell().GetSearchDataList(&rows);
    EXPECT_TRUE(rows.empty());
}

TEST(CTimeDataCellTest, DrawsThroughItsDrawer) {
    RecordingTimeDrawer* drawer = nullptr;
    ScopedTimeDrawerFactory factory([&drawer] {
        auto made = std::make_unique<RecordingTimeDrawer>();
        drawer = made.get();
        return made;
    });
    CProperties options;
    CTimeDataCell axis;
    Load(axis, CTimeDataCell::kIntraday, {100000}, 2);
    std::vector<uint32_t> grid;
    axis.DrawTime({0, 0, 10, 10}, nullptr, nullptr, nullptr, 1, 2, 3, grid, nullptr);  // no drawer
    axis.CreateTime();
    ASSERT_NE(drawer, nullptr);
    EXPECT_EQ(axis.GetTimeDrawer(), drawer);
    axis.SetPropPoint(&options);
    drawer->gridToReturn = {15, 30};
    axis.DrawTime({0, 300, 500, 318}, nullptr, nullptr, nullptr, 0x252525, 0x828080, 0xFFFFFF, grid,
                  nullptr);
    ASSERT_EQ(drawer->calls.size(), 1u);
    const RecordingTimeDrawer::Call& call = drawer->calls[0];
    EXPECT_EQ(call.timeRect, (platform::ui::Rect{0, 300, 500, 318}));
    EXPECT_EQ(call.backColor, 0x252525u);
    EXPECT_EQ(call.frameColor, 0x828080u);
    EXPECT_EQ(call.textColor, 0xFFFFFFu);
    EXPECT_EQ(call.timeDataCell, &axis);
    EXPECT_EQ(call.properties, &options);
    EXPECT_EQ(grid, (std::vector<uint32_t>{15, 30}));

    // A copy holds its own arrays and no drawer.
    const CTimeDataCell copy(axis);
    EXPECT_EQ(copy.GetTimeDrawer(), nullptr);
    EXPECT_NE(copy.GetTimeData(), axis.GetTimeData());
    EXPECT_EQ(Slots(copy), Slots(axis));
    axis.Initialize();
    EXPECT_EQ(axis.GetTimeDrawer(), nullptr);
    EXPECT_EQ(axis.GetDataCnt(), 0);
    EXPECT_EQ(Slots(copy).size(), 2u);
}

TEST(CTimeDataCellTest, AssignmentCopiesTimesAndDatesInUse) {
    CTimeDataCell source;
    Load(source, CTimeDataCell::kIntraday, {100100, 100000}, 3, 300);
    const int32_t dates[] = {20240508, 20240508};
    source.AddDateData(dates, 2, 1, 3);
    source.SetDateDataUse(1);
    source.SetTotalFeedBlankCnt(7);
    CTimeDataCell target;
    target = source;
    EXPECT_EQ(Slots(target), Slots(source));
    EXPECT_EQ(Dates(target), Dates(source));
    EXPECT_EQ(target.GetTimeTerm(), 300);
    EXPECT_EQ(target.GetTimeKind(), CTimeDataCell::kIntraday);
    EXPECT_EQ(target.GetFeedBlankCnt(), 1);
    EXPECT_EQ(target.GetTotalFeedBlankCnt(), 7);
    EXPECT_EQ(target.GetLackEnd(), 0);  // not copied
}

TEST(CTimeDataCellTest, ReferenceCount) {
    CTimeDataCell axis;
    EXPECT_EQ(axis.AddReference(), 1u);
    EXPECT_EQ(axis.AddReference(), 2u);
    EXPECT_EQ(axis.ReleaseReference(), 1u);
    EXPECT_EQ(axis.ReleaseReference(), 0u);
    EXPECT_EQ(axis.ReleaseReference(), 0u);
}

}  // namespace time_data_cell_test
