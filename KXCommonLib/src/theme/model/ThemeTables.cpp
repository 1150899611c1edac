/*
 * Parses the colour and image tables of the themes and answers lookups in them. Parse empties a
 * table, splits the text into lines and gives each to AddLine, which cuts it at the colons and
 * stores an entry under its leading number. Lines with too few fields are skipped without stopping
 * the rest, and a later line with the same number replaces the earlier one. Numbers are read
 * leniently, so malformed text yields values rather than errors.
 */
#include "KXCommonLib/theme/ThemeTables.h"

#include <algorithm>
#include <cstdint>

#include "KXCommonLib/text/KXCommonUtil.h"

namespace {

bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

// Takes the first three runs of digits, whatever separates them, and leaves missing components at
// 0. "255,128,300" gives 255, 128 and 44, as 300 keeps only its low 8 bits; "12" gives 12, 0, 0.
ThemeColor StrToRGB(std::string_view field) {
    uint8_t values[3] = {0, 0, 0};
    std::size_t pos = 0;
    for (uint8_t& value : values) {
        while (pos < field.size() && !IsAsciiDigit(field[pos]))
            ++pos;
        if (pos == field.size())
            break;
        // Only the low 8 bits are kept, so the run can be reduced as it is read.
        unsigned run = 0;
        while (pos < field.size() && IsAsciiDigit(field[pos]))
            run = (run * 10 + static_cast<unsigned>(field[pos++] - '0')) & 0xFFu;
        value = static_cast<uint8_t>(run);
    }
    return platform::ui::Rgb(values[0], values[1], values[2]);
}

// Reads an optional sign and the digits after leading blanks, and stops at the first other
// character: "-12abc" gives -12, and text without digits gives 0.
int32_t ReadLeadingInt(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r')))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        negative = text[pos++] == '-';
    // Unsigned arithmetic wraps on overlong input, where signed overflow would be undefined:
    // "4294967297" ends as 1.
    uint32_t value = 0;
    while (pos < text.size() && IsAsciiDigit(text[pos]))
        value = value * 10u + static_cast<uint32_t>(text[pos++] - '0');
    if (negative)
        value = 0u - value;
    return static_cast<int32_t>(value);
}

// The returned views point into the text, which must outlive them. Blank lines are kept, but a
// final line break adds no extra line: "a\r\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> SplitDataLines(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

void ColorInfoTable::Parse(std::string_view fileText) {
    entries_.clear();
    for (std::string_view line : SplitDataLines(fileText))
        AddLine(line);
}

// The fields are number, name and then one colour per theme, so "5:Back:0,0,0:255,255,255" stores
// black for theme 0 and white for theme 1 under 5.
bool ColorInfoTable::AddLine(std::string_view line) {
    std::vector<std::string> fields;
    GetStringParse(line, ":", fields);
    if (fields.size() < 3)
        return false;
    Entry entry;
    entry.index = ReadLeadingInt(fields[0]);
    entry.name = fields[1];
    entry.colors.reserve(fields.size() - 2);
    for (std::size_t i = 2; i < fields.size(); ++i)
        entry.colors.push_back(StrToRGB(fields[i]));
    const int32_t index = entry.index;
    entries_.insert_or_assign(index, std::move(entry));
    return true;
}

ThemeColor ColorInfoTable::GetColor(int32_t index, int32_t theme) const {
    const Entry* entry = Find(index);
    // The sign is tested before the cast, which would turn a negative theme into a huge index.
    if (!entry || theme < 0 || static_cast<std::size_t>(theme) >= entry->colors.size())
        return 0;
    return entry->colors[static_cast<std::size_t>(theme)];
}

const ColorInfoTable::Entry* ColorInfoTable::Find(int32_t index) const {
    const auto found = entries_.find(index);
    return found == entries_.end() ? nullptr : &found->second;
}

// The longest row decides, so shorter rows may lack a colour for the last themes; GetColor answers
// 0 there.
int32_t ColorInfoTable::ThemeCount() const {
    std::size_t count = 0;
    for (const auto& [index, entry] : entries_)
        count = std::max(count, entry.colors.size());
    return static_cast<int32_t>(std::min<std::size_t>(count, INT32_MAX));
}

void ImageInfoTable::Parse(std::string_view fileText) {
    entries_.clear();
    for (std::string_view line : SplitDataLines(fileText))
        AddLine(line);
}

bool ImageInfoTable::AddLine(std::string_view line) {
    std::vector<std::string> fields;
    GetStringParse(line, ":", fields);
    // An empty field between colons still counts, so "3:1::a.png" is a valid themed image without
    // a key.
    if (fields.size() < 4)
        return false;
    Entry entry;
    entry.index = ReadLeadingInt(fields[0]);
    entry.themed = ReadLeadingInt(fields[1]) != 0;
    entry.key = fields[2];
    entry.fileName = fields[3];
    const int32_t index = entry.index;
    entries_.insert_or_assign(index, std::move(entry));
    return true;
}

const ImageInfoTable::Entry* ImageInfoTable::Find(int32_t index) const {
    const auto found = entries_.find(index);
    return found == entries_.end() ? nullptr : &found->second;
}

const ImageInfoTable::Entry* ImageInfoTable::FindByKey(std::string_view key) const {
    // Entries may have an empty key, so an empty search would otherwise return one of them.
    if (key.empty())
        return nullptr;
    for (const auto& [index, entry] : entries_) {
        if (entry.key == key)
            return &entry;
    }
    return nullptr;
}

// With theme 2, a themed "a.png" lies at "/Image/2/a.png" below the application path, an unthemed
// one at "/Image/a.png" for every theme.
std::string ImageInfoTable::PathOf(const Entry& entry, std::string_view appPath, int32_t theme) {
    std::string path(appPath);
    path += entry.themed ? ThemeFolder(theme) : std::string("/Image/");
    path += entry.fileName;
    return path;
}

std::string ImageInfoTable::ThemeFolder(int32_t theme) {
    return "/Image/" + std::to_string(theme) + "/";
}
