// The calculation object's shared rules: rounding and the searches for extremes that skip the
// no-value markers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "ChartEngineEx/calc/CCalculater.h"

namespace calculater_test {

constexpr int32_t kEmpty = 99999999;
constexpr int32_t kNone = 2147483647;
constexpr int32_t kLowest = -2147483647 - 1;

TEST(CCalculaterTest, RoundsHalvesAwayFromZero) {
    const struct {
        double x;
        int32_t rounded;
    } cases[] = {
        {2.5, 3},         {-2.5, -3},         {0.4999, 0},      {-0.4999, 0}, {0.5, 1},
        {-0.5, -1},       {1.49, 1},          {-1.51, -2},      {0.0, 0},     {-0.0, 0},
        {12345.5, 12346}, {1e12, 2147483647}, {-1e12, kLowest},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CCalculater::Round(c.x), c.rounded) << c.x;
    }
    EXPECT_EQ(CCalculater::Round(std::nan("")), 0);
}

TEST(CCalculaterTest, ExtremesSkipTheMarkers) {
    struct Case {
        std::vector<int32_t> values;
        int32_t useExcluded;
        int32_t excluded;
        int32_t max;
        int32_t min;
    };
    const Case cases[] = {
        {{kEmpty, kNone}, 0, 0, kLowest, kNone},
        {{5, 7, kEmpty}, 1, 7, 5, 5},
        {{5, 7, kEmpty}, 0, 7, 7, 5},
        {{kEmpty, -3, kNone, 12, 4}, 0, 0, 12, -3},
        {{kNone, kEmpty, -8}, 0, 0, -8, -8},
        {{kLowest, 0}, 0, 0, 0, kLowest},
        {{3, 3, 3}, 1, 3, kLowest, kNone},
        {{}, 0, 0, kLowest, kNone},
    };
    for (const Case& c : cases) {
        const int32_t n = static_cast<int32_t>(c.values.size());
        EXPECT_EQ(CCalculater::DibMax(c.values.data(), n, c.useExcluded, c.excluded), c.max)
            << ::testing::PrintToString(c.values);
        EXPECT_EQ(CCalculater::DibMin(c.values.data(), n, c.useExcluded, c.excluded), c.min)
            << ::testing::PrintToString(c.values);
    }
    const int32_t one[] = {4};
    EXPECT_EQ(CCalculater::DibMax(one, 0, 0, 0), kLowest);
    EXPECT_EQ(CCalculater::DibMin(one, -1, 0, 0), kNone);
}

}  // namespace calculater_test
