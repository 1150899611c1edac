/*
 * Works on price text as it is shown: picks the layout kind of a currency pair, tells whether a
 * price rose or fell, and cuts a price into head, big digits and tail. The kind from
 * PriceLayoutKind can be handed to SplitPriceText, which for kind 1 sets the tail length itself.
 * Nothing is kept between calls.
 */
#include "KXCommonLib/controls/PriceText.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "KXCommonLib/text/KXCommonUtil.h"

int32_t PriceLayoutKind(std::string_view currencyPair) {
    static constexpr std::array<std::string_view, 8> kOneDigitTailPairs = {
        "USD/JPY", "EUR/JPY", "AUD/JPY", "USK/JPY", "EUK/JPY", "AUK/JPY", "GBK/JPY", "CNH/JPY"};
    const std::string_view pair = TrimBlanks(currencyPair);
    return std::find(kOneDigitTailPairs.begin(), kOneDigitTailPairs.end(), pair) !=
                   kOneDigitTailPairs.end()
               ? 1
               : 0;
}

namespace {

// The leading decimal number of the text without its separators; 0 when there is none.
double ReadPrice(std::string_view text) {
    // strtod stops at a comma, so 1,234.5 has to become 1234.5 first or it would read as 1.
    std::string plain;
    plain.reserve(text.size());
    for (char c : text) {
        if (c != ',')
            plain.push_back(c);
    }
    return std::strtod(plain.c_str(), nullptr);
}

}  // namespace

int32_t PriceDirection(std::string_view oldText, std::string_view newText) {
    if (oldText.empty() || newText.empty())
        return 0;
    const double before = ReadPrice(oldText);
    const double after = ReadPrice(newText);
    return after > before ? 1 : (after < before ? -1 : 0);
}

void SplitPriceText(std::string_view text, int32_t layoutKind, int32_t& tailLength,
                    PriceParts& parts) {
    if (text.find('.') == std::string_view::npos) {
        parts = {};
        return;
    }
    const std::size_t length = text.size();
    std::size_t tail = 0;
    if (layoutKind == 1) {
        tailLength = 1;
        tail = 1;
    } else {
        tail = static_cast<std::size_t>(std::max(tailLength, 0));
    }
    tail = std::min(tail, length);
    // With kind 1, 123.456 splits into 123. then 45 then 6. A text no longer than the tail plus
    // two leaves the head empty.
    const std::size_t big = std::min<std::size_t>(2, length - tail);
    const std::size_t head = length - tail - big;
    if (layoutKind == 1 || tailLength != 0)
        parts.tail = std::string(text.substr(length - tail));
    parts.big = std::string(text.substr(head, big));
    parts.head = std::string(text.substr(0, head));
}
