#pragma once
// Rounding multiply-divide, the arithmetic every size conversion of the UI layer goes through
// (points to pixels, dialog units to pixels, proportional rescaling).

#include <cstdint>

namespace platform::ui {

// number * numerator / denominator computed in 64 bits and rounded to the nearest integer, halves
// away from zero. Returns -1 when denominator is 0 or the result does not fit in 32 bits, as
// callers of this arithmetic expect from the Windows design.
int32_t MulDiv(int32_t number, int32_t numerator, int32_t denominator);

}  // namespace platform::ui
