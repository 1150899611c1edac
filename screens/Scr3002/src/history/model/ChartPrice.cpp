// Exact scaling of chart price texts.

#include "Scr3002/history/ChartPrice.h"

#include <algorithm>
#include <limits>

namespace scr3002 {

// Gives the price in hundredths, worked out on integers so that no binary rounding creeps in:
// "151.2" becomes 15120 and "151.237" becomes 15123. Blank text, a lone sign or point, a second
// point or a foreign character gives no value.
std::optional<int32_t> ScaleChartPrice(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    int64_t value = 0;
    int32_t fractionDigits = -1;  // -1 before the decimal point
    bool anyDigit = false;
    constexpr int64_t kLimit = std::numeric_limits<int32_t>::max();
    for (char c : text) {
        if (c == '.') {
            if (fractionDigits >= 0)
                return std::nullopt;
            fractionDigits = 0;
            continue;
        }
        if (c < '0' || c > '9')
            return std::nullopt;
        anyDigit = true;
        // Comes after the character test, so a bad character behind the second decimal still
        // rejects the text.
        if (fractionDigits >= 2)
            continue;  // truncated: digits below a hundredth do not count
        value = value * 10 + (c - '0');
        if (fractionDigits >= 0)
            ++fractionDigits;
        // A coarse bound that keeps the 64-bit value from overflowing on long input, with room for
        // the scaling below; the exact limit is tested after it.
        if (value > kLimit * 100)
            return std::nullopt;
    }
    if (!anyDigit)
        return std::nullopt;
    // Fills up the missing decimals: "151" has none and is multiplied by ten twice, giving 15100.
    for (int32_t scale = std::max(fractionDigits, 0); scale < 2; ++scale)
        value *= 10;
    if (value > kLimit)
        return std::nullopt;
    return static_cast<int32_t>(negative ? -value : value);
}

int32_t ChartPriceDivisor(int32_t decimals) {
    // Starts at 100 because scaled prices are already hundredths; two decimals give 10000. The cap
    // of seven keeps the result at 1000000000, within 32 bits.
    int32_t divisor = 100;
    for (int32_t i = 0; i < std::clamp(decimals, 0, 7); ++i)
        divisor *= 10;
    return divisor;
}

}  // namespace scr3002
