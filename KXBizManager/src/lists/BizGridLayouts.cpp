/*
 * Sets up a grid for one of five business lists from a fixed table, and fills the rows of the
 * relay order list. SetGridBizType takes the layout of the type and passes through header, style
 * and body in turn: it fills the structure the grid hands out, then applies it. ApplyExtra adds
 * what single cells need beyond the common settings. The first two layouts use one grid row per
 * record, the other three use two, and there a column marked as covering joins both rows into one
 * cell.
 */
#include "KXBizManager/lists/BizGridLayouts.h"

#include <algorithm>
#include <vector>

#include "KXBizManager/lists/RelayOrderRowText.h"
#include "KXBizManager/orders/COrderInfoManager.h"
#include "KXGridEx/grid/CKXGrid.h"

namespace {

// What one data column of a business type looks like. The same alignment applies to every
// sub-row unless alignRow1 is set.
struct BizColumn {
    const char* title0;
    const char* title1;  // header row 1 (two-row headers)
    bool covers;         // title and sub-row-0 cell span both rows
    bool visible;        // default visibility
    int align;           // nHorzAlign of sub-row 0 (and of sub-row 1 unless alignRow1 >= 0)
    // Negative means unset, because 0 is itself an alignment that a column can ask for.
    int alignRow1 = -1;
};

// Extra body settings of a cell, applied after the common ones.
enum class Extra {
    None,
    WrappedBoth,      // wrapped text in both sub-rows
    WrappedRow0,      // wrapped text in sub-row 0
    BuySellColor,     // sub-row 1: buy/sell value colouring
    QtyEdit,          // the quantity input cell of type 0
    CounterButton,    // sub-row 0: the "表示" button of type 2
    InputDigitsRow1,  // sub-row 1: nInputKind 1
    PriceRow0,        // sub-row 0: nInputKind 2
    QtyRow0,          // sub-row 0: nInputKind 1, bComma
    ExpiryRow0,       // sub-row 0: wrapped text, bComma
};

// The two lists run in parallel: entry c of extras belongs to column c. SetGridBizType reads
// extras for each column without a length check, so a column added to one list needs its entry in
// the other.
struct BizLayout {
    uint32_t headerRows;
    uint32_t subRows;
    std::vector<BizColumn> columns;
    std::vector<Extra> extras;  // per column
};

// The date and time cells of these lists are two lines high and wrap their text.
void SetWrapped(tagGridBaseCellInfo& cell) {
    cell.bWrapText = true;
}

// The cell is compared by its own column, which the caller passes in. The two values of the list
// stand in the same order as the two colours.
void SetBuySellColouring(tagGridBaseCellInfo& cell, int col) {
    cell.nColorKind = 1;
    cell.nCompareMode = 3;
    cell.nCompareCol = col;
    cell.nRefCol = -1;
    cell.szValueList = "買|売";
    cell.nListColors[0] = 181;
    cell.nListColors[1] = 182;
}

// The type is the index into the table, so the entries must stay in the order of the kBizGrid
// constants. There is no range check here; SetGridBizType turns away other values first. The table
// is built on the first call and lives until the program ends, so the returned reference stays
// valid.
const BizLayout& LayoutOf(int32_t type) {
    static const BizLayout kLayouts[] = {
        {1,
         1,
         {{"約定成立日時", "", false, true, 1},
          {"残数", "", false, true, 2},
          {"決済数量", "", false, true, 2},
          {"約定価格", "", false, true, 2}},
         {Extra::None, Extra::None, Extra::QtyEdit, Extra::None}},
        {1,
         1,
         {{"約定成立日時", "", false, true, 1},
          {"数量", "", false, true, 2},
          {"約定価格", "", false, true, 2}},
         {Extra::None, Extra::None, Extra::None}},
        {2,
         2,
         {{"注文受付番号", "", true, true, 1},
          {"注文受付日時", "", true, true, 1},
          {"注文手法", "", true, true, 1},
          {"商品", "売買", false, true, 1},
          {"新規決済", "執行条件", false, true, 1},
          {"価格", "数量", false, true, 2},
          {"トレール値幅", "トリガ価格", false, true, 2},
          {"有効期限", "", true, true, 1},
          {"相手約定\n情報", "", true, true, 1},
          {"結果", "", true, false, 1},
          {"表示区分", "", false, false, 0}},
         {Extra::None, Extra::WrappedBoth, Extra::None, Extra::BuySellColor, Extra::None,
          Extra::None, Extra::None, Extra::WrappedRow0, Extra::CounterButton, Extra::None,
          Extra::None}},
        {2,
         2,
         {{"注文受付番号", "", true, true, 1},
          {"注文手法", "", true, true, 1},
          {"商品", "売買", false, true, 1},
          {"新規決済", "執行条件", false, true, 1},
          {"価格", "数量", false, true, 2},
          {"トレール値幅", "トリガ価格", false, true, 2},
          {"有効期限", "", true, true, 1},
          {"執行条件2", "執行条件3", false, true, 1},
          {"売買2", "売買3", false, true, 1},
          {"価格2", "価格3", false, true, 2},
          {"数量2", "数量3", false, true, 2},
          {"トリガ価格2", "トリガ価格3", false, true, 2},
          {"有効期限2", "有効期限3", false, true, 1},
          {"結果", "", true, false, 1}},
         {Extra::None, Extra::WrappedBoth, Extra::BuySellColor, Extra::None, Extra::None,
          Extra::None, Extra::WrappedRow0, Extra::None, Extra::None, Extra::None, Extra::None,
          Extra::None, Extra::None, Extra::None}},
        {2,
         2,
         {{"注文状況", "注文手法", false, true, 1},
          {"商品", "売買", false, true, 1},
          {"新規決済", "執行条件", false, true, 1},
          {"価格", "", true, true, 2},
          {"注文中数量", "約定数量", false, true, 2},
          {"期限", "", true, true, 1, 2},
          {"注文受付日時", "", true, true, 1},
          {"注文受付番号", "", true, true, 1}},
         {Extra::None, Extra::BuySellColor, Extra::InputDigitsRow1, Extra::PriceRow0,
          Extra::QtyRow0, Extra::ExpiryRow0, Extra::WrappedRow0, Extra::None}},
    };
    return kLayouts[type];
}

// Runs once per cell. Cases that test subRow change only one of the two sub-rows; WrappedBoth and
// QtyEdit act on whichever cell they are given.
void ApplyExtra(Extra extra, tagGridBaseCellInfo& cell, uint32_t subRow, int col) {
    switch (extra) {
        case Extra::None:
            break;
        case Extra::WrappedBoth:
            SetWrapped(cell);
            break;
        case Extra::WrappedRow0:
            if (subRow == 0) {
                SetWrapped(cell);
            }
            break;
        case Extra::BuySellColor:
            if (subRow == 1) {
                SetBuySellColouring(cell, col);
            }
            break;
        case Extra::QtyEdit:
            cell.wControl = kControlBorderEdit;
            cell.wMaxLength = 5;
            cell.nInputKind = 1;
            break;
        case Extra::CounterButton:
            if (subRow == 0) {
                cell.wControl = kControlBitmapButton;
                cell.ctrl.bCondition = true;
                // Column 10 of this layout is 表示区分, hidden by default, whose text decides whether
                // the button shows. Inserting or removing a column before it means changing this
                // number.
                cell.ctrl.nRefCol = 10;
                cell.ctrl.nImageNormal = 100;
                cell.ctrl.nImagePressed = 101;
                cell.ctrl.szText = "表示";
                cell.ctrl.szCondition = "決済";
                cell.ctrl.nCaptionColor = 21;
            }
            break;
        case Extra::InputDigitsRow1:
            if (subRow == 1) {
                cell.nInputKind = 1;
            }
            break;
        case Extra::PriceRow0:
            if (subRow == 0) {
                cell.nInputKind = 2;
            }
            break;
        case Extra::QtyRow0:
            if (subRow == 0) {
                cell.nInputKind = 1;
                cell.bComma = true;
            }
            break;
        case Extra::ExpiryRow0:
            if (subRow == 0) {
                SetWrapped(cell);
                cell.bComma = true;
            }
            break;
    }
}

}  // namespace

// A type outside the known range leaves the grid untouched. Both spans may be shorter than the
// column list: columns past the end of widths keep the width the grid gave them, and columns past
// the end of visible use the default of the layout.
void SetGridBizType(CKXGrid& grid, int32_t type, std::span<const int32_t> widths, int32_t initRows,
                    std::span<const bool> visible) {
    if (type < kBizGridSettlePositions || type > kBizGridRelayOrders) {
        return;
    }
    const BizLayout& layout = LayoutOf(type);
    const auto cols = static_cast<uint32_t>(layout.columns.size());
    // For relay orders the visible span is ignored and each column is shown.
    const bool showAll = type == kBizGridRelayOrders;
    // The whole set-up is applied with repaints held back and shown once at the end.
    const bool wasLocked = grid.lockUpdate(true);

    tagGridHeaderInfo& header = grid.SetGridHeaderInfo(layout.headerRows, cols);
    for (uint32_t r = 0; r < layout.headerRows; ++r) {
        for (uint32_t c = 0; c < cols; ++c) {
            const BizColumn& column = layout.columns[c];
            tagGridHeaderCellInfo& cell = header.ppCells[r][c];
            cell.bVisible = showAll || (c < visible.size() ? visible[c] : column.visible);
            if (c < widths.size()) {
                cell.nWidth = widths[c];
            }
            cell.szTitle = r == 0 ? column.title0 : column.title1;
            if (r == 0 && layout.headerRows == 2 && column.covers) {
                cell.bCover = true;
                // The counts are the rows and columns added to the cell itself, so 1 and 0 make a
                // cell two rows high and one column wide.
                cell.nCoverRows = 1;
                cell.nCoverCols = 0;
            }
        }
    }
    grid.ApplyGridHeaderInfo(false);

    tagGridStyleInfo& style = grid.GetGridStyleInfo(true);
    // Only the two position lists follow initRows, with 0 standing for the default of 3. The order
    // lists start with 10 rows whatever the caller passes.
    if (type <= kBizGridSettledPositions) {
        style.nInitRows = initRows == 0 ? 3 : initRows;
    } else {
        style.nInitRows = 10;
    }
    grid.ApplyGridStyleInfo();

    tagGridBodyInfo& body = grid.SetGridBodyInfo(layout.subRows, cols);
    for (uint32_t r = 0; r < layout.subRows; ++r) {
        for (uint32_t c = 0; c < cols; ++c) {
            const BizColumn& column = layout.columns[c];
            tagGridBaseCellInfo& cell = body.ppCells[r][c];
            if (c < widths.size()) {
                cell.nWidth = widths[c];
            }
            // In the relay layout 期限 has align 1 and alignRow1 2, so sub-row 0 gets 1 and sub-row
            // 1 gets 2. Columns without alignRow1 use align for both.
            cell.nHorzAlign = (r == 1 && column.alignRow1 >= 0) ? column.alignRow1 : column.align;
            cell.bFormat = false;
            if (r == 0 && layout.subRows == 2 && column.covers) {
                cell.bCover = true;
                cell.nCoverRows = 1;
                cell.nCoverCols = 0;
            }
            ApplyExtra(layout.extras[c], cell, r, static_cast<int>(c));
        }
    }
    grid.ApplyGridBodyInfo(0, -1, false);

    if (type <= kBizGridSettledPositions) {
        grid.SetSelectionNone();
    }
    // Puts back the state found at the start instead of simply unlocking, so a caller that had
    // already locked the grid keeps its lock.
    grid.lockUpdate(wasLocked);
}

// Writes one relay order starting at the given grid row; each text brings its own row offset and
// column. A negative row is refused up front, since the cast to unsigned would turn it into a huge
// index.
void SetRelayOrderDataToGridRow(CKXGrid& grid, int32_t row, const CRelayOrderInfo* relay,
                                const std::string&) {
    if (relay == nullptr || row < 0) {
        return;
    }
    // Stays null when there is no order manager. The row texts are still built then, from the
    // relay order and a null order.
    const COrderInfo* order = nullptr;
    if (COrderInfoManager::m_pOrderInfoManager != nullptr) {
        order = COrderInfoManager::m_pOrderInfoManager->FindOrderInfo(relay->cOrderId);
    }
    for (const RelayOrderCellText& cell : RelayOrderRowTexts(*relay, order)) {
        grid.SetCellValue(static_cast<uint32_t>(row + cell.rowOffset),
                          static_cast<uint32_t>(cell.col), cell.text, false, true, true);
    }
}
