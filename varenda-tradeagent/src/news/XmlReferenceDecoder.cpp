// Reference decoding of attribute values (LibXmlFastParser::decodeXmlReferences).
//
// libxml2, when it does not substitute entities, hands attribute values over with "&#38;" in
// place of a literal ampersand and keeps references to entities it does not know; this turns
// the predefined entities and character references into their characters.

#include <cstdint>
#include <string_view>

#include "news/LibXmlFastParser.h"
#include "platform/core/HexDigit.h"
#include "tradeagent-api/StringUtil.h"

namespace kxl {

namespace {

int DigitValue(char c, int base) {
    if (base == 16) {
        return platform::HexDigitValue(c);
    }
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

// The code point of a character reference name ("#38", "#x26"), or -1 when the name is not one
// or names no Unicode scalar value (0, a surrogate, beyond U+10FFFF).
int32_t CharacterReference(std::string_view name) {
    if (!name.starts_with("#")) {
        return -1;
    }
    name.remove_prefix(1);
    int base = 10;
    if (!name.empty() && (name[0] == 'x' || name[0] == 'X')) {
        base = 16;
        name.remove_prefix(1);
    }
    if (name.empty()) {
        return -1;
    }
    int32_t value = 0;
    for (const char c : name) {
        const int digit = DigitValue(c, base);
        if (digit < 0) {
            return -1;
        }
        value = value * base + digit;
        if (value > 0x10FFFF) {
            return -1;  // also keeps the sum from overflowing
        }
    }
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) {
        return -1;
    }
    return value;
}

void AppendCodePoint(std::string& out, int32_t codePoint) {
    char buffer[8];
    out.append(buffer, StringUtil::utf8Encode(buffer, sizeof buffer, codePoint));
}

// Byte length of the character at position; a byte that begins no valid character counts as
// one, so the walk always advances.
size_t CharLength(const char* data, size_t length, size_t position) {
    try {
        size_t charLength = 0;
        StringUtil::nextUtf8Char(data, length, position, &charLength);
        return charLength > 0 ? charLength : 1;
    } catch (const StringUtil::XParsingError&) {
        return 1;
    }
}

}  // namespace

std::string LibXmlFastParser::decodeXmlReferences(const char* data, size_t length) {
    const std::string_view input(data, length);
    std::string out;
    out.reserve(length);
    size_t position = 0;
    while (position < length) {
        if (input[position] != '&') {
            const size_t next = position + CharLength(data, length, position);
            out.append(input.substr(position, next - position));
            position = next;
            continue;
        }
        const size_t semicolon = input.find(';', position);
        if (semicolon == std::string_view::npos) {
            out.append(input.substr(position));
            break;
        }
        const std::string_view name = input.substr(position + 1, semicolon - position - 1);
        int32_t codePoint = -1;
        if (name.starts_with("amp")) {
            codePoint = '&';
        } else if (name.starts_with("quot")) {
            codePoint = '"';
        } else if (name.starts_with("lt")) {
            codePoint = '<';
        } else if (name.starts_with("gt")) {
            codePoint = '>';
        } else if (name.starts_with("apos")) {
            codePoint = '\'';
        } else {
            codePoint = CharacterReference(name);
        }
        if (codePoint > 0) {
            AppendCodePoint(out, codePoint);
        } else {
            out.append(input.substr(position, semicolon + 1 - position));
        }
        position = semicolon + 1;
    }
    return out;
}

}  // namespace kxl
