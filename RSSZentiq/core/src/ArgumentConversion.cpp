/*
 * Prepares worksheet arguments for requests: date serials become whole days, a cell range becomes
 * the table of close conditions it holds, and an item name becomes its number in a data
 * dictionary. The functions keep no state and report bad input through an empty optional, an empty
 * table or kNoDataItem.
 */
#include "RSSZentiq/core/ArgumentConversion.h"

#include <algorithm>
#include <cmath>

namespace rss {

std::optional<int32_t> ConvertDateArgument(double serial) {
    if (!(serial >= kFirstDateSerial && serial <= kLastDateSerial)) {
        return std::nullopt;  // NaN fails both comparisons
    }
    // The time of day is dropped: serial 45000.75 gives day 45000.
    return static_cast<int32_t>(std::trunc(serial));
}

std::string DateArgumentError(std::string_view argument) {
    return "#ERROR: Expected date for " + std::string(argument);
}

namespace {

// A position outside the table counts as empty, so the scans below may step past the last row or
// column and stop there.
bool Empty(const TextTable& cells, size_t row, size_t column) {
    return row >= cells.size() || column >= cells[row].size() || cells[row][column].empty();
}

TextTable Cut(const TextTable& cells, size_t rows, size_t columns) {
    TextTable table(rows, std::vector<std::string>(columns));
    for (size_t r = 0; r < rows; ++r) {
        for (size_t c = 0; c < columns && c < cells[r].size(); ++c) {
            table[r][c] = cells[r][c];
        }
    }
    return table;
}

}  // namespace

// Finds the table that starts in the first cell; an empty first cell gives an empty table. The
// first row sets the width and the first column the height, each up to its first empty cell.
TextTable CloseConditionTable(const TextTable& cells) {
    if (Empty(cells, 0, 0)) {
        return {};
    }
    size_t width = 0;
    while (!Empty(cells, 0, width)) {
        ++width;
    }
    size_t height = 0;
    while (!Empty(cells, height, 0)) {
        ++height;
    }
    bool bounded = true;
    // The block stands only if the column to its right and the row below it are empty along its
    // length. The loops start at 1 because the scans above already found the first cell of each
    // empty.
    for (size_t r = 1; r < height && bounded; ++r) {
        bounded = Empty(cells, r, width);
    }
    for (size_t c = 1; c < width && bounded; ++c) {
        bounded = Empty(cells, height, c);
    }
    if (bounded) {
        return Cut(cells, height, width);
    }
    // Something touches the block, so the whole range is taken instead, less its empty rows and
    // columns at the end. Gaps inside the range stay, so the rows and columns keep their
    // positions.
    size_t rows = cells.size();
    size_t columns = 0;
    for (const auto& row : cells) {
        columns = std::max(columns, row.size());
    }
    auto rowEmpty = [&](size_t r) {
        return std::all_of(cells[r].begin(), cells[r].end(),
                           [](const std::string& cell) { return cell.empty(); });
    };
    while (rows > 0 && rowEmpty(rows - 1)) {
        --rows;
    }
    auto columnEmpty = [&](size_t c) {
        for (size_t r = 0; r < rows; ++r) {
            if (!Empty(cells, r, c)) {
                return false;
            }
        }
        return true;
    };
    while (columns > 0 && columnEmpty(columns - 1)) {
        --columns;
    }
    return Cut(cells, rows, columns);
}

uint32_t FindDataItemNumber(const DataDictionary& dictionary, std::string_view item,
                            uint32_t kind) {
    const DataDictionaryItem* found =
        FindDictionaryItem(dictionary, item, static_cast<int32_t>(kind));
    return found == nullptr ? kNoDataItem : static_cast<uint32_t>(found->itemNo);
}

}  // namespace rss
