/*
 * Splits an order quantity, or a list of close conditions, into parts of at most a given maximum,
 * and packs an epoch and an index into one pointer-sized value that can be read back.
 */
#include "KXBizManager/SplitOrderParts.h"

#include <algorithm>

std::vector<int32_t> SplitNewOrderQuantities(int32_t total, int32_t max) {
    std::vector<int32_t> parts;
    if (total < 1 || max < 1)
        return parts;
    // A total of 25 with a max of 10 gives 10, 10 and 5.
    for (int32_t left = total; left > 0; left -= std::min(left, max))
        parts.push_back(std::min(left, max));
    return parts;
}

namespace {

CCloseCondition CopyOf(const CCloseCondition& source, int32_t quantity) {
    CCloseCondition copy;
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
            // A part is filled before the next one starts, so it can hold pieces of several
            // conditions. With a max of 10, quantities 7 and 8 give one part of 7 and 3 and
            // another of 5.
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

namespace {
// Bit 63 marks a split context, bits 32-62 the epoch, bits 0-31 the index.
constexpr uintptr_t kSplitTag = uintptr_t{1} << 63;
}  // namespace

void* MakeSplitContext(uint32_t epoch, uint32_t index) {
    // The epoch loses its top bit to make room for the tag, so compare a value read back only with
    // an epoch cut to 31 bits.
    const uintptr_t value = kSplitTag | (uintptr_t{epoch & 0x7FFFFFFFu} << 32) | index;
    return reinterpret_cast<void*>(value);
}

SplitContext ReadSplitContext(const void* context) {
    const auto value = reinterpret_cast<uintptr_t>(context);
    if ((value & kSplitTag) == 0)
        return {};
    return {true, static_cast<uint32_t>((value >> 32) & 0x7FFFFFFFu),
            static_cast<uint32_t>(value & 0xFFFFFFFFu)};
}
