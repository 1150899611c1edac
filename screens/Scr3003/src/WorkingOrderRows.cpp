/*
 * Turns one working order into display texts and button flags. PrepareWorkingOrder edits the order
 * in place and should run first; MakeWorkingOrderRow only reads it, so a cleared market price
 * comes out as "-". Cells that get no text stay empty, and the flag cells are filled only when
 * their button is offered.
 */
#include "WorkingOrderRows.h"

#include <cstdlib>

#include "KXBizManager/checks/OrderDisplayFormat.h"
#include "KXBizManager/master/MasterDataLookup.h"
#include "KXBizManager/ordergroups/OrderGroups.h"

namespace {

std::string CodeText3003(const char* group, const std::string& code) {
    return MasterDataLookup().CodeToStr(group, code);
}

double NumberOf(const std::string& text) {
    return std::strtod(text.c_str(), nullptr);
}

// The text, or "-" when it reads as the number 0 (or as no number).
std::string DashWhenZero(const std::string& text) {
    // strtod reads a leading number and gives 0 for empty or non-numeric text, so "0.000", "" and
    // "-" all become "-", while "149.300" is kept as written.
    return NumberOf(text) == 0.0 ? std::string("-") : text;
}

}  // namespace

void PrepareWorkingOrder(COrderInfo& order) {
    if (IsMarketOrder(order)) {
        order.orderPrice.clear();
        order.orderPriceValue = 0;
    }
    // The size check matters: resize on a shorter text would pad it with NUL characters.
    if (order.orderDatetime.size() > 14)
        order.orderDatetime.resize(14);
}

WorkingOrderRow MakeWorkingOrderRow(const COrderInfo& order, bool groupHead) {
    WorkingOrderRow row;
    auto& r1 = row.first;
    auto& r2 = row.second;
    r1[workingorder::kColState] = OrderStateText(order);
    r2[workingorder::kColState] = OrderMethodText(order);
    r1[workingorder::kColPair] = order.currencyPair;
    r1[workingorder::kColSide] = CodeText3003("売買", order.buySellType);
    std::string newSettle = CodeText3003("新規決済", order.isCloseOrder);
    r1[workingorder::kColNewSettle] = newSettle.empty() ? std::string("-") : newSettle;
    const bool special =
        order.specialExecutionOrderType == "1" || order.specialExecutionOrderType == "2";
    r1[workingorder::kColCondition] =
        special ? std::string("-") : CodeText3003("執行条件", order.orderType);
    r1[workingorder::kColPrice] = DashWhenZero(order.orderPrice);
    r2[workingorder::kColPrice] = order.orderAmount;
    // The start price appears only once the trail has started; until then the cell shows "-" even
    // if a price is set.
    r1[workingorder::kColTrail] =
        order.isTrailStarted == "1" && NumberOf(order.trailStartPrice) != 0.0
            ? order.trailStartPrice
            : std::string("-");
    r2[workingorder::kColTrail] = DashWhenZero(order.trailDistance);
    r1[workingorder::kColTrigger] = DashWhenZero(order.triggerPrice);
    r1[workingorder::kColExpiry] = toViewYuukokigen(order.expirationType, order.expirationDatetime);
    r1[workingorder::kColExecuted] = order.executionAmount;
    r1[workingorder::kColOrderTime] = toViewDate(order.orderDatetime.substr(0, 14));
    r1[workingorder::kColOrderNo] = order.cOrderId;

    row.historyButton = !order.cOrderId.empty();
    if (row.historyButton)
        r1[workingorder::kColHistoryFlag] = "1";
    row.relayButton = !order.cRelayOrderId.empty() && order.cRelayOrderId != "-";
    if (row.relayButton)
        r1[workingorder::kColRelayFlag] = "1";
    row.cancelButton = order.isCancelable == "1";
    if (row.cancelButton)
        r1[workingorder::kColCancelFlag] = "1";
    row.counterpartButton = order.isCloseOrder == "1" && groupHead;
    // This flag cell carries the new/settle text instead of "1", so that column must be filled
    // earlier; its "-" fallback keeps the flag non-empty.
    if (row.counterpartButton)
        r1[workingorder::kColCounterpartFlag] = r1[workingorder::kColNewSettle];
    // Only "0" withdraws the change button, so an empty value keeps it, whereas cancel needs
    // exactly "1".
    row.changeButton = order.isChangeable != "0";
    return row;
}
