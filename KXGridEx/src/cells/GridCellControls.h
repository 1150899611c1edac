#pragma once
// What the drawing and the input of the grid's own cell controls both need to know, so a click
// finds what was drawn: the place of a check box in its cell, and the choice list of a tabbed
// drop-down list with the text its cell shows. Plain data: reads styles, writes nothing.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/grid/GridCore.h"
#include "platform/grid/GridGeometry.h"

namespace gridcontrols {

// The width of a tabbed list's drop-down button at the right of its cell.
inline constexpr int32_t kComboButtonWidth = 16;

// The choices of a tabbed list: one per line (a CR before the LF is dropped, empty lines are
// skipped), columns split at tabs.
std::vector<std::vector<std::string>> TabbedChoices(std::string_view list);
// The number a user attribute of the style holds (a column index); 0 when unset or negative.
int AttributeIndex(const platform::grid::CellStyle& style, int32_t id);
// The choice's column, or an empty text past its last one.
std::string ColumnOf(const std::vector<std::string>& choice, int index);
// What a tabbed list cell shows: the text column of the choice whose key column holds the value;
// the value itself when no choice has it.
std::string TabbedDisplayText(const platform::grid::CellStyle& style);

// The 13 x 13 box of a check-box cell, placed by the cell's alignment (a captioned box stands
// at the left, its caption beside it).
platform::grid::Rect CheckBoxRect(const platform::grid::Rect& cell,
                                  const platform::grid::CellStyle& style);

}  // namespace gridcontrols
