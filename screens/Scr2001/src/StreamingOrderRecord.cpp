/*
 * Writes a streaming order's texts into the order record, checks them, and decides whether a price
 * button may be used. The check reads the record and not the form input, so
 * FillStreamingOrderFields has to run first.
 */
#include "StreamingOrderRecord.h"

#include <cstdlib>

#include "KXBizManager/checks/OrderInputChecks.h"
#include "KXBizManager/master/MasterInfo.h"
#include "KXBizManager/records/CLinkRegisterOrderInfo.h"

void FillStreamingOrderFields(const StreamingOrderInput& input, CLinkRegisterOrderInfo& record) {
    // Has to come first, as it would wipe the texts written below.
    record.ClearAll();
    record.currencyPair = input.currencyPair;
    record.compositeType = "0";
    record.orderType = "3";
    record.buySellType = input.side;
    record.orderPrice = input.price;
    record.orderQty = input.quantity;
    record.expirationType = "0";
    record.trailFlg.clear();
    record.trailDistance = "0";
    record.spareText5 = input.slippage;
    if (input.newSettle == 0) {
        record.isCloseOrder = "0";
    } else if (input.newSettle == 1) {
        record.isCloseOrder = "1";
    } else {
        // Left empty when neither choice was made, so that the check can report the missing
        // choice.
        record.isCloseOrder.clear();
    }
}

StreamingCheckResult CheckStreamingOrderInput(const CLinkRegisterOrderInfo& record,
                                              bool autoNetting) {
    StreamingCheckResult result;
    result.message += CheckInputValueExist("", "商品", record.currencyPair);
    if (!autoNetting) {
        const std::string text = InputCheckValueS(0, "新規決済", record.isCloseOrder, "", "");
        result.newSettleError = !text.empty();
        result.message += text;
    }
    // Each quantity check runs only when the one before found nothing, so at most one quantity
    // message appears and atoi sees only a text that passed the first check.
    std::string quantity = InputCheckValueS(0, "数量", record.orderQty, "", "");
    if (quantity.empty()) {
        const int qty = std::atoi(record.orderQty.c_str());
        quantity = CheckQtyValueN("数量", qty);
        if (quantity.empty()) {
            quantity = CheckQtyLimit("", record.currencyPair, "数量", qty);
        }
    }
    result.quantityError = !quantity.empty();
    result.message += quantity;
    // An earlier fault skips this check, so the allowance is compared only once the product and
    // quantity are known to be good.
    if (result.message.empty()) {
        result.message =
            CheckPriceLimitS("許容値", record.currencyPair, record.orderPrice, record.spareText5);
    }
    return result;
}

std::string StreamingSlippageAllowance(const tagMASTER_INFO& master) {
    return master.slippageAllowance;
}

bool IsStreamingPriceUsable(const std::string& price) {
    // atof returns 0 for text that is not a number, so "0.000" and "--" are both unusable, while
    // "149.966" is usable.
    return !price.empty() && std::atof(price.c_str()) != 0.0;
}

bool StreamingButtonEnabledAfterPrice(bool enabled, const std::string& price, bool locked,
                                      bool allowed) {
    // Tested before the price, so even an empty price leaves the button as it was while locked.
    // Once unlocked, the old state no longer matters: a usable price on an allowed side enables a
    // disabled button.
    if (locked) {
        return enabled;
    }
    if (!IsStreamingPriceUsable(price)) {
        return false;
    }
    return allowed;
}
