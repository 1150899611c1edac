#pragma once
// The library's own helpers of the chart texts (not exported).
//
// Layer: model.

#include <cstdint>
#include <optional>

#include "platform/ui/Color.h"

// A price in units as one integer: the whole units followed by the first `digits` characters of
// the fraction text (eighths "%3.1f" of frac x 8; thirty-seconds with 4 digits "%06.1f" of
// frac x 3200; else "%05.1f" of frac x unit x 10), read as far as its digits go (101.40625 in
// thirty-seconds with 3 digits is 101130).
// A fraction that prints as a whole unit ("8.0" eighths) carries into the whole part. Refused
// (nullopt): a unit below 1, negative digits, a value that is not finite, texts longer than
// their room (11 characters for the fraction, 19 for the combined text) and results beyond
// 32 bits.
std::optional<int32_t> Gl_Format32Fraction(double value, int32_t unit, int32_t digits);

// A contrasting colour for the drawing tools: the complement of the percent-weighted mix of the
// two colours, or the mix with its top byte set when the complement is the first colour.
platform::ui::ColorRef Gl_BlendColor(platform::ui::ColorRef first, platform::ui::ColorRef second,
                                     int32_t percent);
