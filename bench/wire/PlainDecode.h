#pragma once
// The wire benchmark's reference: the same reply body decoded the plain C++ way. The body's form
// encoding is undone into one string, the text is split at its TABs, and every value becomes an
// owned string. The head fields up to "iteratorBase" go to a list of name/value pairs and the
// list it opens ("name,columns,rows") to rows of values in column order that share one table of
// column names. Values are checked to be UTF-8, as the converter checks them. Nothing is kept
// from one decode to the next, and nothing is tuned beyond what a careful first version does.

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kxbench {

struct PlainReply {
    std::vector<std::pair<std::string, std::string>> head;
    std::string listName;
    std::shared_ptr<const std::vector<std::string>> columns;
    std::vector<std::vector<std::string>> rows;
};

// Whether the bytes are well-formed UTF-8 (lead bytes and their continuation bytes only).
inline bool PlainIsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t n = c < 0x80         ? 1
                              : (c >> 5) == 6  ? 2
                              : (c >> 4) == 14 ? 3
                              : (c >> 3) == 30 ? 4
                                               : 0;
        if (n == 0 || i + n > text.size())
            return false;
        for (std::size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += n;
    }
    return true;
}

inline int PlainHex(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Form decoding: "+" is a space, "%XX" a byte. False on a broken escape.
inline bool PlainFormDecode(std::string_view in, std::string& out) {
    out.clear();
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            if (i + 2 >= in.size())
                return false;
            const int high = PlainHex(in[i + 1]);
            const int low = PlainHex(in[i + 2]);
            if (high < 0 || low < 0)
                return false;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += c;
        }
    }
    return true;
}

// Decodes a whole body ("responseParameter=" and the form-encoded text) into `reply`; false when
// the body is malformed.
inline bool PlainDecode(std::string_view body, PlainReply& reply) {
    constexpr std::string_view kPrefix = "responseParameter=";
    if (body.substr(0, kPrefix.size()) != kPrefix)
        return false;
    std::string text;
    if (!PlainFormDecode(body.substr(kPrefix.size()), text))
        return false;
    std::vector<std::string_view> parts;
    for (std::size_t at = 0;;) {
        const std::size_t tab = text.find('\t', at);
        parts.emplace_back(text.data() + at, (tab == std::string::npos ? text.size() : tab) - at);
        if (tab == std::string::npos)
            break;
        at = tab + 1;
    }
    const auto value = [](std::string_view part) {
        return PlainIsUtf8(part) ? std::string(part) : std::string("\xEF\xBC\x8D");
    };
    std::size_t i = 0;
    for (; i + 1 < parts.size() && parts[i] != "iteratorBase"; i += 2)
        reply.head.emplace_back(std::string(parts[i]), value(parts[i + 1]));
    if (i + 1 >= parts.size())
        return true;
    const std::string_view header = parts[i + 1];
    const std::size_t comma1 = header.find(',');
    const std::size_t comma2 = header.find(',', comma1 + 1);
    if (comma1 == std::string_view::npos || comma2 == std::string_view::npos)
        return false;
    reply.listName = std::string(header.substr(0, comma1));
    const std::size_t columns = std::stoul(std::string(header.substr(comma1 + 1)));
    const std::size_t rows = std::stoul(std::string(header.substr(comma2 + 1)));
    const std::size_t first = i + 2 + columns;
    if (first + rows * columns > parts.size())
        return false;
    auto names = std::make_shared<std::vector<std::string>>();
    for (std::size_t c = 0; c < columns; ++c)
        names->emplace_back(parts[i + 2 + c]);
    reply.columns = std::move(names);
    reply.rows.reserve(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        std::vector<std::string> row;
        row.reserve(columns);
        for (std::size_t c = 0; c < columns; ++c)
            row.emplace_back(value(parts[first + r * columns + c]));
        reply.rows.push_back(std::move(row));
    }
    return true;
}

}  // namespace kxbench
