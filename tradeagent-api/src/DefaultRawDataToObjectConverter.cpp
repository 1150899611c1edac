#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "tradeagent-api/NumberData.h"
#include "tradeagent-api/SimpleObjectCache.h"
#include "tradeagent-api/StringData.h"

namespace kxl {

namespace {

// Stands for bytes that are not UTF-8: the full-width minus sign, the character the system
// has always shown for text it could not convert.
constexpr char kReplacement[] = "\xEF\xBC\x8D";  // U+FF0D

// Length of the well-formed UTF-8 sequence at p (at most `left` bytes), or 0 when it is not
// one; `bad` then receives the length of the maximal ill-formed part to replace.
std::size_t sequenceLength(const uint8_t* p, std::size_t left, std::size_t* bad) {
    const uint8_t b = p[0];
    std::size_t need;
    uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b < 0x80) {
        return 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        need = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        need = 3;
        if (b == 0xE0)
            lo = 0xA0;  // no over-long forms
        if (b == 0xED)
            hi = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        need = 4;
        if (b == 0xF0)
            lo = 0x90;  // no over-long forms
        if (b == 0xF4)
            hi = 0x8F;  // nothing above U+10FFFF
    } else {
        *bad = 1;
        return 0;
    }
    for (std::size_t k = 1; k < need; ++k) {
        const uint8_t lower = k == 1 ? lo : 0x80;
        const uint8_t upper = k == 1 ? hi : 0xBF;
        if (k >= left || p[k] < lower || p[k] > upper) {
            *bad = k;
            return 0;
        }
    }
    return need;
}

}  // namespace

FieldValue* SimpleObjectCache::DefaultRawDataToObjectConverter::convertString(const char* bytes,
                                                                              std::size_t length) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes);
    std::size_t i = 0;
    while (i < length && p[i] < 0x80) {
        ++i;
    }
    if (i == length) {
        return new StringData(bytes, length);
    }
    // Text is kept as UTF-8; only ill-formed sequences are replaced.
    std::string text(bytes, i);
    text.reserve(length);
    while (i < length) {
        std::size_t bad = 0;
        const std::size_t n = sequenceLength(p + i, length - i, &bad);
        if (n) {
            text.append(bytes + i, n);
            i += n;
        } else {
            text.append(kReplacement);
            i += bad;
        }
    }
    return new StringData(std::move(text));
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
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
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
    const double value = static_cast<double>(mantissa) / kPowers[fractionDigits];
    *out = negative ? -value : value;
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

FieldValue* SimpleObjectCache::DefaultRawDataToObjectConverter::convertNumber(
    const char* bytes, std::size_t length, const char* fraction, const char* exponent) {
    std::unique_ptr<NumberData> number;
    if (!fraction && !exponent) {
        long long value;
        if (!plainInteger(bytes, length, &value)) {
            value = onTerminatedCopy(
                bytes, length, [](const char* text) { return std::strtoll(text, nullptr, 0); });
        }
        number.reset(new NumberData(value));
    } else {
        double value;
        if (exponent || !plainFraction(bytes, length, &value)) {
            value = onTerminatedCopy(bytes, length,
                                     [](const char* text) { return std::strtod(text, nullptr); });
        }
        number.reset(new NumberData(value));
    }
    number->setStringRep(bytes, length);
    return number.release();
}

}  // namespace kxl
