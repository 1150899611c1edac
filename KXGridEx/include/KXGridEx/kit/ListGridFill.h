#pragma once
// Filling a list grid from its records in one go: the data-row count is set once, every text is
// written without change marking, and the grid repaints once when the fill ends (one update
// lock over the whole fill), with the block colours worked out for the new rows.
// UI thread only.
//
// Layer: Qt. Built into KXGridEx over Qt Widgets; model code never includes it.

#include <string>
#include <vector>

#include "KXGridEx/grid/CKXGrid.h"
#include "KXGridEx/kit/ListRecordLayout.h"

#pragma GCC visibility push(default)

// Shows the records in the grid, in order (each record's texts: one line per sub-row of the
// grid's body, one text per column; a shorter line leaves the rest of its row empty); no records
// leaves the grid's empty rows.
void FillListGrid(CKXGrid& grid, const std::vector<ListGridRecordTexts>& records);

#pragma GCC visibility pop
