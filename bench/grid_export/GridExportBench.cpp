// A 10,000-row, 11-column list exported to a workbook file: ours (ExportGridToWorkbook: the grid's
// headers, widths and cells read, each cell written on its own with its column's look, numbers
// on the numeric columns, the file written beside its name, flushed and renamed into place)
// against libxlsxwriter writing the same cells and formats straight to a file. Interleaved
// rounds after a warm-up; min, median and max of each and the ratio of the medians.
//
// Goal: ours takes at most 1.5 times the reference.

#include <xlsxwriter.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "KXCommonLib/workbook/WorkbookOpener.h"
#include "KXCommonLib/workbook/WorkbookWriter.h"
#include "KXGridEx/export/GridExport.h"
#include "Rounds.h"

namespace {

// Fills a grid and a plain table of strings from the same CellText, then times the grid's export
// against WriteDirectly on the same data. The column tables below drive both sides: MakeGrid and
// Spec turn them into the grid and its export settings, WriteDirectly into formats and widths.
// main first writes each workbook once and checks its size, and only then starts the timed rounds.
// The grid, the spec and the strings are built once and reused, so no round pays for making the
// data.
constexpr int kRows = 10000;
constexpr int kColumns = 11;

// The four tables share one column index, so a column added or moved must change in all of them
// and in CellText.
const char* const kHeaders[kColumns] = {"約定日時",     "商品",     "売買",        "数量",
                                        "決済可能数量", "約定価格", "評価レート",  "決済通貨",
                                        "評価損益",     "スワップ", "換算通貨ペア"};
// Grid widths in pixels. Zero marks a hidden column: MakeGrid clears bVisible for it and
// WriteDirectly sets the hidden option.
const int kWidths[kColumns] = {120, 60, 30, 55, 55, 65, 65, 60, 75, 65, 0};
const bool kNumeric[kColumns] = {false, false, false, true, true, false,
                                 false, false, true,  true, false};
const bool kCentred[kColumns] = {true,  true, true,  false, false, false,
                                 false, true, false, false, false};

// Depends on row and column alone, so the grid and the reference get equal text. Row 4 gives
// "2026/12/05 04:04:28" in column 0, "EUR/USD" in column 1, "104.052" in columns 5 and 6 and
// "4,028" in column 8.
std::string CellText(int row, int col) {
    char text[48];
    switch (col) {
        case 0:
            std::snprintf(text, sizeof text, "2026/12/%02d %02d:%02d:%02d", 1 + row % 28, row % 24,
                          row % 60, (row * 7) % 60);
            return text;
        case 1:
            return row % 3 == 0 ? "USD/JPY" : (row % 3 == 1 ? "EUR/USD" : "GBP/JPY");
        case 2:
            return row % 2 ? "買" : "売";
        case 3:
        case 4:
            std::snprintf(text, sizeof text, "%d", 1 + row % 50);
            return text;
        case 5:
        case 6:
            std::snprintf(text, sizeof text, "%d.%03d", 100 + row % 60, (row * 13) % 1000);
            return text;
        case 7:
            // Filled on the rows where column 1 is "EUR/USD", as column 10 is below; the other two
            // thirds are empty, so the export also meets empty cells.
            return row % 3 == 1 ? "USD" : "";
        case 8:
            // The sign follows the parity of the row and the last three digits are zero-padded:
            // row 1 gives "-1,007" and row 0 gives "0,000".
            std::snprintf(text, sizeof text, "%s%d,%03d", row % 2 ? "-" : "", row % 900,
                          (row * 7) % 1000);
            return text;
        case 9:
            // Runs from -100 to 99 and repeats every 200 rows.
            std::snprintf(text, sizeof text, "%d", (row % 200) - 100);
            return text;
        default:
            return row % 3 == 1 ? "USD/JPY" : "";
    }
}

// Sets the grid up in stages: header, body, style, then the row count, and last the cell text,
// which needs the rows to exist. The grid is never shown; the environment's callbacks give fixed
// fonts and sizes and no images.
std::unique_ptr<CKXGrid> MakeGrid() {
    GridEnvironment env;
    env.color = [](int index, int) { return static_cast<platform::ui::ColorRef>(index); };
    env.font = [](int) { return platform::ui::LogicalFont::fromPoints("DejaVu Sans", 9); };
    env.textHeight = [](int) { return 14; };
    env.fontRate = [](int) { return 1.0; };
    env.image = [](int) { return nullptr; };
    env.flagImage = [](const std::string&) { return nullptr; };
    auto grid = std::make_unique<CKXGrid>(nullptr, env);
    grid->Initialize(0, false, "");
    tagGridHeaderInfo& header = grid->SetGridHeaderInfo(1, kColumns);
    for (int c = 0; c < kColumns; ++c) {
        header.ppCells[0][c].szTitle = kHeaders[c];
        header.ppCells[0][c].nWidth = kWidths[c];
        header.ppCells[0][c].bVisible = kWidths[c] > 0;
    }
    grid->ApplyGridHeaderInfo(false);
    // One row per record, so the row passed to SetCellValue below is also the record number.
    grid->SetGridBodyInfo(1, kColumns);
    grid->GetGridStyleInfo(true).nInitRows = 0;
    grid->ApplyGridStyleInfo();
    grid->ApplyGridBodyInfo(0, -1, false);
    grid->SetDataCount(kRows, false, true);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c)
            grid->SetCellValue(static_cast<uint32_t>(r), static_cast<uint32_t>(c), CellText(r, c));
    }
    return grid;
}

// Exports all columns in grid order, the hidden one included, because WriteDirectly writes that
// one too.
GridExportSpec Spec() {
    GridExportSpec spec;
    spec.title = "建玉一覧";
    for (uint32_t c = 0; c < kColumns; ++c) {
        spec.columns.push_back(c);
        if (kNumeric[c])
            spec.numeric.insert(c);
        if (kCentred[c])
            spec.centred.insert(c);
    }
    // Column 0 alone is marked as text, the counterpart of the "@" format in WriteDirectly.
    spec.text = {0};
    return spec;
}

// The same workbook written with libxlsxwriter directly: title, merged date, boxed bold headers,
// column widths (the last hidden), each column's block of rows boxed with its alignment and
// number format, numbers on the numeric columns.
void WriteDirectly(const std::string& path, const std::vector<std::vector<std::string>>& rows) {
    // The workbook owns the sheet and every format made from it, and workbook_close releases them
    // all, so nothing is freed here.
    lxw_workbook* workbook = workbook_new(path.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    lxw_format* header = workbook_add_format(workbook);
    format_set_bold(header);
    format_set_align(header, LXW_ALIGN_CENTER);
    format_set_border(header, LXW_BORDER_THIN);
    worksheet_write_string(sheet, 0, 0, "建玉一覧", bold);
    // Fixed text that matches the date set in main's target; change both together.
    worksheet_merge_range(sheet, 0, 1, 0, 2, "2026/12/15", nullptr);
    // Per column: the look of its first, middle and last data row.
    lxw_format* looks[kColumns][3];
    for (int c = 0; c < kColumns; ++c) {
        worksheet_write_string(sheet, 1, static_cast<lxw_col_t>(c), kHeaders[c], header);
        if (kWidths[c] == 0) {
            lxw_row_col_options hidden = {};
            hidden.hidden = LXW_TRUE;
            worksheet_set_column_opt(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), 0,
                                     nullptr, &hidden);
        } else {
            // Converts pixels to Excel's character units and drops the fraction: 120 / 5.6 = 21.4
            // becomes 21, and 30 / 5.6 = 5.4 becomes 5.
            worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                 static_cast<unsigned>(kWidths[c] / 5.6), nullptr);
        }
        // Left and right borders go on every row, the top one on the first and the bottom one on
        // the last, which draws a single box around each column's block. A cell format holds all
        // its borders, so each position in the block needs a format of its own. They are made once
        // per column and shared by the cells.
        for (int part = 0; part < 3; ++part) {
            lxw_format* f = workbook_add_format(workbook);
            format_set_left(f, LXW_BORDER_THIN);
            format_set_right(f, LXW_BORDER_THIN);
            if (part == 0)
                format_set_top(f, LXW_BORDER_THIN);
            if (part == 2)
                format_set_bottom(f, LXW_BORDER_THIN);
            // Every column that is not centred is aligned right, the prices kept as text among
            // them.
            format_set_align(f, kCentred[c] ? LXW_ALIGN_CENTER : LXW_ALIGN_RIGHT);
            if (c == 0)
                format_set_num_format(f, "@");
            else if (kNumeric[c])
                format_set_num_format(f, "#,##0");
            looks[c][part] = f;
        }
    }
    const std::size_t count = rows.size();
    for (std::size_t r = 0; r < count; ++r) {
        // Picks the format by position: row 0 takes 0, row 9,999 takes 2 and the rows between take
        // 1.
        const int part = r == 0 ? 0 : (r + 1 == count ? 2 : 1);
        for (int c = 0; c < kColumns; ++c) {
            const std::string& text = rows[r][static_cast<std::size_t>(c)];
            // Sheet rows 0 and 1 hold the title and the headers, so data row 0 lands on sheet row
            // 2.
            const auto row = static_cast<lxw_row_t>(r + 2);
            const auto col = static_cast<lxw_col_t>(c);
            double number = 0;
            // A numeric column whose text does not read as a number falls back to a string cell,
            // so the text is kept.
            if (kNumeric[c] && ReadWorkbookNumber(text, &number))
                worksheet_write_number(sheet, row, col, number, looks[c][part]);
            else
                worksheet_write_string(sheet, row, col, text.c_str(), looks[c][part]);
        }
    }
    // libxlsxwriter assembles the file in this call, so errors in writing it show up here. Exiting
    // keeps a failed write from counting as a fast round.
    if (workbook_close(workbook) != LXW_NO_ERROR) {
        std::fprintf(stderr, "the reference could not write %s\n", path.c_str());
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The process id keeps two runs at the same time out of each other's folder.
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("kx-grid-export-" + std::to_string(::getpid())))
            .string();
    std::filesystem::create_directories(folder);
    // Installs an opener that merely reports success, so no spreadsheet program is started through
    // it during the rounds.
    SetWorkbookOpener([](const std::string&) { return true; });

    auto grid = MakeGrid();
    const GridExportSpec spec = Spec();
    GridExportTarget target;
    target.appPath = folder;
    target.loginId = "bench";
    // tm_year counts from 1900 and tm_mon from 0, so this is 15 December 2026. A fixed time gives
    // every round the same input.
    target.time.tm_year = 126;
    target.time.tm_mon = 11;
    target.time.tm_mday = 15;
    // Built ahead of the rounds, so the reference's time holds no text formatting, just as ours
    // reads text already stored in the grid.
    std::vector<std::vector<std::string>> rows(kRows);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c)
            rows[static_cast<std::size_t>(r)].push_back(CellText(r, c));
    }
    const std::string reference = folder + "/reference.xlsx";

    // Both must write a whole file.
    const std::string ours = ExportGridToWorkbook(nullptr, *grid, spec, target);
    WriteDirectly(reference, rows);
    if (ours.empty() || std::filesystem::file_size(ours) < 100000 ||
        std::filesystem::file_size(reference) < 100000) {
        std::fprintf(stderr, "a workbook came out short\n");
        return 1;
    }
    std::printf("files: ours %ju bytes, reference %ju bytes\n",
                static_cast<uintmax_t>(std::filesystem::file_size(ours)),
                static_cast<uintmax_t>(std::filesystem::file_size(reference)));

    kxbench::Rounds rounds("10,000 x 11 list to a workbook", "ms", 1e3);
    // One export per sample. The result goes to Keep so that the call's value counts as used; the
    // 1e3 above turns seconds into milliseconds.
    rounds.add("grid export", kxbench::Timed(1, [&] {
                   kxbench::Keep(ExportGridToWorkbook(nullptr, *grid, spec, target));
               }));
    rounds.add("libxlsxwriter", kxbench::Timed(1, [&] { WriteDirectly(reference, rows); }));
    rounds.run(7);
    rounds.print();
    const double ratio = rounds.printRatio("grid export", "libxlsxwriter");
    std::printf("  goal: at most 1.5 -> %s\n", ratio <= 1.5 ? "met" : "NOT met");
    std::error_code ignored;
    // With an error code passed in, a failed clean-up neither throws nor changes the exit status.
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
