/*
 * Computes number * numerator / denominator through a 64-bit product, rounding halves away from
 * zero, so 7 * 1 / 2 gives 4. A zero denominator or an out-of-range result gives -1, which can
 * also be a genuine result.
 */
#include "platform/ui/MulDiv.h"

#include <cstdlib>
#include <limits>

namespace platform::ui {

int32_t MulDiv(int32_t number, int32_t numerator, int32_t denominator) {
    if (denominator == 0) {
        return -1;
    }
    const int64_t product = static_cast<int64_t>(number) * numerator;
    const bool negative = (product < 0) != (denominator < 0);
    const uint64_t magnitude = static_cast<uint64_t>(product < 0 ? -product : product);
    const uint64_t divisor = static_cast<uint64_t>(std::llabs(static_cast<int64_t>(denominator)));
    const uint64_t rounded = (magnitude + divisor / 2) / divisor;
    // Negative results may reach 2^31, one more than positive ones.
    const uint64_t limit =
        static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) + (negative ? 1 : 0);
    if (rounded > limit) {
        return -1;
    }
    const int64_t result = static_cast<int64_t>(rounded);
    return static_cast<int32_t>(negative ? -result : result);
}

}  // namespace platform::ui
