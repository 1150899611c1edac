/*
 * Builds the texts of parsing errors and throws them. Each public function passes its position and
 * details to throwFormatted, which formats into a fixed buffer, cuts the text at the given limit
 * and throws. Those that quote the input get the quoted part from excerpt, which keeps it short
 * and does not split a character at the limit.
 */
#include "JsonErrors.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "Utf8Sequence.h"
#include "tradeagent-api/JsonUtil.h"

namespace kxl::json_errors {
namespace {

// Excerpt limits and message limits: tag errors quote up to 256 input bytes in at most 511
// characters, every other error up to 128 bytes in at most 255 characters.
constexpr size_t kTagExcerpt = 256;
// Also sizes the buffer in throwFormatted, so it must remain the largest of the message limits.
constexpr size_t kTagMessage = 511;
constexpr size_t kExcerpt = 128;
constexpr size_t kMessage = 255;

// Length of the UTF-8 sequence a lead byte announces, 0 for a byte that cannot lead.
size_t sequenceLength(unsigned char lead) {
    return lead < 0x80 ? 1 : json_detail::utf8SequenceLength(lead);
}

// The input from position onward: at most limit bytes, ending early at a zero byte, and never
// ending inside a UTF-8 character that the limit cut in two.
std::string excerpt(const char* text, size_t length, size_t position, size_t limit) {
    // Nothing is left to quote. Returning here also keeps the unsigned subtraction below from
    // wrapping round.
    if (position >= length)
        return {};
    size_t end = position;
    const size_t stop = length - position > limit ? position + limit : length;
    while (end < stop && text[end] != '\0')
        ++end;
    // Only a scan that took the full limit can have cut a character; one that stopped earlier met
    // a zero byte or the end of the input.
    if (end == position + limit) {
        // Walk back over continuation bytes to the last lead byte; drop it if its character
        // does not fit.
        size_t lead = end;
        // Afterwards lead is one past the candidate lead byte. With position 0 and limit 128, a
        // three-byte character starting at 127 leaves lead at 128; only one of its three bytes
        // fits, so end becomes 127. The walk is bounded, so a long run of stray continuation bytes
        // is not searched to its start.
        while (lead > position && end - lead < 6 &&
               (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80) {
            --lead;
        }
        if (lead > position) {
            // A need of 0, for a byte that cannot lead, or of 1 leaves the excerpt as it is.
            const size_t need = sequenceLength(static_cast<unsigned char>(text[lead - 1]));
            if (need > 1 && end - (lead - 1) < need)
                end = lead - 1;
        }
    }
    return std::string(text + position, end - position);
}

// maxChars must not exceed kTagMessage, the room in the buffer. vsnprintf gets one more for the
// terminating zero and cuts longer text instead of writing past it.
[[noreturn]] void throwFormatted(size_t maxChars, const char* format, ...) {
    char buffer[kTagMessage + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, maxChars + 1, format, args);
    va_end(args);
    throw JsonUtil::XParsingError(buffer);
}

// Joined to the format literal that follows it, so the first argument after the format must be the
// position, as a size_t.
#define KX_NEAR "invalid message data near position %zu: "

}  // namespace

// The excerpt is a temporary that lives until the call is over, and the text is formatted inside
// that call, so the c_str pointer is still valid when it is read.
void throwTagExpected(const char* text, size_t length, size_t position, char tag) {
    throwFormatted(kTagMessage, KX_NEAR "tag '%c' is expected, but was <%s>...", position, tag,
                   excerpt(text, length, position, kTagExcerpt).c_str());
}

// The literal expected is told from its first letter; anything but 't' or 'f' is reported as a
// failed null. No case falls through, because throwFormatted does not return.
void throwBadLiteral(const char* text, size_t length, size_t position, char first) {
    const std::string data = excerpt(text, length, position, kExcerpt);
    switch (first) {
        case 't':
            throwFormatted(kMessage, KX_NEAR "boolean value 'true' is expected, but was <%s>...",
                           position, data.c_str());
        case 'f':
            throwFormatted(kMessage, KX_NEAR "boolean value 'false' is expected, but was <%s>...",
                           position, data.c_str());
        default:
            throwFormatted(kMessage, KX_NEAR "'null' is expected, buf was <%s>...", position,
                           data.c_str());
    }
}

void throwInvalidNumber(const char* text, size_t length, size_t position) {
    throwFormatted(kMessage, KX_NEAR "invalid number value, data=<%s>...", position,
                   excerpt(text, length, position, kExcerpt).c_str());
}

// Takes no text, since at the end of the data there is nothing to quote.
void throwNumberAtEnd(size_t position) {
    throwFormatted(kMessage, KX_NEAR "invalid number value(end of data encountered)", position);
}

void throwLeadingZero(const char* text, size_t length, size_t position) {
    throwFormatted(kMessage, KX_NEAR "invalid number value with leading zero. data=<%s>...",
                   position, excerpt(text, length, position, kExcerpt).c_str());
}

// position is that of the backslash, and the byte after it is read for the message, so position +
// 1 must lie inside the text. A backslash that ends the data belongs to throwEscapeAtEnd.
void throwInvalidEscape(const char* text, size_t length, size_t position) {
    throwFormatted(kMessage, KX_NEAR "invalid escape sequence \\%c, data=<%s>...", position,
                   text[position + 1], excerpt(text, length, position, kExcerpt).c_str());
}

void throwEscapeAtEnd(size_t position) {
    throwFormatted(kMessage, KX_NEAR "invalid escape sequence(end of data)", position);
}

// Both code units are printed in hexadecimal, so a pair may read (0xd800, 0x41). The casts match
// what %x expects.
void throwBadSurrogatePair(const char* text, size_t length, size_t position, uint32_t high,
                           uint32_t low) {
    throwFormatted(kMessage,
                   KX_NEAR "invalid unicode code surrogate pair(0x%x, 0x%x), data=<%s>...",
                   position, static_cast<unsigned>(high), static_cast<unsigned>(low),
                   excerpt(text, length, position, kExcerpt).c_str());
}

void throwHexAtEnd(size_t position) {
    throwFormatted(kMessage, KX_NEAR "encountered end of data while a HEX character is expected",
                   position);
}

// position is that of the offending character itself, which is read here and must lie inside the
// text.
void throwNotHex(const char* text, size_t length, size_t position, int digitIndex) {
    const std::string data = excerpt(text, length, position, kExcerpt);
    if (digitIndex < 3) {
        throwFormatted(kMessage, KX_NEAR "a HEX character is expected, but was '%c', data=<%s>...",
                       position, text[position], data.c_str());
    }
    throwFormatted(kMessage, KX_NEAR "a HEX character is expected, but was '%c', data=<%s>",
                   position, text[position], data.c_str());
}

// The UTF-8 errors give only positions and lengths: quoting the bytes would put malformed text
// into the message.
void throwUtf8LeadByte(size_t position) {
    throwFormatted(kMessage, KX_NEAR "unable to decide UTF-8 character length", position);
}

void throwUtf8TooShort(size_t position, size_t expected) {
    throwFormatted(kMessage, KX_NEAR "no enough bytes(at least %zu bytes expected)", position,
                   expected);
}

void throwUtf8BadSequence(size_t position, size_t sequenceLength) {
    throwFormatted(kMessage, KX_NEAR "invalid UTF-8 %zu-byte sequence", position, sequenceLength);
}

void throwTooDeep(size_t position, int limit) {
    throwFormatted(kMessage, KX_NEAR "objects and arrays nested deeper than %d levels", position,
                   limit);
}

}  // namespace kxl::json_errors

#undef KX_NEAR
