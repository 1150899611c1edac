// The trend-line information page's arithmetic: price texts, price steps and date steps.
#include <gtest/gtest.h>

#include <vector>

#include "ChartEngineEx/dialogs/TrendPageModel.h"

namespace {

using trendpages::StepDecimalText;
using trendpages::StepTrendPoint;
using trendpages::TrendDateAxis;

// The text is first brought to the given number of decimals and then moved by one unit of the last
// place. Extra digits are cut, not rounded: "12.345" with 2 decimals becomes 12.34 and a step down
// gives "12.33".
TEST(TrendPageModel, PriceSpinStepsTheLastDecimal) {
    struct Case {
        const char* text;
        int32_t decimals, delta;
        const char* stepped;
    };
    // Steps down stop at zero. A delta of 0 counts as a step up, so "9" with 1 decimal gives
    // "9.1", and a negative number of decimals is treated as 0.
    const Case cases[] = {
        {"0.000", 3, 1, "0.001"},
        {"1.2", 3, 1, "1.201"},
        {"0.000", 3, -1, "0.000"},
        {"0", 3, -1, "0.000"},
        {"12.345", 2, -1, "12.33"},
        {"", 2, 1, "0.01"},
        {"0.999", 3, 1, "1.000"},
        {"9", 1, 0, "9.1"},
        // With 0 decimals the text has no point after it (it showed "6." once).
        {"5", 0, 1, "6"},
        {"5.", 0, 1, "6"},
        {"0", 0, -1, "0"},
        {"7", -1, 1, "8"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.stepped, StepDecimalText(c.text, c.decimals, c.delta))
            << c.text << " decimals " << c.decimals << " delta " << c.delta;
}

TEST(TrendPageModel, PriceTextsRoundToTheNearestUnit) {
    struct Case {
        const char* text;
        int32_t mask, stored;
    };
    // "1.201" x 1000 is 1200.9999999999998 as a double: truncating it lost one unit.
    const Case cases[] = {
        {"1.201", 1000, 1201}, {"1.15", 100, 115}, {"2.5", 100, 250}, {"abc", 100, 0},
        {"", 1000, 0},         {"12", -1, 12},     {"3", 0, 3}};
    // Text that is not a number gives 0, and a multiplier of 0 or -1 works like 1, so "12" stays
    // 12.
    for (const Case& c : cases)
        EXPECT_EQ(c.stored, trendpages::TrendPriceData(c.text, c.mask)) << c.text;
    EXPECT_EQ("1.201", trendpages::TrendPriceText(1201, 1000, 3));
    // In the other direction a negative multiplier or a negative number of decimals gives a plain
    // "0" instead of a scaled price.
    EXPECT_EQ("0", trendpages::TrendPriceText(1201, -1, 3));
    EXPECT_EQ("0", trendpages::TrendPriceText(1201, 1000, -1));
}

// The three groups together cover the kinds 1 to 28 once each, and 15 is the only one with three
// points.
TEST(TrendPageModel, PointsPerKind) {
    for (int32_t kind : {3, 4, 5, 6, 11, 12, 13, 25, 26, 27, 28})
        EXPECT_EQ(1, trendpages::TrendPagePointCount(kind)) << kind;
    for (int32_t kind : {1, 2, 7, 8, 9, 10, 14, 16, 17, 18, 19, 20, 21, 22, 23, 24})
        EXPECT_EQ(2, trendpages::TrendPagePointCount(kind)) << kind;
    EXPECT_EQ(3, trendpages::TrendPagePointCount(15));
}

// Bars given oldest first; the axis holds them newest first as the chart does.
struct Bars {
    // The declaration order matters: dates takes its length from times, so times must be
    // initialised first. The axis points into both vectors, so it is valid only while this object
    // lives, and a copy's axis would still point at the original.
    std::vector<int32_t> times, dates;
    TrendDateAxis axis;
    Bars(std::vector<int32_t> oldestTimes, int32_t date, int32_t kind)
        : times(oldestTimes.rbegin(), oldestTimes.rend()), dates(times.size(), date) {
        axis = {times.data(), dates.data(), static_cast<int32_t>(times.size()), kind};
    }
};

// Just the stamp of one point is filled in, so a step has to find the starting bar from the stamp.
CTrendInfo ToolAt(const char* stamp, int32_t point = 1) {
    CTrendInfo info;
    info.kind = trendkind::kTrendLine;
    info.dateTime[static_cast<size_t>(point)] = stamp;
    return info;
}

// Counted from the oldest, bars 1 to 3 share the second 09:00:01. A step forward must leave the
// whole run and land on bar 4, and the step back from there lands on bar 3, the newest of the run.
TEST(TrendPageModel, TickDateStepsPassARunOfEqualSeconds) {
    Bars bars({90000, 90001, 90001, 90001, 90002}, 20261215, 0);
    CTrendInfo info = ToolAt("20261215090001");
    std::string text;
    ASSERT_TRUE(StepTrendPoint(info, 1, 1, bars.axis, &text));
    EXPECT_EQ(4, info.barIndex[1]);
    EXPECT_EQ("20261215090002", info.dateTime[1]);
    EXPECT_EQ("09:00:02", text);
    ASSERT_TRUE(StepTrendPoint(info, 1, -1, bars.axis, &text));
    EXPECT_EQ(3, info.barIndex[1]);
    EXPECT_EQ("20261215090001", info.dateTime[1]);
}

TEST(TrendPageModel, TickDateStepTowardTheOldestBarMovesOneBar) {
    // Only the oldest bar is earlier than the run the point sits in: one bar back.
    Bars bars({90000, 90001, 90001}, 20261215, 0);
    CTrendInfo info = ToolAt("20261215090001");
    std::string text;
    // The point sits in the run of bars 1 and 2, so the step back must reach bar 0, the last one
    // available.
    ASSERT_TRUE(StepTrendPoint(info, 1, -1, bars.axis, &text));
    EXPECT_EQ(0, info.barIndex[1]);
    EXPECT_EQ("20261215090000", info.dateTime[1]);
    EXPECT_EQ("09:00:00", text);
    // A run at the oldest bar: a step forward leaves the run, a step back has no bar.
    Bars start({90000, 90000, 90001}, 20261215, 0);
    CTrendInfo first = ToolAt("20261215090000");
    ASSERT_TRUE(StepTrendPoint(first, 1, 1, start.axis, &text));
    // Bars 0 and 1 share a second, so the next different time is bar 2.
    EXPECT_EQ(2, first.barIndex[1]);
    CTrendInfo oldest = ToolAt("20261215090000");
    EXPECT_FALSE(StepTrendPoint(oldest, 1, -1, start.axis, &text));
}

TEST(TrendPageModel, DayMonthStepsAndTheEnds) {
    Bars days({20261211, 20261214, 20261215}, 0, 2);
    // Day bars carry the full date in times, so the separate dates are not needed.
    days.axis.dates = nullptr;
    CTrendInfo info = ToolAt("20261214000000", 0);
    std::string text;
    ASSERT_TRUE(StepTrendPoint(info, 0, 1, days.axis, &text));
    EXPECT_EQ(2, info.barIndex[0]);
    EXPECT_EQ("20261215000000", info.dateTime[0]);
    EXPECT_EQ("2026/12/15", text);
    // A step past either end returns false and leaves the point alone, so its bar index is still 2
    // and, in the oldest-bar case below, its stamp is unchanged.
    EXPECT_FALSE(StepTrendPoint(info, 0, 1, days.axis, &text));  // past the newest bar
    EXPECT_EQ(2, info.barIndex[0]);
    CTrendInfo oldest = ToolAt("20261211000000", 0);
    EXPECT_FALSE(StepTrendPoint(oldest, 0, -1, days.axis, &text));
    EXPECT_EQ("20261211000000", oldest.dateTime[0]);

    // Month bars have 00 as their day, and the stamp keeps it: stepping back from 20261100 gives
    // 20261000 followed by six zeros.
    Bars months({20261000, 20261100, 20261200}, 0, 4);
    months.axis.dates = nullptr;
    CTrendInfo monthly = ToolAt("20261100000000");
    ASSERT_TRUE(StepTrendPoint(monthly, 1, -1, months.axis, &text));
    EXPECT_EQ(0, monthly.barIndex[1]);
    EXPECT_EQ("20261000000000", monthly.dateTime[1]);
}

}  // namespace
