/*
 * Reads a data file whole and finds character positions in UTF-8 text, for the table parsers.
 */
#include "DataFileText.h"

#include "platform/core/Files.h"
#include "platform/core/Text.h"

namespace kxbiz::detail {

platform::Result<std::string> ReadDataFileText(const std::string& path) {
    platform::Result<std::string> text =
        platform::ReadFileLimited(path, platform::kMaxDataFileBytes);
    // The mark would otherwise become part of the first line's code or name. Text under three
    // bytes simply compares unequal.
    if (text && text->compare(0, 3, "\xEF\xBB\xBF") == 0)
        text->erase(0, 3);
    return text;
}

std::size_t Utf8CharOffset(std::string_view text, std::size_t n) {
    std::size_t pos = 0;
    for (std::size_t i = 0; i < n && pos < text.size(); ++i)
        pos = platform::NextUtf8CharPos(text, pos);
    return pos;
}

}  // namespace kxbiz::detail
