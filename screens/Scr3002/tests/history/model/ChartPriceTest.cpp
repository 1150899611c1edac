// Price texts of the chart service scaled by 100 in exact integers; the single-precision
// product these replace is checked to differ on the same texts, so the table covers real
// rounding faults.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "Scr3002/history/ChartPrice.h"

namespace {

using namespace scr3002;

struct PriceCase {
    const char* text;
    std::optional<int32_t> scaled;
};

TEST(ChartPrice, TextsScaleExactly) {
    const PriceCase cases[] = {
        {"150123", 15012300},
        {"1234567", 123456700},
        {"1.10234", 110},
        {"110.5", 11050},
        {" 98 ", 9800},
        {"-12.349", -1234},
        {"0", 0},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"1.2.3", std::nullopt},
        {"99999999999", std::nullopt},
        {".", std::nullopt},
    };
    for (const PriceCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.scaled, ScaleChartPrice(c.text));
    }
}

// The single-precision product gets these wrong; the exact scaling does not.
TEST(ChartPrice, SinglePrecisionWouldLoseTheLastDigits) {
    for (const char* text : {"1234567", "16777217", "9876543"}) {
        SCOPED_TRACE(text);
        const float single = static_cast<float>(std::atof(text));
        const auto truncated = static_cast<int32_t>(single * 100.0f);
        const int32_t exact = std::atoi(text) * 100;
        EXPECT_NE(exact, truncated);
        EXPECT_EQ(exact, ScaleChartPrice(text));
    }
}

TEST(ChartPrice, Divisors) {
    EXPECT_EQ(100, ChartPriceDivisor(0));
    EXPECT_EQ(100000, ChartPriceDivisor(3));
    EXPECT_EQ(1000000000, ChartPriceDivisor(7));
    EXPECT_EQ(1000000000, ChartPriceDivisor(12));
}

}  // namespace
