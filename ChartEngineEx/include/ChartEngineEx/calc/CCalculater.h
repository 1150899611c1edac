#pragma once
// CCalculater: the chart engine's technical-indicator arithmetic. Every routine reads value
// arrays of series data cells and writes output arrays the caller allocated; nothing is kept
// between calls, so an object can be made on the stack, used and dropped in any order.
//
// The array rules every routine shares:
// - Values are 32-bit fixed point: the real value times the series' multiplier.
// - Arrays run newest first: slot 0 is the first empty future slot, the newest bar stands at the
//   start slot (the source's feed-blank count), higher slots are older bars.
// - 2147483647 (kNoValue) marks a slot without a value, 99999999 (kEmptySlot) an empty slot of a
//   price series; a search that finds nothing answers -2147483648 (maximum) or 2147483647
//   (minimum).
//
// This file holds the object and the rules all routines share: Round and the two searches for
// extremes.
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <cstdint>

#pragma GCC visibility push(default)

class CCalculater {
public:
    static constexpr int32_t kNoValue = 2147483647;
    static constexpr int32_t kEmptySlot = 99999999;
    static constexpr int32_t kNothingMax = -2147483647 - 1;
    static constexpr int32_t kNothingMin = 2147483647;

    CCalculater() = default;
    CCalculater(const CCalculater&) = default;
    CCalculater& operator=(const CCalculater&) = default;
    virtual ~CCalculater() = default;

    // Halves away from zero: x > 0 gives trunc(x + 0.5), x < 0 trunc(x - 0.5), anything else
    // (0, not a number) 0. Results beyond 32 bits are held at the nearest end of the range.
    static int32_t Round(double x);

    // The largest of values[0..n-1], skipping 2147483647, 99999999 and, with useExcluded set,
    // every value equal to excluded; -2147483648 when nothing is left or n < 1.
    static int32_t DibMax(const int32_t* values, int32_t n, int32_t useExcluded, int32_t excluded);
    // The smallest, skipping the same; 2147483647 when nothing is left.
    static int32_t DibMin(const int32_t* values, int32_t n, int32_t useExcluded, int32_t excluded);
};

#pragma GCC visibility pop
