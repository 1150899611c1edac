// The per-slot array: growing in front keeps every value behind the new slots, across the
// reallocations and in the room kept from earlier ones.
#include <gtest/gtest.h>

#include <vector>

#include "ChartEngineEx/series/SlotArray.h"

namespace slot_array_test {

std::vector<int32_t> Values(const SlotArray& array) {
    return std::vector<int32_t>(array.begin(), array.end());
}

TEST(SlotArrayTest, GrowsInFrontAndShiftsWithinItsLength) {
    SlotArray array;
    EXPECT_TRUE(array.empty());
    EXPECT_EQ(array.data(), nullptr);
    array.assign(3, 7);
    array[0] = 1;
    array[2] = 3;
    std::vector<int32_t> expected = {1, 7, 3};
    for (int32_t round = 0; round < 40; ++round) {
        array.GrowFront(static_cast<size_t>(round % 4), -round);
        expected.insert(expected.begin(), static_cast<size_t>(round % 4), -round);
        ASSERT_EQ(Values(array), expected) << round;
        ASSERT_EQ(array.data()[array.size() - 1], 3);
    }
    array.ShiftTowardOld(2, 0);
    expected.insert(expected.begin(), 2, 0);
    expected.resize(expected.size() - 2);
    EXPECT_EQ(Values(array), expected);
    array.ShiftTowardOld(array.size() + 5, 9);
    EXPECT_EQ(Values(array), std::vector<int32_t>(expected.size(), 9));
    array.resize(2, 4);
    EXPECT_EQ(array.size(), 2u);
    array.resize(4, 4);
    EXPECT_EQ(Values(array), (std::vector<int32_t>{9, 9, 4, 4}));
}

}  // namespace slot_array_test
