#pragma once
// The order record of a just-submitted order, made from the parameter block the order screen
// sent, so the receipt and list screens can show it before the order list comes back.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include "KXBizManager/records/CLinkOrderInfo.h"
#include "KXBizManager/records/CLinkRegisterOrderInfo.h"

#pragma GCC visibility push(default)

// Copies the block's order fields into the link order; every other field of the target keeps
// its value. orderQty becomes orderAmount and, read as an integer, orderAmountValue; orderPrice
// also becomes orderPriceValue; each leg's expiry date and time are joined into its expiry
// date-time; spareText1 becomes "0". Null arguments do nothing.
void FromOrderRegisterToOrderInfo(CLinkOrderInfo* target, const CLinkRegisterOrderInfo* source);

#pragma GCC visibility pop
