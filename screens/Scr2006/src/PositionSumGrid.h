#pragma once
// The position panel's summary grid: its table (a label column between the sell and the buy
// side, the P/L and swap rows with thousands separators and signed colours) and where the panel's
// three buttons lie, over the table's last row. UI thread only.

#include <array>

class CKXButton;
class CKXGrid;

namespace position_sum_grid {

// Describes the table to the grid and applies it.
void BuildTable(CKXGrid& grid);
// Lays the sell-close, netting and buy-close buttons over the last row's three cells.
void LayButtonsOver(CKXGrid& grid, const std::array<CKXButton*, 3>& buttons);

}  // namespace position_sum_grid
