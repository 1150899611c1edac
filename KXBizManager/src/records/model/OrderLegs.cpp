/*
 * Maps a leg number to the matching fields of a linked order block. LegOf reads legs 1 to 3,
 * SetLeg writes legs 2 and 3, and SetActionOrder writes the first leg into the base order fields.
 * SetActionOrder clears the block, so it has to run before SetLeg or the other legs are lost.
 */
#include "KXBizManager/records/OrderLegs.h"

#include <cstdlib>

// A leg number outside 1 to 3 returns a default-built OrderLeg.
OrderLeg LegOf(const CLinkOrderInfo& block, int32_t leg) {
    OrderLeg out;
    if (leg == 1) {
        // The values are matched by position, so their order here must follow the member order of
        // OrderLeg in all three branches.
        out = {block.cOrderId,      block.orderDatetime,    block.buySellType,
               block.isCloseOrder,  block.orderType,        block.triggerPrice,
               block.orderPrice,    block.orderAmountValue, block.expirationDatetime,
               block.expirationType};
    } else if (leg == 2) {
        out = {block.leg2Text1,           block.leg2Text2,      block.buySellType2, block.leg2Text3,
               block.orderType2,          block.triggerPrice2,  block.orderPrice2,  block.orderQty2,
               block.expirationDatetime2, block.expirationType2};
    } else if (leg == 3) {
        out = {block.leg3Text1,           block.leg3Text2,      block.buySellType3, block.leg3Text3,
               block.orderType3,          block.triggerPrice3,  block.orderPrice3,  block.orderQty3,
               block.expirationDatetime3, block.expirationType3};
    }
    return out;
}

// Leg 1 or an unknown number changes nothing.
void SetLeg(CLinkOrderInfo& block, int32_t leg, const COrderInfo& order) {
    // The quantity is parsed from the amount text, not taken from orderAmountValue; atoi turns
    // "12" into 12 and an empty text into 0.
    const int32_t lots = std::atoi(order.orderAmount.c_str());
    if (leg == 2) {
        block.leg2Text1 = order.cOrderId;
        block.leg2Text2 = order.orderDatetime;
        block.buySellType2 = order.buySellType;
        block.leg2Text3 = order.isCloseOrder;
        block.orderType2 = order.orderType;
        block.triggerPrice2 = order.triggerPrice;
        block.orderPrice2 = order.orderPrice;
        block.orderQty2 = lots;
        block.expirationDatetime2 = order.expirationDatetime;
        block.expirationType2 = order.expirationType;
    } else if (leg == 3) {
        block.leg3Text1 = order.cOrderId;
        block.leg3Text2 = order.orderDatetime;
        block.buySellType3 = order.buySellType;
        block.leg3Text3 = order.isCloseOrder;
        block.orderType3 = order.orderType;
        block.triggerPrice3 = order.triggerPrice;
        block.orderPrice3 = order.orderPrice;
        block.orderQty3 = lots;
        block.expirationDatetime3 = order.expirationDatetime;
        block.expirationType3 = order.expirationType;
    }
}

void SetActionOrder(CLinkOrderInfo& block, const COrderInfo& order) {
    // Clearing first empties base fields that are not copied below, such as executionPrice and
    // isFifo, and drops old closing conditions. The order must therefore not be the block itself,
    // since its values would be gone before they are read.
    block.Clear();
    block.cOrderId = order.cOrderId;
    block.version = order.version;
    block.orderStatusType = order.orderStatusType;
    block.compositeType = order.compositeType;
    block.currencyPair = order.currencyPair;
    block.buySellType = order.buySellType;
    block.isCloseOrder = order.isCloseOrder;
    block.orderType = order.orderType;
    block.orderPrice = order.orderPrice;
    block.orderPriceValue = order.orderPriceValue;
    block.orderAmount = order.orderAmount;
    // Derived from the text as in SetLeg, while orderPriceValue above is copied as a number.
    block.orderAmountValue = std::atoi(order.orderAmount.c_str());
    block.trailStartPrice = order.trailStartPrice;
    block.trailDistance = order.trailDistance;
    block.triggerPrice = order.triggerPrice;
    block.expirationDatetime = order.expirationDatetime;
    block.expirationType = order.expirationType;
    block.executionAmount = order.executionAmount;
    block.orderDatetime = order.orderDatetime;
    block.parentOrderId = order.parentOrderId;
}
