#pragma once
// Reading the shipped data files: the whole file at once, then line by line.

#include <string>
#include <string_view>

#include "platform/core/Result.h"

namespace kxbiz::detail {

// The whole data file (a leading UTF-8 byte-order mark dropped), or why it cannot be read: it is
// missing, unreadable, not a regular file or larger than a data file may be.
platform::Result<std::string> ReadDataFileText(const std::string& path);

// Calls fn with every line of the text, without its line end ("\n", "\r\n" or a lone "\r" before
// the end of the text).
template <class Fn>
void ForEachLine(std::string_view text, Fn&& fn) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        fn(line);
        start = next;
    }
}

// The text without its first n characters (UTF-8 sequences count as one character); the byte
// offset where character n starts, or the size when the text is shorter.
std::size_t Utf8CharOffset(std::string_view text, std::size_t n);

}  // namespace kxbiz::detail
