// The search row's texts: the date codes, the From/To order check and the time label.
#include "KXCommonLib/kit/ListSearchTexts.h"

#include <gtest/gtest.h>

TEST(ListSearchTexts, FromAfterToIsRefusedAndEveryOtherPairIsNot) {
    struct Case {
        const char* from;
        const char* to;
        bool reversed;
    };
    const Case cases[] = {
        {"20240302", "20240301", true},  {"20240301", "20240301", false},
        {"20231231", "20240101", false}, {"20240101", "20231231", true},
        {"", "20240101", false},  // an empty code counts as 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.reversed, ListDatesReversed(c.from, c.to)) << c.from << " > " << c.to;
    EXPECT_EQ("20240305", ListDateCode(2024, 3, 5));
}

TEST(ListSearchTexts, TheTimeLabelPadsEveryFieldButTheYear) {
    std::tm time{};
    time.tm_year = 124;
    time.tm_mon = 0;
    time.tm_mday = 9;
    time.tm_hour = 7;
    time.tm_min = 5;
    time.tm_sec = 3;
    EXPECT_EQ("2024/01/09 07:05:03現在", ListTimeLabelText(time));
}
