/*
 * Turns leading numbers in text into integers, doubles or split decimal parts, and prints doubles
 * with a fixed number of decimals. The integer readers share one digit loop that stops at a limit,
 * so the 32-bit reader can narrow a 64-bit result. The zero test works on the split digits and
 * falls back to the double reader for other notations.
 */
#include "format/model/NumberText.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/core/LeadingNumber.h"

namespace bizfmt {

namespace {

std::size_t SkipSpaces(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) {
        ++i;
    }
    return i;
}

// Accumulates digits from text[i] on, held at `limit`.
uint64_t ReadDigits(std::string_view text, std::size_t i, uint64_t limit) {
    uint64_t value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        const auto digit = static_cast<uint64_t>(text[i] - '0');
        // Tests before multiplying, so value * 10 + digit cannot pass the limit. With limit
        // 9223372036854775807 and value 922337203685477580, a next digit 7 still fits exactly,
        // while 8 returns the limit.
        if (value > (limit - digit) / 10) {
            return limit;
        }
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace

int64_t ReadInt64(std::string_view text) {
    std::size_t i = SkipSpaces(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    if (negative) {
        // The negative range reaches one further than the positive one. That extra magnitude has
        // no positive int64_t, so it maps straight to the minimum instead of being negated.
        const uint64_t magnitude = ReadDigits(text, i, kMax + 1);
        return magnitude == kMax + 1 ? std::numeric_limits<int64_t>::min()
                                     : -static_cast<int64_t>(magnitude);
    }
    return static_cast<int64_t>(ReadDigits(text, i, kMax));
}

int32_t ReadInt32(std::string_view text) {
    const int64_t value = ReadInt64(text);
    if (value > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

int64_t ReadUnsignedInt64(std::string_view text) {
    return static_cast<int64_t>(ReadDigits(
        text, SkipSpaces(text), static_cast<uint64_t>(std::numeric_limits<int64_t>::max())));
}

double ReadDouble(std::string_view text) {
    return platform::LeadingDouble(text);
}

std::string FormatFixed(double value, int32_t decimals) {
    if (decimals < 0) {
        decimals = 0;
    }
    // The first call measures the length, the second writes. The extra byte holds the terminator
    // and is cut off again.
    const int n = std::snprintf(nullptr, 0, "%.*f", decimals, value);
    if (n <= 0) {
        return {};
    }
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), "%.*f", decimals, value);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

DecimalText SplitDecimal(std::string_view text) {
    DecimalText d;
    std::size_t i = SkipSpaces(text);
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        d.negative = text[i] == '-';
        ++i;
    }
    std::size_t start = i;
    while (i < text.size() && IsDigit(text[i])) {
        ++i;
    }
    // The parts are views into the caller's text and last no longer than it does.
    d.intDigits = text.substr(start, i - start);
    if (i < text.size() && text[i] == '.') {
        d.hasPoint = true;
        start = ++i;
        while (i < text.size() && IsDigit(text[i])) {
            ++i;
        }
        d.fracDigits = text.substr(start, i - start);
    }
    const bool anyDigit = !d.intDigits.empty() || !d.fracDigits.empty();
    // "1e5" and "0x1F" stop after "1" and "0" but are not plain; "1.5x" is.
    const bool continued = i < text.size() && (text[i] == 'e' || text[i] == 'E' ||
                                               ((text[i] == 'x' || text[i] == 'X') && !d.hasPoint));
    d.plain = anyDigit && !continued;
    return d;
}

bool ReadsAsZero(std::string_view text) {
    const DecimalText d = SplitDecimal(text);
    // Without plain digits the double decides, so "abc" counts as zero.
    if (!d.plain) {
        return ReadDouble(text) == 0;
    }
    for (std::string_view part : {d.intDigits, d.fracDigits}) {
        for (char c : part) {
            if (c != '0') {
                return false;
            }
        }
    }
    return true;
}

}  // namespace bizfmt
