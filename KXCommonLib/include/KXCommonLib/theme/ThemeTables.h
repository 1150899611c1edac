#pragma once
// The two tables behind the theme manager, as read from their data files, without any drawing.
//
// Data/ColorInfo.dat: one colour index per line, "index:name:colour of theme 0:colour of theme
// 1:...". Data/ImageInfo.dat: one picture per line, "index:themed flag:key:file name". Lines are
// split at ':' (GetStringParse); lines with too few fields are skipped, numbers read as a C atoi
// reads them (leading digits, anything else 0), and a later line with the same index replaces the
// earlier one. Blank lines and notes without a ':' are therefore ignored.
//
// Layer: model. Qt-free, built into KXCommonLib-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ui/Color.h"

// A colour as 0x00BBGGRR: red in the low byte.
using ThemeColor = platform::ui::ColorRef;

// A colour field: three runs of decimal digits (red, green, blue) separated by any other
// characters, for example "(12,34,56)" or "RGB(12, 34, 56)". A missing run reads 0, each value
// keeps its low 8 bits (300 reads 44), and text after the third run is ignored.
ThemeColor StrToRGB(std::string_view field);

// A C atoi: optional blanks, an optional sign, then decimal digits; 0 when there are none.
// Values beyond 32 bits wrap as they would in a 32-bit accumulator.
int32_t ReadLeadingInt(std::string_view text);

// Splits file text into lines: "\n" or "\r\n" ends a line, a UTF-8 byte order mark at the start
// is dropped.
std::vector<std::string_view> SplitDataLines(std::string_view text);

class ColorInfoTable {
public:
    struct Entry {
        int32_t index = 0;
        std::string name;                // descriptive only
        std::vector<ThemeColor> colors;  // one per theme, theme 0 first
    };

    // Replaces the table with the lines of a ColorInfo.dat text.
    void Parse(std::string_view fileText);
    // Adds one line; false when it has fewer than three fields.
    bool AddLine(std::string_view line);

    // The colour of the index in the theme (0 and up). 0 (black) when the index is not in the
    // table, and also when the theme is negative or at or past the line's colour count.
    ThemeColor GetColor(int32_t index, int32_t theme) const;
    const Entry* Find(int32_t index) const;
    std::size_t size() const { return entries_.size(); }
    // The number of themes the table defines: the most colours a line gives; 0 for an empty
    // table. Themes from 0 up to it are the ones a user can choose.
    int32_t ThemeCount() const;

private:
    std::unordered_map<int32_t, Entry> entries_;
};

class ImageInfoTable {
public:
    struct Entry {
        int32_t index = 0;
        bool themed = false;  // taken from the folder of the theme, Image/<theme>/
        std::string key;      // for currency pictures the pair, "USD/JPY"; may be empty
        std::string fileName;
    };

    // Replaces the table with the lines of an ImageInfo.dat text.
    void Parse(std::string_view fileText);
    // Adds one line; false when it has fewer than four fields.
    bool AddLine(std::string_view line);
    void Clear() { entries_.clear(); }

    const Entry* Find(int32_t index) const;
    // The entry whose key equals the text exactly (case-sensitive); with several such entries
    // the one with the lowest index. Null when none, and for an empty text.
    const Entry* FindByKey(std::string_view key) const;
    // Entries in ascending index order.
    const std::map<int32_t, Entry>& entries() const { return entries_; }

    // Where the picture of an entry lives: appPath/Image/<theme>/file for a themed entry,
    // appPath/Image/file otherwise.
    static std::string PathOf(const Entry& entry, std::string_view appPath, int32_t theme);
    // The folder of a theme's pictures relative to the install folder: "/Image/<theme>/".
    static std::string ThemeFolder(int32_t theme);

private:
    std::map<int32_t, Entry> entries_;
};
