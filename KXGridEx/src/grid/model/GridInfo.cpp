/*
 * Puts the grid's descriptions into their starting state and finds the description that applies to
 * a given grid cell. The Reset functions replace a description's cells, so pointers CellInfo gave
 * out before a reset no longer hold. A look-up turns the grid position into a description
 * position, then reads the body description for a list and the table description otherwise; a list
 * describes one record's rows and repeats them down the grid.
 */
#include "KXGridEx/grid/GridInfo.h"

#include <algorithm>
#include <limits>

#include "platform/core/Text.h"

std::string_view GridTextPrefix(std::string_view text, std::size_t maxCp932Bytes) {
    return platform::TruncateToCp932Bytes(text, maxCp932Bytes);
}

// Starts by clearing the cell, its width included, so a caller that wants to keep the width must
// put it back. The colours are six consecutive indexes: 141 to 146 for the first column, 147 to
// 152 for the others.
void tagGridBaseCellInfo::SetTableDefaults(bool firstColumn) {
    *this = tagGridBaseCellInfo{};
    bVisible = true;
    nHorzAlign = 0;
    bWrapText = true;
    const int base = firstColumn ? 141 : 147;
    nTextColor = base;
    nBackColor = base + 1;
    nLeftStyle = 0, nLeftColor = base + 2;
    nTopStyle = 0, nTopColor = base + 3;
    nRightStyle = 0, nRightColor = base + 4;
    nBottomStyle = 0, nBottomColor = base + 5;
    nUpColor = nZeroColor = nDownColor = 0;
    nUpBackColor = nDownBackColor = 0;
    nListColors.fill(0);
}

void tagGridStyleInfo::SetDefaults() {
    *this = tagGridStyleInfo{};
    bTrackColWidth = true;
    nReserved = -1;
    bBlockColor = true;
    nBlockRows = 1;
    nSelTextColor = 125;
    nSelBackColor = 126;
    evenBlock = {108, 109, -1, 0, -1, 0, 0, 112, 0, 113};
    oddBlock = {114, 115, -1, 0, -1, 0, 0, 118, 0, 119};
}

void ResetGridHeaderInfo(tagGridHeaderInfo& info, uint32_t rows, uint32_t cols) {
    info.nRows = rows;
    info.nCols = cols;
    info.nRowHeight = 20;
    info.ppCells.assign(rows, std::vector<tagGridHeaderCellInfo>(cols));
}

void ResetGridBodyInfo(tagGridBodyInfo& info, uint32_t rows, uint32_t cols) {
    info.nRows = rows;
    info.nCols = cols;
    info.nRowHeight = 20;
    info.nBlinkTextColor = 123;
    info.nBlinkBackColor = 124;
    info.ppCells.assign(rows, std::vector<tagGridBaseCellInfo>(cols));
}

void ResetGridTableInfo(tagGridTableInfo& info, uint32_t rows, uint32_t cols) {
    info.nRows = rows;
    info.nCols = cols;
    info.nRowHeight = 20;
    info.nBlinkTextColor = 123;
    info.nBlinkBackColor = 124;
    // One row is set to the defaults and copied to every row.
    std::vector<tagGridTableCellInfo> row(cols);
    for (std::size_t c = 0; c < row.size(); ++c) {
        row[c].SetTableDefaults(c == 0);
    }
    info.ppCells.assign(rows, row);
}

int32_t GridDescriptions::SubRows() const {
    // An empty body, or a row count beyond int32_t, counts as one row, so the result is at least
    // 1.
    if (body.nRows == 0 ||
        body.nRows > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
        return 1;
    }
    return static_cast<int32_t>(body.nRows);
}

int32_t GridDescriptions::InfoRowOf(bool list, int32_t headerRows, int32_t subRows,
                                    int32_t gridRow) {
    if (!list) {
        return gridRow - headerRows;
    }
    // Leaving here for subRows <= 1 also keeps a zero out of the modulo below.
    if (subRows <= 1 || gridRow == headerRows) {
        return 0;
    }
    return gridRow % subRows;
}

tagGridBaseCellInfo* GridDescriptions::CellInfo(int32_t gridRow, int32_t gridCol) {
    const int64_t infoRow = InfoRowOf(gridRow);
    // Described columns start at grid column 1: grid column 3 reads index 2, and grid column 0
    // gives -1.
    const int64_t infoCol = static_cast<int64_t>(gridCol) - 1;
    if (IsList()) {
        return body.At(infoRow, infoCol);
    }
    return table.At(infoRow, infoCol);
}

const tagGridBaseCellInfo* GridDescriptions::CellInfo(int32_t gridRow, int32_t gridCol) const {
    return const_cast<GridDescriptions*>(this)->CellInfo(gridRow, gridCol);
}

int64_t GridDescriptions::BlockHeight() const {
    // Two records of three rows each make a block of 6 grid rows.
    return static_cast<int64_t>(std::max(1, style.nBlockRows)) * SubRows();
}
