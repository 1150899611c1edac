#pragma once
// Error texts of the JSON reader, the UTF-8 decoders and the escaping writer. Each throws
// JsonUtil::XParsingError; all are kept out of line so the scanning loops stay small.

#include <cstddef>
#include <cstdint>

namespace kxl::json_errors {

// "tag 'c' is expected, but was <excerpt>..." at position.
[[noreturn]] void throwTagExpected(const char* text, size_t length, size_t position, char tag);
[[noreturn]] void throwBadLiteral(const char* text, size_t length, size_t position, char first);
[[noreturn]] void throwInvalidNumber(const char* text, size_t length, size_t position);
[[noreturn]] void throwNumberAtEnd(size_t position);
[[noreturn]] void throwLeadingZero(const char* text, size_t length, size_t position);
[[noreturn]] void throwInvalidEscape(const char* text, size_t length, size_t position);
[[noreturn]] void throwEscapeAtEnd(size_t position);
[[noreturn]] void throwBadSurrogatePair(const char* text, size_t length, size_t position,
                                        uint32_t high, uint32_t low);
[[noreturn]] void throwHexAtEnd(size_t position);
// digitIndex 0..3: the fourth digit's message has no trailing "...".
[[noreturn]] void throwNotHex(const char* text, size_t length, size_t position, int digitIndex);
[[noreturn]] void throwUtf8LeadByte(size_t position);
[[noreturn]] void throwUtf8TooShort(size_t position, size_t expected);
[[noreturn]] void throwUtf8BadSequence(size_t position, size_t sequenceLength);
[[noreturn]] void throwTooDeep(size_t position, int limit);

}  // namespace kxl::json_errors
