#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ValueConversion.h"
#include "platform/core/Text.h"
#include "tradeagent-api/NumberData.h"
#include "tradeagent-api/SimpleObjectCache.h"
#include "tradeagent-api/StringData.h"

namespace kxl {

namespace value_conversion {

bool keptAsIs(const char* bytes, std::size_t length, std::string& repaired) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes);
    std::size_t i = 0;
    std::size_t bad = 0;
    while (i < length) {
        // Eight bytes at a time while they are all ASCII (most of a reply's texts are).
        if (length - i >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        if (p[i] < 0x80) {
            ++i;
        } else if (const std::size_t n = platform::WellFormedUtf8Length(p + i, length - i, &bad)) {
            i += n;
        } else {
            break;
        }
    }
    if (i == length) {
        return true;
    }
    // Text is kept as UTF-8; only ill-formed sequences are replaced, each by the replacement
    // character.
    std::string text(bytes, i);
    text.reserve(length);
    while (i < length) {
        const std::size_t n = platform::WellFormedUtf8Length(p + i, length - i, &bad);
        if (n) {
            text.append(bytes + i, n);
            i += n;
        } else {
            text.append(platform::ReplacementChar::kUtf8);
            i += bad;
        }
    }
    repaired = std::move(text);
    return false;
}

}  // namespace value_conversion

FieldValue* SimpleObjectCache::DefaultRawDataToObjectConverter::convertString(const char* bytes,
                                                                              std::size_t length) {
    std::string repaired;
    if (value_conversion::keptAsIs(bytes, length, repaired)) {
        return new StringData(bytes, length);
    }
    return new StringData(std::move(repaired));
}

namespace {

bool isDigit(char c) {
    return static_cast<unsigned char>(c - '0') < 10;
}

// The value of a plain decimal integer (optional '-', no leading zero, at most 18 digits, so it
// cannot overflow), which is what strtoll with automatic base gives for it. False for every
// other text, which is left to the C library.
bool plainInteger(const char* p, std::size_t length, long long* out) {
    const bool negative = length > 0 && p[0] == '-';
    const std::size_t start = negative ? 1 : 0;
    const std::size_t digits = length - start;
    if (digits == 0 || digits > 18 || (p[start] == '0' && digits > 1)) {
        return false;
    }
    long long v = 0;
    for (std::size_t i = start; i < length; ++i) {
        if (!isDigit(p[i])) {
            return false;
        }
        v = v * 10 + (p[i] - '0');
    }
    *out = negative ? -v : v;
    return true;
}

// The value of a plain decimal fraction (optional '-', digits, '.', digits) of at most 15
// digits: the digits form an exact integer below 2^53 and the power of ten is exact, so one
// division gives the correctly rounded value, as strtod does. False for every other text.
bool plainFraction(const char* p, std::size_t length, double* out) {
    const bool negative = length > 0 && p[0] == '-';
    std::size_t i = negative ? 1 : 0;
    long long mantissa = 0;
    std::size_t digits = 0;
    std::size_t fractionDigits = 0;
    bool point = false;
    bool intDigits = false;
    for (; i < length; ++i) {
        const char c = p[i];
        if (isDigit(c)) {
            if (++digits > 15) {
                return false;
            }
            mantissa = mantissa * 10 + (c - '0');
            if (point) {
                ++fractionDigits;
            } else {
                intDigits = true;
            }
        } else if (c == '.' && !point && intDigits) {
            point = true;
        } else {
            return false;
        }
    }
    if (!point || fractionDigits == 0) {
        return false;
    }
    *out = value_conversion::exactFraction(mantissa, fractionDigits, negative);
    return true;
}

// Runs `convert` over a zero-terminated copy of the bytes.
template <class Convert>
auto onTerminatedCopy(const char* bytes, std::size_t length, Convert convert) {
    char small[64];
    if (length < sizeof small) {
        std::memcpy(small, bytes, length);
        small[length] = '\0';
        return convert(small);
    }
    const std::string text(bytes, length);
    return convert(text.c_str());
}

}  // namespace

namespace value_conversion {

Number numberOf(const char* bytes, std::size_t length, const char* fraction, const char* exponent) {
    if (!fraction && !exponent) {
        long long value;
        if (!plainInteger(bytes, length, &value)) {
            value = onTerminatedCopy(
                bytes, length, [](const char* text) { return std::strtoll(text, nullptr, 0); });
        }
        return Number{true, value, 0.0};
    }
    double value;
    if (exponent || !plainFraction(bytes, length, &value)) {
        value = onTerminatedCopy(bytes, length,
                                 [](const char* text) { return std::strtod(text, nullptr); });
    }
    return Number{false, 0, value};
}

}  // namespace value_conversion

FieldValue* SimpleObjectCache::DefaultRawDataToObjectConverter::convertNumber(
    const char* bytes, std::size_t length, const char* fraction, const char* exponent) {
    const value_conversion::Number number =
        value_conversion::numberOf(bytes, length, fraction, exponent);
    if (number.integer) {
        return new NumberData(number.integerValue, bytes, length);
    }
    return new NumberData(number.doubleValue, bytes, length);
}

}  // namespace kxl
