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

// The extreme of n values, every skipped value counting as the empty answer itself (the
// smallest value for the maximum, the largest for the minimum), which gives the same answer as
// skipping it. Without a branch, and in blocks of a fixed length, the walk runs on whole vectors:
// the pane's scale pass spends its time here. GCC vectorises this loop only from -O3, which the
// function asks for on its own.
template <bool kMax>
__attribute__((optimize("O3"))) int32_t Extreme(const int32_t* values, int32_t n,
                                                int32_t useExcluded, int32_t excluded) {
    constexpr int32_t kEmpty = kMax ? CCalculater::kNothingMax : CCalculater::kNothingMin;
    if (values == nullptr) {
        return kEmpty;
    }
    const int32_t other = useExcluded != 0 ? excluded : CCalculater::kNoValue;
    const auto pick = [other](int32_t best, int32_t v) {
        const bool skipped =
            v == CCalculater::kNoValue || v == CCalculater::kEmptySlot || v == other;
        const int32_t counted = skipped ? kEmpty : v;
        return kMax ? std::max(best, counted) : std::min(best, counted);
    };
    constexpr int32_t kBlock = 16;
    int32_t best = kEmpty;
    int32_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        int32_t block = kEmpty;
        for (int32_t j = 0; j < kBlock; ++j) {
            block = pick(block, values[i + j]);
        }
        best = kMax ? std::max(best, block) : std::min(best, block);
    }
    for (; i < n; ++i) {
        best = pick(best, values[i]);
    }
    return best;
}

}  // namespace calculater_detail

int32_t CCalculater::DibMax(const int32_t* values, int32_t n, int32_t useExcluded,
                            int32_t excluded) {
    return calculater_detail::Extreme<true>(values, n, useExcluded, excluded);
}

int32_t CCalculater::DibMin(const int32_t* values, int32_t n, int32_t useExcluded,
                            int32_t excluded) {
    return calculater_detail::Extreme<false>(values, n, useExcluded, excluded);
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
