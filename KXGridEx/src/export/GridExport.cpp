/*
 * Exports a grid to an .xlsx file in the user's export folder and then opens it.
 * ReadGridExportSheet copies the shown columns and their cell values into a plain sheet, which the
 * writer turns into the file without touching the grid again. ExportGridToWorkbook checks the
 * names, makes the folder, reads, writes and opens, in that order. A failure up to the writing
 * shows a message and returns an empty string; a failure to open still returns the path, because
 * the file is already there.
 */
#include "KXGridEx/export/GridExport.h"

#include <filesystem>
#include <system_error>

#include "KXCommonLib/workbook/WorkbookOpener.h"
#include "platform/core/AppPath.h"
#include "platform/ui/MessageBox.h"

std::string GridExportNotOpenedText(const std::string& path) {
    return "Excelがインストールされておりません。\nファイルの保存先：" + path;
}

std::string GridExportFailedText(const std::string& cause) {
    return "エクスポートできませんでした。\n" + cause;
}

GridExportSheet ReadGridExportSheet(CKXGrid& grid, const GridExportSpec& spec,
                                    const std::tm& time) {
    GridExportSheet sheet;
    sheet.title = spec.title;
    sheet.date = spec.period.empty() ? GridExportDate(time) : spec.period;
    const tagGridHeaderInfo& header = grid.GetGridHeaderInfo();
    // Grid column numbers in step with sheet.columns. Skipped columns make the two numberings
    // differ: with columns 0, 1 and 2 requested and 1 hidden, shown is {0, 2}, so sheet column 1
    // reads grid column 2.
    std::vector<uint32_t> shown;
    for (uint32_t col : spec.columns) {
        GridExportColumn column;
        // A column with no cell in the first header row is not skipped; it is exported without a
        // header text or width taken from the grid.
        if (!header.ppCells.empty() && col < header.ppCells[0].size()) {
            const tagGridHeaderCellInfo& cell = header.ppCells[0][col];
            if (!cell.bVisible || cell.nWidth <= 0) {
                continue;  // the list does not show it
            }
            column.header = std::string(cell.szTitle.view());
            column.width = GridExportColumnWidth(cell.nWidth);
        }
        column.numeric = spec.numeric.count(col) > 0;
        column.centred = spec.centred.count(col) > 0;
        column.text = spec.text.count(col) > 0;
        sheet.columns.push_back(std::move(column));
        shown.push_back(col);
    }
    const int rows = std::max(grid.GetBodyRows(), 0);
    for (int row = 0; row < rows; ++row) {
        std::vector<std::string> line;
        line.reserve(shown.size());
        for (uint32_t col : shown) {
            line.push_back(grid.GetCellValue(static_cast<uint32_t>(row), col));
        }
        sheet.rows.push_back(std::move(line));
    }
    // The grid's empty padding rows after the last shown record are not exported.
    while (!sheet.rows.empty()) {
        bool empty = true;
        for (const std::string& text : sheet.rows.back()) {
            empty = empty && text.empty();
        }
        if (!empty) {
            break;
        }
        sheet.rows.pop_back();
    }
    return sheet;
}

std::string ExportGridToWorkbook(QWidget* owner, CKXGrid& grid, const GridExportSpec& spec,
                                 const GridExportTarget& target) {
    using namespace platform::ui;
    // Returns the empty string itself, so each failing step can report and leave in one statement.
    const auto fail = [owner](const std::string& cause) {
        ShowMessageBox(owner, GridExportFailedText(cause), {}, kMessageBoxOk | kMessageBoxIconStop);
        return std::string();
    };
    // The login id becomes a folder name, so it is checked before the path is built.
    if (!platform::IsSafePathComponent(target.loginId)) {
        return fail("ユーザフォルダがありません。");
    }
    const std::string fileName = GridExportFileName(spec.title, target.time);
    if (!platform::IsSafePathComponent(fileName)) {
        return fail("ファイル名が使えません：" + fileName);
    }
    const std::string folder = platform::JoinPath(target.appPath, "User", target.loginId, "export");
    std::error_code error;
    // The error_code form reports failure without throwing, and a folder that already exists is no
    // error.
    std::filesystem::create_directories(folder, error);
    if (error) {
        return fail("cannot make the folder " + folder + ": " + error.message());
    }
    const std::string path = platform::JoinPath(folder, fileName);
    const GridExportSheet sheet = ReadGridExportSheet(grid, spec, target.time);
    if (const platform::Result<void> written = WriteGridExportSheet(path, sheet); !written) {
        return fail(written.error().message);
    }
    if (!OpenWorkbook(path)) {
        ShowMessageBox(owner, GridExportNotOpenedText(path), {},
                       kMessageBoxOk | kMessageBoxIconStop);
    }
    return path;
}
