/*
 * Turns a grid cell's description and raw text into what the grid shows and accepts: display text,
 * value and change colours, sort key, input checks and the geometry of radio buttons. The
 * functions keep no state between calls and work from their arguments alone. Numbers in text go
 * through CellAtof or CellAtoll, which look at the first 128 characters at most.
 * HitTestRadioButtons expects the boxes that LayoutRadioButtons built and answers with an index
 * into them, or -1.
 */
#include "KXGridEx/grid/GridCellFormat.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "KXCommonLib/text/KXCommonUtil.h"
#include "platform/core/LeadingNumber.h"

// The result is a view into text, so it is valid only as long as the characters passed in; text
// made of blanks alone gives an empty view.
std::string_view TrimCellTextEnds(std::string_view text) {
    const char* blanks = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

double CellAtof(std::string_view text) {
    return platform::LeadingDouble(text.substr(0, 128));
}

namespace {

int64_t CellAtoll(std::string_view text) {
    // strtoll needs a closing zero byte, which a view need not have, so the characters are copied
    // first. Text without a leading number gives 0.
    const std::string copy(text.substr(0, 128));
    return std::strtoll(copy.c_str(), nullptr, 10);  // saturates, never overflows
}

std::string FixedDecimals(double value, int decimals) {
    // The largest double has 309 digits before the point; with a sign, the point and 30 decimals
    // that makes 341 characters, so the cap on decimals keeps the text within the buffer.
    char buffer[512];
    std::snprintf(buffer, sizeof(buffer), "%-.*f", decimals > 30 ? 30 : decimals, value);
    return buffer;
}

}  // namespace

// The order matters: the number is settled first, then the sign goes in front, then the commas,
// and the suffix comes last. An empty value skips the number steps and shows the suffix alone.
std::string FormatDisplayValue(const tagGridBaseCellInfo& cell, std::string_view value) {
    std::string v(value);
    if (!v.empty()) {
        if (cell.bTrimDecimals) {
            if (v.find('.') != std::string::npos && cell.nDecimals > 0) {
                // Rounding comes before the zeros are cut: "1.2504" with 3 decimals becomes
                // "1.250" and then "1.25".
                v = FixedDecimals(CellAtof(v), cell.nDecimals);
                while (!v.empty() && v.back() == '0') {
                    v.pop_back();
                }
            } else {
                // Without a point, or with no decimals wanted, the whole part is kept and not
                // rounded: "12.7" with nDecimals 0 gives "12".
                char buffer[32];
                std::snprintf(buffer, sizeof(buffer), "%" PRId64, CellAtoll(v));
                v = buffer;
            }
        } else if (cell.nDecimals > 0) {
            v = FixedDecimals(CellAtof(v), cell.nDecimals);
        }
        // Whatever does not start with a minus gets the plus, zero included: "0" becomes "+0".
        if (cell.bPlusSign && (v.empty() || v.front() != '-')) {
            v.insert(v.begin(), '+');
        }
        if (cell.bComma) {
            v = GetCommaString(v);
        }
    }
    v += cell.szSuffix.view();
    return v;
}

ValueColor ValueColorOf(const tagGridBaseCellInfo& cell, int column, std::string_view own,
                        std::string_view reference) {
    ValueColor none;
    if (cell.nCompareMode == 0 || column != cell.nCompareCol) {
        return none;
    }
    ValueColorTarget target;
    // Kind 6 colours the text here and the background in HighlightOf, so a cell of that kind can
    // show both at once.
    if (cell.nColorKind == 1 || cell.nColorKind == 6) {
        target = ValueColorTarget::Text;
    } else if (cell.nColorKind == 2) {
        target = ValueColorTarget::Back;
    } else {
        return none;
    }
    int index = -1;
    switch (cell.nCompareMode) {
        case 1: {
            const double ref = CellAtof(reference);
            index = ref > 0 ? cell.nUpColor : (ref < 0 ? cell.nDownColor : cell.nZeroColor);
            break;
        }
        case 2: {
            const double mine = CellAtof(own);
            const double ref = CellAtof(reference);
            // Compares as numbers, not as text: own "10.5" against reference "9" takes nUpColor,
            // though it would sort lower as text.
            index = mine > ref ? cell.nUpColor : (mine != ref ? cell.nDownColor : cell.nZeroColor);
            break;
        }
        case 3: {
            std::string t;
            // With a reference column its text is looked up; without one it is the cell's own
            // text, with line breaks taken out so that wrapped text still matches its entry.
            if (cell.nRefCol != -1) {
                t = reference;
            } else {
                for (char ch : own) {
                    if (ch != '\n') {
                        t += ch;
                    }
                }
            }
            std::vector<std::string> entries;
            GetStringParse(cell.szValueList.view(), "|", entries);
            // Only entries that have a colour slot can match.
            for (std::size_t i = 0; i < entries.size() && i < kListColorCount; ++i) {
                // The entry's position picks the colour, and the first match wins: "B" in "A|B|C"
                // takes nListColors[1].
                if (entries[i] == t) {
                    index = cell.nListColors[i];
                    break;
                }
            }
            break;
        }
        default:
            return none;
    }
    // A colour of -1 in the description ends here too, so it means no value colour for that case.
    if (index == -1) {
        return none;
    }
    return {target, index};
}

HighlightColors HighlightOf(const tagGridBaseCellInfo& cell, std::string_view oldText,
                            std::string_view newText, bool textFlag, bool backFlag,
                            int blinkTextColor, int blinkBackColor) {
    HighlightColors flags;
    if (textFlag) {
        flags.textColor = blinkTextColor;
    }
    if (backFlag) {
        flags.backColor = blinkBackColor;
    }
    // Without an old text there is no direction to show, so the blink colours asked for by the
    // flags are used whatever the colour kind.
    if (oldText.empty()) {
        return flags;
    }
    // Equal numbers do not count as risen, so they take the down colours below.
    const bool risen = CellAtof(newText) > CellAtof(oldText);
    HighlightColors out;
    switch (cell.nColorKind) {
        case 3:
            out.textColor = risen ? cell.nUpColor : cell.nDownColor;
            return out;
        case 4:
        case 6:
            out.backColor = risen ? cell.nUpBackColor : cell.nDownBackColor;
            return out;
        case 5:
            out.textColor = risen ? cell.nUpColor : cell.nDownColor;
            out.backColor = risen ? cell.nUpBackColor : cell.nDownBackColor;
            return out;
        default:
            return flags;
    }
}

// In the two numeric input kinds a lone "-" becomes a very large number, so a numeric comparison
// puts it beyond ordinary values. A null cell leaves the text as it is.
std::string SortKeyOf(const tagGridBaseCellInfo* cell, std::string_view text) {
    if (cell && (cell->nInputKind == 1 || cell->nInputKind == 2) && text == "-") {
        return "999999999999999";
    }
    return std::string(text);
}

bool AcceptInputChar(int inputKind, char32_t ch) {
    if (inputKind != 1 && inputKind != 2) {
        return true;
    }
    if (ch == 8 || (ch >= '0' && ch <= '9')) {
        return true;
    }
    return inputKind == 2 && ch == '.';
}

bool AcceptPastedText(int inputKind, std::string_view text) {
    for (char ch : TrimCellText(text)) {
        // Character 8 is the backspace key, which AcceptInputChar lets through for typing; in
        // pasted text it is refused for every input kind.
        if (ch == 8 || !AcceptInputChar(inputKind, static_cast<unsigned char>(ch))) {
            return false;
        }
    }
    return true;
}

std::vector<RadioButtonBox> LayoutRadioButtons(const platform::ui::Rect& cell,
                                               std::string_view choices, int lineHeight) {
    std::vector<std::string> texts;
    std::size_t start = 0;
    while (start <= choices.size()) {
        const auto end = choices.find('\n', start);
        const std::string_view piece = choices.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Blank lines make no button, so button indexes count only the lines kept: "A\n\nB" gives
        // A as 0 and B as 1.
        if (!TrimCellText(piece).empty()) {
            texts.emplace_back(piece);
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    std::vector<RadioButtonBox> boxes;
    if (texts.empty()) {
        // No choices means one button without a label, its circle 12 wide and near the middle: a
        // cell 100 wide puts it from 41 to 53.
        const int cx = cell.left + cell.width() / 2 - 9;
        const int cy = cell.top + (cell.height() - 12) / 2;
        boxes.push_back({{cx, cy, cx + 12, cy + 12}, {}, {cx, cy, cx + 12, cy + 12}, {}});
        return boxes;
    }
    const int h = lineHeight < 12 ? 12 : lineHeight;
    const int n = static_cast<int>(texts.size());
    const int offset = (cell.height() - 16 * n) / 2;
    for (int i = 0; i < n; ++i) {
        // With a line height of 12 each band is 16 high: three buttons in a cell 60 high start 6,
        // 22 and 38 below its top.
        const int top = cell.top + offset + (h + 4) * i;
        const platform::ui::Rect band{cell.left, top, cell.right, top + h + 4};
        const int cy = top + (h + 4 - 12) / 2;
        boxes.push_back({{cell.left + 3, cy, cell.left + 15, cy + 12},
                         {cell.left + 18, top, cell.right, top + h + 4},
                         band,
                         texts[static_cast<std::size_t>(i)]});
    }
    return boxes;
}

int HitTestRadioButtons(const std::vector<RadioButtonBox>& boxes, platform::ui::Point point,
                        const std::vector<int>& textWidths) {
    // The lone button without a label is hit on its circle, widened by 1 on each side, and not on
    // the rest of the cell.
    if (boxes.size() == 1 && boxes[0].label.empty()) {
        const auto& c = boxes[0].circle;
        return c.inflatedBy(1, 1).contains(point) ? 0 : -1;
    }
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const RadioButtonBox& b = boxes[i];
        const platform::ui::Rect button{b.band.left, b.band.top, b.band.left + 18, b.band.bottom};
        // A label is hit only as far as its measured width; without a measured width the whole
        // text rectangle counts.
        const int width = i < textWidths.size() ? textWidths[i] : b.text.width();
        const platform::ui::Rect text{b.text.left, b.text.top, b.text.left + width, b.text.bottom};
        if (button.contains(point) || text.contains(point)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}
