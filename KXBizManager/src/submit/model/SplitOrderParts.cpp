/*
 * Splits quantities into parts of at most max, either as plain numbers or as lists of contracts to
 * close.
 */
#include "KXBizManager/submit/SplitOrderParts.h"

#include <algorithm>

std::vector<int32_t> SplitNewOrderQuantities(int32_t total, int32_t max) {
    std::vector<int32_t> parts;
    if (total < 1 || max < 1)
        return parts;
    // A total of 250 with max 100 gives 100, 100 and 50.
    for (int32_t left = total; left > 0; left -= std::min(left, max))
        parts.push_back(std::min(left, max));
    return parts;
}

namespace {

CCloseCondition CopyOf(const CCloseCondition& source, int32_t quantity) {
    CCloseCondition copy;
    // The base-class copy is called explicitly; version and the reduced quantity are then set
    // separately.
    static_cast<CClosePositionCondition&>(copy).DataCopy(source);
    copy.version = source.version;
    copy.closeQty = quantity;
    return copy;
}

}  // namespace

std::vector<SplitPart> SplitCloseConditions(const CloseConditionList& conditions, int32_t max) {
    std::vector<SplitPart> parts;
    if (max < 1)
        return parts;
    for (const auto& condition : conditions) {
        if (condition == nullptr || condition->closeQty < 1)
            continue;
        int32_t left = condition->closeQty;
        while (left > 0) {
            // A part is filled up before the next one starts, so one part may hold several
            // contracts and one contract may span parts. With max 100, quantities 150 and 70 give
            // 100, then 50 + 50, then 20.
            if (parts.empty() || parts.back().quantity >= max)
                parts.emplace_back();
            SplitPart& part = parts.back();
            const int32_t take = std::min(left, max - part.quantity);
            part.closeList.push_back(CopyOf(*condition, take));
            part.quantity += take;
            left -= take;
        }
    }
    return parts;
}
