// The string-escaping writer of JsonUtil.

#include <cstring>

#include "JsonErrors.h"
#include "JsonReader.h"
#include "tradeagent-api/JsonUtil.h"

namespace kxl {
namespace {

// Writes the JSON form of an ASCII byte into out (room for six bytes) and returns its length.
// Control characters without a short escape, the zero byte included, become \u00XX: the output
// is then JSON that every reader accepts, and a text holding a zero byte is not cut short.
size_t escapeAscii(unsigned char c, int options, char* out) {
    char escaped = 0;
    switch (c) {
        case '"':
            escaped = '"';
            break;
        case '\\':
            escaped = '\\';
            break;
        case '\n':
            escaped = 'n';
            break;
        case '\r':
            escaped = 'r';
            break;
        case '\t':
            escaped = 't';
            break;
        case '\f':
            escaped = 'f';
            break;
        case '\b':
            escaped = 'b';
            break;
        case '/':
            if (options & JsonUtil::JSON_WRITE_ESCAPE_SLASH)
                escaped = '/';
            break;
        default:
            if (c < 0x20) {
                static constexpr char kHex[] = "0123456789abcdef";
                out[0] = '\\';
                out[1] = 'u';
                out[2] = '0';
                out[3] = '0';
                out[4] = kHex[c >> 4];
                out[5] = kHex[c & 0xF];
                return 6;
            }
            break;
    }
    if (escaped) {
        out[0] = '\\';
        out[1] = escaped;
        return 2;
    }
    out[0] = static_cast<char>(c);
    return 1;
}

// Room that lets any one character be written while one byte stays free.
constexpr size_t kSafeRoom = 7;

}  // namespace

size_t JsonUtil::writeUnquotedJsonStringValue(const char* utf8, size_t length, char* output,
                                              size_t room, size_t* written, int options) {
    const auto* in = reinterpret_cast<const unsigned char*>(utf8);
    size_t i = 0;
    size_t o = 0;
    while (i < length) {
        const unsigned char c = in[i];
        if (room - o >= kSafeRoom) {
            // Plenty of room: the lead byte alone decides how much to copy.
            if (c < 0x80) {
                o += escapeAscii(c, options, output + o);
                ++i;
                continue;
            }
            const size_t n = json_detail::utf8SequenceLength(c);
            if (n == 0)
                json_errors::throwUtf8LeadByte(i);
            if (length - i < n)
                json_errors::throwUtf8TooShort(i, n);
            std::memcpy(output + o, in + i, n);
            i += n;
            o += n;
            continue;
        }
        // Near the end of the room: decode the character fully and write it only if it fits
        // with one byte to spare.
        size_t n = 0;
        nextUtf8Char(utf8, length, i, &n);
        char buffer[6];
        size_t need;
        if (c < 0x80) {
            need = escapeAscii(c, options, buffer);
        } else {
            need = n;
            std::memcpy(buffer, in + i, n);
        }
        if (need >= room - o)
            break;
        std::memcpy(output + o, buffer, need);
        i += n;
        o += need;
    }
    if (written)
        *written = o;
    return o;
}

}  // namespace kxl
