// The chart window's spreadsheet export (ChartExport.h): the column list, the table and the
// workbook file.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "ChartEngineEx/canvas/CCanvasBase.h"
#include "ChartEngineEx/canvas/ChartExport.h"
#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "ChartEngineEx/text/ChartTexts.h"
#include "KXCommonLib/workbook/WorkbookWriter.h"
#include "platform/core/AppPath.h"

namespace {

// Three values count as no value: 99999999 and both ends of the int32_t range. The lower end is
// written as a subtraction because 2147483648 does not fit an int.
bool ExportIsEmptyMark(int32_t value) {
    return value == 99999999 || value == 2147483647 || value == -2147483647 - 1;
}

// The format may use fewer than three numbers, since printf ignores surplus arguments; it must
// take nothing but ints. Text beyond 63 characters is cut.
std::string ExportPrint(const char* format, int32_t a, int32_t b, int32_t c = 0) {
    char text[64];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

std::string ExportClockText(int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    const int32_t first = GL_GetSubDay(v, 0);
    // A first part of 100 or more holds hour and minute together: 930 gives "09:30", and part 1
    // follows as the seconds. Below 100 the three parts are printed one by one.
    if (first >= 100) {
        return ExportPrint("%02d:%02d:%02d", first / 100, first % 100, GL_GetSubDay(v, 1));
    }
    return ExportPrint("%02d:%02d:%02d", first, GL_GetSubDay(v, 1), GL_GetSubDay(v, 2));
}

std::string ExportValueText(int32_t value, const CSearchData& column,
                            const ChartExportFormat& format) {
    if (format.formatKind == 8 || format.formatKind == 32) {
        // Multiplied in 64 bits and then held to the int32_t range: 2000000000 with a multiplier
        // of 4 becomes 2147483647 instead of wrapping. Other format kinds skip the multiplier and
        // use the column's own unit and decimals.
        const int64_t scaled = static_cast<int64_t>(value) * format.multiplier;
        const int32_t clamped =
            static_cast<int32_t>(std::clamp<int64_t>(scaled, -2147483647 - 1, 2147483647));
        return Gl_Format32String(clamped, format.formatKind, format.fraction1, format.fraction2,
                                 static_cast<uint32_t>(column.unit));
    }
    return Gl_GetMaskedString(value, "", static_cast<uint32_t>(column.unit), column.decimals);
}

// The date text of the table handed to a caller (GetExcelData).
std::string ExportTableDateText(int32_t value, int32_t timeKind) {
    const uint32_t v = static_cast<uint32_t>(value);
    // Unlike ChartExportDateText, time kind 0 is printed as a date here, and no blank follows the
    // text.
    if (timeKind >= 0 && timeKind <= 3) {
        return ExportPrint("%02d/%02d/%02d", GL_GetSubDay(v, 0), GL_GetSubDay(v, 1),
                           GL_GetSubDay(v, 2));
    }
    return ExportPrint("%02d/%02d月", GL_GetSubDay(v, 0), GL_GetSubDay(v, 1));
}

// Local time to the second as 14 digits, widest unit first, so that file names sort by time.
std::string ExportStampNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
    return text;
}

}  // namespace

// The workbook's text for the first column: a clock time for time kind 0, three date parts with a
// trailing blank for 1 to 3, and two parts for any other kind.
std::string ChartExportDateText(int32_t value, int32_t timeKind) {
    const uint32_t v = static_cast<uint32_t>(value);
    if (timeKind == 0) {
        return ExportClockText(value);
    }
    if (timeKind >= 1 && timeKind <= 3) {
        return ExportPrint("%02d/%02d/%02d ", GL_GetSubDay(v, 0), GL_GetSubDay(v, 1),
                           GL_GetSubDay(v, 2));
    }
    return ExportPrint("%02d/%02d月", GL_GetSubDay(v, 0), GL_GetSubDay(v, 1));
}

std::string ChartExportTimeText(int32_t value) {
    // These two values are printed as plain numbers and not split into clock parts.
    if (value == 999900 || value == 199900) {
        return ExportPrint("%d", value, 0);
    }
    return ExportClockText(value);
}

// Turns the columns into a sparse list of cells: row 0 holds the labels, the values follow from
// row 1, and an empty value yields no cell at all. No columns give an empty list.
std::vector<ChartExportCell> BuildChartExportCells(const CSearchDataList& columns,
                                                   int32_t feedBlank,
                                                   const ChartExportFormat& format) {
    std::vector<ChartExportCell> cells;
    if (columns.empty()) {
        return cells;
    }
    // The first column's time kind governs the text of columns 0 and 1, so the time column has to
    // come first, as GetExportColumns arranges it.
    const int32_t timeKind = columns.front()->timeKind;
    // The leading feedBlank entries are skipped. With 2 of them, values[2] lands in row 1 and
    // values[3] in row 2. A negative count is taken as 0 to keep the index valid.
    const int32_t b = std::max(feedBlank, 0);
    // Column letters run past "Z"; the workbook holds at most "ZZ" (702 columns).
    const size_t count = std::min<size_t>(columns.size(), 702);
    for (size_t c = 0; c < count; ++c) {
        const CSearchData& column = *columns[c];
        const auto col = static_cast<uint16_t>(c);
        // Written before the null test, so a column without values still shows its label.
        cells.push_back({0, col, column.label});
        if (column.values == nullptr) {
            continue;
        }
        for (int32_t j = b; j < column.valueCount; ++j) {
            const int32_t value = column.values[j];
            const auto row = static_cast<uint32_t>(j - b + 1);
            if (c == 0) {
                cells.push_back({row, col, ChartExportDateText(value, timeKind)});
            } else if (c == 1 && timeKind == 1) {
                cells.push_back({row, col, ChartExportTimeText(value)});
            } else if (!ExportIsEmptyMark(value)) {
                cells.push_back({row, col, ExportValueText(value, column, format)});
            }
        }
    }
    return cells;
}

// Collects the time columns first and then those of each pane in position order. Both table
// builders rely on that order when they treat column 0 as the date. Returns the number of columns;
// format may be null.
int32_t CCanvasBase::GetExportColumns(CSearchDataList* columns, ChartExportFormat* format) const {
    columns->clear();
    m_MainTimeDataCell.GetSearchDataList(columns);
    CRegionCanvas* last = nullptr;
    for (int32_t position = 0; position < m_mapRegionCanvas.GetSize(); ++position) {
        CRegionCanvas* pane = GetRegionAt(position);
        if (pane == nullptr) {
            continue;
        }
        last = pane;
        // The data list's columns: the shown series, each array as the data list labels it.
        pane->GetSearchInfoList(columns);
    }
    if (format != nullptr) {
        *format = ChartExportFormat{};
        // The last pane found supplies one format for all columns; without a pane the default set
        // above stays.
        if (last != nullptr) {
            last->GetRegionMainKey(format->formatKind, format->fraction1, format->fraction2,
                                   format->multiplier);
        }
    }
    return static_cast<int32_t>(columns->size());
}

// Collects the columns, turns them into cells and writes these to a newly named workbook. Returns
// its path, or an error when there are no columns or the writing failed.
platform::Result<std::string> CCanvasBase::ExportChartWorkbook() {
    CSearchDataList columns;
    ChartExportFormat format;
    if (GetExportColumns(&columns, &format) == 0) {
        return platform::Error{"the chart shows no columns to export"};
    }
    const std::vector<ChartExportCell> cells =
        BuildChartExportCells(columns, m_MainTimeDataCell.GetFeedBlankCnt(), format);
    const std::string folder = platform::JoinPath(GetRunTimePath(), "export");
    ::mkdir(folder.c_str(), 0777);
    const std::string path = platform::JoinPath(folder, "chart_" + ExportStampNow() + ".xlsx");
    // The callback holds cells by reference, which works because cells lives until this method
    // returns.
    platform::Result<void> written = WriteWorkbookFile(path, [&cells](WorkbookWriter& writer) {
        for (const ChartExportCell& cell : cells) {
            writer.WriteText(cell.row, cell.column, cell.text);
        }
    });
    if (!written) {
        return written.error();
    }
    return path;
}

void CCanvasBase::OnExcelConverter() {
    if (m_bExclusive != 0) {
        return;  // a derived chart shows no bar columns
    }
    platform::Result<std::string> path = ExportChartWorkbook();
    // Only a workbook that was written is opened.
    if (path) {
        OpenExportedFile(*path);
    }
}

// The same columns as a full grid of texts for a caller. Returns 1 with the table filled, or 0
// with the table untouched; rows and columns are set in both cases.
int32_t CCanvasBase::GetExcelData(std::vector<std::vector<std::string>>* table, int32_t& rows,
                                  int32_t& columns) const {
    CSearchDataList list;
    ChartExportFormat format;
    GetExportColumns(&list, &format);
    const int32_t b = std::max(m_MainTimeDataCell.GetFeedBlankCnt(), 0);
    rows = 0;
    for (const auto& column : list) {
        // The longest column decides. With 2 leading blanks, columns of 5 and 4 values give 3
        // rows, and the shorter one leaves its last cell empty.
        rows = std::max(rows, column->valueCount - b);
    }
    columns = static_cast<int32_t>(list.size());
    if (rows < 1 || columns < 1) {
        return 0;
    }
    const int32_t timeKind = list.front()->timeKind;
    // One row more than rows says, because row 0 holds the labels and rows counts only the data.
    table->assign(static_cast<size_t>(rows) + 1,
                  std::vector<std::string>(static_cast<size_t>(columns)));
    for (int32_t c = 0; c < columns; ++c) {
        const CSearchData& column = *list[static_cast<size_t>(c)];
        (*table)[0][static_cast<size_t>(c)] = column.label;
        for (int32_t r = 1; r <= rows; ++r) {
            const int32_t j = b + r - 1;  // the newest bar first, as the export writes
            std::string& text = (*table)[static_cast<size_t>(r)][static_cast<size_t>(c)];
            // A cell past the column's end stays an empty string, while an empty mark inside the
            // column becomes a single blank below; a caller can tell the two apart.
            if (column.values == nullptr || j >= column.valueCount) {
                continue;
            }
            const int32_t value = column.values[j];
            if (c == 0) {
                text = ExportTableDateText(value, timeKind);
            } else if (ExportIsEmptyMark(value)) {
                text = " ";
            } else {
                text = ExportValueText(value, column, format);
            }
        }
    }
    return 1;
}
