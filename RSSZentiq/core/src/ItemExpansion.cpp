/*
 * Expands one formula head into a row or column of formulas, one for each chosen item. Items come
 * either as names or as cells typed by the user; typed cells go through ReadCellText, which splits
 * off workbook and sheet, normalises the address and reports a fault. ExpandItemFormulas then
 * checks that the whole run fits on the sheet before it builds any entry, so a caller gets either
 * all formulas or an error. In a table placement each formula also receives a display range that
 * moves right along with it.
 */
#include "RSSZentiq/core/ItemExpansion.h"

#include <algorithm>
#include <cctype>

#include "RSSZentiq/core/FormulaText.h"
#include "platform/sheet/SheetValue.h"

namespace rss {

using platform::Error;
using platform::sheet::CallArgument;
using platform::sheet::CellRef;
using platform::sheet::FormulaEntry;

namespace {

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

std::string WithoutDollars(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c != '$') {
            out += c;
        }
    }
    return out;
}

std::string Upper(std::string_view text) {
    // The cast to unsigned char keeps std::toupper defined for bytes above 127.
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// The two faults are kept apart because they lead to different error messages for the user.
enum class Fault { None, NoCell, OtherWorkbook };

// The reference is meaningful when fault is None; Refused leaves it at its defaults.
struct Reading {
    Fault fault = Fault::None;
    ItemCellReference reference;
};

Reading Refused(Fault fault) {
    return Reading{fault, {}};
}

// A workbook's name without its file extension ("Book1.ods" gives "Book1"), in capitals.
std::string WorkbookStem(std::string_view name) {
    const size_t dot = name.rfind('.');
    // A dot at the very start is no extension, nor is one with a blank or a slash after it:
    // "Report v1.2 final" keeps its full name.
    if (dot != std::string_view::npos && dot > 0 &&
        name.find_first_of(" /\\", dot) == std::string_view::npos) {
        name = name.substr(0, dot);
    }
    return Upper(name);
}

// Whether a workbook named in a reference is the target's own (its name as its user sees it),
// letter case aside (the item cell field shows what is typed in capitals), with or without the
// file extension on one side.
bool IsOwnWorkbook(std::string_view named, std::string_view own) {
    // The extension may be missing on one side but is never ignored on both, so "Book1.ods" and
    // "Book1.xlsx" count as different workbooks. An empty name on either side matches nothing.
    return !named.empty() && !own.empty() &&
           (Upper(named) == Upper(own) || Upper(named) == WorkbookStem(own) ||
            WorkbookStem(named) == Upper(own));
}

// Splits off a sheet part written before "!" (A1 form) or "." (Calc's form, "$" in front
// allowed); the name quoted between apostrophes when it needs it. A workbook part ("[Book1]"
// before the sheet, also inside its quotes) naming the target's own workbook is dropped; any
// other workbook is another document's.
Reading ReadCellText(std::string_view text, std::string_view ownWorkbook) {
    text = Trimmed(text);
    Reading reading;
    ItemCellReference& out = reading.reference;
    if (text.empty()) {
        return Refused(Fault::NoCell);
    }
    // Owns the characters that text and rest view once the workbook part is cut out, so it has to
    // live until the end of the function.
    std::string withoutWorkbook;
    // The position of the bracket: 0, 1 after an apostrophe, or 2 after a dollar and an
    // apostrophe. What stands before it is kept when the workbook is removed.
    const size_t open = text.front() == '['          ? 0
                        : text.substr(0, 2) == "'["  ? 1
                        : text.substr(0, 3) == "$'[" ? 2
                                                     : std::string_view::npos;
    if (open != std::string_view::npos) {
        const size_t close = text.find(']', open);
        if (close == std::string_view::npos ||
            !IsOwnWorkbook(text.substr(open + 1, close - open - 1), ownWorkbook)) {
            return Refused(Fault::OtherWorkbook);
        }
        // "'[Book1]My Sheet'!B3" becomes "'My Sheet'!B3", which the quoted branch below reads like
        // any other sheet name.
        withoutWorkbook = std::string(text.substr(0, open)) + std::string(text.substr(close + 1));
        text = withoutWorkbook;
        if (text.empty()) {
            return Refused(Fault::NoCell);
        }
    }
    std::string_view rest = text;
    if (rest.front() == '\'' || rest.substr(0, 2) == "$'") {
        // Walks the quoted name by hand because a doubled apostrophe stands for one: "'It''s'!B3"
        // gives the sheet It's. The loop ends with pos on the closing quote, so the separator is
        // at pos + 1 and the cell begins at pos + 2.
        size_t pos = rest.front() == '$' ? 2 : 1;
        std::string sheet;
        for (;;) {
            if (pos >= rest.size()) {
                return Refused(Fault::NoCell);  // the quote never closes
            }
            if (rest[pos] == '\'') {
                if (pos + 1 < rest.size() && rest[pos + 1] == '\'') {
                    sheet += '\'';
                    pos += 2;
                    continue;
                }
                break;
            }
            sheet += rest[pos++];
        }
        if (pos + 1 < rest.size() && rest[pos + 1] == '#') {
            return Refused(Fault::OtherWorkbook);  // Calc's 'file'#$Sheet.A1
        }
        if (sheet.empty() || pos + 1 >= rest.size() ||
            (rest[pos + 1] != '!' && rest[pos + 1] != '.')) {
            return Refused(Fault::NoCell);
        }
        out.sheet = sheet;
        rest.remove_prefix(pos + 2);
    } else if (const size_t bang = rest.find('!'); bang != std::string_view::npos) {
        // "!" is looked for before ".", so a sheet name with a dot, as in "v1.2!B3", is not cut at
        // the dot.
        const std::string_view left = rest.substr(0, bang);
        if (left.find_first_of("[]") != std::string_view::npos) {
            return Refused(Fault::OtherWorkbook);
        }
        // An unquoted name with a blank is refused, as it has to be quoted; a colon means that the
        // sheet stands behind the first corner.
        if (left.empty() || left.find_first_of(":' ") != std::string_view::npos) {
            return Refused(Fault::NoCell);
        }
        out.sheet = std::string(left);
        rest.remove_prefix(bang + 1);
    } else if (const size_t dot = rest.find('.'); dot != std::string_view::npos) {
        // Here the first dot ends the sheet name, and "$Sheet2.B3" gives Sheet2. A colon before
        // the dot, as in "B3:Sheet2.D3", is refused because the first corner names no sheet.
        std::string_view left = rest.substr(0, dot);
        if (!left.empty() && left.front() == '$') {
            left.remove_prefix(1);
        }
        if (left.empty() || left.find_first_of(":' #") != std::string_view::npos) {
            return Refused(Fault::NoCell);
        }
        out.sheet = std::string(left);
        rest.remove_prefix(dot + 1);
    }
    // The second corner may repeat the sheet in Calc's form (Sheet2.B3:Sheet2.D3).
    std::string first(rest);
    std::string last;
    if (const size_t colon = rest.find(':'); colon != std::string_view::npos) {
        first = std::string(rest.substr(0, colon));
        std::string_view second = rest.substr(colon + 1);
        if (const size_t cut = second.find_last_of(".!"); cut != std::string_view::npos) {
            std::string_view named = second.substr(0, cut);
            if (!named.empty() && named.front() == '$') {
                named.remove_prefix(1);
            }
            if (named.size() >= 2 && named.front() == '\'' && named.back() == '\'') {
                named = named.substr(1, named.size() - 2);
            }
            // The comparison is exact, letter case included. A second corner on another sheet
            // would span sheets, which a single reference with one sheet can't hold.
            if (named != out.sheet) {
                return Refused(Fault::NoCell);
            }
            second.remove_prefix(cut + 1);
        }
        last = std::string(second);
        // "B3:" is refused here; an empty last would otherwise be taken for a single cell below.
        if (last.empty()) {
            return Refused(Fault::NoCell);
        }
    }
    first = Upper(first);
    last = Upper(last);
    // Dollars are removed for the test since HasRowNumber counts leading letters: "$C" becomes
    // "$C1". A range is left as typed.
    if (last.empty() && !HasRowNumber(WithoutDollars(first))) {
        first += "1";  // a bare column names its first cell
    }
    out.address = last.empty() ? first : first + ":" + last;
    const auto top = platform::sheet::ParseA1(WithoutDollars(first));
    const auto bottom = last.empty() ? top : platform::sheet::ParseA1(WithoutDollars(last));
    // The dollars are gone when ParseA1 sees the text, so a stray one at the end, as in "B3$", has
    // to be caught separately.
    if (!top || !bottom || first.empty() || first.back() == '$') {
        return Refused(Fault::NoCell);
    }
    // Corners may be typed in any order: "D5:B3" gives columns B to D and rows 3 to 5. Later code
    // relies on first never exceeding last.
    out.firstColumn = std::min(top->column, bottom->column);
    out.firstRow = std::min(top->row, bottom->row);
    out.lastColumn = std::max(top->column, bottom->column);
    out.lastRow = std::max(top->row, bottom->row);
    // For a single cell, "$B3" marks the column, "B$3" the row and "$B$3" both. The search starts
    // at 1 so that the leading dollar isn't counted for the row.
    out.columnMarker = out.address.front() == '$';
    out.rowMarker = out.address.find('$', 1) != std::string::npos;
    return reading;
}

// Takes the sheet and the dollar markers from cells but the bounds from the caller, so that one
// typed range can give many shifted references.
CallArgument ReferenceArgument(const ItemCellReference& cells, int32_t column, int32_t row,
                               int32_t lastColumn, int32_t lastRow) {
    CallArgument argument;
    argument.kind = CallArgument::Kind::Reference;
    argument.sheet = cells.sheet;
    argument.reference.first = CellRef{{}, column, row};
    argument.reference.lastColumn = lastColumn;
    argument.reference.lastRow = lastRow;
    argument.absoluteColumn = cells.columnMarker;
    argument.absoluteRow = cells.rowMarker;
    return argument;
}

}  // namespace

platform::Result<ItemCellReference> ReadItemCellReference(std::string_view text,
                                                          std::string_view ownWorkbook) {
    Reading reading = ReadCellText(text, ownWorkbook);
    switch (reading.fault) {
        case Fault::None:
            return std::move(reading.reference);
        case Fault::OtherWorkbook:
            return Error{kOtherWorkbook};
        case Fault::NoCell:
            break;
    }
    return Error{kNoItemCell};
}

// The target is the cell of the first formula, and the head supplies the call with its leading
// arguments. Errors come back in the order of the checks: items, sheet edge, then display start.
platform::Result<std::vector<FormulaEntry>> ExpandItemFormulas(const ItemRequest& request) {
    const bool table = request.placement == ItemPlacement::TablePlacement;
    // The items as arguments, and whether the working cell steps right.
    std::vector<CallArgument> items;
    bool right = table || request.horizontal;
    if (!request.itemCellMode) {
        if (request.items.empty()) {
            return Error{kNoItemChosen};
        }
        for (const std::string& name : request.items) {
            items.push_back(CallArgument::Literal(name));
        }
    } else {
        if (Trimmed(request.itemCells).empty()) {
            return Error{kNoItemCell};
        }
        auto cells = ReadItemCellReference(request.itemCells, request.workbook);
        if (!cells) {
            return cells.error();
        }
        // A range wider than one column walks its first row; else its one column downwards.
        const bool wide = cells->lastColumn > cells->firstColumn;
        // With item cells the formulas run the same way as the items and request.horizontal is not
        // used. A table keeps running right even if its items stand in a column.
        if (!table) {
            right = wide;
        }
        const int32_t count = wide ? cells->lastColumn - cells->firstColumn + 1
                                   : cells->lastRow - cells->firstRow + 1;
        items.reserve(static_cast<size_t>(count));
        for (int32_t k = 0; k < count; ++k) {
            const int32_t column = cells->firstColumn + (wide ? k : 0);
            const int32_t row = cells->firstRow + (wide ? 0 : k);
            items.push_back(ReferenceArgument(*cells, column, row, column, row));
        }
    }
    // At least one item exists here, since an empty list was refused and a read range has at least
    // one cell. steps is thus 0 or more.
    const auto steps = static_cast<int32_t>(items.size()) - 1;
    const CellRef& target = request.target;
    // The last formula lies steps cells from the target: three items starting in column C end in
    // column E.
    if ((right ? target.column : target.row) + steps >
        (right ? platform::sheet::kMaxColumn : platform::sheet::kMaxRow)) {
        return Error{kPastSheetEdge};
    }
    std::optional<ItemCellReference> display;
    // A blank display start is allowed and gives each formula an empty argument in that place.
    if (table && !Trimmed(request.displayStart).empty()) {
        Reading reading = ReadCellText(request.displayStart, request.workbook);
        if (reading.fault == Fault::OtherWorkbook) {
            return Error{kOtherWorkbook};
        }
        if (reading.fault != Fault::None) {
            return Error{kDisplayStartNoCell};
        }
        // The last column is tested, as the right edge of the widest shift is what meets the
        // sheet's end first.
        if (reading.reference.lastColumn + steps > platform::sheet::kMaxColumn) {
            return Error{kDisplayStartPastEdge};
        }
        display = std::move(reading.reference);
    }
    std::vector<FormulaEntry> entries;
    entries.reserve(items.size());
    for (int32_t k = 0; k <= steps; ++k) {
        FormulaEntry entry;
        // Each entry starts again from the target and moves by k, so the offsets do not add up
        // from one entry to the next.
        entry.cell = target;
        (right ? entry.cell.column : entry.cell.row) += k;
        entry.call = request.head;
        // The item is moved out, which is fine because each index is visited once. The order of
        // pushes fixes the order of arguments: head, item, then display.
        entry.call.arguments.push_back(std::move(items[static_cast<size_t>(k)]));
        // A display start of "E1:F1" with three items gives E1:F1, F1:G1 and G1:H1. The rows stay
        // the same.
        if (table) {
            entry.call.arguments.push_back(
                display ? ReferenceArgument(*display, display->firstColumn + k, display->firstRow,
                                            display->lastColumn + k, display->lastRow)
                        : CallArgument::Empty());
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace rss
