// Padded fields of fixed-width records. The records carry CP932 text so that every field keeps
// its byte columns; the text arrives as UTF-8 and is converted here.

#include <cstring>

#include "platform/core/Text.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/StringUtil.h"
#include "tradeagent-api/VodavoZeverConstants.h"

namespace kxl {
namespace {

// Names the side the text is held against, not the side that is filled: Right puts the padding
// before the text, so leftPadString passes Right and rightPadString passes Left.
enum class Align { Right, Left };

// Bytes 0xA0 to 0xDF fall between the two ranges because CP932 uses 0xA1 to 0xDF for single-byte
// half-width katakana.
bool IsCp932LeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Bytes of the CP932 text that fit in room without splitting a double-byte character.
size_t FittingBytes(const std::string& cp932, size_t room) {
    size_t pos = 0;
    while (pos < cp932.size()) {
        // A lead byte at the very end of the text counts as one byte, so pos never passes the end.
        const size_t step =
            IsCp932LeadByte(static_cast<unsigned char>(cp932[pos])) && pos + 1 < cp932.size() ? 2
                                                                                              : 1;
        // With room 3 and two double-byte characters, pos reaches 2, then 2 + 2 > 3 stops the
        // loop; the third byte is left for padding.
        if (pos + step > room) {
            break;
        }
        pos += step;
    }
    return pos;
}

int32_t Pad(const char* name, char* buffer, uint32_t bufferLength, int32_t offset,
            const std::string& text, char pad, int32_t fieldLength, ErrorInfo* error, Align align) {
    // The sign tests must come before the casts, which would turn a negative value into a huge
    // one; the 64-bit sum cannot wrap.
    if (buffer == nullptr || offset < 0 || fieldLength < 0 ||
        static_cast<uint64_t>(offset) + static_cast<uint64_t>(fieldLength) > bufferLength) {
        if (error != nullptr) {
            error->setDomain(VodavoZeverConstants::ErrorDomain_VodavoZever);
            error->setErrorCode(VodavoZeverConstants::ERR_InvalidMessageSize);
            error->setErrorMessage(std::string(name) + ": offset + len > buf.length");
        }
        // An exact fit returns 0 too, so only the ErrorInfo tells a refusal apart, and the buffer
        // is left untouched.
        return 0;
    }
    char* field = buffer + offset;
    const auto width = static_cast<size_t>(fieldLength);
    const std::string cp932 = platform::Utf8ToCp932Lossy(text);
    const size_t used = FittingBytes(cp932, width);
    const size_t padding = width - used;
    if (align == Align::Right) {
        std::memset(field, pad, padding);
        std::memcpy(field + padding, cp932.data(), used);
    } else {
        std::memcpy(field, cp932.data(), used);
        std::memset(field + used, pad, padding);
    }
    // Measured against the whole converted text, not the part written: 4 bytes for a field of 3
    // give -1, so a negative result means the text was cut.
    return static_cast<int32_t>(static_cast<int64_t>(fieldLength) -
                                static_cast<int64_t>(cp932.size()));
}

}  // namespace

int32_t StringUtil::leftPadString(char* buffer, uint32_t bufferLength, int32_t offset,
                                  std::string text, char pad, int32_t fieldLength,
                                  ErrorInfo* error) {
    return Pad("leftPadString", buffer, bufferLength, offset, text, pad, fieldLength, error,
               Align::Right);
}

int32_t StringUtil::rightPadString(char* buffer, uint32_t bufferLength, int32_t offset,
                                   std::string text, char pad, int32_t fieldLength,
                                   ErrorInfo* error) {
    return Pad("rightPadString", buffer, bufferLength, offset, text, pad, fieldLength, error,
               Align::Left);
}

}  // namespace kxl
