/*
 * Lays out the list of working orders, in which each order takes two grid rows, and answers
 * questions about its header. Widths, titles, visibility, alignment and joined cells come from
 * kColumnsTable, which is indexed by column number; SetWorkingOrderListLayout copies them into the
 * grid and then adds colours, input kinds and buttons for single columns. For a click,
 * ResolveWorkingOrderHeaderCell must run first: it moves the position to the leading cell of a
 * joined range, and WorkingOrderSortKey expects that cell.
 */
#include "KXBizManager/lists/WorkingOrderListLayout.h"

#include "KXGridEx/grid/CKXGrid.h"
#include "KXGridEx/grid/ScopedGridUpdateLock.h"

namespace {

constexpr int kAlignLeft = 0;
constexpr int kAlignCenter = 1;
constexpr int kAlignRight = 2;

// One column of the list: its two header texts, width, whether it shows, whether its header's
// two rows are one cell, the alignment of its two sub-rows and whether sub-row 1 covers both.
struct Column {
    // Shown in header row 0. The entries of the table must stay in the order of the column
    // constants, because the code looks them up by number.
    const char* title1;
    // Shown in header row 1, unless headerJoined lets the first title cover it.
    const char* title2;
    int width;
    bool shown;
    bool headerJoined;
    int align1;
    int align2;
    bool bodyJoined;
};

// clang-format off
const Column kColumnsTable[workingorder::kColumns] = {
    {"階層", "", 20, false, true, kAlignCenter, kAlignCenter, true},
    {"", "", 20, false, false, kAlignCenter, kAlignCenter, true},
    {"連続\n注文", "", 40, false, true, kAlignCenter, kAlignCenter, true},
    {"変更", "", 40, true, true, kAlignCenter, kAlignCenter, true},
    {"取消", "", 40, true, true, kAlignCenter, kAlignCenter, true},
    {"注文状況", "注文手法", 92, true, false, kAlignCenter, kAlignCenter, false},
    {"商品", "", 25, true, true, kAlignCenter, kAlignCenter, true},
    {"", "", 60, true, false, kAlignCenter, kAlignCenter, true},
    {"売\n買", "", 30, true, true, kAlignCenter, kAlignCenter, true},
    {"新規\n決済", "", 40, true, true, kAlignCenter, kAlignCenter, true},
    {"執行条件", "", 60, true, true, kAlignCenter, kAlignCenter, true},
    {"価格", "発注中数量", 75, true, false, kAlignRight, kAlignRight, false},
    {"執行基準値", "トレール値幅", 75, true, false, kAlignRight, kAlignRight, false},
    {"トリガ価格", "", 65, true, true, kAlignRight, kAlignRight, true},
    {"期限", "", 85, true, true, kAlignCenter, kAlignCenter, true},
    {"約定\n数量", "", 60, true, true, kAlignRight, kAlignRight, true},
    {"注文受付日時", "", 85, true, true, kAlignCenter, kAlignCenter, true},
    {"注文受付番号", "", 85, true, true, kAlignCenter, kAlignCenter, true},
    {"相手約定\n情報", "", 65, true, true, kAlignCenter, kAlignCenter, true},
    {"履歴", "", 65, true, true, kAlignCenter, kAlignCenter, true},
    {"備考", "", 61, false, true, kAlignLeft, kAlignLeft, true},
    {"相手約定", "表示区分", 0, false, true, kAlignLeft, kAlignLeft, true},
    {"取消", "表示行", 0, false, true, kAlignLeft, kAlignLeft, true},
    {"連続注文", "", 65, true, true, kAlignLeft, kAlignLeft, true},
    {"枝番", "", 0, false, false, kAlignLeft, kAlignLeft, false},
    {"詳細表示", "", 0, false, false, kAlignLeft, kAlignLeft, false},
};
// clang-format on

// The button cells: column, caption, and the cell (column, sub-row) whose text shows the button.
struct ButtonCell {
    int32_t col;
    const char* caption;
    int32_t conditionCol;
    int32_t conditionSubRow;
    const char* condition;
};
// Each condition is compared with text in another cell: 変更 shows when sub-row 1 of kColState holds
// 単一. Whatever fills the rows has to write exactly these strings.
const ButtonCell kButtons[] = {
    {workingorder::kColChange, "変更", workingorder::kColState, 1, "単一"},
    {workingorder::kColCancel, "取消", workingorder::kColCancelFlag, 0, "1"},
    {workingorder::kColCounterpart, "表示", workingorder::kColCounterpartFlag, 0, "決済"},
    {workingorder::kColHistory, "表示", workingorder::kColHistoryFlag, 0, "1"},
    {workingorder::kColRelay, "表示", workingorder::kColRelayFlag, 0, "1"},
};

}  // namespace

// The sort key of a header cell (header row, column after its covered range is resolved).
bool WorkingOrderSortKey(int32_t headerRow, int32_t col, OrderSortKey& key) {
    using namespace workingorder;
    // Columns that are not listed cannot be sorted: the result is false and key is left as it was.
    switch (col) {
        case kColFlag:
            key = OrderSortKey::CurrencyPair;
            return true;
        case kColSide:
            key = OrderSortKey::BuySell;
            return true;
        case kColNewSettle:
            key = OrderSortKey::NewSettle;
            return true;
        case kColCondition:
            key = OrderSortKey::ExecutionCondition;
            return true;
        case kColPrice:
            // The one column with two keys, since its header is split into 価格 above and 発注中数量
            // below.
            key = headerRow == 0 ? OrderSortKey::Price : OrderSortKey::OrderAmount;
            return true;
        case kColTrigger:
            key = OrderSortKey::TriggerPrice;
            return true;
        case kColExpiry:
            key = OrderSortKey::Expiry;
            return true;
        case kColExecuted:
            key = OrderSortKey::ExecutionAmount;
            return true;
        case kColOrderTime:
            key = OrderSortKey::OrderDatetime;
            return true;
        default:
            return false;
    }
}

// The header cell a click lands on: the first row and column of its covered range.
void ResolveWorkingOrderHeaderCell(int32_t& headerRow, int32_t& col) {
    using namespace workingorder;
    // The header cells of column 0 and of the flag column each stretch over their right neighbour,
    // so a click on the neighbour belongs to the column before it.
    if (col == kColPair || col == 1)
        --col;
    // Has to follow the step to the left, because it looks at the column arrived at. A click on
    // row 1 of column 1 first becomes column 0, whose header is joined, and so ends at row 0;
    // column 1 itself is not marked as joined.
    if (col >= 0 && col < kColumns && kColumnsTable[col].headerJoined)
        headerRow = 0;
}

// Gives an empty text for a column outside the table. Line breaks inside a title, as in "売\n買",
// are returned with it.
std::string WorkingOrderHeaderText(int32_t headerRow, int32_t col) {
    using namespace workingorder;
    if (col < 0 || col >= kColumns)
        return {};
    return headerRow == 0 ? kColumnsTable[col].title1 : kColumnsTable[col].title2;
}

void SetWorkingOrderListLayout(CKXGrid& grid, int32_t initRows) {
    using namespace workingorder;
    // Held until the function returns, so header, style and body are applied under one lock.
    ScopedGridUpdateLock lock(grid);
    tagGridHeaderInfo& header = grid.SetGridHeaderInfo(2, kColumns);
    for (int32_t c = 0; c < kColumns; ++c) {
        const Column& column = kColumnsTable[c];
        for (int32_t r = 0; r < 2; ++r) {
            tagGridHeaderCellInfo& cell = header.ppCells[r][c];
            cell.bVisible = column.shown;
            cell.nWidth = column.width;
            cell.szTitle = r == 0 ? column.title1 : column.title2;
            // Only the result of the call is used here; the key itself is dropped. The pair column
            // asks as the flag column, whose header cell covers it.
            OrderSortKey key;
            cell.bSort = WorkingOrderSortKey(r, c == kColPair ? kColFlag : c, key);
        }
        // A joined range is described on its top cell alone; the cell below keeps its own settings
        // but is covered.
        tagGridHeaderCellInfo& top = header.ppCells[0][c];
        if (column.headerJoined) {
            top.bCover = true;
            top.nCoverRows = 1;
        }
        // Adds the column to the right. Column 0 is also joined downwards, so it becomes a block
        // of two rows by two columns.
        if (c == 0 || c == kColFlag)
            top.nCoverCols = 1, top.bCover = true;
    }
    grid.ApplyGridHeaderInfo(false);

    tagGridStyleInfo& style = grid.GetGridStyleInfo(true);
    style.nInitRows = initRows;
    // Off for the grid as a whole, although the header cells above carry their own sort mark.
    style.bSort = false;
    grid.ApplyGridStyleInfo();

    tagGridBodyInfo& body = grid.SetGridBodyInfo(2, kColumns);
    for (int32_t c = 0; c < kColumns; ++c) {
        const Column& column = kColumnsTable[c];
        for (int32_t r = 0; r < 2; ++r) {
            tagGridBaseCellInfo& cell = body.ppCells[r][c];
            cell.bVisible = column.shown;
            cell.nWidth = column.width;
            cell.nHorzAlign = r == 0 ? column.align1 : column.align2;
            cell.bFormat = false;
        }
        // In these columns sub-row 0 fills the height of both, which is why many of the settings
        // further down go to row 0 only.
        if (column.bodyJoined) {
            body.ppCells[0][c].bCover = true;
            body.ppCells[0][c].nCoverRows = 1;
        }
    }
    // Buy and sell in their colours.
    tagGridBaseCellInfo& side = body.ppCells[0][kColSide];
    // The same values and colours as SetBuySellColouring in BizGridLayouts.cpp; change both
    // together to keep the lists alike.
    side.nColorKind = 1;
    side.nCompareMode = 3;
    side.nCompareCol = kColSide;
    side.nRefCol = -1;
    side.szValueList = "買|売";
    side.nListColors[0] = 181;
    side.nListColors[1] = 182;
    // Number columns.
    for (int32_t c : {kColPrice, kColTrigger, kColExecuted}) {
        body.ppCells[0][c].nInputKind = 1;
        body.ppCells[1][c].nInputKind = 1;
    }
    // The pair opens the order screen on a double-click; beside it its flag.
    body.ppCells[0][kColPair].nCursor = 1;
    tagGridBaseCellInfo& flag = body.ppCells[0][kColFlag];
    flag.wControl = kControlBitmapButton;
    flag.ctrl.nRefCol = kColPair;
    flag.ctrl.szCondition = "国旗";
    body.ppCells[0][kColExpiry].bWrapText = true;
    body.ppCells[0][kColOrderTime].bWrapText = true;
    // The button columns all have joined bodies, so a button placed in sub-row 0 takes the full
    // height of the order.
    for (const ButtonCell& button : kButtons) {
        tagGridBaseCellInfo& cell = body.ppCells[0][button.col];
        cell.wControl = kControlBitmapButton;
        cell.ctrl.bCondition = true;
        cell.ctrl.nRefCol = button.conditionCol;
        // Needed besides the column because the condition text can stand in either sub-row, as it
        // does in sub-row 1 for 変更.
        cell.ctrl.nRefRow = button.conditionSubRow;
        cell.ctrl.nImageNormal = 100;
        cell.ctrl.nImagePressed = 101;
        cell.ctrl.nImageFocus = -1;
        cell.ctrl.szText = button.caption;
        cell.ctrl.szCondition = button.condition;
        cell.ctrl.nCaptionColor = 21;
    }
    grid.ApplyGridBodyInfo(0, -1, false);
}
