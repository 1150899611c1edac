// The per-slot array: growing in front keeps every value behind the new slots, across the
// reallocations and in the room kept from earlier ones; arrays growing in step outgrow their
// room at different times; a long array grows without moving its slots.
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
// until each has outgrown the room it was loaded with and the room it got then: no tick regrows
// more than two of them (a tick that regrew them all copied the whole history of every series).
TEST(SlotArrayTest, ArraysGrowingInStepOutgrowTheirRoomAtDifferentTicks) {
    constexpr size_t kArrays = 64;
    constexpr size_t kSlots = 5000;
    std::vector<SlotArray> arrays(kArrays);
    std::vector<int32_t> regrowths(kArrays, 0);
    for (size_t a = 0; a < kArrays; ++a) {
        arrays[a].assign(kSlots, static_cast<int32_t>(a));
    }
    int32_t worstTick = 0;
    for (int32_t tick = 0;
         std::any_of(regrowths.begin(), regrowths.end(), [](int32_t m) { return m < 2; }); ++tick) {
        ASSERT_LT(tick, 10000) << "an array never outgrew its room";
        int32_t regrown = 0;
        for (size_t a = 0; a < kArrays; ++a) {
            const size_t room = arrays[a].room();
            arrays[a].GrowFront(10, -1);
            if (arrays[a].room() > room) {
                ++regrown;
                ++regrowths[a];
            }
            ASSERT_EQ(arrays[a][arrays[a].size() - 1], static_cast<int32_t>(a));
        }
        worstTick = std::max(worstTick, regrown);
    }
    EXPECT_LE(worstTick, 2);
}

// A long array (held in a mapping) grows in front into the address space reserved in front of
// it: its slots stay where they are (moving them cost a flush of every processor's address cache
// at the tick that regrew it) until it has grown by its reservation, many times what it was
// loaded with, and then move once behind a new reservation. Every value stays behind the new
// slots throughout, and a copy, a copy assignment and a move hold the same slots.
TEST(SlotArrayTest, ALongArrayGrowsIntoItsReservationAndMovesOnlyPastIt) {
    constexpr size_t kLoaded = SlotStorage::kMappedSlots * 3;
    constexpr size_t kStep = 9973;  // not a whole number of pages
    SlotArray array;
    array.assign(kLoaded, 0);
    for (size_t i = 0; i < kLoaded; ++i) {
        array[i] = static_cast<int32_t>(i);
    }
    const int32_t* const loadedEnd = array.data() + array.size();
    const int32_t* end = loadedEnd;
    size_t grownInPlace = 0;  // slots grown before the first move
    int32_t moves = 0;
    int32_t regrowths = 0;  // before the first move
    int32_t rounds = 0;
    while (moves == 0 || rounds % 7 != 0) {
        ASSERT_LT(rounds, 2000) << "the array never outgrew its reservation";
        ++rounds;
        const size_t room = array.room();
        array.GrowFront(kStep, -rounds);
        if (moves == 0 && array.room() > room) {
            ++regrowths;
        }
        if (array.data() + array.size() != end) {
            ++moves;
            end = array.data() + array.size();
        } else if (moves == 0) {
            grownInPlace = array.size() - kLoaded;
        }
        ASSERT_EQ(array[0], -rounds);
        ASSERT_EQ(array[kStep], rounds == 1 ? 0 : -(rounds - 1));
        ASSERT_EQ(array[array.size() - 1], static_cast<int32_t>(kLoaded - 1));
    }
    EXPECT_EQ(moves, 1);
    EXPECT_GE(regrowths, 3);
    EXPECT_GE(grownInPlace, SlotStorage::kReservedTimes * kLoaded);
    EXPECT_NE(end, loadedEnd);
    const auto expected = [&](size_t slot) {
        const size_t grown = array.size() - kLoaded;
        return slot < grown ? -static_cast<int32_t>(static_cast<size_t>(rounds) - slot / kStep)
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
