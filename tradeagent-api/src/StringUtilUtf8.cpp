// UTF-8 decoding and counting, UTF-16 surrogate arithmetic.

#include <cstring>

#include "Utf8Sequence.h"
#include "platform/core/Text.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/JsonUtil.h"
#include "tradeagent-api/StringUtil.h"
#include "tradeagent-api/VodavoZeverConstants.h"

namespace kxl {
namespace {

using XParsingError = StringUtil::XParsingError;

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The message is cut to 255 characters before it is handed to the exception.
[[noreturn]] void Throw(size_t position, const std::string& what) {
    const std::string message = StringUtil::format("invalid message data near position %d: %s",
                                                   static_cast<int>(position), what.c_str());
    throw XParsingError(message.substr(0, 255).c_str());
}

// Length of the form a lead byte of 0x80 or above announces (2 to 6); throws for bytes that
// start no form (10xxxxxx, 0xFE, 0xFF).
size_t FormLength(unsigned char lead, size_t position) {
    const size_t form = json_detail::utf8SequenceLength(lead);
    if (form == 0) {
        Throw(position, "unable to decide UTF-8 character length");
    }
    return form;
}

// The test subtracts instead of adding position and form, so it cannot overflow; it needs position
// to be no greater than length.
void RequireBytes(size_t length, size_t position, size_t form) {
    if (form > length - position) {
        Throw(position, StringUtil::format("no enough bytes(at least %d bytes expected)",
                                           static_cast<int>(form)));
    }
}

int32_t Decode(const unsigned char* c, size_t form) {
    // Indexed by the form, 2 to 6; the first two entries are only fillers. Each mask keeps the
    // payload bits of the lead byte. For E3 81 82 the lead gives 3, the next byte makes it 0xC1,
    // and the last makes it 0x3042.
    static constexpr unsigned char kLeadMask[] = {0, 0, 0x1F, 0x0F, 0x07, 0x03, 0x01};
    uint32_t value = c[0] & kLeadMask[form];
    for (size_t i = 1; i < form; ++i) {
        value = (value << 6) | (c[i] & 0x3F);
    }
    return static_cast<int32_t>(value);  // at most 31 bits
}

// The bytes of the character at c, whose form is `form`, as the relaxed decoders take it (see
// Utf8Sequence.h): fewer than form for a character broken by a byte that is not a continuation
// byte. Throws for a character cut short by the end of the text.
size_t RelaxedCharBytes(const unsigned char* c, size_t length, size_t position, size_t form) {
    const size_t left = length - position;
    const size_t n = json_detail::utf8CharacterBytes(c, left, form);
    // Stopping exactly at the end of the text means that all the bytes after the lead were
    // continuation bytes but too few, and RequireBytes then throws because form exceeds left.
    // Stopping earlier means another byte broke the character, and the shorter length is returned.
    if (n < form && n == left) {
        RequireBytes(length, position, form);
    }
    return n;
}

// The decoders below share this: checks, decodes, and copies the raw bytes into raw (room for
// six).
int32_t NextChar(const char* text, size_t length, size_t position, size_t* charLength, char* raw,
                 bool validate) {
    // Zero is also the value of a NUL byte, and charLength is not written here, so a caller's loop
    // must test position against length itself.
    if (text == nullptr || position >= length) {
        return 0;
    }
    const auto* c = reinterpret_cast<const unsigned char*>(text) + position;
    size_t form = 1;
    int32_t value = c[0];
    if (c[0] >= 0x80) {
        form = FormLength(c[0], position);
        if (validate) {
            // Every form is checked against the end: a character may never be read past the text.
            RequireBytes(length, position, form);
            for (size_t i = 1; i < form; ++i) {
                if (!IsContinuation(c[i])) {
                    Throw(position, StringUtil::format("invalid UTF-8 %d-byte sequence",
                                                       static_cast<int>(form)));
                }
            }
            value = Decode(c, form);
        } else {
            // For E3 81 22 the lead announces 3 bytes but only 2 belong together: the value
            // becomes the replacement character, charLength 2, and the quote 0x22 is read as the
            // next character.
            const size_t whole = form;
            form = RelaxedCharBytes(c, length, position, whole);
            value = form == whole ? Decode(c, form)
                                  : static_cast<int32_t>(platform::kUnicodeReplacementChar);
        }
    }
    // Copies only after form has its final value, so a broken character contributes just its own
    // bytes; form is at most 6, which is the room raw must have.
    std::memcpy(raw, c, form);
    if (charLength != nullptr) {
        *charLength = form;
    }
    return value;
}

// Only fills in the error, if there is one; the caller still has to return -1 itself.
void FailInvalidEncoding(ErrorInfo* error, const char* message) {
    if (error != nullptr) {
        error->setDomain(VodavoZeverConstants::ErrorDomain_VodavoZever);
        error->setErrorCode(VodavoZeverConstants::ERR_InvalidDataOfEncoding);
        error->setErrorMessage(message);
    }
}

}  // namespace

// The constant folds three offsets into one: 0xD7F7 is 0xD800 - 9, and 9 * 1024 equals 0x10000 -
// 0xDC00. For D83D DE00, 0x46 * 1024 + 0xDE00 gives 0x1F600. The halves are not range-checked;
// unsigned arithmetic makes odd input wrap instead of overflowing a signed integer.
int32_t StringUtil::surrogatesPairToCodePoint(int32_t high, int32_t low) {
    const uint32_t value =
        (static_cast<uint32_t>(high) - 0xD7F7u) * 1024u + static_cast<uint32_t>(low);
    return static_cast<int32_t>(value);
}

// Meaningful only for code points from 0x10000 to 0x10FFFF, which is not checked here. For 0x1F600
// the offset is 0xF600: divided by 1024 it gives 0x3D, so high is 0xD83D, and the remainder 0x200
// makes low 0xDE00.
void StringUtil::codePointToSurrogatesPair(int32_t codePoint, int32_t* high, int32_t* low) {
    const int64_t offset = static_cast<int64_t>(codePoint) - 0x10000;
    if (high != nullptr) {
        *high = static_cast<int32_t>(offset / 1024 + 0xD800);
    }
    if (low != nullptr) {
        *low = static_cast<int32_t>(offset % 1024 + 0xDC00);
    }
}

size_t StringUtil::utf8Encode(char* buffer, size_t room, int32_t codePoint) {
    // A negative code point is refused before the cast below would make it a large unsigned value.
    if (buffer == nullptr || codePoint < 0) {
        return 0;
    }
    return JsonUtil::utf8Encode(buffer, room, static_cast<uint32_t>(codePoint));
}

// Strict form: throws XParsingError for a byte that cannot lead, a character cut short, or a wrong
// continuation byte. The raw copy is discarded.
int32_t StringUtil::nextUtf8Char(const char* text, size_t length, size_t position,
                                 size_t* charLength) {
    char raw[6];
    return NextChar(text, length, position, charLength, raw, true);
}

// Relaxed form: a character broken in the middle yields the replacement character, but a byte that
// cannot lead and a character cut short by the end of the text still throw.
int32_t StringUtil::nextUtf8Char4(const char* text, size_t length, size_t position,
                                  size_t* charLength) {
    char raw[6];
    return NextChar(text, length, position, charLength, raw, false);
}

// Steps exactly as nextUtf8Char4 does, so both agree on where characters start; a broken one
// counts once, and E3 81 22 counts as 2. On return byteCount equals length, or 0 for a null text;
// when an exception is thrown it is not written.
size_t StringUtil::countUtf8Char(const char* text, size_t length, size_t* byteCount) {
    size_t position = 0;
    size_t count = 0;
    if (text != nullptr) {
        while (position < length) {
            const auto lead = static_cast<unsigned char>(text[position]);
            const auto* c = reinterpret_cast<const unsigned char*>(text) + position;
            position +=
                lead < 0x80 ? 1 : RelaxedCharBytes(c, length, position, FormLength(lead, position));
            ++count;
        }
    }
    if (byteCount != nullptr) {
        *byteCount = position;
    }
    return count;
}

// Reports through its result instead of throwing: 0 when there is nothing to read, -1 for
// malformed bytes, otherwise the 1 to 4 bytes taken. Length tests and byte tests alternate so that
// no byte is read before it is known to exist. codePoint is written only on success.
int32_t StringUtil::nextUtf8Char(const char* text, size_t length, int32_t* codePoint,
                                 ErrorInfo* error) {
    if (text == nullptr || length == 0) {
        return 0;
    }
    const auto* c = reinterpret_cast<const unsigned char*>(text);
    int32_t value = 0;
    int32_t form = 0;
    if (c[0] < 0x80) {
        value = c[0];
        form = 1;
    } else if (IsContinuation(c[0])) {
        // 10xxxxxx starts no form: refused as the throwing decoder refuses it.
        FailInvalidEncoding(error, "invalid utf-8 character sequence: byte 0 is invalid");
        return -1;
    } else if (length < 2) {
        FailInvalidEncoding(error,
                            "invalid utf-8 character sequence: number of bytes is too small( < 2)");
        return -1;
    } else if (!IsContinuation(c[1])) {
        FailInvalidEncoding(error, "invalid utf-8 character sequence: byte 1 is invalid");
        // From here on byte 1 is known to be a continuation byte, so a lead below 0xE0 completes a
        // two-byte character.
        return -1;
    } else if (c[0] < 0xE0) {
        value = ((c[0] & 0x1F) << 6) | (c[1] & 0x3F);
        form = 2;
    } else if (length < 3) {
        FailInvalidEncoding(error,
                            "invalid utf-8 character sequence: number of bytes is too small(<3)");
        return -1;
    } else if (!IsContinuation(c[2])) {
        FailInvalidEncoding(error, "invalid utf-8 character sequence: byte 2 is invalid");
        return -1;
    } else if (c[0] < 0xF0) {
        value = ((c[0] & 0x0F) << 12) | ((c[1] & 0x3F) << 6) | (c[2] & 0x3F);
        form = 3;
    } else if (length < 4) {
        FailInvalidEncoding(error,
                            "invalid utf-8 character sequence: number of bytes is too small(<4)");
        // Leads from 0xF8 up are turned away only here, after the length tests, so in a short text
        // they are reported as too few bytes. The five- and six-byte forms that the throwing
        // decoders accept are thus refused.
        return -1;
    } else if ((c[0] & 0xF8) != 0xF0 || !IsContinuation(c[3])) {
        FailInvalidEncoding(error, "invalid utf-8 character sequence: byte 0 or 3 is invalid");
        return -1;
    } else {
        value =
            ((c[0] & 0x07) << 18) | ((c[1] & 0x3F) << 12) | ((c[2] & 0x3F) << 6) | (c[3] & 0x3F);
        form = 4;
    }
    if (codePoint != nullptr) {
        *codePoint = value;
    }
    return form;
}

int32_t StringUtil::nextUtf8Char(const char* text, int32_t* codePoint, ErrorInfo* error) {
    // Only the first four bytes can matter; never read past the terminating zero.
    return nextUtf8Char(text, text == nullptr ? 0 : ::strnlen(text, 4), codePoint, error);
}

}  // namespace kxl
