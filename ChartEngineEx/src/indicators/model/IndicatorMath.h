#pragma once
// Small rules the indicator routines share: which values are markers, the rounding words
// ("rounded half up", "truncated") and the single-precision step, and checked 32-bit stores.
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <cmath>
#include <cstdint>
#include <limits>

#include "ChartEngineEx/calc/CCalculater.h"

namespace indicator_math {

constexpr int32_t kNoValue = CCalculater::kNoValue;
constexpr int32_t kEmptySlot = CCalculater::kEmptySlot;
constexpr int32_t kLowest = std::numeric_limits<int32_t>::min();

// A value that stands for no value: an empty price slot, an indicator's no value, or the
// nothing-found answer of a maximum search.
inline bool IsMarker(int32_t value) {
    return value == kNoValue || value == kEmptySlot || value == kLowest;
}

// A double truncated toward zero and held to the 32-bit range (not a number gives 0).
inline int32_t Clamp32(double x) {
    if (!(x == x)) {
        return 0;
    }
    if (x >= 2147483647.0) {
        return std::numeric_limits<int32_t>::max();
    }
    if (x <= -2147483648.0) {
        return kLowest;
    }
    return static_cast<int32_t>(x);
}

// x + 0.5 truncated toward zero (a conversion to an integer truncates; no library call).
inline int32_t HalfUp(double x) {
    return Clamp32(x + 0.5);
}
// Truncated toward zero.
inline int32_t Trunc(double x) {
    return Clamp32(x);
}
// CCalculater::Round, inline for the routines' loops: halves away from zero, 0 for not a number.
inline int32_t RoundAway(double x) {
    if (x > 0) {
        return Clamp32(x + 0.5);
    }
    if (x < 0) {
        return Clamp32(x - 0.5);
    }
    return 0;
}
// The value taken to single precision, as the routines' float steps are.
inline double F(double x) {
    return static_cast<double>(static_cast<float>(x));
}

}  // namespace indicator_math
