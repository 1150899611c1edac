/*
 * Lays a GridExportSheet out as workbook cells and derives the widths, dates, number formats and
 * file name an export needs. Counting sheet rows from 0, row 0 takes the title and date, row 1 the
 * headers, and data starts at row 2. WriteGridExportSheet hands FillGridExportSheet to
 * WriteWorkbookFile, which supplies the writer. A data cell's look comes from its column, its
 * place in the block and the decimals of its own text.
 */
#include "KXGridEx/export/GridExportSheet.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "KXCommonLib/workbook/WorkbookWriter.h"

namespace {

// The last column a sheet row can name with two letters ("ZZ").
constexpr std::size_t kMaxColumns = 702;

// A line of the sheet's default font is about this many points high.
constexpr double kLinePoints = 15;

CellLook HeaderLook() {
    CellLook look;
    look.bold = true;
    look.align = CellAlign::Center;
    look.wrap = true;
    look.Boxed();
    return look;
}

// The look of a data cell of the column: the column's block of rows is boxed; a number keeps
// the decimals the list shows (numberFormat).
CellLook DataLook(const GridExportColumn& column, bool first, bool last,
                  const std::string& numberFormat) {
    CellLook look;
    look.left = look.right = true;
    look.top = first;
    look.bottom = last;
    look.align = column.centred ? CellAlign::Center : CellAlign::Right;
    // Text wins over numeric: "@" is the spreadsheet's text format, and FillGridExportSheet
    // likewise writes such a column as text, which keeps leading zeros.
    if (column.text) {
        look.numberFormat = "@";
    } else if (column.numeric) {
        look.numberFormat = numberFormat;
    }
    return look;
}

std::size_t LineCount(const std::string& text) {
    return 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

double GridExportColumnWidth(int pixels) {
    if (pixels <= 0) {
        return 0;
    }
    // The cast drops the fraction: 100 pixels give 100 / 5.6 = 17.86, stored as 17.
    return static_cast<double>(static_cast<unsigned>(pixels / 5.6));
}

std::string GridExportDate(const std::tm& time) {
    char text[32];
    // tm_year counts from 1900 and tm_mon from 0, so 124, 2 and 5 give "2024/03/05".
    std::snprintf(text, sizeof text, "%04d/%02d/%02d", time.tm_year + 1900, time.tm_mon + 1,
                  time.tm_mday);
    return text;
}

// Counts the digits straight after the first point and stops at anything else: "1,234.50" gives
// "#,##0.00", while "12" and "3." give "#,##0".
std::string GridExportNumberFormat(const std::string& shown) {
    const std::size_t point = shown.find('.');
    std::size_t decimals = 0;
    if (point != std::string::npos) {
        while (point + 1 + decimals < shown.size() && shown[point + 1 + decimals] >= '0' &&
               shown[point + 1 + decimals] <= '9') {
            ++decimals;
        }
    }
    return decimals == 0 ? "#,##0" : "#,##0." + std::string(decimals, '0');
}

std::string GridExportFileName(const std::string& title, const std::tm& time) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", time.tm_year + 1900,
                  time.tm_mon + 1, time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
    return title + "_" + stamp + ".xlsx";
}

void FillGridExportSheet(WorkbookWriter& writer, const GridExportSheet& sheet) {
    CellLook bold;
    bold.bold = true;
    writer.WriteText(0, 0, sheet.title, bold);
    writer.WriteMerged(0, 1, 2, sheet.date);

    // Two letters name 26 + 26 * 26 = 702 columns; further ones are left out of both headers and
    // data.
    const std::size_t columns = std::min(sheet.columns.size(), kMaxColumns);
    const CellLook header = HeaderLook();
    std::size_t headerLines = 1;
    for (std::size_t c = 0; c < columns; ++c) {
        const GridExportColumn& column = sheet.columns[c];
        writer.WriteText(1, static_cast<uint16_t>(c), column.header, header);
        writer.SetColumnWidth(static_cast<uint16_t>(c), column.width);
        // The header with the most lines sets the height of the whole row: two lines give 2 * 15 =
        // 30 points.
        headerLines = std::max(headerLines, LineCount(column.header));
    }
    // A header of two lines ("約定\n価格") shows both: its cell wraps and its row is tall enough.
    writer.SetRowHeight(1, kLinePoints * static_cast<double>(headerLines));

    // The limit keeps r + 2 within uint32_t.
    const std::size_t rows =
        std::min<std::size_t>(sheet.rows.size(), std::numeric_limits<uint32_t>::max() - 3);
    for (std::size_t r = 0; r < rows; ++r) {
        const std::vector<std::string>& line = sheet.rows[r];
        const auto sheetRow = static_cast<uint32_t>(r + 2);
        for (std::size_t c = 0; c < columns; ++c) {
            const GridExportColumn& column = sheet.columns[c];
            // A row shorter than the column list is filled up with empty cells, so the block's
            // border stays whole.
            const std::string& text = c < line.size() ? line[c] : std::string();
            const CellLook look =
                DataLook(column, r == 0, r + 1 == rows, GridExportNumberFormat(text));
            double number = 0;
            // A numeric column's text that does not parse as a number is written as text, so it
            // still appears in the sheet.
            if (column.numeric && !column.text && ReadWorkbookNumber(text, &number)) {
                writer.WriteNumber(sheetRow, static_cast<uint16_t>(c), number, look);
            } else {
                writer.WriteText(sheetRow, static_cast<uint16_t>(c), text, look);
            }
        }
    }
}

platform::Result<void> WriteGridExportSheet(const std::string& path, const GridExportSheet& sheet) {
    return WriteWorkbookFile(
        path, [&sheet](WorkbookWriter& writer) { FillGridExportSheet(writer, sheet); });
}
