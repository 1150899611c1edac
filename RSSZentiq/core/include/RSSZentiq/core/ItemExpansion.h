#pragma once
// One formula per item: the inquiry pages of the function chooser let the user choose several
// items at once, from a list or as cells that hold item names, and write one call per item from
// the target cell on. ExpandItemFormulas computes every target cell, item argument and
// display-start cell first; the page then hands all the calls to the host in one request
// (SheetHost::writeFormulasNow), so nothing is written when any cell would lie past the sheet's
// edge.
//
// Plain values, any thread. Layer: model.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"
#include "platform/sheet/FunctionCall.h"
#include "platform/sheet/SheetHost.h"

namespace rss {

// Where the formulas go: TablePlacement always one column right of the last (functions whose
// last argument is a display start cell, which moves one column right with each formula);
// DirectionPlacement right or down (functions that return one value into their own cell).
enum class ItemPlacement { TablePlacement, DirectionPlacement };

// The messages of a refused expansion.
inline constexpr const char* kNoItemChosen = "取得項目が選択されていません。";
inline constexpr const char* kNoItemCell = "取得項目セルが選択されていません。";
inline constexpr const char* kOtherWorkbook =
    "別のブックのセルは参照できません。数式を入力するブックのセルを選択してください。";
inline constexpr const char* kPastSheetEdge =
    "数式を入力するセルがシートの端を越えます。取得項目を減らすか、別のセルを選択してください。";
inline constexpr const char* kDisplayStartPastEdge =
    "表示開始セルがシートの端を越えます。表示開始セルを左に寄せてください。";
inline constexpr const char* kDisplayStartNoCell = "表示開始セルにはセルを入力してください。";

// A cell text as the user typed or picked it, taken apart: "Sheet2!$B$3:$D$3", "'My sheet'!B3",
// "B3:C5", "$A1:$A3", a bare column "C" (read as C1), and Calc's own form "$Sheet2.$B$3:$D$3".
struct ItemCellReference {
    std::string sheet;        // the sheet named, unquoted; empty for the target's own sheet
    std::string address;      // the cells as written, with their "$" signs ("C" becomes "C1")
    int32_t firstColumn = 0;  // the range, 0-based, top-left to bottom-right
    int32_t firstRow = 0;
    int32_t lastColumn = 0;
    int32_t lastRow = 0;
    bool columnMarker = false;  // the address begins with "$"
    bool rowMarker = false;     // a "$" stands anywhere after the address's first character
};

// Reads a cell text; an error with kOtherWorkbook when it names a workbook other than
// ownWorkbook, the target's as its user names it ("[Book2]Sheet1!A1", "'[Book2]My sheet'!A1",
// Calc's "'file:///...'#$Sheet1.A1"; any workbook when ownWorkbook is empty), else with
// kNoItemCell when it is no cell reference. The own workbook named ("[Book1]Sheet1!A1", letter
// case and file extension aside) is dropped: the text reads as Sheet1!A1.
platform::Result<ItemCellReference> ReadItemCellReference(std::string_view text,
                                                          std::string_view ownWorkbook = {});

// What a page hands over on 登録.
struct ItemRequest {
    // The function and the arguments that stand before the item (the head); the item and, under
    // TablePlacement, the display start cell are appended.
    platform::sheet::FunctionCall head;
    ItemPlacement placement = ItemPlacement::TablePlacement;
    bool itemCellMode = false;
    std::vector<std::string> items;  // list mode: the selected names, in list order
    std::string itemCells;           // item-cell mode: the item-cell text
    // TablePlacement: the display-start-cell text as entered (read like an item-cell text); each
    // later formula's display start is the previous one a column right, "$" markers kept
    // ($B$5, $C$5, ...; $Z5, $AA5); empty gives an empty last argument.
    std::string displayStart;
    bool horizontal = false;          // DirectionPlacement, list mode: 横方向 checked
    platform::sheet::CellRef target;  // the cell active when the page was made
    // The target's workbook as its user names it (SheetHost::workbookTitle); empty when unknown.
    std::string workbook;
};

// Every formula of the request with its cell, first to last; an error carrying the message to
// show (one of the texts above) when nothing may be written.
platform::Result<std::vector<platform::sheet::FormulaEntry>> ExpandItemFormulas(
    const ItemRequest& request);

}  // namespace rss
