#pragma once
// Small rules the indicator routines share: which values are markers, the rounding words
// ("rounded half up", "truncated") and the single-precision step, and checked 32-bit stores.
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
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

// Directional movement and true range of bar i against the bar before it (DMI and ADX).
struct Movement {
    double plus = 0;
    double minus = 0;
    double range = 0;
};
inline Movement MovementAt(const int32_t* high, const int32_t* close, const int32_t* low,
                           int32_t i) {
    Movement m;
    double plus = static_cast<double>(high[i]) - high[i + 1];
    double minus = static_cast<double>(low[i + 1]) - low[i];
    plus = plus > 0 ? plus : 0;
    minus = minus > 0 ? minus : 0;
    if (plus > 0 && minus > 0) {
        if (plus > minus) {
            minus = 0;
        } else if (minus > plus) {
            plus = 0;
        } else {
            plus = 0;
            minus = 0;
        }
    }
    m.plus = plus;
    m.minus = minus;
    const double previous = close[i + 1];
    m.range = std::max({std::fabs(static_cast<double>(high[i]) - low[i]),
                        std::fabs(high[i] - previous), std::fabs(previous - low[i])});
    return m;
}

// Missing bars. A slot is a gap when any array a routine reads holds a marker there (the
// lead-in array also over its lead-in slots behind count). No window, recursion or running sum
// may reach across a gap: the routine runs once over each unbroken run of bars, as over a series
// whose oldest bar is the run's oldest (only the oldest run keeps the lead-in), and the gap slots
// keep the caller's no-value marker.
//
// Answers false when start .. count + leadIn - 1 holds no gap (the routine then runs as it is);
// otherwise calls run(offset, runCount, runLeadIn) for every run that holds a bar, newest first,
// and answers true. A null array answers false: the routine's own checks refuse it.
template <class Run>
bool SplitAtGaps(std::initializer_list<const int32_t*> arrays, const int32_t* leadArray,
                 int32_t count, int32_t leadIn, int32_t start, Run&& run) {
    if (start < 0 || count <= start) {
        return false;
    }
    for (const int32_t* array : arrays) {
        if (array == nullptr) {
            return false;
        }
    }
    const int32_t total = leadArray != nullptr && leadIn > 0 ? count + leadIn : count;
    const auto gap = [&](int32_t k) {
        if (k >= count) {
            return IsMarker(leadArray[k]);
        }
        for (const int32_t* array : arrays) {
            if (IsMarker(array[k])) {
                return true;
            }
        }
        return false;
    };
    int32_t k = start;
    while (k < total && !gap(k)) {
        ++k;
    }
    if (k == total) {
        return false;
    }
    k = start;
    while (k < total) {
        while (k < total && gap(k)) {
            ++k;
        }
        const int32_t first = k;
        while (k < total && !gap(k)) {
            ++k;
        }
        if (first >= count || first == k) {
            continue;  // nothing but lead-in values: no slot to write
        }
        const int32_t oldest = k - 1;
        const int32_t runCount = (oldest < count ? oldest : count - 1) - first + 1;
        const int32_t runLeadIn = oldest >= count ? oldest - count + 1 : 0;
        run(first, runCount, runLeadIn);
    }
    return true;
}

}  // namespace indicator_math
