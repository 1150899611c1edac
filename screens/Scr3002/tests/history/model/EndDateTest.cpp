// The end date's text form and the rule that a day, week or month chart ending before today
// takes no real time.
#include "Scr3002/history/EndDate.h"

#include <gtest/gtest.h>

namespace {

// Formats and parses end dates as fixed-width, zero-padded texts, then passes such texts to the
// real-time rule together with a period number and today's date. The period number decides first:
// an end date matters only for the periods that PeriodHasEndDate accepts.
TEST(EndDateTest, TextRoundTripAndMalformedTexts) {
    EXPECT_EQ("2026/03/05", scr3002::EndDateText({2026, 3, 5}));
    const std::optional<scr3002::CalendarDate> date = scr3002::EndDateOf("2026/12/31");
    ASSERT_TRUE(date);
    EXPECT_EQ("2026/12/31", scr3002::EndDateText(*date));
    // Nothing is trimmed or repaired: a missing zero, another separator, a trailing blank or a
    // month or day out of range each gives no date.
    for (const char* bad : {"", "2026/3/05", "2026-03-05", "2026/13/01", "2026/00/10", "20x6/03/05",
                            "2026/03/05 ", "2026/03/32"})
        EXPECT_FALSE(scr3002::EndDateOf(bad)) << bad;
}

TEST(EndDateTest, OnlyDayWeekAndMonthChartsEndingBeforeTodayRefuseRealTime) {
    struct Case {
        int32_t data;
        const char* end;
        bool takes;
    };
    const char* today = "2026/03/05";
    // Today itself still takes real time: a daily chart ending 2026/03/05 does, one ending
    // 2026/03/04 does not. Five-minute bars do even with an end date a year back.
    const Case cases[] = {
        {101, "2026/03/04", false}, {107, "2025/12/31", false}, {130, "2026/02/28", false},
        {101, "2026/03/05", true},  {101, "2026/03/06", true},  {200, "2026/03/01", true},
        {1, "2026/03/01", true},    {5, "2025/01/01", true},    {240, "2026/03/04", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.takes, scr3002::TakesRealTime(c.data, c.end, today)) << c.data << " " << c.end;
    for (int32_t data : {101, 107, 130})
        EXPECT_TRUE(scr3002::PeriodHasEndDate(data));
    for (int32_t data : {200, 1, 5, 15, 30, 60, 120, 240})
        EXPECT_FALSE(scr3002::PeriodHasEndDate(data));
}

}  // namespace
