#include "QuickSplitOrder.h"

#include <algorithm>

#include "KXBizManager/OrderRegisterCopy.h"

std::vector<int32_t> QuickSplitNewQuantities(int32_t total, int32_t max) {
    std::vector<int32_t> parts;
    if (total < 1 || max < 1)
        return parts;
    for (int32_t left = total; left > 0; left -= std::min(left, max))
        parts.push_back(std::min(left, max));
    return parts;
}

namespace {

CCloseCondition ConditionCopy(const CCloseCondition& source, int32_t quantity) {
    CCloseCondition copy;
    static_cast<CClosePositionCondition&>(copy).DataCopy(source);
    copy.version = source.version;
    copy.closeQty = quantity;
    return copy;
}

}  // namespace

std::vector<QuickClosePart> QuickSplitCloseConditions(
    const std::vector<CCloseCondition*>& conditions, int32_t max) {
    std::vector<QuickClosePart> parts;
    if (max < 1)
        return parts;
    for (const CCloseCondition* condition : conditions) {
        if (condition == nullptr || condition->closeQty < 1)
            continue;
        int32_t left = condition->closeQty;
        while (left > 0) {
            if (parts.empty() || parts.back().quantity >= max)
                parts.emplace_back();
            QuickClosePart& part = parts.back();
            const int32_t take = std::min(left, max - part.quantity);
            part.conditions.push_back(ConditionCopy(*condition, take));
            part.quantity += take;
            left -= take;
        }
    }
    return parts;
}

void BuildPartOrder(const CLinkRegisterOrderInfo& order, int32_t quantity,
                    const std::vector<CCloseCondition>* conditions, CLinkRegisterOrderInfo& part) {
    part.ClearAll();
    // Every text of the block; the conditions are the part's own.
    part.currencyPair = order.currencyPair;
    part.compositeType = order.compositeType;
    part.orderType = order.orderType;
    part.buySellType = order.buySellType;
    part.triggerPrice = order.triggerPrice;
    part.orderPrice = order.orderPrice;
    part.expirationType = order.expirationType;
    part.expirationYmd = order.expirationYmd;
    part.expirationHm = order.expirationHm;
    part.orderType2 = order.orderType2;
    part.buySellType2 = order.buySellType2;
    part.triggerPrice2 = order.triggerPrice2;
    part.orderPrice2 = order.orderPrice2;
    part.orderQty2 = order.orderQty2;
    part.expirationType2 = order.expirationType2;
    part.expirationYmd2 = order.expirationYmd2;
    part.expirationHm2 = order.expirationHm2;
    part.orderType3 = order.orderType3;
    part.buySellType3 = order.buySellType3;
    part.triggerPrice3 = order.triggerPrice3;
    part.orderPrice3 = order.orderPrice3;
    part.orderQty3 = order.orderQty3;
    part.expirationType3 = order.expirationType3;
    part.expirationYmd3 = order.expirationYmd3;
    part.expirationHm3 = order.expirationHm3;
    part.trailFlg = order.trailFlg;
    part.trailDistance = order.trailDistance;
    part.spareText5 = order.spareText5;
    part.isCloseOrder = order.isCloseOrder;
    part.legOption2 = order.legOption2;
    part.legOption3 = order.legOption3;
    part.parentOrderId = order.parentOrderId;
    part.tailText2 = order.tailText2;
    part.tailText3 = order.tailText3;
    part.orderQty = std::to_string(quantity);
    if (conditions) {
        for (const CCloseCondition& condition : *conditions)
            part.closeConditions.push_back(new CCloseCondition(condition));
    }
}

void QuickSplitBook::Reset() {
    for (CLinkOrderInfo* part : m_parts)
        delete part;
    m_parts.clear();
    ++m_nEpoch;
}

std::size_t QuickSplitBook::AddPart(const CLinkRegisterOrderInfo& partOrder) {
    auto part = std::make_unique<CLinkOrderInfo>();
    FromOrderRegisterToOrderInfo(part.get(), &partOrder);
    for (const CCloseCondition* condition : partOrder.closeConditions) {
        auto copy = std::make_unique<CClosePositionCondition>();
        copy->DataCopy(*condition);
        copy->version = condition->version;
        copy->conditionValue1 = condition->closeQty;
        part->closeConditions.push_back(copy.release());
    }
    part->spareText3.clear();
    part->spareText4.clear();
    m_parts.push_back(part.release());
    return m_parts.size() - 1;
}

namespace {
// Bit 63 marks a split context, bits 32-62 the epoch, bits 0-31 the index.
constexpr uintptr_t kSplitTag = uintptr_t{1} << 63;
}  // namespace

void* QuickSplitBook::ContextOf(std::size_t index) const {
    const uintptr_t value =
        kSplitTag | (uintptr_t{m_nEpoch & 0x7FFFFFFFu} << 32) | static_cast<uint32_t>(index);
    return reinterpret_cast<void*>(value);
}

bool QuickSplitBook::IsSplitContext(const void* context) {
    return (reinterpret_cast<uintptr_t>(context) & kSplitTag) != 0;
}

CLinkOrderInfo* QuickSplitBook::OpenPartOf(const void* context) const {
    const auto value = reinterpret_cast<uintptr_t>(context);
    if ((value & kSplitTag) == 0)
        return nullptr;
    if (((value >> 32) & 0x7FFFFFFFu) != (m_nEpoch & 0x7FFFFFFFu))
        return nullptr;
    const std::size_t index = value & 0xFFFFFFFFu;
    if (index >= m_parts.size() || IsAnswered(*m_parts[index]))
        return nullptr;
    return m_parts[index];
}

void QuickSplitBook::Answer(CLinkOrderInfo& part, const std::string& orderId, bool success) {
    part.cOrderId = orderId;
    part.spareText3 = success ? kSplitResultSuccess : kSplitResultFailure;
    part.spareText4 = part.spareText3;
}

bool QuickSplitBook::AllAnswered() const {
    return std::all_of(m_parts.begin(), m_parts.end(),
                       [](const CLinkOrderInfo* part) { return IsAnswered(*part); });
}
