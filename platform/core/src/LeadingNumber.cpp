#include "platform/core/LeadingNumber.h"

#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>

namespace platform {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether the text starts with a plain decimal (an optional minus, digits with at most one point,
// at least one digit) that no exponent or hexadecimal prefix continues: the texts from_chars in
// fixed format reads exactly as strtod does.
bool StartsWithPlainDecimal(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        ++i;
    }
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) {
        ++i;
        ++digits;
    }
    const bool point = i < text.size() && text[i] == '.';
    if (point) {
        ++i;
        while (i < text.size() && IsDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0 || i == text.size()) {
        return digits != 0;
    }
    const char next = text[i];
    return next != 'e' && next != 'E' && !((next == 'x' || next == 'X') && !point);
}

}  // namespace

double LeadingDouble(std::string_view text) {
    if (StartsWithPlainDecimal(text)) {
        double value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value,
                                                  std::chars_format::fixed);
        if (error == std::errc()) {
            return value;
        }
    }
    const std::string copy(text);  // strtod needs a terminated text
    return std::strtod(copy.c_str(), nullptr);
}

}  // namespace platform
