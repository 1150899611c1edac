/*
 * Copies a registered order of up to three legs field by field into the order-info form, turning
 * some texts into numbers and joining each expiry date and time.
 */
#include "KXBizManager/submit/OrderRegisterCopy.h"

#include "format/model/NumberText.h"

// Does nothing if either pointer is null. Fields of the target that are not assigned here keep
// their earlier values.
void FromOrderRegisterToOrderInfo(CLinkOrderInfo* target, const CLinkRegisterOrderInfo* source) {
    if (target == nullptr || source == nullptr) {
        return;
    }
    CLinkOrderInfo& to = *target;
    const CLinkRegisterOrderInfo& from = *source;
    to.compositeType = from.compositeType;
    to.currencyPair = from.currencyPair;
    to.buySellType = from.buySellType;
    to.isCloseOrder = from.isCloseOrder;
    to.orderType = from.orderType;
    to.orderPrice = from.orderPrice;
    // The first leg keeps its price and quantity both as text and as numbers; the later legs keep
    // the price as text and the quantity only as a number.
    to.orderPriceValue = bizfmt::ReadDouble(from.orderPrice);
    to.orderAmount = from.orderQty;
    to.orderAmountValue = bizfmt::ReadInt32(from.orderQty);
    to.trailFlg = from.trailFlg;
    to.trailDistance = from.trailDistance;
    to.triggerPrice = from.triggerPrice;
    // Date and time are joined without a separator: "20300131" and "0930" become "203001310930".
    to.expirationDatetime = from.expirationYmd + from.expirationHm;
    to.expirationType = from.expirationType;
    to.parentOrderId = from.parentOrderId;

    to.buySellType2 = from.buySellType2;
    to.leg2Text3 = from.legOption2;
    to.orderType2 = from.orderType2;
    to.triggerPrice2 = from.triggerPrice2;
    to.orderPrice2 = from.orderPrice2;
    to.orderQty2 = bizfmt::ReadInt32(from.orderQty2);
    to.expirationDatetime2 = from.expirationYmd2 + from.expirationHm2;
    to.expirationType2 = from.expirationType2;

    to.buySellType3 = from.buySellType3;
    to.leg3Text3 = from.legOption3;
    to.orderType3 = from.orderType3;
    to.triggerPrice3 = from.triggerPrice3;
    to.orderPrice3 = from.orderPrice3;
    to.orderQty3 = bizfmt::ReadInt32(from.orderQty3);
    to.expirationDatetime3 = from.expirationYmd3 + from.expirationHm3;
    to.expirationType3 = from.expirationType3;

    to.spareText1.assign(1, '0');  // GCC 12 warns falsely (-Wrestrict) on = "0" here
}
