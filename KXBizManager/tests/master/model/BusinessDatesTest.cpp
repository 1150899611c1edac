/*
 * Checks the date helpers as pure text and calendar functions, with no broker or bridge session.
 * Stored front dates are eight-digit strings that get sliced, turned into a CKXDateTime or stepped
 * back one day, and the caller supplies the value to use when nothing is stored. The last two
 * tests pin the CKXDateTime rules behind this: an impossible date becomes an invalid value instead
 * of rolling over.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "KXBizManager/master/BusinessDates.h"

namespace {

TEST(BusinessDates, FrontDateForms) {
    EXPECT_EQ(FormatFrontDate("20240301"), "2024/03/01");
    EXPECT_EQ(FormatFrontDate(""), "//");
    // The text is cut by position, not parsed: "20240" yields "2024", "0" and an empty day, and
    // both slashes stay.
    EXPECT_EQ(FormatFrontDate("20240"), "2024/0/");

    const CKXDateTime given(2024, 5, 6, 7, 8, 9);
    EXPECT_EQ(FrontDateAt0000("", given), given);
    EXPECT_EQ(FrontDateAt0000("20240229", given), CKXDateTime(2024, 2, 29, 0, 0, 0));
    // 2023 has no 29 February. The fallback replaces only an empty string, so a bad date comes
    // back invalid.
    EXPECT_FALSE(FrontDateAt0000("20230229", given).IsValid());
}

TEST(BusinessDates, ServerTimeText) {
    // Seconds are cut, not rounded: 09:05:59 shows as 09:05.
    EXPECT_EQ(FormatServerTime(CKXDateTime(2024, 3, 1, 9, 5, 59)), "2024/03/01 09:05");
    // Before the server time is set, the stored value is invalid and shows -1 everywhere.
    EXPECT_EQ(FormatServerTime(CKXDateTime(0, 0, 0, 0, 0, 0)), "-1/-1/-1 -1:-1");
    EXPECT_TRUE(CKXDateTime::Now().IsValid());
}

TEST(BusinessDates, NewsFromDateIsTheDayBefore) {
    struct Case {
        const char* stored;
        const char* expected;
    } const cases[] = {
        {"20240301", "20240229"},  // leap year
        {"20230301", "20230228"},
        {"20240101", "20231231"},  // year boundary
        {"20241015", "20241014"},
        {"", "20240228"},          // nothing stored: the previous front date unchanged
        {"2024abcd", "20240228"},  // no real day: the previous front date
    };
    for (const auto& c : cases)
        EXPECT_EQ(NewsFromDate(c.stored, "20240228"), c.expected) << c.stored;
}

TEST(BusinessDates, DateTimeValidity) {
    EXPECT_FALSE(CKXDateTime().IsValid());
    EXPECT_EQ(CKXDateTime().GetYear(), -1);
    EXPECT_FALSE(CKXDateTime(2024, 13, 1, 0, 0, 0).IsValid());
    EXPECT_FALSE(CKXDateTime(2024, 4, 31, 0, 0, 0).IsValid());
    EXPECT_FALSE(CKXDateTime(2024, 4, 1, 24, 0, 0).IsValid());
    EXPECT_EQ(CKXDateTime(2024, 12, 31, 23, 0, 0).AddDays(1), CKXDateTime(2025, 1, 1, 23, 0, 0));
    // The day after the last day of year 9999 is out of range.
    EXPECT_FALSE(CKXDateTime(9999, 12, 31, 0, 0, 0).AddDays(1).IsValid());
}

TEST(BusinessDates, DateTimeAsBrokenDownTime) {
    const std::tm tm = CKXDateTime(2024, 2, 29, 13, 5, 9).ToTm();
    char text[32];
    ASSERT_NE(0u, std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm));
    EXPECT_STREQ("2024-02-29 13:05:09", text);
}

}  // namespace
