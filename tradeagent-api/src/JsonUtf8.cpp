// UTF-8 encoding and decoding helpers of JsonUtil.

#include "JsonErrors.h"
#include "Utf8Sequence.h"
#include "platform/core/Text.h"
#include "tradeagent-api/JsonUtil.h"

namespace kxl {
namespace {

// Code point bits a lead byte contributes, by sequence length (index 2..6).
constexpr unsigned char kLeadMask[7] = {0, 0x7F, 0x1F, 0x0F, 0x07, 0x03, 0x01};

uint32_t decode(const unsigned char* p, size_t n) {
    uint32_t code = p[0] & kLeadMask[n];
    for (size_t i = 1; i < n; ++i)
        code = (code << 6) | (p[i] & 0x3Fu);
    return code;
}

}  // namespace

size_t JsonUtil::utf8Encode(char* buffer, size_t room, uint32_t codePoint) {
    size_t n;
    if (codePoint < 0x80) {
        n = 1;
    } else if (codePoint < 0x800) {
        n = 2;
    } else if (codePoint < 0x10000) {
        n = 3;
    } else if (codePoint < 0x200000) {
        n = 4;
    } else if (codePoint < 0x4000000) {
        n = 5;
    } else {
        n = 6;
        codePoint &= 0x7FFFFFFF;  // the six-byte form holds 31 bits
    }
    if (n > room)
        return 0;
    if (n == 1) {
        buffer[0] = static_cast<char>(codePoint);
        return 1;
    }
    static constexpr unsigned char kLeadBits[7] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    for (size_t i = n - 1; i > 0; --i) {
        buffer[i] = static_cast<char>(0x80 | (codePoint & 0x3F));
        codePoint >>= 6;
    }
    buffer[0] = static_cast<char>(kLeadBits[n] | codePoint);
    return n;
}

uint32_t JsonUtil::nextUtf8Char(const char* text, size_t length, size_t position,
                                size_t* charLength) {
    if (position >= length)
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text) + position;
    if (p[0] < 0x80) {
        *charLength = 1;
        return p[0];
    }
    const size_t n = json_detail::utf8SequenceLength(p[0]);
    if (n == 0)
        json_errors::throwUtf8LeadByte(position);
    if (length - position < n)
        json_errors::throwUtf8TooShort(position, n);
    for (size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            json_errors::throwUtf8BadSequence(position, n);
    }
    *charLength = n;
    return decode(p, n);
}

uint32_t JsonUtil::nextUtf8Char4(const char* text, size_t length, size_t position,
                                 size_t* charLength) {
    // Continuation bytes are not decoded with checks, but a byte that is not one never joins
    // the character (see Utf8Sequence.h): a broken character is the replacement character,
    // and the caller's next step reads the byte that broke it. The end is still honoured so
    // that a character cut off by the end of the text cannot make the decoder read past it.
    if (position >= length)
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text) + position;
    if (p[0] < 0x80) {
        *charLength = 1;
        return p[0];
    }
    const size_t announced = json_detail::utf8SequenceLength(p[0]);
    if (announced == 0)
        json_errors::throwUtf8LeadByte(position);
    const size_t left = length - position;
    const size_t n = json_detail::utf8CharacterBytes(p, left, announced);
    if (n < announced && n == left)
        json_errors::throwUtf8TooShort(position, announced);
    *charLength = n;
    return n == announced ? decode(p, n) : platform::kUnicodeReplacementChar;
}

}  // namespace kxl
