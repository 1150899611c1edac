#pragma once
// How an order above the product's maximum order quantity is cut into parts.
//
// A new order becomes parts of `max` lots and one last part of the rest. A closing order deals
// its close conditions, in list order, into parts of at most `max` lots: a condition that does
// not fit the open part is cut, its rest opening the next part (as often as needed, so a position
// larger than twice the maximum still gives parts of at most `max`).
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <vector>

#include "KXBizManager/records/CCloseCondition.h"

#pragma GCC visibility push(default)

// The result texts of a split-order part (read by the mass-order result screen "2035"): the
// part's spareText3 and spareText4 hold them, empty while the part is unanswered.
inline constexpr const char* kSplitResultSuccess = "成功";
inline constexpr const char* kSplitResultFailure = "失敗";
inline constexpr const char* kSplitResultUnknown = "不明";

struct SplitPart {
    int32_t quantity = 0;                    // lots
    std::vector<CCloseCondition> closeList;  // closing orders only
};

// Quantities of the parts of a new order: max, max, ..., then total mod max when above 0.
// Empty for a total or maximum below 1.
std::vector<int32_t> SplitNewOrderQuantities(int32_t total, int32_t max);

// Parts of a closing order from its close conditions (null entries and quantities below 1
// skipped). Each copy keeps every field of its condition (contract id, sub number, version,
// execution date-time, side, execution price, ...); its closeQty is the lots this part closes.
// Empty for a maximum below 1.
std::vector<SplitPart> SplitCloseConditions(const CloseConditionList& conditions, int32_t max);

#pragma GCC visibility pop
