#pragma once
// A list screen's export of its grid to a workbook file (the "エクスポート" button and the grid's
// "Excelへエクスポート" entry).
//
// What is exported: the grid body columns the screen names that the list shows, in its order,
// each with its first header row's caption and the sheet width of its configured pixel width (a
// column the list hides is left out); one sheet row per grid row up to the last row that holds
// any text, so the grid's empty padding rows are not exported. Beside the title stands the
// period the screen names (a searched date range), else the date. The sheet's layout is
// GridExportSheet.h.
//
// Where: User/<login id>/export/<title>_<YYYYMMDDhhmmss>.xlsx under the install folder, written
// through a temporary file and renamed into place, then opened with the desktop's program for it
// (OpenWorkbook, WorkbookOpener.h). A login id that is no plain folder name, a folder that cannot
// be made or a failed write is shown to the user in a message box, with its cause, and leaves
// no file. When no program opens the written file the user is told so, with where it is.
// UI thread only.
//
// Layer: Qt. Built into KXGridEx over Qt Widgets; model code never includes it.

#include <cstdint>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "KXGridEx/export/GridExportSheet.h"
#include "KXGridEx/grid/CKXGrid.h"

class QWidget;

#pragma GCC visibility push(default)

// What a screen exports of its grid; column numbers are body columns of the grid.
struct GridExportSpec {
    std::string title;
    std::string period;  // shown beside the title in place of the date when not empty
    std::vector<uint32_t> columns;
    std::set<uint32_t> numeric;
    std::set<uint32_t> centred;
    std::set<uint32_t> text;
};

// Where and when: the install folder, the logged-in user and the server time (the sheet's date
// and the file's stamp).
struct GridExportTarget {
    std::string appPath;
    std::string loginId;
    std::tm time{};
};

// The message shown when the file was written but no program opened it.
std::string GridExportNotOpenedText(const std::string& path);
// The message shown when the file could not be written.
std::string GridExportFailedText(const std::string& cause);

// The sheet of what the grid shows now.
GridExportSheet ReadGridExportSheet(CKXGrid& grid, const GridExportSpec& spec, const std::tm& time);

// Writes the export and opens it (see above); the path written, or empty after a failure that
// was shown to the user over owner.
std::string ExportGridToWorkbook(QWidget* owner, CKXGrid& grid, const GridExportSpec& spec,
                                 const GridExportTarget& target);

#pragma GCC visibility pop
