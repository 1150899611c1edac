#include "QuickSplitOrder.h"

#include <algorithm>

#include "KXBizManager/OrderRegisterCopy.h"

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

void* QuickSplitBook::ContextOf(std::size_t index) const {
    return MakeSplitContext(m_nEpoch, static_cast<uint32_t>(index));
}

bool QuickSplitBook::IsSplitContext(const void* context) {
    return ReadSplitContext(context).valid;
}

CLinkOrderInfo* QuickSplitBook::OpenPartOf(const void* context) const {
    const SplitContext split = ReadSplitContext(context);
    if (!split.valid || split.epoch != (m_nEpoch & 0x7FFFFFFFu))
        return nullptr;
    if (split.index >= m_parts.size() || IsAnswered(*m_parts[split.index]))
        return nullptr;
    return m_parts[split.index];
}

void QuickSplitBook::Answer(CLinkOrderInfo& part, const std::string& orderId,
                            SplitPartResult result) {
    part.cOrderId = orderId;
    part.spareText3 = result == SplitPartResult::Accepted  ? kSplitResultSuccess
                      : result == SplitPartResult::Refused ? kSplitResultFailure
                                                           : kSplitResultUnknown;
    part.spareText4 = part.spareText3;
}

bool QuickSplitBook::AllAnswered() const {
    return std::all_of(m_parts.begin(), m_parts.end(),
                       [](const CLinkOrderInfo* part) { return IsAnswered(*part); });
}
