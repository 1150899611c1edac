#pragma once
// The worksheet functions' argument conversions that the bodies make in the process.
//
// Rules
// - A date argument is a serial day from 30 December 1899: from 30000 (18 February 1982) to
//   2147483647, both included, its fraction dropped; anything else (0 from an empty argument, an
//   earlier day, a negative number, NaN) is no date, and the cell shows
//   "#ERROR: Expected date for <argument>". Inside Calc the extension makes the same check before
//   it sends anything; a body checks again whatever reaches it.
// - The close-condition table (CloseCond) is a table of texts whose empty cells are "". Its extent:
//   the first row runs from the top-left cell rightwards up to, not including, its first empty
//   cell, the first column downwards up to its first empty cell; when the column just right of
//   that block is empty beside the block's other rows and the row just below is empty beneath
//   its other columns, the block is the table; otherwise the table is the whole argument less
//   its trailing empty rows and columns. An empty top-left cell gives an empty table. Rows of
//   different lengths count their missing cells as empty; the result's rows are all as wide.
// - FindDataItemNumber: the item number of the first dictionary entry of the kind whose name or
//   second name is the item text without regard to letter case; all ones when there is none.
//
// Layer: Qt-free (RSSZentiq-core).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "RSSZentiq/core/DataDictionary.h"

namespace rss {

inline constexpr double kFirstDateSerial = 30000;
inline constexpr double kLastDateSerial = 2147483647;
inline constexpr uint32_t kNoDataItem = 0xFFFFFFFF;

// The day of a date argument, or nullopt when it is none (see Rules).
std::optional<int32_t> ConvertDateArgument(double serial);
// "#ERROR: Expected date for DateFrom" for the argument DateFrom.
std::string DateArgumentError(std::string_view argument);

using TextTable = std::vector<std::vector<std::string>>;
// The close-condition table within the argument's cells (see Rules).
TextTable CloseConditionTable(const TextTable& cells);

uint32_t FindDataItemNumber(const DataDictionary& dictionary, std::string_view item, uint32_t kind);

}  // namespace rss
