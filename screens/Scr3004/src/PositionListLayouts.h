#pragma once
// The three grid layouts of the open-position list: the single view (one row per position, 16
// columns, the last four hidden), the summary view (a buy, a sell and a total row per pair, 13
// columns) and the fixed totals table under the list (2 rows x 9 columns). Each layout holds the
// grid's repaints while it writes the descriptions. UI thread only.

class CKXGrid;

void ApplySinglePositionLayout(CKXGrid& grid);
void ApplySummaryPositionLayout(CKXGrid& grid);
void ApplyPositionTotalsLayout(CKXGrid& grid);
