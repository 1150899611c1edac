// The chart settings text: the one text form of every saved chart setting (the shipped default
// file, the user's technical sets and chart views, and the text built while a set or view is
// applied).
//
// Grammar. The text is UTF-8 with CR LF line ends. A section header is "[" + name + "]" on a
// line of its own; a value line is key + "=" + value and belongs to the nearest header above it.
// Blank lines and any other lines are ignored. A value runs from the character after "=" to the
// next CR LF, or to the end of the text when the last line has no line end.
//
// Lookup. A section is found by its header line; it ends at the next line that starts with "[".
// A key is found only where key + "=" starts a line inside its own section, by every getter and
// by SetValue alike: a key never matches the tail of a longer key ("XA=5" is not a value of
// "A") and never a line of a later section.
//
// Colours are Windows COLORREF values (0x00BBGGRR, red in the lowest byte) written
// "RGB(r,g,b)".
//
// Nothing here holds state or touches a file; every function is safe on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace scr3002 {

using ColorRef = uint32_t;

// The first occurrence of `what` in text at or after `from`; npos when there is none. A
// sublinear search: a plain find stops at every occurrence of the first character, which in a
// settings or view file ("[", CR) is every line.
size_t FindText(std::string_view text, std::string_view what, size_t from = 0);

// The COLORREF of red, green and blue (each 0-255).
constexpr ColorRef MakeRgb(int red, int green, int blue) {
    return static_cast<ColorRef>((red & 0xff) | ((green & 0xff) << 8) | ((blue & 0xff) << 16));
}

// Integer value: spaces and tabs removed, then read as a decimal integer ("A= 1 2" gives 12).
// `out` is set to `fallback` first; false (and `out` left at `fallback`) when the section or
// the key is missing or the value is empty.
bool GetValue(std::string_view section, std::string_view key, int fallback, std::string_view text,
              int& out);

// Real value, spaces and tabs removed. `out` is set to `minimum` first; when the key holds a
// value, it is stored and the result is whether it is not below `minimum`.
bool GetValueFloat(std::string_view section, std::string_view key, int minimum,
                   std::string_view text, float& out);

// Text value, verbatim. `out` is emptied first; true when the key is found, even with an empty
// value.
bool GetValueString(std::string_view section, std::string_view key, std::string_view text,
                    std::string& out);

// Colour value. `out` is set to 0 (black) first; true when the key holds a non-empty value.
bool GetColor(std::string_view section, std::string_view key, std::string_view text, ColorRef& out);

// Writes or replaces one value. A missing section is appended at the end of the text, a missing
// key becomes the last line of its section; an existing key keeps its place and only its value
// changes.
void SetValue(std::string_view section, std::string_view key, std::string_view value,
              std::string& text);

// Many values written into one text, as a writer of a whole settings block does: the text's
// sections and keys are indexed once, so a write costs a lookup in the index and not a search
// of the text. Text() is the text SetValue would have made, call for call (a key, section or
// value that would change the text's lines is written by SetValue itself).
class SettingsTextEditor {
public:
    explicit SettingsTextEditor(std::string_view text);
    void SetValue(std::string_view section, std::string_view key, std::string_view value);
    std::string Text() const;

private:
    // A line that starts with "[" and the lines after it up to the next such line; the first
    // segment holds the lines before any such line.
    struct Segment {
        std::vector<std::string> lines;
        std::unordered_map<std::string, size_t> keys;  // key -> first line that sets it
        bool indexed = false;
    };
    void Parse(std::string_view text);
    Segment& SectionSegment(std::string_view section);
    void IndexKeys(Segment& segment);

    std::vector<Segment> segments_;
    std::unordered_map<std::string, size_t> sections_;  // name -> first segment of its header
    bool endsWithLineEnd_ = false;
};
void SetValue(std::string_view section, std::string_view key, std::string_view value,
              SettingsTextEditor& text);

// "RGB(r,g,b)" (spaces and tabs allowed anywhere) to a COLORREF; missing pieces read as 0.
ColorRef ConvertToRGB(std::string_view text);
// A COLORREF as "RGB(r,g,b)".
std::string ConvertToString(ColorRef colour);

// The prefix of a label font's keys: "Order" (order lines) or "Contract" (position lines), then
// the side word: 1 "Sell", 2 "Buy", 3 "Sell_Settle", 4 "Buy_Settle", other sides none.
std::string GetFontKeyString(int orderLine, int side);

// The upper-case key word of an indicator kind, or the empty text for a kind without one.
std::string_view GetJipyoEnglishName(int kind);

}  // namespace scr3002
