/*
 * Turns one reply entry into a COrderInfo and a COrderInfo into the texts of its two grid rows.
 * ReadInquiryOrder runs first: it copies the codes as they come and formats prices and amounts by
 * currency pair. DroppedByNewSettle and ClearMarketPrice then work on that record, and
 * InquiryOrderTexts turns it into display text, looking codes up in the master data. Nothing is
 * kept between calls, so the result depends on the record and the master data alone.
 */
#include "InquiryOrderRows.h"

#include <cstdlib>

#include "KXBizManager/format/RateFormat.h"
#include "KXBizManager/master/MasterDataLookup.h"
#include "KXBizManager/ordergroups/OrderGroups.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/text/KXCommonUtil.h"

namespace inquiryorders {

namespace {

std::string Field(const kxl::RecordData& entry, const char* name) {
    return GetStringValue(entry, name, true);
}

// "YYYY/MM/DD hh:mm:ss" with the time on a line of its own.
std::string TwoLineDateTime(const std::string& value) {
    std::string text = GetDateTimeString(value);
    // The date part is 10 characters, so the break goes in right behind it. A date without a time,
    // or an empty text, is not longer than 10 and stays on one line.
    if (text.size() > 10)
        text.insert(10, "\n");
    return text;
}

bool IsZero(const std::string& text) {
    // strtod gives 0 for an empty or non-numeric text too, so a missing price counts as zero and
    // ends up as "-" in the rows.
    return std::strtod(text.c_str(), nullptr) == 0;
}

}  // namespace

COrderInfo ReadInquiryOrder(const kxl::RecordData& entry) {
    COrderInfo o;
    o.cOrderId = Field(entry, "cOrderId");
    o.orderStatusType = Field(entry, "orderStatusType");
    o.cancelReasonType = Field(entry, "cancelReasonType");
    o.compositeType = Field(entry, "compositeType");
    o.currencyPair = Field(entry, "currencyPair");
    o.buySellType = Field(entry, "buySellType");
    o.isFifo = Field(entry, "isFifo");
    // A FIFO order carries "-" instead of a new/settle code, so it cannot pass the isCloseOrder ==
    // "1" test for the counterpart button further down.
    o.isCloseOrder = o.isFifo == "1" ? std::string("-") : Field(entry, "isCloseOrder");
    o.orderType = Field(entry, "orderType");
    o.trailStatusType = Field(entry, "trailStatusType");
    o.trailType = Field(entry, "trailType");
    o.expirationType = Field(entry, "expirationType");
    o.parentOrderId = Field(entry, "parentOrderId");
    o.ocoOrderId = Field(entry, "ocoOrderId");
    o.specialExecutionOrderType = Field(entry, "specialExecutionOrderType");
    o.cRelayOrderId = Field(entry, "cRelayOrderId");
    const tagMASTER_INFO* info = MasterDataLookup().FindCurrencyInfo(o.currencyPair);
    // An unknown pair gives a null info; the fallback decimals keep its prices readable instead of
    // dereferencing null.
    const std::string format =
        MakePriceFormat(info != nullptr ? info->priceDecimals : kUnknownProductDecimals);
    o.orderPrice = GetRateFormatData(format, Field(entry, "orderPrice"));
    // Parsed from the formatted text, not from the raw field, so the number has the same decimals
    // as the text on screen.
    o.orderPriceValue = std::strtod(o.orderPrice.c_str(), nullptr);
    o.trailStartPrice = GetRateFormatData(format, Field(entry, "trailStartPrice"));
    o.trailDistance = GetRateFormatData(format, Field(entry, "trailDistance"));
    o.triggerPrice = GetRateFormatData(format, Field(entry, "triggerPrice"));
    o.executionPrice = GetRateFormatData(format, Field(entry, "executionPrice"));
    o.orderAmount = CalcOrderQty(o.currencyPair, Field(entry, "orderAmount"));
    o.orderAmountValue = std::atoi(o.orderAmount.c_str());
    o.executionAmount = CalcOrderQty(o.currencyPair, Field(entry, "executionAmount"));
    o.expirationDatetime = TwoLineDateTime(Field(entry, "expirationDatetime"));
    o.orderDatetime = TwoLineDateTime(Field(entry, "orderDatetime"));
    return o;
}

bool DroppedByNewSettle(const COrderInfo& order, const std::string& newSettleCode) {
    // isFifo has to be exactly "0" for a drop. With filter "1", an order with isFifo "0" and
    // isCloseOrder "0" goes; the same order with an empty isFifo stays.
    return !newSettleCode.empty() && order.isFifo == "0" && order.isCloseOrder != newSettleCode;
}

void ClearMarketPrice(COrderInfo& order) {
    if (IsMarketOrder(order)) {
        order.orderPrice.clear();
        order.orderPriceValue = 0;
    }
}

InquiryRowTexts InquiryOrderTexts(const COrderInfo& o) {
    const IMasterDataLookup& codes = MasterDataLookup();
    InquiryRowTexts rows;
    auto& top = rows[0];
    auto& bottom = rows[1];
    const auto dashIfZero = [](const std::string& text) {
        return IsZero(text) ? std::string("-") : text;
    };
    const auto dashIfEmpty = [](const std::string& text) {
        return text.empty() ? std::string("-") : text;
    };
    top[kColState] = OrderStateText(o);
    top[kColMethod] = OrderMethodText(o);
    top[kColPair] = o.currencyPair;
    top[kColSide] = codes.CodeToStr("売買", o.buySellType);
    top[kColNewSettle] = codes.CodeToStr("新規決済", o.isCloseOrder);
    top[kColCondition] = o.specialExecutionOrderType == "1" || o.specialExecutionOrderType == "2"
                             ? std::string("-")
                             : codes.CodeToStr("執行条件", o.orderType);
    // No price of its own: a market order, and an order the gateway sends with price 0 (a stop
    // order has only its trigger price).
    top[kColPrice] =
        o.orderPrice.empty() || IsMarketOrder(o) ? std::string("-") : dashIfZero(o.orderPrice);
    bottom[kColPrice] = dashIfEmpty(o.orderAmount);
    top[kColTrail] = dashIfZero(o.trailStartPrice);
    bottom[kColTrail] = dashIfZero(o.trailDistance);
    top[kColTrigger] = dashIfZero(o.triggerPrice);
    // Type "3" shows the order's own expiry date and time, on two lines; other types show the name
    // of their code.
    top[kColExpiry] = o.expirationType == "3" ? o.expirationDatetime
                                              : codes.CodeToStr("有効期限", o.expirationType);
    top[kColExecution] = dashIfZero(o.executionPrice);
    bottom[kColExecution] = dashIfEmpty(o.executionAmount);
    top[kColOrderTime] = o.orderDatetime;
    top[kColOrderNo] = o.cOrderId;
    top[kColHistory] = kShowText;
    // The contracts of a settling order, but not of a second-stage order that is working,
    // cancelled or being changed (nothing of it has settled).
    const bool secondStage =
        o.compositeType == "2" || o.compositeType == "6" || o.compositeType == "7";
    const bool unsettled =
        o.orderStatusType == "0" || o.orderStatusType == "2" || o.orderStatusType == "4";
    // Example: a settling order of composite type "2" in status "0" gets no text, and in status
    // "3" it gets the show text. The grid's button condition and the click handler both read this
    // cell.
    top[kColCounterpartFlag] =
        o.isCloseOrder == "1" && !(secondStage && unsettled) ? std::string(kShowText) : "";
    // Button text and relay ID are written together, so a row that offers the button also has the
    // ID its click needs. Status "2" and "3" get neither.
    if (!o.cRelayOrderId.empty() && o.cRelayOrderId != "-" && o.orderStatusType != "2" &&
        o.orderStatusType != "3") {
        top[kColRelay] = kShowText;
        top[kColRelayId] = o.cRelayOrderId;
    }
    return rows;
}

}  // namespace inquiryorders
