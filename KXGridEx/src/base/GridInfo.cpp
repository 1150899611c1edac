/*
 * Gives the grid's description records their starting values and sizes their cell arrays. The
 * reset functions store the row and column counts and rebuild ppCells to match, so counts and
 * array agree and earlier cell contents are dropped. The table variant then fills each cell with
 * defaults that depend on its column.
 */
#include "KXGridEx/GridInfo.h"

#include "platform/core/Text.h"

std::string_view GridTextPrefix(std::string_view text, std::size_t maxCp932Bytes) {
    return platform::TruncateToCp932Bytes(text, maxCp932Bytes);
}

void tagGridBaseCellInfo::SetTableDefaults(bool firstColumn) {
    *this = tagGridBaseCellInfo{};
    bVisible = true;
    nHorzAlign = 0;
    bWrapText = true;
    // Six consecutive colour indexes follow from base: text, back, then the left, top, right and
    // bottom lines. The first column uses 141 to 146, the others 147 to 152; a later column's top
    // line is 147 + 3 = 150.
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

// Starts from a fresh record, so a field not set below loses any earlier value.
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
    info.ppCells.assign(rows, std::vector<tagGridTableCellInfo>(cols));
    for (auto& row : info.ppCells) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            row[c].SetTableDefaults(c == 0);
        }
    }
}
