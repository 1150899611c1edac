/*
 * Turns the fixed-width rows of a table reply into spreadsheet columns. ReplyTableRows checks the
 * reply and gives a view of its rows, which WriteTable then lays out once for the task and once
 * for each of its children, every column having its own item and address. For each column
 * BuildColumn drops the rows the arguments filter out, FormatTableItem makes the display text, and
 * TableCellValue turns that text into a cell. WriteTable compares the result with what the sheet
 * holds and sends only the block that differs. The field offsets, row sizes and kinds used here
 * must agree with one another, since a layout is chosen by kind and row size.
 */
#include "RSSZentiq/core/ResultTables.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "KXBizManager/addin/AddinChannel.h"
#include "KXCommonLib/text/KXCommonUtil.h"
#include "RSSZentiq/core/AddinText.h"
#include "RSSZentiq/core/CMasterManager.h"
#include "RSSZentiq/core/CallerTasks.h"
#include "RSSZentiq/core/DataDictionary.h"

namespace rss {

namespace {

constexpr std::string_view kEndMark = "***END***";

// A filter of the kept rows: the argument at `argument` (empty keeps every row) against the field
// at `offset` of `width` bytes, ignoring case; with a gate, only rows whose byte at `gate` is '0'
// are filtered (the others are kept).
struct RowFilter {
    std::size_t argument;
    std::size_t offset;
    std::size_t width;
    std::optional<std::size_t> gate;
};

// The `argument` numbers are positions in the task's argument list, so changing the order of a
// function's arguments means changing them here too. All filters of a kind must match for a row to
// stay.
std::vector<RowFilter> FiltersOf(int32_t kind) {
    switch (kind) {
        case 22:  // Symbol, OrderNum, NewClose, Side
            return {{0, 66, 8, {}}, {1, 20, 21, {}}, {2, 76, 2, 277}, {3, 74, 2, {}}};
        case 23:  // Symbol, Side
            return {{0, 70, 8, {}}, {1, 78, 2, {}}};
        case 30:  // Symbol, RelayOrderNum, Side
            return {{0, 17, 8, {}}, {1, 0, 11, {}}, {2, 25, 2, {}}};
        case 24:  // NewClose (the other arguments went into the request)
            return {{2, 82, 2, 290}};
        default:
            // A kind without filters keeps all its rows, because Kept then has nothing to test.
            return {};
    }
}

// The text of a field: up to its first NUL within the width; empty past the row's end.
std::string_view TextAt(const unsigned char* row, std::size_t rowSize, std::size_t offset,
                        std::size_t width) {
    // Tested before the subtraction below, which would wrap around for an offset past the end.
    // With a row of 96 bytes, offset 95 and width 8 the width is cut to 1.
    if (offset >= rowSize) {
        return {};
    }
    width = std::min(width, rowSize - offset);
    const char* field = reinterpret_cast<const char*>(row + offset);
    // The view points into the row itself, so it is valid only as long as the reply bytes are. A
    // field that fills its whole width needs no NUL.
    return {field, strnlen(field, width)};
}

bool Kept(const TableRows& rows, std::size_t index, const std::vector<std::string>& arguments) {
    const unsigned char* row = rows.row(index);
    for (const RowFilter& filter : FiltersOf(rows.kind)) {
        // An argument that is absent or empty switches its filter off instead of matching only
        // empty fields.
        if (filter.argument >= arguments.size() || arguments[filter.argument].empty()) {
            continue;
        }
        // A gate outside the row or holding anything but '0' skips this one filter; the row can
        // still be dropped by another.
        if (filter.gate && (*filter.gate >= rows.rowSize ||
                            row[*filter.gate] != static_cast<unsigned char>('0'))) {
            continue;
        }
        if (!EqualsIgnoringCase(TextAt(row, rows.rowSize, filter.offset, filter.width),
                                arguments[filter.argument])) {
            return false;
        }
    }
    return true;
}

// Kind 29 gets no closing cell at all, unlike kind 28, whose closing cell exists but is blank.
bool HasTerminator(int32_t kind) {
    return kind != 29;
}

// The text after the last row: "***END***", or an empty cell for the daily bars.
std::string_view Terminator(int32_t kind) {
    return kind == 28 ? std::string_view{} : kEndMark;
}

// Accepts an optional sign, digits and at most one point, with at least one digit. "1.", ".5" and
// "+3" pass; "-", "1e5", "1,000" and text with blanks do not and so stay text in the cell.
bool ReadsAsDecimal(std::string_view text) {
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        ++at;
    }
    std::size_t digits = 0;
    bool point = false;
    for (; at < text.size(); ++at) {
        if (text[at] >= '0' && text[at] <= '9') {
            ++digits;
        } else if (text[at] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digits > 0;
}

// These are the display types to which FormatField adds a leading apostrophe and from which
// TableCellValue takes it off again; the two must stay in step.
bool KeptAsText(int32_t displayType) {
    return displayType >= 3 && displayType <= 5;
}

// Status, method and condition items of the order-like rows: the offsets of their fields.
struct StatusFields {
    // trailStatus is SIZE_MAX when the row has no such field. otherwiseCategory names the code
    // category that translates the status when no special case applies.
    std::size_t status, trailStatus, cancelReason;
    std::string_view otherwiseCategory;
};
struct MethodFields {
    std::size_t trail, special, composite;  // special: SIZE_MAX when the row has none
};

std::string Code(const CMasterManager& master, std::string_view category, std::string_view code) {
    return master.GetCodeToStr(category, code, false);
}

// The cases are tried in order. Status "0" with trail status "2" shows the trail text, status "2"
// shows the cancel reason in place of the status, and anything else is looked up by status. So
// status "0" with trail status "1" ends in the last lookup.
std::string StatusText(const unsigned char* row, std::size_t size, const StatusFields& f,
                       const CMasterManager& master) {
    const std::string_view status = TextAt(row, size, f.status, 2);
    if (status == "0" && f.trailStatus != SIZE_MAX && TextAt(row, size, f.trailStatus, 2) == "2") {
        return Code(master, "トレールステータス", "2");
    }
    if (status == "2") {
        return Code(master, "取消理由タイプ", TextAt(row, size, f.cancelReason, 2));
    }
    return Code(master, f.otherwiseCategory, status);
}

// A filled trail field wins over everything else. After it the special field decides for "1" and
// "2", and any other value there, or a layout without that field, falls through to the composite
// code.
std::string MethodText(const unsigned char* row, std::size_t size, const MethodFields& f,
                       const CMasterManager& master) {
    if (!TextAt(row, size, f.trail, 2).empty()) {
        return "トレール";
    }
    if (f.special != SIZE_MAX) {
        const std::string_view special = TextAt(row, size, f.special, 1);
        if (special == "1") {
            return "-";
        }
        if (special == "2") {
            return "建玉整理";
        }
    }
    return Code(master, "注文手法2", TextAt(row, size, f.composite, 2));
}

}  // namespace

// Gives the byte length of one row, or nothing for an unknown kind. Kind 31 has three layouts
// chosen by the exact text of dispType, so "1" and "2" share 181 bytes while an empty text has no
// size. FormatTableItem recognises layouts by these same numbers, so a changed size must be
// changed there as well.
std::optional<std::size_t> TableRowSize(int32_t kind, std::string_view dispType) {
    switch (kind) {
        case 22:
            return 300;
        case 23:
            return 230;
        case 30:
            return 351;
        case 24:
            return 292;
        case 25:
            return 179;
        case 28:
            return 145;
        case 29:
            return 110;
        case 31:
            if (dispType == "0") {
                return 96;
            }
            if (dispType == "1" || dispType == "2") {
                return 181;
            }
            if (dispType == "3") {
                return 224;
            }
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

// The returned rows are a view into `reply`, not a copy, so the reply buffer must outlive them.
// Any inconsistency gives nullopt rather than a shortened table.
std::optional<TableRows> ReplyTableRows(std::span<const unsigned char> reply, int32_t kind,
                                        std::size_t rowSize) {
    // A zero row size would divide by zero below, and a reply shorter than the rows offset would
    // make the subtraction there wrap around.
    if (rowSize == 0 || reply.size() < KX_RSS_REPLY_ROWS_OFFSET) {
        return std::nullopt;
    }
    std::size_t count = 0;
    for (std::size_t i = 0; i < KX_RSS_COUNT_DIGITS; ++i) {
        // Each position must hold a digit, so a count padded with blanks is refused. The digits 0,
        // 1, 2 build up as 0, 1, 12.
        const unsigned char c = reply[KX_RSS_REPLY_DATA_OFFSET + i];
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        count = count * 10 + (c - '0');
    }
    // Dividing the space by the row size avoids multiplying a count that has not been checked yet.
    // With 650 bytes of rows at 300 each, 2 rows fit and a count of 3 is refused. Bytes left over
    // after the counted rows are allowed and ignored.
    if (count > KX_RSS_MAX_ROWS || (reply.size() - KX_RSS_REPLY_ROWS_OFFSET) / rowSize < count) {
        return std::nullopt;
    }
    return TableRows{kind, reply.subspan(KX_RSS_REPLY_ROWS_OFFSET, count * rowSize), rowSize};
}

// For kind 31 with a second argument of 3 the dictionary name carries a "3" at its end: 注文状況
// becomes 注文状況3, the name FormatTableItem tests for in the 224-byte layout.
std::string TableItemName(const CApiRequestTask& task) {
    if (task.kind == 31 && task.arguments.size() >= 2 &&
        std::atoi(task.arguments[1].c_str()) == 3) {
        return task.item + "3";
    }
    return task.item;
}

// Formats a field from its dictionary entry alone, with no knowledge of the table kind. The result
// is display text, which TableCellValue still has to turn into a cell; an unknown display type
// gives an empty text.
std::string FormatField(const unsigned char* row, std::size_t rowSize,
                        const DataDictionaryItem& item, const CMasterManager& master) {
    const std::string text = DictionaryFieldText(item, row, rowSize);
    const bool dash = item.dashWhenEmpty != 0;
    switch (item.displayType) {
        case 0:
            return text.empty() && dash ? "-" : text;
        case 1:
        case 2:
            // atof gives 0 for an empty or non-numeric text too, so with the dash flag "0.000", ""
            // and "abc" all show "-".
            return dash && std::atof(text.c_str()) == 0.0 ? "-" : text;
        case 3:
        case 4:
        case 5:
            // The apostrophe marks the text as not to be read as a number. It does not reach the
            // cell, as TableCellValue removes it.
            return text.empty() && dash ? "'-" : "'" + text;
        case 6: {
            // The item name doubles as the code category, except for this one item, which shares
            // the category 売買.
            const std::string_view category = item.name == "決済相手売買"
                                                  ? std::string_view("売買")
                                                  : std::string_view(item.name);
            return Code(master, category, text);
        }
        case 7: {
            if (text.empty()) {
                return "-";
            }
            // The second value sits directly behind the first and has the same length. For an item
            // at offset 10 of length 4 it is read at 14, and the texts "12" and "7" give "12[7]".
            // An empty first value shows "-" whatever the dash flag says.
            DataDictionaryItem next = item;
            next.offset += item.length;
            return text + "[" + DictionaryFieldText(next, row, rowSize) + "]";
        }
        default:
            return {};
    }
}

// Handles the items whose text depends on several fields of the row, then leaves the rest to
// FormatField. The offsets given here hold only for the layout tested in the same branch, which is
// why kind and row size are both compared.
std::string FormatTableItem(const TableRows& rows, std::size_t index,
                            const DataDictionaryItem& item, const CMasterManager& master) {
    const unsigned char* row = rows.row(index);
    const std::size_t size = rows.rowSize;
    if (rows.kind == 22 && size == 300) {
        if (item.name == "注文状況") {
            return StatusText(row, size, {60, 205, 268, "注文状況"}, master);
        }
        if (item.name == "注文手法") {
            return MethodText(row, size, {208, 266, 63}, master);
        }
        if (item.name == "執行条件") {
            // Byte 266 is the same special field that MethodText uses for this layout; for "1" and
            // "2" the dictionary's own field is not shown. Other values go on to FormatField.
            const std::string_view special = TextAt(row, size, 266, 1);
            if (special == "1" || special == "2") {
                return "-";
            }
        }
    } else if (rows.kind == 31 && size == 181) {
        if (item.name == "注文状況") {
            return StatusText(row, size, {41, 168, 176, "注文種別"}, master);
        }
        if (item.name == "注文手法") {
            return MethodText(row, size, {171, 174, 44}, master);
        }
    } else if (rows.kind == 31 && size == 224) {
        if (item.name == "注文状況3") {
            // SIZE_MAX switches the trail status test off, so status "0" goes straight to the
            // category lookup.
            return StatusText(row, size, {106, SIZE_MAX, 213, "注文種別"}, master);
        }
    } else if (rows.kind == 30 && size == 351) {
        if (item.name == "注文手法") {
            return MethodText(row, size, {294, SIZE_MAX, 14}, master);
        }
    }
    return FormatField(row, size, item, master);
}

// The display type decides before the content does. A text type keeps "'00123" as the text "00123"
// with its zeros, while other types turn "1.50" into the number 1.5 and leave "-" as text.
CellValue TableCellValue(std::string_view text, int32_t displayType) {
    if (KeptAsText(displayType)) {
        if (text.starts_with('\'')) {
            text.remove_prefix(1);
        }
        return text.empty() ? CellValue::Empty() : CellValue::Text(std::string(text));
    }
    if (text.empty()) {
        return CellValue::Empty();
    }
    if (ReadsAsDecimal(text)) {
        // strtod needs a NUL at the end, which a view does not promise, hence the copy.
        return CellValue::Number(std::strtod(std::string(text).c_str(), nullptr));
    }
    return CellValue::Text(std::string(text));
}

// Decides whether WriteTable may leave a cell alone. An Empty value and an empty text count as
// equal, so a blank cell read back either way causes no write.
bool SameCellValue(const CellValue& a, const CellValue& b) {
    const auto blank = [](const CellValue& v) {
        return v.kind == CellValue::Kind::Empty ||
               (v.kind == CellValue::Kind::Text && v.text.empty());
    };
    if (blank(a) || blank(b)) {
        return blank(a) && blank(b);
    }
    // The number 1 and the text "1" differ, so a cell whose kind changes is written again.
    if (a.kind != b.kind) {
        return false;
    }
    switch (a.kind) {
        case CellValue::Kind::Number:
            // An exact comparison, without tolerance: any change of the number makes the cell
            // differ.
            return a.number == b.number;
        case CellValue::Kind::Text:
            return a.text == b.text;
        case CellValue::Kind::Error:
            return a.error == b.error;
        case CellValue::Kind::Empty:
            break;
    }
    return true;
}

// Uses the same test as BuildColumn but counts data rows only, without the closing cell or
// padding.
std::size_t CountKeptRows(const TableRows& rows, const std::vector<std::string>& arguments) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < rows.count(); ++i) {
        kept += Kept(rows, i, arguments) ? 1 : 0;
    }
    return kept;
}

// Gives the column from its first data row down: kept rows, then the closing cell if the kind has
// one, then padding up to coveredBefore.
std::vector<CellValue> BuildColumn(const TableRows& rows, const std::vector<std::string>& arguments,
                                   const DataDictionaryItem& item, const CMasterManager& master,
                                   std::size_t coveredBefore) {
    std::vector<CellValue> values;
    for (std::size_t i = 0; i < rows.count(); ++i) {
        if (Kept(rows, i, arguments)) {
            values.push_back(
                TableCellValue(FormatTableItem(rows, i, item, master), item.displayType));
        }
    }
    if (HasTerminator(rows.kind)) {
        // Display type 0 sends the mark through the ordinary path: it is no decimal, so it stays
        // text, and the blank one becomes an Empty cell.
        values.push_back(TableCellValue(Terminator(rows.kind), 0));
    }
    // Covers rows left from a longer earlier table. If 11 cells were written before and now 3 rows
    // and the mark make 4, 7 default cells are added so that the old rows do not remain below.
    if (values.size() < coveredBefore) {
        values.resize(coveredBefore);
    }
    return values;
}

// Returns the number of columns in which something was written, not the number of columns handled.
// A column that cannot be shown is skipped and the others still go out.
std::size_t WriteTable(IColumnHost& host, CApiRequestTask& task, TaskLists& lists,
                       const TableRows& rows, const DataDictionary& dictionary,
                       const CMasterManager& master, bool activeOnly,
                       std::vector<std::string>* unknownItems) {
    std::vector<CApiRequestTask*> columns = {&task};
    for (const auto& child : task.children) {
        columns.push_back(child.get());
    }
    std::size_t written = 0;
    // The flag stays up during the host calls below. The skips in the loop use continue, not
    // return, so that it is lowered again after the last column.
    task.writing = true;
    for (CApiRequestTask* column : columns) {
        const std::string name = TableItemName(*column);
        const DataDictionaryItem* item =
            FindDictionaryItem(dictionary, name, static_cast<int32_t>(column->kind));
        if (item == nullptr) {
            if (unknownItems != nullptr) {
                unknownItems->push_back(column->functionName + " " + name);
            }
            continue;
        }
        if (column->displayAddress.empty()) {
            continue;
        }
        // The cell record remembers how many rows the previous write covered. Without a record
        // there is nothing to pad against.
        CApiRequestTask* cell = lists.FindTaskByCell(*column);
        // The filter arguments come from the main task even for a child's column, so all columns
        // keep the same rows and stay aligned.
        std::vector<CellValue> values = BuildColumn(rows, task.arguments, *item, master,
                                                    cell != nullptr ? cell->rowsWritten : 0);
        const std::optional<std::vector<CellValue>> current =
            host.ReadColumn(column->sheetRef, column->displayAddress, values.size(), activeOnly);
        // A column that cannot be read is not written, and rowsWritten keeps its old value so that
        // the next answer still covers the old rows.
        if (!current) {
            continue;
        }
        if (cell != nullptr) {
            // The size includes the padding, so the covered length never shrinks here, and it is
            // noted even when no cell differs.
            cell->rowsWritten = static_cast<uint32_t>(values.size());
        }
        // Only the rows from the first to the last that differ are written (one block): Calc
        // takes a block in time by its size, and a notice usually changes a row or two.
        std::size_t first = 0;
        std::size_t end = values.size();
        const auto held = [&](std::size_t i) {
            // A row beyond what the host returned counts as different and is therefore written.
            return i < current->size() && SameCellValue(values[i], (*current)[i]);
        };
        // With 5 values of which only rows 2 and 3 differ, first stops at 2 and end at 4, so two
        // cells are written. Equal rows between two differing ones go out too.
        while (first < end && held(first)) {
            ++first;
        }
        while (end > first && held(end - 1)) {
            --end;
        }
        if (first < end) {
            // The tail goes first, because erasing the front would shift the positions that `end`
            // counts.
            values.erase(values.begin() + static_cast<std::ptrdiff_t>(end), values.end());
            values.erase(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(first));
            host.WriteColumn(column->sheetRef, column->displayAddress, std::move(values), first);
            ++written;
        }
    }
    task.writing = false;
    return written;
}

}  // namespace rss
