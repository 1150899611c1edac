#include "WorkingOrderRows.h"

#include <cstdlib>

#include "KXBizManager/checks/OrderDisplayFormat.h"
#include "KXBizManager/master/MasterDataLookup.h"
#include "KXBizManager/ordergroups/OrderGroups.h"

namespace {

using namespace workingorder;

std::string CodeText(const char* group, const std::string& code) {
    return MasterDataLookup().CodeToStr(group, code);
}

double NumberOf(const std::string& text) {
    return std::strtod(text.c_str(), nullptr);
}

// The text, or "-" when it reads as the number 0 (or as no number).
std::string DashWhenZero(const std::string& text) {
    return NumberOf(text) == 0.0 ? std::string("-") : text;
}

}  // namespace

void PrepareWorkingOrder(COrderInfo& order) {
    if (IsMarketOrder(order)) {
        order.orderPrice.clear();
        order.orderPriceValue = 0;
    }
    if (order.orderDatetime.size() > 14)
        order.orderDatetime.resize(14);
}

WorkingOrderRow MakeWorkingOrderRow(const COrderInfo& order, bool groupHead) {
    WorkingOrderRow row;
    auto& r1 = row.first;
    auto& r2 = row.second;
    r1[kColState] = OrderStateText(order);
    r2[kColState] = OrderMethodText(order);
    r1[kColPair] = order.currencyPair;
    r1[kColSide] = CodeText("売買", order.buySellType);
    std::string newSettle = CodeText("新規決済", order.isCloseOrder);
    r1[kColNewSettle] = newSettle.empty() ? std::string("-") : newSettle;
    const bool special =
        order.specialExecutionOrderType == "1" || order.specialExecutionOrderType == "2";
    r1[kColCondition] = special ? std::string("-") : CodeText("執行条件", order.orderType);
    r1[kColPrice] = DashWhenZero(order.orderPrice);
    r2[kColPrice] = order.orderAmount;
    r1[kColTrail] = order.isTrailStarted == "1" && NumberOf(order.trailStartPrice) != 0.0
                        ? order.trailStartPrice
                        : std::string("-");
    r2[kColTrail] = DashWhenZero(order.trailDistance);
    r1[kColTrigger] = DashWhenZero(order.triggerPrice);
    r1[kColExpiry] = toViewYuukokigen(order.expirationType, order.expirationDatetime);
    r1[kColExecuted] = order.executionAmount;
    r1[kColOrderTime] = toViewDate(order.orderDatetime.substr(0, 14));
    r1[kColOrderNo] = order.cOrderId;

    row.historyButton = !order.cOrderId.empty();
    if (row.historyButton)
        r1[kColHistoryFlag] = "1";
    row.relayButton = !order.cRelayOrderId.empty() && order.cRelayOrderId != "-";
    if (row.relayButton)
        r1[kColRelayFlag] = "1";
    row.cancelButton = order.isCancelable == "1";
    if (row.cancelButton)
        r1[kColCancelFlag] = "1";
    row.counterpartButton = order.isCloseOrder == "1" && groupHead;
    if (row.counterpartButton)
        r1[kColCounterpartFlag] = r1[kColNewSettle];
    row.changeButton = order.isChangeable != "0";
    return row;
}
