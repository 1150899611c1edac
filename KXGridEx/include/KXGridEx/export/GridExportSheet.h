#pragma once
// The workbook a list screen exports: what the grid shows, laid out as a sheet.
//
// Layout (rows and columns 1-based as the sheet names them):
//   A1 the title (bold); B1:C1 merged, the date "YYYY/MM/DD" (or the list's period);
//   row 2 the column headers, bold, centred, wrapped and boxed, the row as tall as the header
//   of the most lines;
//   rows 3 onward one row per exported grid row, each column's block of rows boxed, with the
//   column's width (0: hidden), alignment (centred, else right) and number format: on a numeric
//   column "#,##0" with as many decimals as the cell's text shows ("150.125": "#,##0.000"), "@"
//   (text) on a text column.
// Each cell is written on its own: a numeric column's cell that reads as a number is stored as
// one, so its format applies; every other cell is stored as the text the grid shows, whatever
// it holds (a TAB, a line break, a leading double quote). Plain logic, any thread.
//
// Layer: model. Qt-free, built into KXGridEx-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <ctime>
#include <string>
#include <vector>

#include "platform/core/Result.h"

#pragma GCC visibility push(default)

class WorkbookWriter;

struct GridExportColumn {
    std::string header;
    double width = 0;      // characters; 0 hides the column
    bool numeric = false;  // numbers, "#,##0" with the shown decimals
    bool centred = false;  // else right-aligned
    bool text = false;     // "@": the values stay texts
};

struct GridExportSheet {
    std::string title;
    std::string date;  // "YYYY/MM/DD", or the period the list shows
    std::vector<GridExportColumn> columns;
    // One line per exported row, one text per column (a shorter line leaves the rest empty).
    std::vector<std::vector<std::string>> rows;
};

// The sheet width of a grid column of that many pixels: pixels / 5.6, whole characters.
double GridExportColumnWidth(int pixels);

// "YYYY/MM/DD" of the time (std::tm fields: years since 1900, months from 0).
std::string GridExportDate(const std::tm& time);

// The number format of a numeric cell that shows `shown`: "#,##0", with a point and a "0" for
// each decimal digit the text shows.
std::string GridExportNumberFormat(const std::string& shown);

// "<title>_<YYYYMMDDhhmmss>.xlsx".
std::string GridExportFileName(const std::string& title, const std::tm& time);

// Writes the sheet's cells and columns (Layout above).
void FillGridExportSheet(WorkbookWriter& writer, const GridExportSheet& sheet);

// Writes the sheet to path through a temporary file; an error with its cause, and no file,
// when it cannot.
platform::Result<void> WriteGridExportSheet(const std::string& path, const GridExportSheet& sheet);

#pragma GCC visibility pop
