/*
 * Passes the fields of a record, one by one, to a caller-supplied visitor as a name and a
 * reference, so one listing serves both writing and reading a whole record. There is one Visit
 * overload per record type, and overload resolution picks it from the static type of the record.
 * Records that extend another visit the base part first, then add their own fields. The names
 * serve as lookup keys, so they must be unique within a record, base part included. A field left
 * out of its list here is neither filled nor compared, so a new record field needs a line here
 * too.
 */
#pragma once
// Every field of the business records, visited by name, so tests can fill a record with values
// that tell target, source and default apart and compare whole records field by field.
// Lists that a record owns are left out: their ownership is tested on its own.

#include <cstdint>
#include <string>
#include <vector>

#include "KXBizManager/records/CCloseCondition.h"
#include "KXBizManager/records/CLinkOrderInfo.h"
#include "KXBizManager/records/CLinkRegisterOrderInfo.h"
#include "KXBizManager/records/COrderInfo.h"
#include "KXBizManager/records/CPositionData.h"

namespace recordtest {

// The visitor is called as v(name, field), and its overloads on the field type decide what
// happens. The record is taken by non-const reference because a visitor may write to the fields.
// This overload has to stand above the one for CLinkOrderInfo, which calls it for its base part.
template <class V>
void Visit(COrderInfo& r, V& v) {
    v("cOrderId", r.cOrderId);
    v("version", r.version);
    v("orderStatusType", r.orderStatusType);
    v("cancelReasonType", r.cancelReasonType);
    v("compositeType", r.compositeType);
    v("productId", r.productId);
    v("currencyPair", r.currencyPair);
    v("buySellType", r.buySellType);
    v("isCloseOrder", r.isCloseOrder);
    v("isFifo", r.isFifo);
    v("orderType", r.orderType);
    v("orderPrice", r.orderPrice);
    v("orderPriceValue", r.orderPriceValue);
    v("orderAmount", r.orderAmount);
    v("orderAmountValue", r.orderAmountValue);
    v("trailStatusType", r.trailStatusType);
    v("trailType", r.trailType);
    v("isTrailStarted", r.isTrailStarted);
    v("trailStartPrice", r.trailStartPrice);
    v("trailDistance", r.trailDistance);
    v("triggerPrice", r.triggerPrice);
    v("expirationDatetime", r.expirationDatetime);
    v("expirationType", r.expirationType);
    v("executionAmount", r.executionAmount);
    v("executionPrice", r.executionPrice);
    v("orderDatetime", r.orderDatetime);
    v("parentOrderId", r.parentOrderId);
    v("ocoOrderId", r.ocoOrderId);
    v("cRelayOrderId", r.cRelayOrderId);
    v("specialExecutionOrderType", r.specialExecutionOrderType);
    v("spareText1", r.spareText1);
    v("spareText2", r.spareText2);
    v("isChangeable", r.isChangeable);
    v("isCancelable", r.isCancelable);
    // A vector of plain pointers that the record only refers to, so it can be filled and compared
    // by address without touching ownership.
    v("relatedOrders", r.relatedOrders);
    v("spareText3", r.spareText3);
    v("spareText4", r.spareText4);
}

// Many names repeat those of COrderInfo, which does no harm because the two types are never dumped
// into the same map. This record holds no pointer list.
template <class V>
void Visit(CRelayOrderInfo& r, V& v) {
    v("relayFlg", r.relayFlg);
    v("searchRelayOrderId", r.searchRelayOrderId);
    v("cOrderId", r.cOrderId);
    v("orderStatusType", r.orderStatusType);
    v("compositeType", r.compositeType);
    v("currencyPair", r.currencyPair);
    v("buySellType", r.buySellType);
    v("isCloseOrder", r.isCloseOrder);
    v("isFifo", r.isFifo);
    v("orderType", r.orderType);
    v("orderPrice", r.orderPrice);
    v("orderPriceValue", r.orderPriceValue);
    v("orderAmount", r.orderAmount);
    v("orderAmountValue", r.orderAmountValue);
    v("trailType", r.trailType);
    v("executionAmount", r.executionAmount);
    v("childOrderId", r.childOrderId);
    v("parentContractId", r.parentContractId);
    v("parentContractIdSubNo", r.parentContractIdSubNo);
    v("parentOrderId", r.parentOrderId);
}

// The version is visited like the rest although DataCopy and Clear leave it alone: a rule that a
// field stays unchanged can only be checked if the field is in the list.
template <class V>
void Visit(CClosePositionCondition& r, V& v) {
    v("contractId", r.contractId);
    v("contractIdSubNo", r.contractIdSubNo);
    v("conditionValue1", r.conditionValue1);
    v("version", r.version);
    v("conditionText4", r.conditionText4);
    v("conditionText5", r.conditionText5);
    v("conditionValue2", r.conditionValue2);
    v("conditionLimit1", r.conditionLimit1);
    v("conditionLimit2", r.conditionLimit2);
    v("conditionLimit3", r.conditionLimit3);
    v("conditionText6", r.conditionText6);
    v("conditionPrice", r.conditionPrice);
}

template <class V>
void Visit(CCloseCondition& r, V& v) {
    // The cast picks the overload for the base type. Passing r as it is would select this same
    // overload again and recurse without end. The base overload must already be declared above
    // this one, or the call would not find it.
    Visit(static_cast<CClosePositionCondition&>(r), v);
    v("closeQty", r.closeQty);
    v("closeValue2", r.closeValue2);
    v("closeValue3", r.closeValue3);
}

// The longest list here: 37 fields from the order part and 22 of its own, 59 in all. The close
// conditions are held through owning pointers and so do not appear.
template <class V>
void Visit(CLinkOrderInfo& r, V& v) {
    // The base part comes first, so the numbering a counting visitor keeps runs on: the order part
    // takes positions 0 to 36 and trailFlg gets 37.
    Visit(static_cast<COrderInfo&>(r), v);
    v("trailFlg", r.trailFlg);
    v("leg2Text1", r.leg2Text1);
    v("leg2Text2", r.leg2Text2);
    v("buySellType2", r.buySellType2);
    v("leg2Text3", r.leg2Text3);
    v("orderType2", r.orderType2);
    v("triggerPrice2", r.triggerPrice2);
    v("orderPrice2", r.orderPrice2);
    v("orderQty2", r.orderQty2);
    v("expirationDatetime2", r.expirationDatetime2);
    v("expirationType2", r.expirationType2);
    v("leg3Text1", r.leg3Text1);
    v("leg3Text2", r.leg3Text2);
    v("buySellType3", r.buySellType3);
    v("leg3Text3", r.leg3Text3);
    v("orderType3", r.orderType3);
    v("triggerPrice3", r.triggerPrice3);
    v("orderPrice3", r.orderPrice3);
    v("orderQty3", r.orderQty3);
    v("expirationDatetime3", r.expirationDatetime3);
    v("expirationType3", r.expirationType3);
    v("linkFlag", r.linkFlag);
}

// The three legs repeat the same fields with the suffixes 2 and 3, which makes mixed-up legs the
// likely slip. Since the name goes along with the field, a text copied from the wrong leg shows:
// orderPrice3 would hold "S.orderPrice2" where "S.orderPrice3" is expected.
template <class V>
void Visit(CLinkRegisterOrderInfo& r, V& v) {
    v("currencyPair", r.currencyPair);
    v("compositeType", r.compositeType);
    v("orderType", r.orderType);
    v("buySellType", r.buySellType);
    v("triggerPrice", r.triggerPrice);
    v("orderPrice", r.orderPrice);
    v("orderQty", r.orderQty);
    v("expirationType", r.expirationType);
    v("expirationYmd", r.expirationYmd);
    v("expirationHm", r.expirationHm);
    v("orderType2", r.orderType2);
    v("buySellType2", r.buySellType2);
    v("triggerPrice2", r.triggerPrice2);
    v("orderPrice2", r.orderPrice2);
    v("orderQty2", r.orderQty2);
    v("expirationType2", r.expirationType2);
    v("expirationYmd2", r.expirationYmd2);
    v("expirationHm2", r.expirationHm2);
    v("orderType3", r.orderType3);
    v("buySellType3", r.buySellType3);
    v("triggerPrice3", r.triggerPrice3);
    v("orderPrice3", r.orderPrice3);
    v("orderQty3", r.orderQty3);
    v("expirationType3", r.expirationType3);
    v("expirationYmd3", r.expirationYmd3);
    v("expirationHm3", r.expirationHm3);
    v("trailFlg", r.trailFlg);
    v("trailDistance", r.trailDistance);
    v("spareText5", r.spareText5);
    v("isCloseOrder", r.isCloseOrder);
    v("legOption2", r.legOption2);
    v("legOption3", r.legOption3);
    v("parentOrderId", r.parentOrderId);
    v("tailText1", r.tailText1);
    v("tailText2", r.tailText2);
    v("tailText3", r.tailText3);
}

// Current and changed values stand in pairs, such as orderPrice and changeOrderPrice. Each has its
// own name and position, so a copy or reset that hits the wrong half of a pair is visible.
template <class V>
void Visit(CLinkModifyOrderInfo& r, V& v) {
    v("orderId", r.orderId);
    v("version", r.version);
    v("orderType", r.orderType);
    v("currencyPair", r.currencyPair);
    v("orderQty", r.orderQty);
    v("changeOrderQty", r.changeOrderQty);
    v("triggerPrice", r.triggerPrice);
    v("changeTriggerPrice", r.changeTriggerPrice);
    v("orderPrice", r.orderPrice);
    v("changeOrderPrice", r.changeOrderPrice);
    v("expirationType", r.expirationType);
    v("changeExpirationType", r.changeExpirationType);
    v("expirationYmd", r.expirationYmd);
    v("changeExpirationYmd", r.changeExpirationYmd);
    v("expirationHm", r.expirationHm);
    v("changeExpirationHm", r.changeExpirationHm);
    v("modifyTailText", r.modifyTailText);
}

// Positions in the list feed the numbers a counting visitor writes. A 32-bit field at position 8,
// where possibleOrderAmount stands, would get 108 in the target and 208 in the source. Reordering
// the lines therefore changes the values but not the outcome of a comparison.
template <class V>
void Visit(CPositionData& r, V& v) {
    v("cContractId", r.cContractId);
    v("cSubNo", r.cSubNo);
    v("executionDateTime", r.executionDateTime);
    v("version", r.version);
    v("productId", r.productId);
    v("currencyPair", r.currencyPair);
    v("buySellType", r.buySellType);
    v("noSettledAmount", r.noSettledAmount);
    v("possibleOrderAmount", r.possibleOrderAmount);
    v("executionPrice", r.executionPrice);
    v("executionPriceValue", r.executionPriceValue);
    v("quoteCurrency", r.quoteCurrency);
    v("conversionPriceToBaseCurrency", r.conversionPriceToBaseCurrency);
    v("conversionPriceDecimalToBaseCurrency", r.conversionPriceDecimalToBaseCurrency);
    v("baseSpotPl", r.baseSpotPl);
    v("baseSwapInterest", r.baseSwapInterest);
    v("valuationRate", r.valuationRate);
    v("positionSpareText", r.positionSpareText);
}

// Buy and sell figures stand at different positions, so swapped sides give different numbers: for
// 32-bit fields, buyAmount at position 5 would be 105 and sellAmount at position 10 would be 110.
template <class V>
void Visit(CPositionSumData& r, V& v) {
    v("currencyPair", r.currencyPair);
    v("valuationRate", r.valuationRate);
    v("quoteCurrency", r.quoteCurrency);
    v("conversionPriceToBaseCurrency", r.conversionPriceToBaseCurrency);
    v("conversionPriceDecimalToBaseCurrency", r.conversionPriceDecimalToBaseCurrency);
    v("buyAmount", r.buyAmount);
    v("buyPossibleAmount", r.buyPossibleAmount);
    v("buyAmountPriceSum", r.buyAmountPriceSum);
    v("buySpotPl", r.buySpotPl);
    v("buySwapInterest", r.buySwapInterest);
    v("sellAmount", r.sellAmount);
    v("sellPossibleAmount", r.sellPossibleAmount);
    v("sellAmountPriceSum", r.sellAmountPriceSum);
    v("sellSpotPl", r.sellSpotPl);
    v("sellSwapInterest", r.sellSwapInterest);
    v("totalAmount", r.totalAmount);
    v("totalSpotPl", r.totalSpotPl);
    v("totalSwapInterest", r.totalSwapInterest);
    // The two lists hold plain pointers to positions that belong to someone else, so they are
    // visited here, unlike the owning lists.
    v("buyPositions", r.buyPositions);
    v("sellPositions", r.sellPositions);
}

}  // namespace recordtest
