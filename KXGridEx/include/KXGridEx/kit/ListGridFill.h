#pragma once
// Filling a list grid from its records in one go: the data-row count is set once, every text is
// written without change marking, and the grid repaints once when the fill ends (one update
// lock over the whole fill), with the block colours worked out for the new rows.
// UI thread only.
//
// Layer: Qt. Built into KXGridEx over Qt Widgets; model code never includes it.

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "KXGridEx/grid/CKXGrid.h"
#include "KXGridEx/kit/ListRecordLayout.h"

#pragma GCC visibility push(default)

// Shows the records in the grid, in order (each record's texts: one line per sub-row of the
// grid's body, one text per column; a shorter line leaves the rest of its row empty); no records
// leaves the grid's empty rows.
void FillListGrid(CKXGrid& grid, const std::vector<ListGridRecordTexts>& records);

// Writes the texts of record `index` over `texts` (whatever it held before: the fill passes one
// buffer to every record, so texts that fit its storage cost no allocation).
using ListGridRecordReader = std::function<void(std::size_t index, ListGridRecordTexts& texts)>;

// The same fill for `count` records read one at a time, so that no list of every record's texts
// is built beside the grid.
void FillListGrid(CKXGrid& grid, std::size_t count, const ListGridRecordReader& read);

// The same fill for the records of a list reply shown through a layout: each record's values are
// written from the record into the grid's cells (no texts of the fill's own between), the
// fields' places found once for the records that share their names. The records must stay alive
// and unchanged during the fill.
void FillListGrid(CKXGrid& grid, const ListRecordLayout& layout,
                  std::span<const kxl::RecordData* const> records);

#pragma GCC visibility pop
