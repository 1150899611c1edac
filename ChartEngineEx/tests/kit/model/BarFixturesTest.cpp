// The bar fixtures hold what the chart tests rely on: newest first, the midnight crossing with
// its market-close slots and gap, New Year in the day and week series, and volume everywhere.
#include <gtest/gtest.h>

#include <algorithm>

#include "kit/model/BarFixtures.h"

namespace {

using chart_bars::ReadBars;

TEST(BarFixturesTest, EveryKindIsThereNewestFirstWithVolume) {
    for (const char* name : {"ticks", "minutes", "days", "weeks", "months"}) {
        const auto bars = ReadBars(name);
        ASSERT_GT(bars.size(), 10u) << name;
        for (size_t i = 0; i < bars.size(); ++i) {
            EXPECT_GT(bars.volume[i], 0) << name << ' ' << i;
            EXPECT_LE(bars.low[i], std::min(bars.open[i], bars.close[i])) << name << ' ' << i;
            EXPECT_GE(bars.high[i], std::max(bars.open[i], bars.close[i])) << name << ' ' << i;
        }
        EXPECT_GE(bars.date.front(), bars.date.back()) << name;
    }
}

TEST(BarFixturesTest, MinutesCrossMidnightWithCloseSlotsAndAGap) {
    const auto bars = ReadBars("minutes");
    ASSERT_EQ(bars.size(), 27u);
    EXPECT_EQ(bars.time.front(), 999900);
    EXPECT_EQ(bars.date.front(), 20261215);
    EXPECT_EQ(bars.time.back(), 235000);
    EXPECT_EQ(bars.date.back(), 20261214);
    const auto close = std::find(bars.time.begin(), bars.time.end(), 199900);
    ASSERT_NE(close, bars.time.end());
    EXPECT_EQ(bars.date[close - bars.time.begin()], 20261214);
    EXPECT_EQ(*(close - 1), 0);  // the new day's first bar follows the close slot
    const auto afterGap = std::find(bars.time.begin(), bars.time.end(), 1500);
    ASSERT_NE(afterGap, bars.time.end());
    EXPECT_EQ(*(afterGap + 1), 900);
}

TEST(BarFixturesTest, DaysAndWeeksCrossNewYear) {
    for (const char* name : {"days", "weeks"}) {
        const auto bars = ReadBars(name);
        EXPECT_GE(bars.date.front(), 20270101) << name;
        EXPECT_LT(bars.date.back(), 20270101) << name;
    }
    const auto days = ReadBars("days");
    EXPECT_EQ(std::count(days.date.begin(), days.date.end(), 20270101), 0);
    const auto months = ReadBars("months");
    EXPECT_EQ(months.date.back(), 202601);
    EXPECT_EQ(months.date.front(), 202703);
}

}  // namespace
