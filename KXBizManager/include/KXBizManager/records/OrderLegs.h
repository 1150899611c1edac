#pragma once
// The legs of a composite order in a link block (CLinkOrderInfo): leg 1 is the block's order
// part, legs 2 and 3 the fields the block keeps for the second and third order. The cancel and
// change screens hand a composite order over this way and read it back leg by leg.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <string>

#include "KXBizManager/records/CLinkOrderInfo.h"
#include "KXBizManager/records/COrderInfo.h"

#pragma GCC visibility push(default)

struct OrderLeg {
    std::string cOrderId;
    std::string orderDatetime;
    std::string buySellType;
    std::string isCloseOrder;
    std::string orderType;
    std::string triggerPrice;
    std::string orderPrice;
    int32_t lots = 0;  // trading units
    std::string expirationDatetime;
    std::string expirationType;
};

// The leg (1, 2 or 3) of the block; an empty leg for any other number.
OrderLeg LegOf(const CLinkOrderInfo& block, int32_t leg);
// Copies an order of the list into leg 2 or 3 of the block (its order number, order time,
// side, new/close code, condition, trigger price, price, units from the order's amount text,
// expiry); nothing for another leg number.
void SetLeg(CLinkOrderInfo& block, int32_t leg, const COrderInfo& order);
// The order's fields that the working-order list hands over for a change or a cancel, copied
// into the block's order part after Clear (the integer units read from the amount text).
void SetActionOrder(CLinkOrderInfo& block, const COrderInfo& order);

#pragma GCC visibility pop
