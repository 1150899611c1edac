/*
 * Converts between UTF-8 text and the fixed-width CP932 fields of the add-in's blocks, cutting
 * what does not fit on the way in and stopping at the first zero byte on the way out.
 */
#include <cstring>
#include <string>

#include "KXBizManager/addin/AddinChannel.h"
#include "platform/core/Text.h"

void PutRssText(char* field, std::size_t size, std::string_view utf8) {
    // With size 0, size - 1 would wrap to a huge width.
    if (size == 0) {
        return;
    }
    PutRssUnterminatedText(field, size - 1, utf8);
    field[size - 1] = '\0';
}

void PutRssUnterminatedText(char* field, std::size_t size, std::string_view utf8) {
    // Zeroes fill the rest of the field; a text of the full width leaves no terminator.
    std::memset(field, 0, size);
    const std::string cp932 =
        platform::Utf8ToCp932Lossy(platform::TruncateToCp932Bytes(utf8, size));
    std::memcpy(field, cp932.data(), std::min(cp932.size(), size));
}

std::string GetRssText(const char* field, std::size_t size) {
    const void* end = std::memchr(field, '\0', size);
    const std::size_t length =
        end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - field) : size;
    return platform::Cp932ToUtf8Lossy(std::string_view(field, length));
}
