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

}  // namespace kxl::value_conversion
