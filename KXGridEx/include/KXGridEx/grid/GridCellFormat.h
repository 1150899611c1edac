#pragma once
// How CKXGrid turns a cell's stored value and its cell record into what is shown, without a
// window: number formatting, value colouring, the change highlight's colours, the sort key, the
// edit filters and the layout of radio buttons. Stored values are never changed by any of these.
//
// Layer: model. Qt-free, built into KXGridEx-base and tested under the sanitizer build; it includes
// no Qt header and no header of the Qt layer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "KXGridEx/grid/GridInfo.h"
#include "platform/ui/Geometry.h"

#pragma GCC visibility push(default)

// The displayed value of a cell with bFormat set: trimmed or fixed decimals, plus sign,
// thousands separators, then the suffix (also after an empty value). Numbers are read as C's
// atof reads them; the integer part of trimmed decimals is read as a 64-bit integer.
std::string FormatDisplayValue(const tagGridBaseCellInfo& cell, std::string_view value);

enum class ValueColorTarget { None, Text, Back };

struct ValueColor {
    ValueColorTarget target = ValueColorTarget::None;
    int colorIndex = -1;
};

// The value colour of a cell (compare modes 1 to 3) from its own value and the reference cell's
// value; target None when the record asks for none or no colour applies. column is the cell's
// data column (0 = first). Entries of the value list past the colour array are ignored.
ValueColor ValueColorOf(const tagGridBaseCellInfo& cell, int column, std::string_view own,
                        std::string_view reference);

// The colours of a change highlight; -1 where the highlight leaves the colour alone.
struct HighlightColors {
    int textColor = -1;
    int backColor = -1;
    bool any() const { return textColor != -1 || backColor != -1; }
};

// The highlight of a change from oldText to newText (both trimmed): an empty old text takes the
// blink colours the flags ask for; otherwise the record's nColorKind decides (risen = the new
// number is greater, anything else counts as fallen).
HighlightColors HighlightOf(const tagGridBaseCellInfo& cell, std::string_view oldText,
                            std::string_view newText, bool textFlag, bool backFlag,
                            int blinkTextColor, int blinkBackColor);

// The sort key of a record: its text, or "999999999999999" for "-" in a numeric edit column
// (nInputKind 1 or 2), so a dash sorts as the largest number.
std::string SortKeyOf(const tagGridBaseCellInfo* cell, std::string_view text);

// Edit filters: kind 1 digits only, kind 2 digits and "."; backspace always passes; other kinds
// accept everything. A paste is accepted when its trimmed text passes character by character.
bool AcceptInputChar(int inputKind, char32_t ch);
bool AcceptPastedText(int inputKind, std::string_view text);

// Radio buttons laid out one under the other in a cell.
struct RadioButtonBox {
    platform::ui::Rect circle;  // 12 x 12
    platform::ui::Rect text;    // where the text goes (one line)
    platform::ui::Rect band;    // the whole line
    std::string label;
};

// The choice list is split at '\n'; empty texts are skipped. lineHeight is the font's text
// height plus external leading (at least 12 is used). With no texts one button is centred.
std::vector<RadioButtonBox> LayoutRadioButtons(const platform::ui::Rect& cell,
                                               std::string_view choices, int lineHeight);
// The index of the button under the point (its circle area or its text), or -1.
int HitTestRadioButtons(const std::vector<RadioButtonBox>& boxes, platform::ui::Point point,
                        const std::vector<int>& textWidths);

// Trims blanks, tabs, CR and LF at both ends. A text with no blank at either end (nearly every
// cell a list writes) is answered here, the rest by TrimCellTextEnds.
std::string_view TrimCellTextEnds(std::string_view text);
inline std::string_view TrimCellText(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    if (!text.empty() && !blank(text.front()) && !blank(text.back()))
        return text;
    return TrimCellTextEnds(text);
}
// The C library's atof on a text view (leading number, 0 when none).
double CellAtof(std::string_view text);

#pragma GCC visibility pop
