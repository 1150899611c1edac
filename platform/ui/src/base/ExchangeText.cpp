/*
 * Converts numbers to and from the text of entry fields. Both parsers trim spaces and tabs,
 * require the whole remaining entry to be a number, and return either the value or an Error with a
 * fixed message.
 */
#include "platform/ui/ExchangeText.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace platform::ui {

namespace {

std::string_view Trimmed(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// A bad entry's error, made only when an entry is bad: a read that succeeds builds no message.
Error IntegerExpected(int code = EINVAL) {
    return Error{kIntegerExpectedText, code};
}
Error RealExpected() {
    return Error{kRealExpectedText, EINVAL};
}

}  // namespace

Result<int32_t> ParseExchangeInteger(std::string_view text) {
    std::string_view entry = Trimmed(text);
    bool negative = false;
    if (!entry.empty() && (entry.front() == '+' || entry.front() == '-')) {
        negative = entry.front() == '-';
        entry.remove_prefix(1);
    }
    // Catches blank text and also a lone sign, which has been removed by now.
    if (entry.empty())
        return IntegerExpected();
    int64_t value = 0;
    for (const char c : entry) {
        if (c < '0' || c > '9')
            return IntegerExpected();
        value = value * 10 + (c - '0');
        // Checked at each digit so that a long entry cannot overflow the 64-bit value. The limit
        // is one above the maximum because 2147483648 is valid with a minus sign; without one, the
        // range check after the loop rejects it.
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1)
            return IntegerExpected(ERANGE);
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min())
        return IntegerExpected(ERANGE);
    return static_cast<int32_t>(value);
}

Result<double> ParseExchangeReal(std::string_view text) {
    const std::string entry(Trimmed(text));
    if (entry.empty())
        return RealExpected();
    // Only digits, one sign in front, a point and an exponent: strtod alone would also take
    // "inf", "nan" and hexadecimal.
    for (const char c : entry) {
        const bool allowed =
            (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E';
        if (!allowed)
            return RealExpected();
    }
    double value = 0;
    // from_chars accepts no leading plus, so it is stepped over. The end must reach the last
    // character: "1.5.2" stops after "1.5" and fails.
    const auto [end, ec] = std::from_chars(entry.data() + (entry.front() == '+' ? 1 : 0),
                                           entry.data() + entry.size(), value);
    if (ec != std::errc() || end != entry.data() + entry.size() || !std::isfinite(value))
        return RealExpected();
    return value;
}

std::string FormatExchangeInteger(int32_t value) {
    return std::to_string(value);
}

std::string FormatExchangeReal(double value) {
    char buffer[32];
    // Takes the fewest digits, from 6 up, that read back as the same value; 17 are enough for a
    // finite double. 1234567.5 fails at 6 and 7 digits and stops at 8.
    for (int precision = 6; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
        if (std::strtod(buffer, nullptr) == value)
            break;
    }
    return buffer;
}

}  // namespace platform::ui
