/*
 * Picks the entries of one order out of a history reply and turns each into the texts of a grid
 * row. The work has two stages: ReadOrderStatusHistory copies the fields and formats the prices,
 * and StatusHistoryRowTexts later converts quantities, codes and times. Prices are therefore ready
 * in COrderStatus, while its quantities are still as received and must be converted just once.
 */
#include "OrderStatusHistory.h"

#include "KXBizManager/checks/OrderDisplayFormat.h"
#include "KXBizManager/format/RateFormat.h"
#include "KXBizManager/master/MasterDataLookup.h"
#include "KXBizManager/master/ProductMaster.h"
#include "KXBizManager/reply/ReplyList.h"
#include "KXBizManager/reply/ReplyStatus.h"

namespace {

std::string Formatted(const std::string& format, const std::string& value) {
    // The format is empty when the reply gave no order record to take a pair from; the price then
    // passes through unchanged.
    return format.empty() ? value : GetRateFormatData(format, value);
}

std::string Lots3016(const std::string& pair, const std::string& amount) {
    // "-" stands for no amount and cannot be converted as a number.
    return amount == "-" ? amount : CalcOrderQty(pair, amount);
}

}  // namespace

bool ReadOrderStatusHistory(const kxl::RecordData& reply, const std::string& cOrderId,
                            std::vector<COrderStatus>& history) {
    std::string format;
    if (const kxl::ListData* orders = ReplyListOf(reply, "orderHistoryInfoList")) {
        bool first = true;
        ForEachReplyRecord(*orders, [&](const kxl::RecordData& record) {
            // Only the first record decides the format; the flag makes the callback ignore the
            // later ones.
            if (first)
                format = PriceFormatOf(MasterDataLookup().FindCurrencyInfo(
                    GetStringValue(record, "currencyPair", true)));
            first = false;
        });
    }
    const kxl::ListData* entries = ReplyListOf(reply, "orderStatusHistList");
    // Leaves before the clear below, so the caller keeps the entries it already had.
    if (entries == nullptr)
        return false;
    history.clear();
    ForEachReplyRecord(*entries, [&](const kxl::RecordData& record) {
        const auto text = [&](const char* name) { return GetStringValue(record, name, false); };
        // This return skips one entry, not the whole read. If no entry matches, the history ends
        // up empty and the result is still true.
        if (text("COrderId") != cOrderId)
            return;
        COrderStatus e;
        e.cOrderId = text("COrderId");
        e.lastUpdateDatetime = text("lastUpdateDatetime");
        e.event = text("event");
        e.orderStatusType = text("orderStatusType");
        e.price = Formatted(format, text("price"));
        e.orderAmount = text("orderAmount");
        e.executionAmount = text("executionAmount");
        e.executionPrice = Formatted(format, text("executionPrice"));
        e.canceledAmount = text("canceledAmount");
        e.expirationType = text("expirationType");
        e.expirationDatetime = text("expirationDatetime");
        e.memo = text("memo");
        e.cancelReasonType = text("cancelReasonType");
        history.push_back(std::move(e));
    });
    return true;
}

std::string StatusHistoryTimeText(const std::string& t) {
    // A date needs eight characters. "20240131093005123" gives "2024/01/31 09:30:05.123" and its
    // first 14 digits give the same without ".123"; with 15 or 16 digits the surplus is dropped.
    if (t.size() <= 7)
        return t;
    std::string out = t.substr(0, 4) + "/" + t.substr(4, 2) + "/" + t.substr(6, 2);
    if (t.size() > 13)
        out += " " + t.substr(8, 2) + ":" + t.substr(10, 2) + ":" + t.substr(12, 2);
    if (t.size() == 17)
        out += "." + t.substr(14, 3);
    return out;
}

StatusHistoryRow StatusHistoryRowTexts(const COrderStatus& e, const std::string& pair) {
    const IMasterDataLookup& master = MasterDataLookup();
    // The order of these texts is the column order of the grid. Status "2" shows the cancel reason
    // in the state column instead of the status itself.
    return {
        StatusHistoryTimeText(e.lastUpdateDatetime),
        e.event,
        e.orderStatusType == "2" ? master.CodeToStr("取消理由タイプ", e.cancelReasonType)
                                 : master.CodeToStr("注文状況", e.orderStatusType),
        e.price,
        Lots3016(pair, e.orderAmount),
        Lots3016(pair, e.executionAmount),
        e.executionPrice,
        Lots3016(pair, e.canceledAmount),
        toViewYuukokigen(e.expirationType, e.expirationDatetime),
        e.memo,
    };
}
