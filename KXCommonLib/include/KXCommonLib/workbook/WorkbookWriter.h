#pragma once
// The one spreadsheet writer of the program: the rate sheet, the list exports and the chart write
// their .xlsx files through it, and nothing else includes the workbook library.
//
// Rules
// - A workbook has one worksheet. Rows and columns are 0-based (row 0 is the sheet's row 1,
//   column 0 is column "A"); WorkbookColumnName gives the letters of a column.
// - Each cell is written on its own with its look: boldness, alignment, number format, text wrap
//   and which of its four sides carry a thin black line. Every distinct look is one format of the
//   file, made once however many cells use it.
// - A text is stored as it stands: a TAB, a line break or a leading double quote stays inside
//   its cell.
// - The first failure of a write is kept and every later write is skipped; Close reports it.
// - WriteWorkbookFile writes through a temporary file beside the final path and renames it over
//   that path only when everything was written: a reader never sees half a file, and a failure
//   leaves no file behind (and an old one untouched).
// Plain logic over libxlsxwriter, any thread (one writer per thread).
//
// Layer: model. Qt-free, built into KXCommonLib-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Result.h"

#pragma GCC visibility push(default)

enum class CellAlign : uint8_t { None, Left, Center, Right };

// How a cell looks.
struct CellLook {
    bool bold = false;
    CellAlign align = CellAlign::None;
    std::string numberFormat;  // "" general, "@" text, "#,##0", ...
    bool top = false, bottom = false, left = false, right = false;
    bool wrap = false;  // the text wraps inside the cell (and sits in its vertical middle)

    // All four sides lined.
    CellLook& Boxed() {
        top = bottom = left = right = true;
        return *this;
    }
};

// "A" to "Z" for columns 1 to 26, then two letters ("AA" for 27) up to "ZZ" for 702; empty
// outside 1..702.
std::string WorkbookColumnName(int32_t column);

class WorkbookWriter {
public:
    // A workbook that is written to file when it is closed. An error when the file cannot be
    // made.
    static platform::Result<std::unique_ptr<WorkbookWriter>> Create(const std::string& file);
    ~WorkbookWriter();  // closes the workbook when Close was not called
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    void WriteText(uint32_t row, uint16_t col, std::string_view text, const CellLook& look = {});
    void WriteNumber(uint32_t row, uint16_t col, double value, const CellLook& look = {});
    // A formula with the value it shows until the sheet is recalculated: a number when the text
    // reads as one (ReadWorkbookNumber), else the text.
    void WriteFormula(uint32_t row, uint16_t col, std::string_view formula,
                      std::string_view shownValue, const CellLook& look = {});
    // Cells firstCol..lastCol of the row become one cell holding the text.
    void WriteMerged(uint32_t row, uint16_t firstCol, uint16_t lastCol, std::string_view text,
                     const CellLook& look = {});
    // The column's width in characters; 0 hides the column.
    void SetColumnWidth(uint16_t col, double width);
    // The row's height in points.
    void SetRowHeight(uint32_t row, double points);

    // Writes the file. The first failure of any step (a write, or the file itself) as an error
    // naming the file.
    platform::Result<void> Close();

private:
    struct Impl;
    explicit WorkbookWriter(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// The text as a number when all of it is one, thousands separators allowed ("-1,234.5").
bool ReadWorkbookNumber(std::string_view text, double* value);

// Writes a workbook to path through a temporary file beside it (see Rules): fill writes the
// cells, then the workbook is closed and renamed over path. An error naming the cause when any
// step fails; no file is left at path then (nor a temporary one).
platform::Result<void> WriteWorkbookFile(const std::string& path,
                                         const std::function<void(WorkbookWriter&)>& fill);

#pragma GCC visibility pop
