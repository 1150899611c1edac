#pragma once
// The texts of one relay order in the two grid rows of the relay-leg list (BizGridLayouts.h),
// apart from the grid so they can be checked without a screen.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <string>
#include <vector>

#include "KXBizManager/records/COrderInfo.h"

#pragma GCC visibility push(default)

struct RelayOrderCellText {
    int32_t rowOffset = 0;  // 0: the record's first row, 1: its second
    int32_t col = 0;
    std::string text;
};

// The cells of a relay order. order is the working order with the relay order's cOrderId, or
// null (its expiry and acceptance time then show "-"). Codes are read through the master data
// lookup; a missing group or code shows "-".
std::vector<RelayOrderCellText> RelayOrderRowTexts(const CRelayOrderInfo& relay,
                                                   const COrderInfo* order);

#pragma GCC visibility pop
