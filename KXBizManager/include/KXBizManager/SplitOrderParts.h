#pragma once
// How an order above the product's maximum order quantity is cut into parts, and how a part's
// answer finds its part again.
//
// A new order becomes parts of `max` lots and one last part of the rest. A closing order deals
// its close conditions, in list order, into parts of at most `max` lots: a condition that does
// not fit the open part is cut, its rest opening the next part (as often as needed, so a position
// larger than twice the maximum still gives parts of at most `max`).
//
// Answers of the parts are matched by the part's index, carried as the request's context
// together with an epoch that a new submit bumps, so two parts of the same quantity never take
// each other's answer and a late answer of an earlier split order never lands on a part of the
// current one.

#include <cstdint>
#include <vector>

#include "KXBizManager/CCloseCondition.h"

static_assert(sizeof(void*) == 8, "split contexts pack an epoch and an index into a pointer");

#pragma GCC visibility push(default)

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

// The request context of part `index` of submit `epoch` (never null), and its reading back.
// Only the low 31 bits of the epoch are carried. A context that was not made here (null: a
// single order or a price request) reads as none.
void* MakeSplitContext(uint32_t epoch, uint32_t index);
struct SplitContext {
    bool valid = false;
    uint32_t epoch = 0;  // low 31 bits
    uint32_t index = 0;
};
SplitContext ReadSplitContext(const void* context);

#pragma GCC visibility pop
