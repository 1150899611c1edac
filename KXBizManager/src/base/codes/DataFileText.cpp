/*
 * Reads a whole data file into a string without its UTF-8 byte order mark, and turns a count of
 * characters into a byte offset in UTF-8 text.
 */
#include "DataFileText.h"

#include <cstdio>
#include <memory>

#include "platform/core/Text.h"

namespace kxbiz::detail {

bool ReadWholeFile(const std::string& path, std::string& out) {
    out.clear();
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        return false;
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        out.append(buffer, got);
    // fread returns 0 at the end of the file and on an error alike, so a partly read file is
    // dropped here.
    if (std::ferror(file.get())) {
        out.clear();
        return false;
    }
    if (out.compare(0, 3, "\xEF\xBB\xBF") == 0)
        out.erase(0, 3);
    return true;
}

std::size_t Utf8CharOffset(std::string_view text, std::size_t n) {
    std::size_t pos = 0;
    for (std::size_t i = 0; i < n && pos < text.size(); ++i)
        pos = platform::NextUtf8CharPos(text, pos);
    return pos;
}

}  // namespace kxbiz::detail
