#include "KXCommonLib/menus/MenuRecord.h"

#include <cstddef>
#include <limits>

#include "platform/core/Text.h"

namespace {

struct Column {
    std::size_t first;
    std::size_t width;
};

// Byte columns of the eleven fields, in the order of tagMENU_INFO.
constexpr Column kColumns[] = {{0, 4},   {4, 4},   {8, 1},   {9, 1},   {10, 2}, {12, 35},
                               {47, 35}, {82, 20}, {102, 1}, {103, 1}, {104, 1}};

bool IsCp932LeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool IsRightTrimmed(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The bytes of line[first, first + width) made of whole characters only: a double-byte character
// that starts before the field or ends after it is left out. Characters are found by walking the
// line from its start, so a trail byte that looks like a lead byte is never mistaken for one.
std::string CutField(std::string_view line, std::size_t first, std::size_t width) {
    const std::size_t end = first + width;
    std::string field;
    std::size_t pos = 0;
    while (pos < line.size() && pos < end) {
        const bool doubleByte =
            IsCp932LeadByte(static_cast<unsigned char>(line[pos])) && pos + 1 < line.size();
        const std::size_t length = doubleByte ? 2 : 1;
        if (pos >= first && pos + length <= end) {
            field.append(line.substr(pos, length));
        }
        pos += length;
    }
    while (!field.empty() && IsRightTrimmed(field.back())) {
        field.pop_back();
    }
    return platform::Cp932ToUtf8Lossy(field);
}

}  // namespace

tagMENU_INFO ParseMenuLine(std::string_view cp932Line) {
    tagMENU_INFO record;
    std::string* const targets[] = {&record.menuNo,         &record.parentNo,      &record.kind,
                                    &record.placement,      &record.initialTab,    &record.menuText,
                                    &record.windowTitle,    &record.moduleName,    &record.sizing,
                                    &record.singleInstance, &record.fontSizeButton};
    static_assert(std::size(kColumns) == std::size(targets));
    for (std::size_t i = 0; i < std::size(kColumns); ++i) {
        *targets[i] = CutField(cp932Line, kColumns[i].first, kColumns[i].width);
    }
    return record;
}

int32_t MenuNumberValue(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r'))) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    int64_t value = 0;
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        value = value * 10 + (text[pos] - '0');
        if (value > kLimit) {
            value = kLimit;
        }
    }
    if (negative) {
        return static_cast<int32_t>(-value);
    }
    return static_cast<int32_t>(
        value > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : value);
}
