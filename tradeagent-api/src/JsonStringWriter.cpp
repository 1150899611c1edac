// The string-escaping writer of JsonUtil.

#include <cstring>

#include "platform/core/Text.h"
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

// Room that lets any one ASCII character be written, escaped, while one byte stays free.
constexpr size_t kSafeRoom = 7;

}  // namespace

size_t JsonUtil::writeUnquotedJsonStringValue(const char* utf8, size_t length, char* output,
                                              size_t room, size_t* written, int options) {
    const auto* in = reinterpret_cast<const unsigned char*>(utf8);
    size_t i = 0;
    size_t o = 0;
    while (i < length) {
        const unsigned char c = in[i];
        char escaped[6];
        const char* bytes;
        size_t need;
        size_t consumed;
        if (c < 0x80) {
            if (room - o >= kSafeRoom) {
                // Plenty of room: no need to measure first.
                o += escapeAscii(c, options, output + o);
                ++i;
                continue;
            }
            need = escapeAscii(c, options, escaped);
            bytes = escaped;
            consumed = 1;
        } else {
            // Every byte of a multi-byte character is checked: a sequence cut short must not
            // take a quote or a backslash after it into the text it writes.
            size_t bad = 0;
            const size_t n = platform::WellFormedUtf8Length(in + i, length - i, &bad);
            if (n != 0) {
                bytes = utf8 + i;
                need = n;
                consumed = n;
            } else {
                bytes = platform::ReplacementChar::kUtf8.data();
                need = platform::ReplacementChar::kUtf8.size();
                consumed = bad;
            }
        }
        // Written only if it fits with one byte to spare.
        if (need >= room - o)
            break;
        std::memcpy(output + o, bytes, need);
        i += consumed;
        o += need;
    }
    if (written)
        *written = o;
    return o;
}

}  // namespace kxl
