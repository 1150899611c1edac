/*
 * Turns one relay order into the texts of a two-line list row. Each cell carries its line (0 or
 * 1), its column (0 to 7) and its text; codes go through the master data lookup to become display
 * text. The order behind the relay record is optional: when it is null, the expiry and order date
 * cells show "-".
 */
#include "KXBizManager/lists/RelayOrderRowText.h"

#include <cstdlib>

#include "KXBizManager/checks/OrderDisplayFormat.h"
#include "KXBizManager/master/MasterDataLookup.h"

std::vector<RelayOrderCellText> RelayOrderRowTexts(const CRelayOrderInfo& relay,
                                                   const COrderInfo* order) {
    const IMasterDataLookup& master = MasterDataLookup();
    const auto code = [&](const char* group, const std::string& key) {
        return master.CodeToStr(group, key);
    };
    std::string closeText = code("新規決済", relay.isCloseOrder);
    if (closeText.empty()) {
        closeText = "-";
    }
    // A price that reads as zero (or as no number at all) has no price to show.
    const bool noPrice = std::strtod(relay.orderPrice.c_str(), nullptr) == 0.0;
    // Columns 3, 5, 6 and 7 fill the upper line only. The order date uses at most the first 14
    // characters of its text; a shorter text is taken whole.
    return {
        {0, 0, code("注文種別", relay.orderStatusType)},
        {1, 0, relay.trailType.empty() ? code("注文手法2", relay.compositeType) : "トレール"},
        {0, 1, relay.currencyPair},
        {1, 1, code("売買", relay.buySellType)},
        {0, 2, closeText},
        {1, 2, code("執行条件", relay.orderType)},
        {0, 3, noPrice ? std::string("-") : relay.orderPrice},
        {0, 4, relay.orderAmount},
        {1, 4, relay.executionAmount},
        {0, 5, order ? toViewYuukokigen(order->expirationType, order->expirationDatetime) : "-"},
        {0, 6, order ? toViewDate(order->orderDatetime.substr(0, 14)) : "-"},
        {0, 7, relay.cOrderId},
    };
}
