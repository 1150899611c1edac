/*
 * Turns texts from cells and order windows into other texts: dates, mid prices, and prices or
 * amounts moved by one step. Mid prices are computed in whole units of the last decimal, so the
 * half step between bid and ask comes out exact. Known symbols take their decimals and tick from
 * the CMasterManager passed in; without a master record the mid price is empty and the spin step
 * follows the decimals the text already has. The functions keep no state between calls, apart from
 * the folder path that is built once.
 */
#include "RSSZentiq/core/AddinText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "KXCommonLib/text/KXCommonUtil.h"
#include "RSSZentiq/core/CMasterManager.h"

namespace rss {

namespace {

// The number a text starts with, as the C library reads it (0 when it starts with none).
double ReadNumber(std::string_view text) {
    // strtod needs a terminated string, which a string_view does not promise, hence the copy.
    // Texts such as "inf" or "nan" are numbers to strtod and are turned into 0 here.
    const std::string copy(text);
    const double value = std::strtod(copy.c_str(), nullptr);
    return std::isfinite(value) ? value : 0.0;
}

// Writes a value with a fixed number of decimals; an empty result means that it cannot be written.
// The negated comparison also catches NaN, which fails any comparison.
std::string Fixed(double value, int decimals) {
    char text[64];
    // Prices beyond this are not prices; they are written as they are rather than as 300 digits.
    if (!(std::fabs(value) < 1e15)) {
        return {};
    }
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// 10 to the power n (n within 0..kMaxPriceDecimals + 1).
int64_t Power10(int n) {
    int64_t value = 1;
    while (n-- > 0) {
        value *= 10;
    }
    return value;
}

// A price written with d decimals as an integer count of 10^-d units; false when it is not a
// plain non-negative decimal or too large.
bool ScaledUnits(const std::string& fixed, int decimals, int64_t& units) {
    // With 3 decimals "1.234" gives 1234; with 0 decimals a text without a point passes, as its
    // fraction is empty. A minus sign fails the digit test below, and the limit of 12 whole digits
    // keeps the count small.
    const std::size_t point = fixed.find('.');
    const std::string whole = fixed.substr(0, point);
    const std::string fraction =
        point == std::string::npos ? std::string() : fixed.substr(point + 1);
    if (whole.empty() || whole.size() > 12 ||
        fraction.size() != static_cast<std::size_t>(decimals)) {
        return false;
    }
    int64_t value = 0;
    for (const char c : whole + fraction) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    units = value;
    return true;
}

}  // namespace

// The path is built on the first call and kept, so the returned reference stays good for later
// callers.
const std::string& GetAddInPath() {
    static const std::string path = GetAppPath() + "/RSS/";
    return path;
}

// Position 7 counts the slash already inserted at 4: "20240131" becomes "2024/0131" and then
// "2024/01/31". A slash is put in only where text follows, so "2024" stays as it is.
std::string FormatDateText(std::string_view date) {
    std::string text(TrimBlanks(date));
    for (const std::size_t at : {std::size_t{4}, std::size_t{7}}) {
        if (at < text.size()) {
            text.insert(at, "/");
        }
    }
    return text;
}

// A side that reads as 0 counts as missing and the other side is returned as written, before the
// master is asked. An unknown symbol, or a price that ScaledUnits refuses, gives an empty text.
// With 4 decimals, 1.2345 and 1.2348 give (12345 + 12348) * 5 = 123465, written as "1.23465".
std::string GetMidPriceText(const CMasterManager& master, std::string_view symbol,
                            std::string_view bid, std::string_view ask) {
    if (ReadNumber(bid) == 0.0) {
        return std::string(ask);
    }
    if (ReadNumber(ask) == 0.0) {
        return std::string(bid);
    }
    const tagRSS_MASTER_INFO* record = master.GetCurrencyInfo(symbol);
    if (record == nullptr) {
        return {};
    }
    const int decimals = record->priceDecimals;
    int64_t bidUnits = 0;
    int64_t askUnits = 0;
    if (!ScaledUnits(Fixed(ReadNumber(bid), decimals), decimals, bidUnits) ||
        !ScaledUnits(Fixed(ReadNumber(ask), decimals), decimals, askUnits)) {
        return {};
    }
    // (bid + ask) / 2 with one decimal more: (bid + ask) * 5 in units of 10^-(d+1).
    const int64_t mid = (bidUnits + askUnits) * 5;
    // The remainder loses its leading zeros as a number and must be padded back to decimals + 1
    // digits. With 2 decimals, 150.01 and 150.02 give 150015: whole part 150, remainder 15, padded
    // to "015".
    const int64_t scale = Power10(decimals + 1);
    std::string fraction = std::to_string(mid % scale);
    fraction.insert(0, static_cast<std::size_t>(decimals + 1) - fraction.size(), '0');
    return std::to_string(mid / scale) + "." + fraction;
}

// Moves a price one step up (delta 0 or more) or down. A known symbol moves by its master tick and
// stays within limits set by its decimals; other symbols move by one unit of the last decimal
// written. A price of 0 or less is not moved down. The text limit applies only to symbols without
// a master record.
std::string GetSpinPriceText(const CMasterManager& master, std::string_view symbol,
                             std::string_view text, int32_t delta, std::size_t textLimit) {
    const double price = ReadNumber(text);
    if (const tagRSS_MASTER_INFO* record = master.GetCurrencyInfo(symbol)) {
        const int decimals = record->priceDecimals;
        double lowest = 0.0001;
        double highest = 999.9999;
        if (decimals == 2) {
            lowest = 0.01;
            highest = 99999.99;
        } else if (decimals == 3) {
            lowest = 0.001;
            highest = 9999.999;
        }
        // The tick field may fill its width without a terminating zero, so its length is bounded
        // by the field.
        const double tick = ReadNumber(std::string_view(
            record->tickPrice, ::strnlen(record->tickPrice, sizeof record->tickPrice)));
        double next = price;
        if (delta >= 0) {
            next = std::min(price + tick, highest);
        } else if (price > 0) {
            next = std::max(price - tick, lowest);
        }
        return Fixed(next, decimals);
    }
    // The step follows the text: "1.25" has two decimals, steps by 0.01 and goes up to "1.26",
    // while "7" steps by 1. At most 15 decimals are counted.
    const std::string trimmed(TrimBlanks(text));
    const std::size_t point = trimmed.find('.');
    const int decimals =
        point == std::string::npos
            ? 0
            : static_cast<int>(std::min<std::size_t>(trimmed.size() - point - 1, 15));
    const double step = std::pow(10.0, -decimals);
    double next = price;
    if (delta >= 0) {
        next = price + step;
    } else if (price > 0) {
        next = price - step;
    }
    std::string result = Fixed(next, decimals);
    // A result that Fixed cannot write, or that is longer than the caller's limit, leaves the text
    // unchanged.
    return result.empty() || result.size() > textLimit ? std::string(text) : result;
}

// The result is always within 1 to 99999: "99999" stays there on a step up, and "1", "0" or a text
// without a number gives 1 on a step down.
std::string GetSpinAmountText(std::string_view text, int32_t delta) {
    const std::string copy(text);
    // Any amount past the range ends within it; the bound keeps the step from overflowing.
    const long long amount =
        std::clamp(std::strtoll(copy.c_str(), nullptr, 10), -1000000LL, 1000000LL);
    long long next = delta >= 0 ? amount + 1 : amount - 1;
    next = next > 0 ? std::min(next, 99999LL) : 1;
    return std::to_string(next);
}

void SplitString(std::string_view text, std::string_view separator, std::vector<std::string>& out) {
    GetStringParse(text, separator, out);
}

// Only the ASCII letters a to z are folded, byte by byte, so the result does not depend on the
// locale.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'a' && x <= 'z') {
            x = static_cast<char>(x - 'a' + 'A');
        }
        if (y >= 'a' && y <= 'z') {
            y = static_cast<char>(y - 'a' + 'A');
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

int64_t TextToInt64(std::string_view text) {
    // As strtoll reads it in base 10 (the text ends at its first NUL), without a copy: this runs
    // for every position row on every price.
    std::size_t at = 0;
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (at < text.size() && blank(text[at])) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        negative = text[at] == '-';
        ++at;
    }
    // The negative range reaches one further than the positive one, so the magnitude limit is 2^63
    // for a minus sign and 2^63 - 1 otherwise.
    const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    uint64_t value = 0;
    bool over = false;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        const auto digit = static_cast<uint64_t>(text[at] - '0');
        // Tested before multiplying, so value never passes the limit. At 922337203685477580 a
        // positive number still accepts the digit 7 but not 8. Once over, the remaining digits are
        // only skipped.
        if (over || value > (limit - digit) / 10) {
            over = true;
            continue;
        }
        value = value * 10 + digit;
    }
    if (over) {
        return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    }
    // Negated while still unsigned, because a magnitude of 2^63 has no positive int64_t to negate.
    return negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
}

}  // namespace rss
