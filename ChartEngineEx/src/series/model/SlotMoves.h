#pragma once
// The rules a time axis and its series cells share when a real-time bar finds no feed blank
// left, so their per-slot arrays (SlotArray, newest first) move in step.
//
// Layer: model.

#include <cstdint>

namespace slot_moves {

inline constexpr int32_t kEmptySlot = 99999999;

// How much an axis shorter than the main one grows when moved (g = the main axis's slot count
// - this axis's lack end - 1, g > 0): the total, or g when g is below it; with history growth
// the total comes on top of g.
inline int32_t ShortAxisGrowth(int32_t g, int32_t total, bool historyGrowth) {
    if (g >= total) {
        return total;
    }
    return historyGrowth ? g + total : g;
}

}  // namespace slot_moves
