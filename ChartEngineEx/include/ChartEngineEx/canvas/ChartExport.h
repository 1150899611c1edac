#pragma once
// The spreadsheet export of the chart window: the columns the data list shows (the main time
// axis's date and time columns, then every pane's series in display order, one column per value
// array) handed to a workbook.
//
// Rules
// - Row 1 holds the column titles; the data starts in row 2 with the newest bar (the data index
//   equal to the main axis's feed-blank count b: data index j goes to row j - b + 2). The empty
//   future slots in front of it are never written.
// - Column 1 holds the dates, column 2 the times when the time kind is 1 (minute bars); every
//   other column the values, in the fraction format when the last pane's main series is priced
//   in eighths or thirty-seconds, else with the column's own decimals. A value that marks an
//   empty slot (99999999, 2147483647, -2147483648) leaves its cell unwritten.
// - Columns go on past "Z" ("AA", "AB", ...).
// - The file is <data root>/export/chart_<YYYYMMDDhhmmss>.xlsx, written through a temporary file
//   and renamed; the chart window then opens it with the desktop's program.
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <cstdint>
#include <string>
#include <vector>

#include "ChartEngineEx/seams/CSearchData.h"

#pragma GCC visibility push(default)

// One written cell: 0-based row and column (row 0 is the titles' row 1).
struct ChartExportCell {
    uint32_t row = 0;
    uint16_t column = 0;
    std::string text;
};

// How the value columns are formatted: fraction kind 8 or 32 uses Gl_Format32String with the
// multiplier and the two fraction parameters; any other kind Gl_GetMaskedString.
struct ChartExportFormat {
    int32_t formatKind = 0;
    int32_t multiplier = 1;
    int32_t fraction1 = 0;
    int32_t fraction2 = 0;
};

// The cells of the table over the columns (titles and data, by the rules above).
std::vector<ChartExportCell> BuildChartExportCells(const CSearchDataList& columns,
                                                   int32_t feedBlank,
                                                   const ChartExportFormat& format);

// The date text of column 1 for the time kind (export form, with the trailing blank of the day
// kinds), and the time text of column 2.
std::string ChartExportDateText(int32_t value, int32_t timeKind);
std::string ChartExportTimeText(int32_t value);

#pragma GCC visibility pop
