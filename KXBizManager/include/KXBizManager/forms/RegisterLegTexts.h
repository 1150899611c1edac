#pragma once
// One leg of a new order's register block as the order confirmations show it: the side (with
// its colour, 181 buy and 182 sell), new or settle, the execution condition, the trigger price
// and price in the pair's price format (toViewPrice, no separators), the quantity in lots with
// "枚" and the expiry (toViewYuukokigen). Leg 0 is the first-leg fields with the first
// new/settle code, leg 1 the second-leg fields with the second code, leg 2 the third. Codes are
// the master data's texts (MasterDataLookup.h). Plain logic, UI thread like the lookup.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <string>

#include "KXBizManager/records/CLinkRegisterOrderInfo.h"

#pragma GCC visibility push(default)

inline constexpr int kBuySideColor = 181;
inline constexpr int kSellSideColor = 182;

struct RegisterLegTexts {
    std::string side;
    int sideColor = -1;  // -1: the value colour
    std::string newSettle;
    std::string condition;
    std::string trigger;
    std::string price;
    std::string quantity;
    std::string expiry;
};

// The texts of the leg (0, 1 or 2; another leg gives empty texts).
RegisterLegTexts RegisterLegTextsOf(const CLinkRegisterOrderInfo& block, int leg,
                                    const std::string& priceFormat);

#pragma GCC visibility pop
