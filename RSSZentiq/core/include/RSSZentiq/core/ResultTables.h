#pragma once
// The result tables of the inquiry functions: one column per calling cell, from its DisplayArea
// cell downward, one row per data row that passes the call's filters, then the kind's terminator.
// The rows come from the kept lists (kinds 22, 23, 30) or from an answer in the reply area
// (kinds 24, 25, 28, 29, 31); which field a column shows, and how, comes from the data
// dictionary item the call names.
//
// Rules
// - A column is one block: the host reads the block's current values once and the block is
//   written only when some value differs. It covers the rows the cell's previous table covered,
//   so the rows of a longer earlier table are blanked.
// - Values are written as values, never as typed input: a text that reads wholly as a decimal
//   number ("-12", "110.25") becomes a number unless the item's display type is 3 to 5 (texts
//   kept as text); every other text stays the text the program sent (dates too), and nothing
//   becomes a formula. An empty text is an empty cell.
// - The current values are compared with the new ones as values (a number read back compares by
//   its value, so 110.5 equals the 110.500 the program sent); texts as they stand.
// - A field is never read outside its row: the dictionary refuses such items when it loads, and
//   a field that still does not fit reads as empty.
// - Rows of an answer are read only inside the reply area, at most KX_RSS_MAX_ROWS.
// UI thread only.
//
// Layer: Qt-free (RSSZentiq-core).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sheet/SheetValue.h"

namespace rss {

class CMasterManager;
class CApiRequestTask;
class TaskLists;
struct DataDictionaryItem;
using DataDictionary = std::vector<DataDictionaryItem>;

using CellValue = platform::sheet::CellValue;

// The rows one writer takes: `count` rows of `rowSize` bytes, packed.
struct TableRows {
    int32_t kind = 0;
    std::span<const unsigned char> bytes;
    std::size_t rowSize = 0;
    std::size_t count() const { return rowSize == 0 ? 0 : bytes.size() / rowSize; }
    const unsigned char* row(std::size_t i) const { return bytes.data() + i * rowSize; }
};

// The size of a data row of the kind; for kind 31 by the DispType code ("0" 96, "1" and "2" 181,
// "3" 224); nullopt when the kind (or DispType) has no table.
std::optional<std::size_t> TableRowSize(int32_t kind, std::string_view dispType = {});

// The rows of an answer of a reply kind: the four-digit count behind the reply head and the rows
// behind it. nullopt when the count is not four digits, passes KX_RSS_MAX_ROWS, or the rows do
// not fit the area.
std::optional<TableRows> ReplyTableRows(std::span<const unsigned char> reply, int32_t kind,
                                        std::size_t rowSize);

// The dictionary name a task's item is looked up by: for FXORDERINFODETAIL with DispType 3 the
// item with "3" appended.
std::string TableItemName(const CApiRequestTask& task);

// The cell text of one field (the writers' display types; "'" leads the kept-as-text types), and
// of the special items of the order, order-detail and relay-order rows.
std::string FormatField(const unsigned char* row, std::size_t rowSize,
                        const DataDictionaryItem& item, const CMasterManager& master);
std::string FormatTableItem(const TableRows& rows, std::size_t index,
                            const DataDictionaryItem& item, const CMasterManager& master);

// The value a cell text is written as (see Rules).
CellValue TableCellValue(std::string_view text, int32_t displayType);
bool SameCellValue(const CellValue& a, const CellValue& b);

// The new values of a column: the kept rows' cells (filters of the kind applied to the task's
// arguments), the terminator, then empty values up to `rows` (the rows the cell covered before).
std::vector<CellValue> BuildColumn(const TableRows& rows, const std::vector<std::string>& arguments,
                                   const DataDictionaryItem& item, const CMasterManager& master,
                                   std::size_t coveredBefore);
// The number of rows of the rows that pass the arguments' filters.
std::size_t CountKeptRows(const TableRows& rows, const std::vector<std::string>& arguments);

// The host side of a column write.
class IColumnHost {
public:
    virtual ~IColumnHost() = default;
    // The current values of `rows` cells from the address down on the sheet ("[book]sheet");
    // nullopt when the sheet is not open, or with activeOnly not the active sheet of its
    // workbook.
    virtual std::optional<std::vector<CellValue>> ReadColumn(const std::string& sheetRef,
                                                             const std::string& address,
                                                             std::size_t rows, bool activeOnly) = 0;
    // Writes the values as one block into the column, from `fromRow` rows below the address
    // down.
    virtual void WriteColumn(const std::string& sheetRef, const std::string& address,
                             std::vector<CellValue> values, std::size_t fromRow = 0) = 0;
};

// Writes the task's column and those of its children from the rows (each with its own item;
// a task whose item the dictionary does not have is skipped and named in `unknownItems`). The
// cell-list tasks take the number of rows covered. Returns the number of blocks written.
std::size_t WriteTable(IColumnHost& host, CApiRequestTask& task, TaskLists& lists,
                       const TableRows& rows, const DataDictionary& dictionary,
                       const CMasterManager& master, bool activeOnly,
                       std::vector<std::string>* unknownItems = nullptr);

}  // namespace rss
