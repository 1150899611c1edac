/*
 * Turns order records into display text in a grid, giving each list entry two rows: entry i fills
 * rows 2i and 2i+1. Codes become words through the master data, and zero prices or distances
 * become a dash. The cancel list also joins its button and result cells over the rows of a group
 * and reports the group heads to the caller, while the batch list puts two further legs beside
 * each order. Both expect a grid already set up with enough rows and skip null entries, whose rows
 * then stay unwritten.
 */
#include "MassOrderTables.h"

#include <algorithm>
#include <cstdlib>

#include "KXBizManager/checks/OrderDisplayFormat.h"
#include "KXBizManager/format/RateFormat.h"
#include "KXBizManager/master/MasterDataLookup.h"
#include "KXBizManager/records/CLinkOrderInfo.h"
#include "KXBizManager/records/COrderInfo.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "MassCancelGroups.h"
#include "platform/grid/GridCore.h"

namespace masscancel {

namespace {

// The form's cancel layout marks columns 9 and 10 as not shown; their cells are still written and
// can be read back.
constexpr uint32_t kColButton = 8;
constexpr uint32_t kColResult = 9;
constexpr uint32_t kColKind = 10;

std::string Code(const std::string& group, const std::string& code) {
    return MasterDataLookup().CodeToStr(group, code);
}

// atof gives 0 for text it can't read as a number, so "", "abc" and "0.000" all count as zero,
// while "149.500" does not.
bool IsZero(const std::string& text) {
    return std::atof(text.c_str()) == 0;
}

std::string OrDash(const std::string& text) {
    return IsZero(text) ? "-" : text;
}

// The zero test comes first, so an empty or zero price never reaches the formatter. For USD/JPY
// "149.5" comes out as "149.500".
std::string Price(const std::string& format, const std::string& text) {
    return IsZero(text) ? "-" : GetRateFormatData(format, text);
}

}  // namespace

// Entries are added to `heads` without clearing it, so the caller empties it first. The map keeps
// the record pointers, which must outlive it.
void FillAllOrderTable(CKXGrid& grid, const std::vector<const COrderInfo*>& orders,
                       std::map<std::string, const COrderInfo*>& heads) {
    const std::vector<GroupRow> groups = GroupRows(orders);
    // The row count is raised to at least 1 before the subtraction, because -1 cast to unsigned
    // would become a huge row number. Twelve body rows give 11.
    const auto lastRow = static_cast<uint32_t>(std::max(grid.GetBodyRows(), 1) - 1);
    for (size_t i = 0; i < orders.size(); ++i) {
        const COrderInfo* order = orders[i];
        // Skipping keeps the index running, so later orders stay on their own rows and in step
        // with `groups`.
        if (order == nullptr)
            continue;
        const auto r = static_cast<uint32_t>(2 * i);
        const std::string newClose = Code("新規決済", order->isCloseOrder);
        grid.SetCellValue(r, 0, order->cOrderId);
        grid.SetCellValue(r, 1, toViewDate(order->orderDatetime));
        grid.SetCellValue(r, 2, Code("注文手法2", order->compositeType));
        grid.SetCellValue(r, 3, order->currencyPair);
        grid.SetCellValue(r + 1, 3, Code("売買", order->buySellType));
        grid.SetCellValue(r, 4, newClose);
        grid.SetCellValue(r + 1, 4, Code("執行条件", order->orderType));
        grid.SetCellValue(r, 5, OrDash(order->orderPrice));
        grid.SetCellValue(r + 1, 5, order->orderAmount);
        grid.SetCellValue(r, 6, OrDash(order->trailDistance));
        grid.SetCellValue(r + 1, 6, OrDash(order->triggerPrice));
        grid.SetCellValue(r, 7, toViewYuukokigen(order->expirationType, order->expirationDatetime));
        grid.SetCellValue(r, kColResult, order->spareText3);
        const GroupRow& group = groups[i];
        if (group.joinRows > 0) {
            // The head's button and result cover the whole group: the members' own two-row
            // joins go first.
            for (uint32_t k = 0; k < static_cast<uint32_t>(group.joinRows); k += 2) {
                // A group may reach past the grid's last row; the release stops there, and the
                // join below is cut at the same row.
                if (r + k > lastRow)
                    break;
                for (uint32_t col : {kColButton, kColResult})
                    grid.SetCoveredCells(r + k, col, r + k, col);
            }
            // A group of four rows headed at row 2 releases rows 2 and 4, then joins rows 2 to 5
            // (2 + 4 - 1).
            const uint32_t bottom =
                std::min(r + static_cast<uint32_t>(group.joinRows) - 1, lastRow);
            for (uint32_t col : {kColButton, kColResult})
                grid.SetCoveredCells(r, col, bottom, col);
        }
        // If two heads share an order number, the later one replaces the earlier.
        if (group.head)
            heads[order->cOrderId] = order;
        // Both conditions count: a head that opens a position gets the static cell too, and its
        // column 10 stays unwritten.
        if (order->isCloseOrder == "1" && group.head)
            grid.SetCellValue(r, kColKind, newClose);
        else
            grid.SetCellControl(static_cast<int>(r), static_cast<int>(kColButton),
                                platform::grid::kControlStatic);
    }
}

// Column 0 is not written here. The single format applies to the prices of every order and leg, so
// the caller picks one that suits the whole list.
void FillBatchTable(CKXGrid& grid, const std::vector<const CLinkOrderInfo*>& orders,
                    const std::string& format) {
    for (size_t i = 0; i < orders.size(); ++i) {
        const CLinkOrderInfo* order = orders[i];
        if (order == nullptr)
            continue;
        const auto r = static_cast<uint32_t>(2 * i);
        grid.SetCellValue(r, 1, Code("注文手法", order->compositeType));
        grid.SetCellValue(r, 2, order->currencyPair);
        grid.SetCellValue(r + 1, 2, Code("売買", order->buySellType));
        grid.SetCellValue(r, 3, Code("新規決済", order->isCloseOrder));
        grid.SetCellValue(r + 1, 3, Code("執行条件", order->orderType));
        grid.SetCellValue(r, 4, Price(format, order->orderPrice));
        grid.SetCellValue(r + 1, 4, std::to_string(order->orderAmountValue));
        grid.SetCellValue(r, 5, OrDash(order->trailDistance));
        grid.SetCellValue(r + 1, 5, Price(format, order->triggerPrice));
        // For order type "2" the expiry type is passed as "0" whatever the record holds; the date
        // is passed on unchanged.
        grid.SetCellValue(r, 6,
                          toViewYuukokigen(order->orderType == "2" ? "0" : order->expirationType,
                                           order->expirationDatetime));
        // Fills columns 7 to 12 of one row. The second leg takes the order's upper row and the
        // third its lower row, so both sit beside the main order. A leg left at quantity 0 with no
        // prices shows dashes in the price, quantity and trigger cells.
        const auto leg = [&](uint32_t row, const std::string& type, const std::string& side,
                             const std::string& price, int32_t qty, const std::string& trigger,
                             const std::string& expiryType, const std::string& expiry) {
            grid.SetCellValue(row, 7, Code("執行条件", type));
            grid.SetCellValue(row, 8, Code("売買", side));
            grid.SetCellValue(row, 9, Price(format, price));
            grid.SetCellValue(row, 10, qty == 0 ? std::string("-") : std::to_string(qty));
            grid.SetCellValue(row, 11, Price(format, trigger));
            grid.SetCellValue(row, 12, toViewYuukokigen(expiryType, expiry));
        };
        leg(r, order->orderType2, order->buySellType2, order->orderPrice2, order->orderQty2,
            order->triggerPrice2, order->expirationType2, order->expirationDatetime2);
        leg(r + 1, order->orderType3, order->buySellType3, order->orderPrice3, order->orderQty3,
            order->triggerPrice3, order->expirationType3, order->expirationDatetime3);
        grid.SetCellValue(r, 13, order->spareText3);
    }
}

}  // namespace masscancel
