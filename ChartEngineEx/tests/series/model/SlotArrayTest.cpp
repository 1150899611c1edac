// The per-slot array: growing in front keeps every value behind the new slots, across the
// reallocations and in the room kept from earlier ones; arrays growing in step outgrow their
// room at different times.
#include <gtest/gtest.h>

#include <algorithm>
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

// The arrays of a chart's series, loaded alike and grown by the feed blanks at the same ticks,
// until each has outgrown the room it was loaded with and the room it got then: no tick moves
// more than two of them (a tick that moved them all copied the whole history of every series).
TEST(SlotArrayTest, ArraysGrowingInStepOutgrowTheirRoomAtDifferentTicks) {
    constexpr size_t kArrays = 64;
    constexpr size_t kSlots = 5000;
    std::vector<SlotArray> arrays(kArrays);
    std::vector<const int32_t*> where(kArrays);
    std::vector<int32_t> moves(kArrays, 0);
    for (size_t a = 0; a < kArrays; ++a) {
        arrays[a].assign(kSlots, static_cast<int32_t>(a));
        where[a] = arrays[a].data() + arrays[a].size();
    }
    int32_t worstTick = 0;
    for (int32_t tick = 0; std::any_of(moves.begin(), moves.end(), [](int32_t m) { return m < 2; });
         ++tick) {
        ASSERT_LT(tick, 10000) << "an array never outgrew its room";
        int32_t moved = 0;
        for (size_t a = 0; a < kArrays; ++a) {
            arrays[a].GrowFront(10, -1);
            const int32_t* end = arrays[a].data() + arrays[a].size();
            if (end != where[a]) {
                ++moved;
                ++moves[a];
                where[a] = end;
            }
            ASSERT_EQ(arrays[a][arrays[a].size() - 1], static_cast<int32_t>(a));
        }
        worstTick = std::max(worstTick, moved);
    }
    EXPECT_LE(worstTick, 2);
}

// A long array (held in a mapping) grows in front by moving its pages, over several growths: every
// value stays behind the new slots, and a copy, a copy assignment and a move hold the same slots.
TEST(SlotArrayTest, ALongArrayKeepsItsValuesAcrossGrowthsInPlace) {
    constexpr size_t kLoaded = SlotStorage::kMappedSlots * 3;
    SlotArray array;
    array.assign(kLoaded, 0);
    for (size_t i = 0; i < kLoaded; ++i) {
        array[i] = static_cast<int32_t>(i);
    }
    int32_t moves = 0;
    const int32_t* end = array.data() + array.size();
    for (int32_t round = 1; round <= 300; ++round) {
        array.GrowFront(997, -round);
        if (array.data() + array.size() != end) {
            ++moves;
            end = array.data() + array.size();
        }
        ASSERT_EQ(array[0], -round);
        ASSERT_EQ(array[997], round == 1 ? 0 : -(round - 1));
        ASSERT_EQ(array[array.size() - 1], static_cast<int32_t>(kLoaded - 1));
    }
    EXPECT_GE(moves, 2);
    const auto expected = [&](size_t slot) {
        const size_t grown = array.size() - kLoaded;
        return slot < grown ? -static_cast<int32_t>(300 - slot / 997)
                            : static_cast<int32_t>(slot - grown);
    };
    for (size_t slot = 0; slot < array.size(); ++slot) {
        ASSERT_EQ(array[slot], expected(slot)) << slot;
    }
    const SlotArray copy(array);
    SlotArray assigned;
    assigned.assign(5, 1);
    assigned = array;
    EXPECT_EQ(Values(copy), Values(array));
    EXPECT_EQ(Values(assigned), Values(array));
    SlotArray moved(std::move(assigned));
    EXPECT_EQ(Values(moved), Values(array));
}

}  // namespace slot_array_test
