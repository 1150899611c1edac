/*
 * Works out what a tabbed list cell shows and where a check box stands in its cell.
 * TabbedDisplayText splits the style's choice list with TabbedChoices, takes the key and text
 * column numbers from user attributes, and looks the cell's value up among the choices.
 * CheckBoxRect depends on the cell rectangle and the style alone, so drawing and hit testing get
 * the same box from the same input.
 */
#include "GridCellControls.h"

#include <algorithm>
#include <cstdlib>

#include "KXGridEx/grid/CKXGrid.h"

using platform::grid::CellStyle;
using platform::grid::Rect;

namespace gridcontrols {

// The choices of a tabbed list: one per line, columns split at tabs.
std::vector<std::vector<std::string>> TabbedChoices(std::string_view list) {
    std::vector<std::vector<std::string>> rows;
    size_t start = 0;
    // A list without a final line feed still yields its last line, because end then becomes the
    // list's size and start moves past it. For example "1\tA\r\n2\tB" gives {"1", "A"} and {"2",
    // "B"}.
    while (start <= list.size()) {
        size_t end = list.find('\n', start);
        if (end == std::string_view::npos) {
            end = list.size();
        }
        std::string_view line = list.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (!line.empty()) {
            std::vector<std::string> cols;
            size_t from = 0;
            while (true) {
                const size_t tab = line.find('\t', from);
                // A tab at the end of a line adds an empty last column: "1\t" gives {"1", ""}.
                cols.emplace_back(
                    line.substr(from, tab == std::string_view::npos ? line.npos : tab - from));
                if (tab == std::string_view::npos) {
                    break;
                }
                from = tab + 1;
            }
            rows.push_back(std::move(cols));
        }
        start = end + 1;
    }
    return rows;
}

int AttributeIndex(const CellStyle& style, int32_t id) {
    const std::string text(style.userAttribute(id));
    // atoi gives 0 for text that does not start with a number, so such an attribute means the
    // first column, as an unset one does.
    return text.empty() ? 0 : std::max(0, std::atoi(text.c_str()));
}

std::string ColumnOf(const std::vector<std::string>& choice, int index) {
    return static_cast<size_t>(index) < choice.size() ? choice[static_cast<size_t>(index)]
                                                      : std::string();
}

// What a tabbed list cell shows: the text column of the choice whose key column holds the value;
// the value itself when no choice has it.
std::string TabbedDisplayText(const CellStyle& style) {
    const std::string& value = style.valueOr();
    const int key = AttributeIndex(style, kAttrTabKeyColumn);
    const int text = AttributeIndex(style, kAttrTabTextColumn);
    for (const auto& choice : TabbedChoices(style.choiceList.value_or(""))) {
        // The first choice with a matching key wins, so a later duplicate key has no effect.
        if (ColumnOf(choice, key) == value) {
            return ColumnOf(choice, text);
        }
    }
    return value;
}

Rect CheckBoxRect(const Rect& cell, const CellStyle& style) {
    constexpr int32_t kBox = 13;
    const bool captioned = !style.choiceList.value_or("").empty();
    const int32_t h = style.horzAlign.value_or(platform::grid::kAlignLeft);
    int32_t left = cell.left + 3;
    if (!captioned && h == platform::grid::kAlignCenter) {
        // Centring splits the spare width: in a cell 41 wide the box starts (41 - 13) / 2 = 14
        // from the left edge.
        left = cell.left + (cell.width() - kBox) / 2;
    } else if (!captioned && h == platform::grid::kAlignRight) {
        left = cell.right - 3 - kBox;
    }
    // In a cell lower than the box the offset goes negative: a height of 10 gives (10 - 13) / 2 =
    // -1, so the box starts one pixel above the cell.
    const int32_t top = cell.top + (cell.height() - kBox) / 2;
    return {left, top, left + kBox, top + kBox};
}

}  // namespace gridcontrols
