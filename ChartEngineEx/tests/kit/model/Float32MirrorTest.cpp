// The chart's single-precision arithmetic gives what the float32 mirror of
// tests/data/gen_float32_cases.py computes: every operation rounds on its own, because the
// chart's libraries, and the test programs built with their options, are compiled with
// -ffp-contract=off and no -march. The multiply-add cases are ones where a fused multiply-add
// would round differently, so a build that fuses fails here.
#include <gtest/gtest.h>

#include <cmath>

#include "kit/model/CaseTable.h"

namespace {

TEST(Float32MirrorTest, EveryOperationRoundsOnItsOwn) {
    const auto cases = chart_cases::ReadCases("float32_cases.csv");
    ASSERT_EQ(cases.size(), 80u);
    for (const auto& c : cases) {
        if (c.function == "muladd") {
            const float a = std::stof(c.Text(0));
            const float b = std::stof(c.Text(1));
            const float add = std::stof(c.Text(2));
            const float expected = std::stof(c.Text(3));
            const float result = a * b + add;
            EXPECT_EQ(result, expected) << "line " << c.line;
        } else if (c.function == "map") {
            const int32_t value = c.Int(0);
            const int32_t factor = c.Int(1);
            const int32_t multiplier = c.Int(2);
            const float low = std::stof(c.Text(3));
            const float scale = std::stof(c.Text(4));
            const int32_t bottom = c.Int(5);
            const float v = static_cast<float>(value * factor) / multiplier - low;
            const int32_t y = bottom - static_cast<int32_t>(std::trunc(v * scale));
            EXPECT_EQ(y, c.Int(6)) << "line " << c.line;
        } else {
            ADD_FAILURE() << "unknown row at line " << c.line;
        }
    }
}

}  // namespace
