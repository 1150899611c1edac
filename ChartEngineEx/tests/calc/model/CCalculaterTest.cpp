// The calculation object's shared rules: rounding and the searches for extremes that skip the
// no-value markers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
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

// Long arrays go through the block walk (16 values at a time, vectorised) and its tail: every
// length around the block edges, with markers, the excluded value and the extremes themselves at
// random places, gives what a plain loop gives, for each search and the one-pass pair.
TEST(CCalculaterTest, BlockWalkMatchesAPlainLoop) {
    std::mt19937 random(20261217);
    const int32_t specials[] = {kEmpty, kNone, kLowest, 7, -7, 0};
    for (int32_t n = 0; n <= 70; ++n) {
        for (int round = 0; round < 20; ++round) {
            std::vector<int32_t> values(static_cast<size_t>(n));
            for (int32_t& v : values) {
                v = random() % 3 == 0 ? specials[random() % 6]
                                      : static_cast<int32_t>(random() % 2000) - 1000;
            }
            const int32_t useExcluded = round % 2;
            const int32_t excluded = round % 4 < 2 ? 7 : kLowest;
            int32_t max = kLowest;
            int32_t min = kNone;
            for (const int32_t v : values) {
                if (v == kNone || v == kEmpty || (useExcluded != 0 && v == excluded)) {
                    continue;
                }
                max = std::max(max, v);
                min = std::min(min, v);
            }
            EXPECT_EQ(CCalculater::DibMax(values.data(), n, useExcluded, excluded), max);
            EXPECT_EQ(CCalculater::DibMin(values.data(), n, useExcluded, excluded), min);
            const CCalculater::Extremes both =
                CCalculater::DibMaxMin(values.data(), n, useExcluded, excluded);
            EXPECT_EQ(both.max, max) << ::testing::PrintToString(values);
            EXPECT_EQ(both.min, min) << ::testing::PrintToString(values);
        }
    }
    const CCalculater::Extremes none = CCalculater::DibMaxMin(nullptr, 5, 0, 0);
    EXPECT_EQ(none.max, kLowest);
    EXPECT_EQ(none.min, kNone);
}

// The derived charts' walks under their calculation names, on the worked examples (closes
// newest first): the zigzag turns on a 5 % move (1060 confirmed by the fall to 1000), the Kagi
// line on a reversal of 20, the Renko bricks of 10 (two up at 125, one down at 95).
TEST(CCalculaterTest, DerivedChartWalks) {
    CCalculater calc;
    const std::vector<int32_t> zigzagCloses = {1010, 1000, 1060, 1030, 1000};
    std::vector<int32_t> zigzag(5, kNone);
    calc.GetZigZag(zigzagCloses.data(), 5, 0, 500, zigzag.data());
    EXPECT_EQ(zigzag, (std::vector<int32_t>{1010, kNone, 1060, kNone, 1000}));

    const std::vector<int32_t> kagiCloses = {115, 140, 105, 130, 100};
    std::vector<int32_t> kagi(5, kNone);
    calc.GetKakiSwing(kagiCloses.data(), 5, 0, 20, kagi.data());
    EXPECT_EQ(kagi, (std::vector<int32_t>{115, 140, 105, 130, 100}));

    const std::vector<int32_t> renkoCloses = {96, 95, 128, 125, 100};
    std::vector<int32_t> renko(5, kNone);
    calc.GetRenko(renkoCloses.data(), 5, 0, 10, renko.data());
    EXPECT_EQ(renko, (std::vector<int32_t>{kNone, 1, kNone, 2, kNone}));
}

}  // namespace calculater_test
