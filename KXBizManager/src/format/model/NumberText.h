#pragma once
// Reading numbers out of texts the way the gateway's and the screens' texts are read: leading
// white space skipped, reading stops at the first character that does not belong to the number,
// a text without a number reads as 0. Integer readers hold an out-of-range value at the limit of
// their type instead of overflowing. Exported for the managers' readers of reply pages.

#include <cstdint>
#include <string>
#include <string_view>

#pragma GCC visibility push(default)

namespace bizfmt {

// Blank, tab, line feed, vertical tab, form feed, carriage return.
inline bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Optional sign, then decimal digits.
int64_t ReadInt64(std::string_view text);
int32_t ReadInt32(std::string_view text);
// Decimal digits only: no sign is accepted, so "-5" reads as 0.
int64_t ReadUnsignedInt64(std::string_view text);
// The C library's reading of a floating-point text (the C locale's decimal point):
// platform::LeadingDouble.
double ReadDouble(std::string_view text);

// "%.<decimals>f" of value (a negative count of decimals reads as 0), built without a format
// taken from outside.
std::string FormatFixed(double value, int32_t decimals);

// A text split into the parts of a plain decimal number: [blanks][sign]digits[.digits].
struct DecimalText {
    bool negative = false;
    std::string_view intDigits;   // may be empty (".5")
    std::string_view fracDigits;  // may be empty
    bool hasPoint = false;
    // True when the text starts with a plain decimal number of at least one digit that no
    // exponent, hexadecimal prefix or other floating-point notation continues.
    bool plain = false;
};
DecimalText SplitDecimal(std::string_view text);

// True when the text reads as the number 0 (also a text without a number).
bool ReadsAsZero(std::string_view text);

}  // namespace bizfmt

#pragma GCC visibility pop
