#include "ChartEngineEx/calc/CCalculater.h"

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

int32_t CCalculater::DibMax(const int32_t* values, int32_t n, int32_t useExcluded,
                            int32_t excluded) {
    int32_t best = kNothingMax;
    bool found = false;
    for (int32_t i = 0; values != nullptr && i < n; ++i) {
        if (calculater_detail::Skipped(values[i], useExcluded, excluded)) {
            continue;
        }
        if (!found || values[i] > best) {
            best = values[i];
            found = true;
        }
    }
    return best;
}

int32_t CCalculater::DibMin(const int32_t* values, int32_t n, int32_t useExcluded,
                            int32_t excluded) {
    int32_t best = kNothingMin;
    bool found = false;
    for (int32_t i = 0; values != nullptr && i < n; ++i) {
        if (calculater_detail::Skipped(values[i], useExcluded, excluded)) {
            continue;
        }
        if (!found || values[i] < best) {
            best = values[i];
            found = true;
        }
    }
    return best;
}
