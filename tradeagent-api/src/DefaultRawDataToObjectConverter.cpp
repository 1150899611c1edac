#include <cstdlib>
#include <cstring>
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

FieldValue* SimpleObjectCache::DefaultRawDataToObjectConverter::convertNumber(
    const char* bytes, std::size_t length, const char* fraction, const char* exponent) {
    const std::string text(bytes, length);
    NumberData* number;
    if (!fraction && !exponent) {
        number = new NumberData(static_cast<long long>(std::strtoll(text.c_str(), nullptr, 0)));
    } else {
        number = new NumberData(std::strtod(text.c_str(), nullptr));
    }
    number->setStringRep(text);
    return number;
}

}  // namespace kxl
