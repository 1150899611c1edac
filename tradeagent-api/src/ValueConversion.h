#pragma once
// How received bytes become text and number values: shared by the value cache's default
// converter and the parser's document memory, so that a value reads the same whichever of them
// made it.

#include <cstddef>
#include <string>

namespace kxl::value_conversion {

// True when the bytes are well-formed UTF-8 and can be kept as they are; otherwise false, with
// `repaired` holding them with each ill-formed sequence replaced by the replacement character.
bool keptAsIs(const char* bytes, std::size_t length, std::string& repaired);

// The value of a number's text. `fraction` and `exponent` are null when the text has no
// fraction or exponent part: then an integer (C library base rules: a leading 0 is octal, 0x
// hexadecimal), otherwise a double.
struct Number {
    bool integer;
    long long integerValue;
    double doubleValue;
};
Number numberOf(const char* bytes, std::size_t length, const char* fraction, const char* exponent);

// The value of a decimal fraction given as its digits read as one integer below 2^53 and the
// number of them after the point (at most 15): the power of ten is exact, so one division gives
// the correctly rounded value, as strtod does.
inline double exactFraction(long long mantissa, std::size_t fractionDigits, bool negative) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double value = static_cast<double>(mantissa) / kPowers[fractionDigits];
    return negative ? -value : value;
}

// The value numberOf gives a number's text that a JSON reader has checked: an optional minus,
// digits without a leading zero, and, where `fraction` is not null, the point it points at with
// at least one digit after it; no exponent. Read here without checking a byte again where numberOf
// itself reads the text without the C library (an integer of at most 18 digits, a fraction of at
// most 15), with the same arithmetic; false for any other number, which is left to numberOf.
inline bool checkedNumberOf(const char* bytes, std::size_t length, const char* fraction,
                            Number& out) {
    const char* end = bytes + length;
    const bool negative = length > 0 && bytes[0] == '-';
    const char* p = bytes + (negative ? 1 : 0);
    const char* point = fraction ? fraction : end;
    const std::size_t integerDigits = static_cast<std::size_t>(point - p);
    const std::size_t fractionDigits = fraction ? static_cast<std::size_t>(end - fraction - 1) : 0;
    if (fraction ? integerDigits + fractionDigits > 15 : integerDigits > 18) {
        return false;
    }
    long long mantissa = 0;
    for (; p < point; ++p) {
        mantissa = mantissa * 10 + (*p - '0');
    }
    if (!fraction) {
        out = Number{true, negative ? -mantissa : mantissa, 0.0};
        return true;
    }
    for (p = fraction + 1; p < end; ++p) {
        mantissa = mantissa * 10 + (*p - '0');
    }
    out = Number{false, 0, exactFraction(mantissa, fractionDigits, negative)};
    return true;
}

}  // namespace kxl::value_conversion
