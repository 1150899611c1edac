/*
 * Builds the orders a large order is cut into and keeps one record per part until its answer is
 * in. BuildPartOrder makes a part's request block, AddPart turns that block into a record in
 * m_parts, and Answer fills the record that OpenPartOf found for the reply's key. Reset belongs
 * before the parts of the next order, because it frees the old records and moves the epoch on.
 */
#include "QuickSplitOrder.h"

#include <algorithm>

#include "KXBizManager/submit/OrderRegisterCopy.h"

void BuildPartOrder(const CLinkRegisterOrderInfo& order, int32_t quantity,
                    const std::vector<CCloseCondition>* conditions, CLinkRegisterOrderInfo& part) {
    // Drops conditions left in a reused block, as the loop below only appends.
    part.ClearAll();
    // Every text of the block; the conditions are the part's own.
    part.Texts() = order.Texts();
    part.orderQty = std::to_string(quantity);
    if (conditions) {
        for (const CCloseCondition& condition : *conditions)
            part.closeConditions.push_back(std::make_unique<CCloseCondition>(condition));
    }
}

void QuickSplitBook::Reset() {
    for (CLinkOrderInfo* part : m_parts)
        delete part;
    m_parts.clear();
    // After 4294967295 the counter wraps to 0, the epoch of a default key, so it moves on to 1.
    if (++m_nEpoch == 0)
        m_nEpoch = 1;
}

std::size_t QuickSplitBook::AddPart(const CLinkRegisterOrderInfo& partOrder) {
    auto part = std::make_unique<CLinkOrderInfo>();
    FromOrderRegisterToOrderInfo(part.get(), &partOrder);
    for (const auto& condition : partOrder.closeConditions) {
        auto copy = std::make_unique<CClosePositionCondition>();
        copy->DataCopy(*condition);
        copy->version = condition->version;
        copy->conditionValue1 = condition->closeQty;
        part->closeConditions.push_back(std::move(copy));
    }
    // An empty spareText3 is what IsAnswered takes as "no answer yet", so a new part must start
    // with it cleared.
    part->spareText3.clear();
    part->spareText4.clear();
    m_parts.push_back(part.release());
    return m_parts.size() - 1;
}

CLinkOrderInfo* QuickSplitBook::OpenPartOf(const SplitPartKey& key) const {
    if (key.epoch != m_nEpoch || key.index >= m_parts.size() || IsAnswered(*m_parts[key.index]))
        return nullptr;
    return m_parts[key.index];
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
