#pragma once
// Pixel coordinates from values. The panes, scales and styles compute rows and columns in float,
// double or 64 bits from values that may lie anywhere in int32 (an extreme price, a scale
// stretched over a one-value range); converting such a result to int32 as it stands is undefined
// behaviour. ToPixel holds it within +-kFarPixels: far outside any surface, with room for the
// few pixels callers add after. ToInt32 does the same for a value (a bar index, a price) at the
// ends of the int32 range.
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <cmath>
#include <cstdint>
#include <limits>

namespace chartpx {

inline constexpr int32_t kFarPixels = 1 << 28;

// Truncated toward zero, as a plain conversion would; NaN lands far off the surface.
inline int32_t ToPixel(double v) {
    if (std::isnan(v) || v >= kFarPixels) {
        return kFarPixels;
    }
    if (v <= -kFarPixels) {
        return -kFarPixels;
    }
    return static_cast<int32_t>(v);
}

inline int32_t PixelOf(int64_t v) {
    return v >= kFarPixels ? kFarPixels : v <= -kFarPixels ? -kFarPixels : static_cast<int32_t>(v);
}

// Truncated toward zero and held to the int32 range; NaN gives 0.
inline int32_t ToInt32(double v) {
    if (std::isnan(v)) {
        return 0;
    }
    if (v >= 2147483647.0) {
        return std::numeric_limits<int32_t>::max();
    }
    if (v <= -2147483648.0) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(v);
}

inline int32_t Int32Of(int64_t v) {
    return v >= std::numeric_limits<int32_t>::max()   ? std::numeric_limits<int32_t>::max()
           : v <= std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::min()
                                                      : static_cast<int32_t>(v);
}

}  // namespace chartpx
