#pragma once
// The number a text starts with, read as the C library's strtod reads it in the "C" locale (the
// program keeps LC_NUMERIC at "C"): leading white space skipped, reading stops at the first
// character that does not belong to the number, a text without a number reads as 0.
//
// A plain decimal at the start ([sign]digits[.digits], the gateway's prices and amounts) is read
// in place without copying the text, correctly rounded as strtod rounds, so both give the same
// double; blanks, a plus sign, exponents, hexadecimal, infinities and values out of range go to
// strtod itself.

#include <string_view>

#pragma GCC visibility push(default)

namespace platform {

double LeadingDouble(std::string_view text);

}  // namespace platform

#pragma GCC visibility pop
