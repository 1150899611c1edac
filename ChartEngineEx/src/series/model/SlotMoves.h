#pragma once
// The moves of per-slot arrays (newest first) that a time axis and its series cells make
// together when a real-time bar finds no feed blank left.
//
// Layer: model.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace slot_moves {

inline constexpr int32_t kEmptySlot = 99999999;

// Keeps the length: slot k takes slot k - total, the first total slots become empty and the
// oldest total values drop off.
inline void ShiftTowardOld(std::vector<int32_t>& slots, int32_t total) {
    const size_t shift = static_cast<size_t>(std::max(total, 0));
    if (shift >= slots.size()) {
        std::fill(slots.begin(), slots.end(), kEmptySlot);
        return;
    }
    std::move_backward(slots.begin(), slots.end() - static_cast<std::ptrdiff_t>(shift),
                       slots.end());
    std::fill(slots.begin(), slots.begin() + static_cast<std::ptrdiff_t>(shift), kEmptySlot);
}

// Adds extra empty slots in front; the old values stay at the new end. A negative extra keeps
// the length.
inline void GrowAtFront(std::vector<int32_t>& slots, int32_t extra) {
    if (extra <= 0) {
        return;
    }
    slots.insert(slots.begin(), static_cast<size_t>(extra), kEmptySlot);
}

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
