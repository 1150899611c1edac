#include "ChartEngineEx/calc/CCalculater.h"

#include <algorithm>

#include "ChartEngineEx/derived/DerivedWalks.h"

#include <cmath>
#include <limits>

namespace calculater_detail {

bool Skipped(int32_t value, int32_t useExcluded, int32_t excluded) {
    return value == CCalculater::kNoValue || value == CCalculater::kEmptySlot ||
           (useExcluded != 0 && value == excluded);
}

}  // namespace calculater_detail

int32_t CCalculater::Round(double x) {
    double rounded = 0;
    if (x > 0) {
        rounded = std::trunc(x + 0.5);
    } else if (x < 0) {
        rounded = std::trunc(x - 0.5);
    } else {
        return 0;  // 0 and not a number
    }
    constexpr double kHigh = std::numeric_limits<int32_t>::max();
    constexpr double kLow = std::numeric_limits<int32_t>::min();
    if (rounded >= kHigh) {
        return std::numeric_limits<int32_t>::max();
    }
    if (rounded <= kLow) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(rounded);
}

namespace calculater_detail {

// The extremes of n values, every skipped value counting as the empty answer itself (the
// smallest value for the maximum, the largest for the minimum), which gives the same answer as
// skipping it. Without a branch, and in blocks of a fixed length, the walk runs on whole vectors:
// the pane's scale pass spends its time here. The walk is inlined into each entry point below,
// which GCC compiles at -O3 (it vectorises this loop only from there) and, on x86-64, once more
// for AVX2 with the copy chosen when the library loads: 8 lanes with a native minimum and maximum
// instead of 4 lanes that emulate them with compares and masks.
template <bool kWantMax, bool kWantMin>
[[gnu::always_inline]] inline CCalculater::Extremes Walk(const int32_t* values, int32_t n,
                                                         int32_t useExcluded, int32_t excluded) {
    static constexpr int32_t kNoMax = CCalculater::kNothingMax;
    static constexpr int32_t kNoMin = CCalculater::kNothingMin;
    if (values == nullptr) {
        return {kNoMax, kNoMin};
    }
    const int32_t other = useExcluded != 0 ? excluded : CCalculater::kNoValue;
    // Plain locals, not a struct, so that the vectoriser sees two independent reductions.
    int32_t max = kNoMax;
    int32_t min = kNoMin;
    // A skipped value counts as the empty answer, chosen with a mask rather than a condition:
    // with a condition GCC turns the pair of reductions back into branches.
    const auto take = [other](int32_t& blockMax, int32_t& blockMin, int32_t v) {
        const int32_t skipped = -static_cast<int32_t>(v == CCalculater::kNoValue ||
                                                      v == CCalculater::kEmptySlot || v == other);
        if constexpr (kWantMax) {
            blockMax = std::max(blockMax, (v & ~skipped) | (kNoMax & skipped));
        }
        if constexpr (kWantMin) {
            blockMin = std::min(blockMin, (v & ~skipped) | (kNoMin & skipped));
        }
    };
    constexpr int32_t kBlock = 16;
    int32_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        int32_t blockMax = kNoMax;
        int32_t blockMin = kNoMin;
        for (int32_t j = 0; j < kBlock; ++j) {
            take(blockMax, blockMin, values[i + j]);
        }
        max = std::max(max, blockMax);
        min = std::min(min, blockMin);
    }
    for (; i < n; ++i) {
        take(max, min, values[i]);
    }
    return {max, min};
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define KX_EXTREME_WALK [[gnu::target_clones("avx2", "default"), gnu::optimize("O3")]]
#else
#define KX_EXTREME_WALK [[gnu::optimize("O3")]]
#endif

KX_EXTREME_WALK int32_t MaxOf(const int32_t* values, int32_t n, int32_t useExcluded,
                              int32_t excluded) {
    return Walk<true, false>(values, n, useExcluded, excluded).max;
}

KX_EXTREME_WALK int32_t MinOf(const int32_t* values, int32_t n, int32_t useExcluded,
                              int32_t excluded) {
    return Walk<false, true>(values, n, useExcluded, excluded).min;
}

KX_EXTREME_WALK CCalculater::Extremes BothOf(const int32_t* values, int32_t n, int32_t useExcluded,
                                             int32_t excluded) {
    return Walk<true, true>(values, n, useExcluded, excluded);
}

#undef KX_EXTREME_WALK

}  // namespace calculater_detail

int32_t CCalculater::DibMax(const int32_t* values, int32_t n, int32_t useExcluded,
                            int32_t excluded) {
    return calculater_detail::MaxOf(values, n, useExcluded, excluded);
}

int32_t CCalculater::DibMin(const int32_t* values, int32_t n, int32_t useExcluded,
                            int32_t excluded) {
    return calculater_detail::MinOf(values, n, useExcluded, excluded);
}

CCalculater::Extremes CCalculater::DibMaxMin(const int32_t* values, int32_t n, int32_t useExcluded,
                                             int32_t excluded) {
    return calculater_detail::BothOf(values, n, useExcluded, excluded);
}

void CCalculater::GetZigZag(const int32_t* src, int32_t count, int32_t start, int32_t percent,
                            int32_t* out) {
    derived::ZigZagTurns(src, count, start, percent, out);
}

void CCalculater::GetKakiSwing(const int32_t* src, int32_t count, int32_t start, int32_t reversal,
                               int32_t* out) {
    derived::KagiTurns(src, count, start, reversal, out);
}

void CCalculater::GetRenko(const int32_t* src, int32_t count, int32_t start, int32_t brick,
                           int32_t* out) {
    derived::RenkoBricks(src, count, start, brick, out);
}
