// The chart's key in the saved-trend map.
#include "Scr3002/trend/TrendKey.h"

#include <gtest/gtest.h>

namespace {

// The pair is padded with spaces or cut to nine characters; two digits for the period class and
// three for the minutes follow. So 240 ends in 01240 and 101 in 02000, while data 0 or 2000 gives
// an empty key.
TEST(TrendKeyTest, PairPeriodAndMinutes) {
    struct Case {
        const char* pair;
        int32_t data;
        const char* key;
    };
    const Case cases[] = {
        {"USD/JPY", 200, "USD/JPY  00000"},
        {"USD/JPY", 1, "USD/JPY  01001"},
        {"USD/JPY", 5, "USD/JPY  01005"},
        {"EUR/USD", 240, "EUR/USD  01240"},
        {"EUR/USD", 101, "EUR/USD  02000"},
        {"EUR/USD", 107, "EUR/USD  03000"},
        {"EUR/USD", 130, "EUR/USD  04000"},
        {"LONGPAIRNAME", 101, "LONGPAIRN02000"},
        {"USD/JPY", 2000, ""},
        {"USD/JPY", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(scr3002::ChartTrendKey(c.pair, c.data), c.key);
    }
}

}  // namespace
