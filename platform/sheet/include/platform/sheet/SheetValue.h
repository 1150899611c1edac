#pragma once
// The values that cross between a spreadsheet host and the add-in: cell addresses, cell values
// (empty, number, text or an error value), the converted arguments of one function call and the
// contents of a cell as a deferred write or a read gives them.
//
// Addresses are A1 style. A column is 0-based in code ("A" is 0) and written in letters; a row is
// 0-based in code and written from 1. FormatA1 writes the absolute form the add-in stores
// ("$AB$12"); ParseA1 reads either form ("AB12", "$AB$12", "$AB12").
//
// Header of plain values: no Qt, any thread. Layer: model.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace platform::sheet {

// The largest column and row an address may name (as in the spreadsheet programs we host in).
inline constexpr int32_t kMaxColumn = 16383;  // "XFD"
inline constexpr int32_t kMaxRow = 1048575;   // row 1048576

struct CellRef {
    std::string sheet;
    int32_t column = 0;
    int32_t row = 0;
    // The workbook the sheet belongs to, as the host names an open document (Calc's runtime id,
    // the headless engine's workbook name); empty for "the workbook of the call or event being
    // handled" where a host has only one.
    std::string document = {};

    friend bool operator==(const CellRef&, const CellRef&) = default;
    friend auto operator<=>(const CellRef&, const CellRef&) = default;
};

// A rectangle of cells on one sheet; first and last are corners, first the top-left.
struct RangeRef {
    CellRef first;
    int32_t lastColumn = 0;
    int32_t lastRow = 0;

    bool isSingleCell() const { return first.column == lastColumn && first.row == lastRow; }
    bool contains(const CellRef& cell) const;
    friend bool operator==(const RangeRef&, const RangeRef&) = default;
};

// "$AB$12" (absolute) or "AB12"; the sheet is not written.
std::string FormatA1(int32_t column, int32_t row, bool absolute = true);
// "$A$1" or "$A$1:$B$3".
std::string FormatRange(const RangeRef& range);
// Column and row of "AB12" or "$AB$12"; nullopt for anything else or past the last column or row.
std::optional<CellRef> ParseA1(std::string_view text);

// The error values a cell can show.
enum class SheetError { NotAvailable, Value, Name, Reference, DivideByZero };
// "#N/A", "#VALUE!", "#NAME?", "#REF!", "#DIV/0!".
std::string_view ErrorText(SheetError error);

struct CellValue {
    enum class Kind { Empty, Number, Text, Error };
    Kind kind = Kind::Empty;
    double number = 0;
    std::string text;
    SheetError error = SheetError::NotAvailable;

    static CellValue Empty() { return {}; }
    static CellValue Number(double value) { return {Kind::Number, value, {}, {}}; }
    static CellValue Text(std::string value) { return {Kind::Text, 0, std::move(value), {}}; }
    static CellValue Error(SheetError error) { return {Kind::Error, 0, {}, error}; }

    bool isError() const { return kind == Kind::Error; }
    // The value as a text argument takes it: a number in its shortest form ("12.5", "100"), an
    // error as its text, empty as "".
    std::string asText() const;
    friend bool operator==(const CellValue&, const CellValue&) = default;
};

// How a function declares each argument; the host converts the written argument to that kind.
enum class ArgumentKind {
    Text,       // a text; a number is turned into its text
    Number,     // a number; a text that reads as a number is taken, any other text is #VALUE!
    Date,       // a date serial number, passed as a number
    Reference,  // a cell or range: its address and the value of its first cell both arrive
    Table,      // a range or a single value as a table of texts (blank cells are "")
    Any,        // the value as it stands (a reference arrives dereferenced)
};

// One converted argument of a call.
struct Argument {
    enum class Kind { Missing, Text, Number, Date, Reference, Table, Value };
    Kind kind = Kind::Missing;
    std::string text;                            // Text
    double number = 0;                           // Number, Date
    RangeRef reference;                          // Reference
    CellValue value;                             // Reference (its first cell), Value
    std::vector<std::vector<std::string>> rows;  // Table

    bool isMissing() const { return kind == Kind::Missing; }
};

// A function body's text argument: a text as given, a number or date as its text, a cell's
// value as its text; "" when the argument is missing or a table (or past the end).
std::string ArgumentText(const std::vector<Argument>& arguments, std::size_t index);

// What a cell holds, as read back or written later.
struct CellContents {
    CellValue value;
    std::string formula;        // "" for a constant; otherwise "=..." as the user typed it
    bool arrayFormula = false;  // the cell is part of an array formula
};

}  // namespace platform::sheet

#pragma GCC visibility pop
