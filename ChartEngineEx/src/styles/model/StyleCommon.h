#pragma once
// What the drawing styles share: the base line's colour and the screen resolution their label
// fonts are sized for.

#include <cstdint>

namespace chart_styles {

inline constexpr uint32_t kBaseLineColour = 0x37922D;
inline constexpr int32_t kPixelsPerInch = 96;

}  // namespace chart_styles
