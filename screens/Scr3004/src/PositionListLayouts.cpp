/*
 * Describes the columns, styles and cells of the list grid and of the totals table as static
 * tables and writes them into a CKXGrid. Both list views go through ApplyColumns, which takes a
 * Column3004 table and fills the header, then the style, then the body; the totals table is
 * written cell by cell instead. The place of an entry in its table is the column number that the
 * fills, the valuation and the export use, so moving a column means changing those numbers too.
 */
#include "PositionListLayouts.h"

#include <cstdint>
#include <iterator>

#include "KXGridEx/grid/CKXGrid.h"
#include "KXGridEx/grid/ScopedGridUpdateLock.h"

namespace {

constexpr int kInitialRows = 15;
constexpr int kSignAboveColor3004 = 187;
constexpr int kSignZeroColor3004 = 187;
constexpr int kSignBelowColor3004 = 186;

enum CellKind { kText, kNumber, kSigned, kCheck, kFlag, kSideText };

// One entry serves both the header cell and the body cell of a column, so the two cannot get
// different widths.
struct Column3004 {
    const char* header;
    int width;
    bool shown;
    int align;
    bool sortable;
    CellKind kind;
    int ref;  // check box: the column that ties it; flag: the pair's column
};

// Colours a cell by the sign of the value in col. The callers pass the cell's own column, so
// profit and swap cells follow their own amounts.
void SignColour3004(tagGridBaseCellInfo& cell, int col) {
    cell.nColorKind = 1;
    cell.nCompareMode = 1;
    cell.nCompareCol = col;
    cell.nRefCol = -1;
    cell.nRefRow = 0;
    cell.nUpColor = kSignAboveColor3004;
    cell.nZeroColor = kSignZeroColor3004;
    cell.nDownColor = kSignBelowColor3004;
}

// Pairs each text of the value list with the colour at the same place in nListColors. Only the
// summary view has a total row, so the single view lists two texts and sets the third colour to
// -1.
void SideColour(tagGridBaseCellInfo& cell, int col, bool withTotal) {
    cell.nColorKind = 1;
    cell.nCompareMode = 3;
    cell.nCompareCol = col;
    cell.nRefCol = -1;
    cell.szValueList = withTotal ? "買|売|合計" : "買|売";
    cell.nListColors[0] = 181;
    cell.nListColors[1] = 182;
    cell.nListColors[2] = withTotal ? 183 : -1;
}

// N comes from the table itself, so the column count given to the grid matches the entries.
// headerCover is the flag column whose title also covers the column to its right: 2 in the single
// view covers columns 2 and 3, 0 in the summary view covers 0 and 1.
template <std::size_t N>
void ApplyColumns(CKXGrid& grid, const Column3004 (&columns)[N], int headerCover, bool blocks) {
    const auto count = static_cast<uint32_t>(N);
    tagGridHeaderInfo& header = grid.SetGridHeaderInfo(1, count);
    header.nRowHeight = 20;
    for (uint32_t c = 0; c < count; ++c) {
        tagGridHeaderCellInfo& cell = header.ppCells[0][c];
        cell.szTitle = columns[c].header;
        cell.nWidth = columns[c].width;
        cell.bVisible = columns[c].shown;
        cell.nHorzAlign = 1;
        cell.bSort = columns[c].sortable;
    }
    // The pair's header spans its flag column and its text column.
    header.ppCells[0][headerCover].bCover = true;
    header.ppCells[0][headerCover].nCoverCols = 1;
    grid.ApplyGridHeaderInfo(false);

    tagGridStyleInfo& style = grid.GetGridStyleInfo(true);
    style.bTrackColWidth = true;
    style.nInitRows = kInitialRows;
    style.bSort = true;
    // Three rows form one block, matching the buy, sell and total rows that FillSummary writes for
    // a pair.
    if (blocks)
        style.nBlockRows = 3;
    grid.ApplyGridStyleInfo();

    tagGridBodyInfo& body = grid.SetGridBodyInfo(1, count);
    body.nRowHeight = 20;
    for (uint32_t c = 0; c < count; ++c) {
        tagGridBaseCellInfo& cell = body.ppCells[0][c];
        const Column3004& column = columns[c];
        cell.nWidth = column.width;
        cell.nHorzAlign = column.align;
        switch (column.kind) {
            case kNumber:
                cell.bFormat = true;
                cell.bComma = true;
                break;
            case kSigned:
                cell.bFormat = true;
                cell.bComma = true;
                SignColour3004(cell, static_cast<int>(c));
                break;
            // The box depends on the referenced column holding "1": column 14 in the single view,
            // column 11 in the summary view, which the fills write for rows with a position.
            case kCheck:
                cell.wControl = kControlCheckBox;
                cell.ctrl.bCondition = true;
                cell.ctrl.nRefCol = column.ref;
                cell.ctrl.szCondition = "1";
                break;
            case kFlag:
                cell.wControl = kControlBitmapButton;
                cell.ctrl.szCondition = "国旗";
                cell.ctrl.nRefCol = column.ref;
                break;
            case kSideText:
                SideColour(cell, static_cast<int>(c), blocks);
                break;
            case kText:
                break;
        }
    }
    grid.ApplyGridBodyInfo(0, -1, false);
}

}  // namespace

void ApplySinglePositionLayout(CKXGrid& grid) {
    // The date-time, conversion and swap columns are wider than the designed 120, 83 and 82 so
    // that a full date-time, a price with its currency and the swap header are not cut in the
    // substitute fonts.
    static const Column3004 kColumns[] = {
        {"選択", 36, true, 1, false, kCheck, 14},
        {"約定成立日時", 136, true, 1, true, kText, 0},
        {"商品", 25, true, 1, true, kFlag, 3},
        {"商品", 60, true, 1, true, kText, 0},
        {"売買", 36, true, 1, true, kSideText, 0},
        {"建玉数量", 66, true, 2, true, kNumber, 0},
        {"決済可能", 66, true, 2, true, kNumber, 0},
        {"約定価格", 66, true, 2, true, kText, 0},
        {"評価価格", 66, true, 2, true, kText, 0},
        {"決済通貨", 110, true, 1, true, kText, 0},
        {"評価損益", 90, true, 2, true, kSigned, 0},
        {"スワップポイント", 96, true, 2, true, kSigned, 0},
        {"決済通貨", 0, false, 0, true, kText, 0},
        {"Index", 0, false, 0, true, kText, 0},
        {"CheckFlg", 0, false, 0, true, kText, 0},
        {"建玉ID", 0, false, 0, true, kText, 0},
    };
    ScopedGridUpdateLock hold(grid);
    ApplyColumns(grid, kColumns, 2, false);
}

void ApplySummaryPositionLayout(CKXGrid& grid) {
    static const Column3004 kColumns[] = {
        {"商品", 25, true, 1, true, kFlag, 1},
        {"商品", 77, true, 1, true, kText, 0},
        {"選択", 45, true, 1, false, kCheck, 11},
        {"売買", 50, true, 1, true, kSideText, 0},
        {"建玉数量", 80, true, 2, true, kNumber, 0},
        {"決済可能", 80, true, 2, true, kNumber, 0},
        {"平均約定価格", 88, true, 2, true, kText, 0},
        {"評価価格", 66, true, 2, true, kText, 0},
        {"決済通貨", 95, true, 1, true, kText, 0},
        {"評価損益", 90, true, 2, true, kSigned, 0},
        {"スワップポイント", 100, true, 2, true, kSigned, 0},
        {"", 0, false, 0, true, kText, 0},
        {"Index", 0, false, 0, true, kText, 0},
    };
    {
        // The inner scope releases the lock before the repaint below is asked for.
        ScopedGridUpdateLock hold(grid);
        ApplyColumns(grid, kColumns, 0, true);
    }
    grid.update();
}

// The values go to columns 1, 4, 6 and 8; the other five hold labels. Only column 4 has a value in
// both rows, the buy average above the sell average.
void ApplyPositionTotalsLayout(CKXGrid& grid) {
    static const int kWidths[] = {75, 75, 90, 60, 70, 70, 104, 90, 95};
    static const char* const kLabels[2][9] = {
        {"建玉数量\n合計", nullptr, "平均約定価格", "買建玉", nullptr, "評価損益\n合計", nullptr,
         "スワップポイント\n相当額合計", nullptr},
        {nullptr, nullptr, nullptr, "売建玉", nullptr, nullptr, nullptr, nullptr, nullptr},
    };
    ScopedGridUpdateLock hold(grid);
    tagGridTableInfo& table = grid.SetGridTableInfo(2, 9);
    for (uint32_t r = 0; r < 2; ++r) {
        for (uint32_t c = 0; c < 9; ++c) {
            tagGridTableCellInfo& cell = table.ppCells[r][c];
            cell.nWidth = kWidths[c];
            const bool label = c == 0 || c == 2 || c == 3 || c == 5 || c == 7;
            cell.SetTableDefaults(label);
            cell.nWidth = kWidths[c];
            cell.nHorzAlign = label ? 1 : 2;
            if (kLabels[r][c] != nullptr) {
                cell.szText = kLabels[r][c];
                cell.bWrapText = true;
            }
            // Column 4 is left out because it holds an average price as ready text, or "-", and
            // not a plain amount.
            if (!label && (c == 1 || c == 6 || c == 8)) {
                cell.bFormat = true;
                cell.bComma = true;
                SignColour3004(cell, static_cast<int>(c));
            }
            // Everything but columns 3 and 4 spans both rows, so row 1 shows only the sell label
            // and the sell average.
            if (r == 0 && (c == 0 || c == 1 || c == 2 || c == 5 || c == 6 || c == 7 || c == 8)) {
                cell.bCover = true;
                cell.nCoverRows = 1;
            }
        }
    }
    grid.ApplyGridTableInfo(false);
}
