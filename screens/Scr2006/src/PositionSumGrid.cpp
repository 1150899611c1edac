/*
 * Builds the three-column summary table of the position panel and places three buttons over its
 * last row. BuildTable defines the rows, and LayButtonsOver reads the grid's current row and
 * column sizes, so it has to run after the table is applied and again whenever those sizes or the
 * grid's place change.
 */
#include "PositionSumGrid.h"

#include <utility>

#include "KXCommonLib/controls/CKXButton.h"
#include "KXGridEx/grid/CKXGrid.h"

namespace position_sum_grid {

void BuildTable(CKXGrid& grid) {
    tagGridTableInfo& table = grid.SetGridTableInfo(7, 3);
    table.nRowHeight = 20;
    // The seventh row stays blank because the buttons cover it.
    static const char* const kLabels[7][3] = {
        {"売建玉", "売買", "買建玉"},
        {"", "建玉数量", ""},
        {"", "平均約定価格", ""},
        {"", "評価損益", ""},
        {"", "当日為替差損益", ""},
        {"", "スワップポイント", ""},
        {"", "", ""},
    };
    for (int32_t r = 0; r < 7; ++r) {
        for (int32_t c = 0; c < 3; ++c) {
            tagGridTableCellInfo& cell =
                table.ppCells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            cell.bVisible = true;
            cell.nWidth = 90;
            cell.nVertAlign = 4;
            cell.szText = kLabels[r][c];
            const bool label = r == 0 || c == 1;
            cell.nHorzAlign = label ? 1 : 2;
            // Six consecutive colour numbers per kind of cell: a label uses 141 for text, 142 for
            // background and 143 to 146 for borders, a value 147 to 152.
            const int32_t base = label ? 141 : 147;
            cell.nTextColor = base;
            cell.nBackColor = base + 1;
            cell.nLeftStyle = cell.nTopStyle = cell.nRightStyle = cell.nBottomStyle = 0;
            cell.nLeftColor = base + 2;
            cell.nTopColor = base + 3;
            cell.nRightColor = base + 4;
            cell.nBottomColor = base + 5;
            // The two side headings replace text and background only and keep the label borders.
            if (r == 0 && c != 1) {
                cell.nTextColor = 93;
                cell.nBackColor = c == 0 ? 189 : 190;
            }
            if (!label && r >= 3 && r <= 5) {
                // P/L and swap: thousands separators, negative in 186, zero and above in 187.
                cell.bFormat = true;
                cell.bComma = true;
                cell.nCompareMode = 1;
                cell.nColorKind = 1;
                cell.nCompareCol = c;
                cell.nRefCol = c;
                cell.nRefRow = 0;
                cell.nUpColor = 187;
                cell.nZeroColor = 187;
                cell.nDownColor = 186;
            }
        }
    }
    grid.ApplyGridTableInfo(false);
}

void LayButtonsOver(CKXGrid& grid, const std::array<CKXButton*, 3>& buttons) {
    const std::pair<CKXButton*, int32_t> over[] = {
        {buttons[0], 1}, {buttons[1], 2}, {buttons[2], 3}};
    const auto& core = grid.core();
    // Row 0 is the grid's hidden header row; table row 7 is grid row 7.
    int32_t top = 0;
    for (int32_t row = 0; row < 7; ++row)
        top += core.isRowHidden(row) ? 0 : core.rowHeight(row);
    const int32_t height = core.rowHeight(7);
    // Table columns count from 0 and grid columns from 1, hence 1 to 3 here. Hidden rows and
    // columns add nothing to the offsets.
    for (const auto& [b, col] : over) {
        int32_t left = 0;
        for (int32_t c = 0; c < col; ++c)
            left += core.isColHidden(c) ? 0 : core.colWidth(c);
        // Qt gives this in the parent's coordinates, so the buttons must share the grid's parent.
        const QRect area = grid.QWidget::geometry();
        const QRect cell(area.left() + left, area.top() + top, core.colWidth(col), height);
        // A 90 by 20 cell gives an 88 by 18 button, 2 pixels in from the left and top and flush
        // with the right and bottom.
        b->setGeometry(cell.adjusted(1, 1, -1, -1).translated(1, 1));
        b->raise();
    }
}

}  // namespace position_sum_grid
