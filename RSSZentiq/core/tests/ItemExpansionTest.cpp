// One formula per item: the item-cell texts a user types or picks, the walk of the target cell,
// the item cells and the display start cell, and the refusals (nothing is written).
#include <gtest/gtest.h>

#include "RSSZentiq/core/ItemExpansion.h"
#include "platform/sheet/FunctionCall.h"
#include "platform/sheet/SheetValue.h"

namespace {

using rss::ItemPlacement;
using rss::ItemRequest;

// The expected reading of one text. Columns and rows count from 0, so B3 is column 1, row 2.
struct CellCase {
    const char* text;
    const char* sheet;
    const char* address;
    int32_t firstColumn, firstRow, lastColumn, lastRow;
    // Whether a $ is to be kept in front of the column letters and the row number when formulas
    // are written from this reference.
    bool columnMarker, rowMarker;
};

TEST(ItemExpansion, ItemCellTextsAsTypedPickedOrWrittenInCalcsForm) {
    // The address keeps the corners in the order typed, in upper case, while the numbers are
    // sorted: "D9:B3" stays as it is but spans columns 1 to 3 and rows 2 to 8. A bare column
    // stands for its first cell, so "C" becomes "C1". "$A1:$A3" sets both markers, although its
    // address has no $ before a row number.
    const CellCase cases[] = {
        {"Sheet2!$B$3:$D$3", "Sheet2", "$B$3:$D$3", 1, 2, 3, 2, true, true},
        {"B3:B5", "", "B3:B5", 1, 2, 1, 4, false, false},
        {"b3:c5", "", "B3:C5", 1, 2, 2, 4, false, false},
        {"$A1:$A3", "", "$A1:$A3", 0, 0, 0, 2, true, true},
        {"C", "", "C1", 2, 0, 2, 0, false, false},
        {"$C", "", "$C1", 2, 0, 2, 0, true, false},
        {"B$5", "", "B$5", 1, 4, 1, 4, false, true},
        {"'My sheet'!B3", "My sheet", "B3", 1, 2, 1, 2, false, false},
        {"'It''s'!A2", "It's", "A2", 0, 1, 0, 1, false, false},
        {"$Sheet2.B3", "Sheet2", "B3", 1, 2, 1, 2, false, false},
        {"$Sheet2.$B$3:$D$3", "Sheet2", "$B$3:$D$3", 1, 2, 3, 2, true, true},
        {"Sheet2.B3:Sheet2.B4", "Sheet2", "B3:B4", 1, 2, 1, 3, false, false},
        {"$'My sheet'.C7", "My sheet", "C7", 2, 6, 2, 6, false, false},
        {"D9:B3", "", "D9:B3", 1, 2, 3, 8, false, false},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Called without a workbook name, so a text that names a workbook cannot match the
        // target's own.
        const auto read = rss::ReadItemCellReference(c.text);
        ASSERT_TRUE(read.ok()) << read.error().message;
        EXPECT_EQ(read->sheet, c.sheet);
        EXPECT_EQ(read->address, c.address);
        // Comparing the four numbers as one vector makes a failure print all of them together.
        EXPECT_EQ((std::vector<int32_t>{read->firstColumn, read->firstRow, read->lastColumn,
                                        read->lastRow}),
                  (std::vector<int32_t>{c.firstColumn, c.firstRow, c.lastColumn, c.lastRow}));
        EXPECT_EQ(read->columnMarker, c.columnMarker);
        EXPECT_EQ(read->rowMarker, c.rowMarker);
    }
    // A workbook named in any form is another document's: refused, never read as this one's
    // sheet. Texts that are no cells are refused with the item-cell message.
    const std::pair<const char*, const char*> refused[] = {
        {"[Book1]Sheet1!A1", rss::kOtherWorkbook},
        {"'[Book2]My sheet'!A1", rss::kOtherWorkbook},
        {"[Book2]Sheet1!$A$1:$A$3", rss::kOtherWorkbook},
        {"'file:///tmp/other.ods'#$Sheet1.A1", rss::kOtherWorkbook},
        {"USD/JPY", rss::kNoItemCell},
        {"銘柄", rss::kNoItemCell},
        {"B3:", rss::kNoItemCell},
        {"A1048577", rss::kNoItemCell},
        {"XFE1", rss::kNoItemCell},
        {"'Open!B3", rss::kNoItemCell},
        {"Sheet2.B3:Sheet3.B5", rss::kNoItemCell},
        {"", rss::kNoItemCell},
    };
    // "A1048577" is one row and "XFE1" one column past the sheet's edge. Half a range, an unclosed
    // quote and corners on two different sheets are refused in the same way as plain words.
    for (const auto& [text, message] : refused) {
        SCOPED_TRACE(text);
        const auto read = rss::ReadItemCellReference(text);
        ASSERT_FALSE(read.ok());
        // The two messages are kept apart because each tells the user something different: a
        // foreign workbook, or no cell at all.
        EXPECT_EQ(read.error().message, message);
    }
    // The target's own workbook named is dropped, whatever the letter case and with or without
    // its file extension; another workbook is still refused.
    struct OwnCase {
        const char* text;
        // The name of the workbook the target cell is in, passed as the second argument.
        const char* own;
        const char* sheet;  // null: refused with message
        const char* address;
        // Filled only in the rows that expect a refusal; the accepted ones leave it null.
        const char* message = nullptr;
    };
    // A missing extension matches, so "[BOOK1]" is Book1.ods, but two different extensions do not:
    // "[Book1.ods]" is refused for Book1.xlsx. Without a closing bracket the text counts as
    // another workbook, and "[Book1]" with nothing behind it is no item cell.
    const OwnCase own[] = {
        {"[Book1]Sheet1!A1", "Book1", "Sheet1", "A1"},
        {"[BOOK1.ODS]SHEET2!$B$3:$D$3", "Book1.ods", "SHEET2", "$B$3:$D$3"},
        {"[BOOK1]SHEET2!B3", "Book1.ods", "SHEET2", "B3"},
        {"'[Book1]My sheet'!B3", "Book1", "My sheet", "B3"},
        {"$'[Untitled 1]My sheet'.C7", "Untitled 1", "My sheet", "C7"},
        {"[Book2]Sheet1!A1", "Book1", nullptr, nullptr, rss::kOtherWorkbook},
        {"[Book1.ods]Sheet1!A1", "Book1.xlsx", nullptr, nullptr, rss::kOtherWorkbook},
        {"[Book1Sheet1!A1", "Book1", nullptr, nullptr, rss::kOtherWorkbook},
        {"[Book1]", "Book1", nullptr, nullptr, rss::kNoItemCell},
    };
    for (const OwnCase& c : own) {
        SCOPED_TRACE(c.text);
        const auto read = rss::ReadItemCellReference(c.text, c.own);
        // A null sheet marks the refused cases. They end here, because the comparisons further
        // down need real strings.
        if (c.sheet == nullptr) {
            ASSERT_FALSE(read.ok());
            EXPECT_EQ(read.error().message, c.message);
            continue;
        }
        ASSERT_TRUE(read.ok()) << read.error().message;
        EXPECT_EQ(read->sheet, c.sheet);
        EXPECT_EQ(read->address, c.address);
    }
}

// Each formula as "cell: formula as typed", in the order given to the host.
std::vector<std::string> Written(const ItemRequest& request) {
    // Either the whole list of formulas comes back or an error, so a refusal halfway through
    // yields no partial list.
    auto entries = rss::ExpandItemFormulas(request);
    if (!entries) {
        // A refusal becomes a single line, so that the table below can state formulas and refusals
        // in the same field.
        return {"refused: " + entries.error().message};
    }
    std::vector<std::string> lines;
    for (const auto& entry : *entries) {
        // Every formula has to stay on the sheet and in the document of the target, wherever the
        // item cells or the display start lie.
        EXPECT_EQ(entry.cell.sheet, request.target.sheet);
        EXPECT_EQ(entry.cell.document, request.target.document);
        // The column and row count from 0 and are printed as an address: column 3, row 1 gives
        // "D2".
        lines.push_back(platform::sheet::FormatA1(entry.cell.column, entry.cell.row, false) + ": " +
                        platform::sheet::FormulaAsTyped(entry.call));
    }
    return lines;
}

// One request and the lines expected from it; the remaining inputs are the same for all cases and
// are set in the loop.
struct ExpansionCase {
    const char* what;
    ItemPlacement placement;
    std::vector<std::string> items;  // list mode when itemCells is null
    // A blank but non-null text still selects cell mode, which is how the case without an item
    // cell differs from the one where no list item is chosen.
    const char* itemCells;
    const char* displayStart;
    // Matters only for a list under the direction rule: true goes right, false goes down. Item
    // cells follow the shape of their range instead.
    bool horizontal;
    int32_t column, row;  // the target
    // The order counts too: the lines are compared in the sequence in which the formulas are
    // returned.
    std::vector<std::string> written;
};

TEST(ItemExpansion, FormulasByPlacementModeAndDisplayStart) {
    // The table rule writes to the right and adds a last argument, the display cell, which is left
    // empty when there is none. The direction rule has no such argument and may go right or down.
    const auto T = ItemPlacement::TablePlacement;
    const auto D = ItemPlacement::DirectionPlacement;
    // With target D2 and display start B5, the second item goes to E2 and refers to C5: target and
    // display column move on together. A $ is kept but does not hold the column still, so $B$5 is
    // followed by $C$5. At the edge, two items from kMaxColumn - 1 fill XFC and XFD, while a third
    // is refused. A display start in XFD is refused as soon as a second item needs the column
    // after it.
    const ExpansionCase cases[] = {
        {"two list items from D2, display B5",
         T,
         {"注文番号", "商品"},
         nullptr,
         "B5",
         false,
         3,
         1,
         {"D2: =FX(\"\",\"注文番号\",B5)", "E2: =FX(\"\",\"商品\",C5)"}},
        {"no display start: an empty last argument",
         T,
         {"a", "b"},
         nullptr,
         "",
         false,
         3,
         1,
         {"D2: =FX(\"\",\"a\",)", "E2: =FX(\"\",\"b\",)"}},
        {"$B$5 keeps both markers",
         T,
         {"a", "b", "c"},
         nullptr,
         "$B$5",
         false,
         0,
         0,
         {"A1: =FX(\"\",\"a\",$B$5)", "B1: =FX(\"\",\"b\",$C$5)", "C1: =FX(\"\",\"c\",$D$5)"}},
        {"B$5 keeps the row marker",
         T,
         {"a", "b"},
         nullptr,
         "B$5",
         false,
         0,
         0,
         {"A1: =FX(\"\",\"a\",B$5)", "B1: =FX(\"\",\"b\",C$5)"}},
        {"$Z5 carries into $AA5",
         T,
         {"a", "b"},
         nullptr,
         "$Z5",
         false,
         0,
         0,
         {"A1: =FX(\"\",\"a\",$Z5)", "B1: =FX(\"\",\"b\",$AA5)"}},
        {"a display start on another sheet keeps its sheet",
         T,
         {"a", "b"},
         nullptr,
         "'My sheet'!B5",
         false,
         0,
         0,
         {"A1: =FX(\"\",\"a\",'My sheet'!B5)", "B1: =FX(\"\",\"b\",'My sheet'!C5)"}},
        {"a quote in an item name is doubled",
         T,
         {"say \"hi\""},
         nullptr,
         "B5",
         false,
         0,
         0,
         {"A1: =FX(\"\",\"say \"\"hi\"\"\",B5)"}},
        {"a row of item cells on another sheet",
         T,
         {},
         "Sheet2!$B$3:$D$3",
         "B5",
         false,
         3,
         1,
         {"D2: =FX(\"\",Sheet2!$B$3,B5)", "E2: =FX(\"\",Sheet2!$C$3,C5)",
          "F2: =FX(\"\",Sheet2!$D$3,D5)"}},
        {"a column of item cells still goes right under the table rule",
         T,
         {},
         "B3:B5",
         "",
         false,
         3,
         1,
         {"D2: =FX(\"\",B3,)", "E2: =FX(\"\",B4,)", "F2: =FX(\"\",B5,)"}},
        {"a block of item cells uses its first row",
         T,
         {},
         "B3:C5",
         "",
         false,
         3,
         1,
         {"D2: =FX(\"\",B3,)", "E2: =FX(\"\",C3,)"}},
        {"the second corner's $ marks every row",
         T,
         {},
         "$A1:$A3",
         "",
         false,
         3,
         1,
         {"D2: =FX(\"\",$A$1,)", "E2: =FX(\"\",$A$2,)", "F2: =FX(\"\",$A$3,)"}},
        {"a bare column is its first cell", T, {}, "C", "", false, 3, 1, {"D2: =FX(\"\",C1,)"}},
        {"Calc's own form", T, {}, "$Sheet2.B3", "", false, 3, 1, {"D2: =FX(\"\",Sheet2!B3,)"}},
        {"direction rule, list, 縦方向",
         D,
         {"a", "b", "c"},
         nullptr,
         "B5",
         false,
         3,
         1,
         {"D2: =FX(\"\",\"a\")", "D3: =FX(\"\",\"b\")", "D4: =FX(\"\",\"c\")"}},
        {"direction rule, list, 横方向",
         D,
         {"a", "b"},
         nullptr,
         "",
         true,
         3,
         1,
         {"D2: =FX(\"\",\"a\")", "E2: =FX(\"\",\"b\")"}},
        {"direction rule, item column goes down whatever the radio",
         D,
         {},
         "B3:B4",
         "",
         true,
         3,
         1,
         {"D2: =FX(\"\",B3)", "D3: =FX(\"\",B4)"}},
        {"direction rule, item row goes right whatever the radio",
         D,
         {},
         "B3:C3",
         "",
         false,
         3,
         1,
         {"D2: =FX(\"\",B3)", "E2: =FX(\"\",C3)"}},
        {"no item chosen",
         T,
         {},
         nullptr,
         "B5",
         false,
         3,
         1,
         {"refused: 取得項目が選択されていません。"}},
        {"no item cell",
         T,
         {},
         "  ",
         "B5",
         false,
         3,
         1,
         {"refused: 取得項目セルが選択されていません。"}},
        {"item cell that is no cell",
         T,
         {},
         "注文番号",
         "B5",
         false,
         3,
         1,
         {"refused: 取得項目セルが選択されていません。"}},
        {"item cell of another workbook",
         T,
         {},
         "[Book2]Sheet1!A1",
         "B5",
         false,
         3,
         1,
         {std::string("refused: ") + rss::kOtherWorkbook}},
        {"display start that is no cell",
         T,
         {"a"},
         nullptr,
         "B5 please",
         false,
         3,
         1,
         {std::string("refused: ") + rss::kDisplayStartNoCell}},
        {"targets past the last column",
         T,
         {"a", "b", "c"},
         nullptr,
         "B5",
         false,
         platform::sheet::kMaxColumn - 1,
         1,
         {std::string("refused: ") + rss::kPastSheetEdge}},
        {"targets up to the last column",
         T,
         {"a", "b"},
         nullptr,
         "",
         false,
         platform::sheet::kMaxColumn - 1,
         1,
         {"XFC2: =FX(\"\",\"a\",)", "XFD2: =FX(\"\",\"b\",)"}},
        {"targets past the last row",
         D,
         {},
         "A1:A3",
         "",
         false,
         0,
         platform::sheet::kMaxRow - 1,
         {std::string("refused: ") + rss::kPastSheetEdge}},
        {"display start past the last column",
         T,
         {"a", "b"},
         nullptr,
         "$XFD5",
         false,
         0,
         0,
         {std::string("refused: ") + rss::kDisplayStartPastEdge}},
    };
    for (const ExpansionCase& c : cases) {
        SCOPED_TRACE(c.what);
        ItemRequest request;
        // The formula starts out as FX with one empty text argument; the expansion puts the item,
        // and under the table rule the display cell, behind it. That is why each expected line
        // begins with FX("",.
        request.head =
            platform::sheet::FunctionCall{"FX", {platform::sheet::CallArgument::Literal("")}};
        request.placement = c.placement;
        request.items = c.items;
        // Chooses between the two sources of items: the list, or the reference to cells that hold
        // the item names.
        request.itemCellMode = c.itemCells != nullptr;
        // A std::string must not be built from a null pointer, so list mode passes an empty text.
        request.itemCells = c.itemCells != nullptr ? c.itemCells : "";
        request.displayStart = c.displayStart;
        request.horizontal = c.horizontal;
        // The sheet and document set here are the ones Written compares each returned cell with.
        request.target = platform::sheet::CellRef{"Sheet1", c.column, c.row, "doc"};
        EXPECT_EQ(Written(request), c.written);
    }
}

}  // namespace
