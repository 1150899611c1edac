/*
 * Asks for one day's closing executions page by page and keeps them as a list, with running sums
 * for each currency pair. onReplyExecutionHistoryData takes in one reply: the first page replaces
 * what was held, later pages add to it, and the returned page number is meant for the next
 * BuildListRequest. The sums grow as records arrive and are not worked out again from the list, so
 * both must be emptied together, as DeleteExecutionHistoryInfo does.
 */
#include "KXBizManager/executions/CPositionExecutions.h"

#include <memory>
#include <utility>

#include "../positions/PositionReplyFields.h"
#include "KXBizManager/format/RateFormat.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "tradeagent-api/MappedMessage.h"

CPositionExecutions::MessagePtr CPositionExecutions::BuildListRequest(
    const std::string& pageNo, const std::string& frontDate) {
    kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
    message->header().setMessageTypeId("reference/GetExecutionList");
    message->header().setMessageKind(kxl::MESSAGE_REQUEST);
    message->setFieldValue("pageSize", std::string(kListPageSize));
    message->setFieldValue("pageNo", pageNo);
    message->setFieldValue("isCloseOrder", std::string("1"));
    // The same date at both ends limits the request to a single day.
    message->setFieldValue("fromExecutionYmdDate", frontDate);
    message->setFieldValue("toExecutionYmdDate", frontDate);
    return MessagePtr(message.get());
}

std::string CPositionExecutions::onReplyExecutionHistoryData(const MessagePtr& reply) {
    // With no page given by the caller, the number in the reply stands in for it and decides
    // whether the held executions are emptied.
    return onReplyExecutionHistoryData(
        reply, reply ? GetStringValue(reply, "pageNo", true) : std::string());
}

std::string CPositionExecutions::onReplyExecutionHistoryData(const MessagePtr& reply,
                                                             const std::string& requestedPage) {
    using namespace positionreply;
    if (!reply)
        return std::string();
    // The page asked for decides, not the number the reply carries: a peer that sends no page
    // number, or "0" on every page, would otherwise be asked for the same page for ever and the
    // executions emptied at each page.
    const std::string next = NextListPageNo(reply, requestedPage);
    // An empty page or "0" means the first page. The old executions go before the list is looked
    // for, so a first reply without a list leaves nothing held.
    if (requestedPage.empty() || requestedPage == "0")
        DeleteExecutionHistoryInfo("");
    if (!HasField(*reply, "executionList"))
        return std::string();
    ForEachListRecord(*reply, "executionList", [&](const kxl::RecordData& element) {
        // The request already asks for closing orders only; a record of another sort is passed
        // over here before it can reach the list or the sums.
        if (GetStringValue(element, "isCloseOrder") != "1")
            return;
        auto execution = std::make_unique<CYakuJyoHistoryInfo>();
        CYakuJyoHistoryInfo& e = *execution;
        e.currencyPair = GetStringValue(element, "currencyPair");
        e.buySellType = GetStringValue(element, "buySellType");
        e.isCloseOrder = GetStringValue(element, "isCloseOrder");
        e.baseSettlePl = GetStringValue(element, "baseSettlePl");
        // A profit with decimals is shown in whole yen, rounded half away from zero on the text
        // itself (a double would turn 0.5 steps of large amounts either way).
        if (e.baseSettlePl.find('.') != std::string::npos)
            e.baseSettlePl = FormatRate(0, e.baseSettlePl);
        e.baseSwapPl = GetStringValue(element, "baseSwapPl");
        e.commissionAmount = GetStringValue(element, "commissionAmount");
        // Read after the rounding above, so the sums add up the same whole amounts that the list
        // shows. A "0.5" counts as 1 in both.
        const int64_t settle = ToInt64(e.baseSettlePl);
        const int64_t swap = ToInt64(e.baseSwapPl);
        const int64_t commission = ToInt64(e.commissionAmount);

        // try_emplace leaves an existing sum untouched, and added is true only for the pair's
        // first record.
        const auto [entry, added] = m_mapYakuJyoHistorySum.try_emplace(e.currencyPair);
        CYakuJyoHistorySumInfo& sum = entry->second;
        if (added)
            sum.currencyPair = e.currencyPair;
        // Any type other than "3", even an empty one, is counted as a sell.
        if (e.buySellType == "3") {
            sum.buyCount = AddHeld(sum.buyCount, 1);
            sum.buySettlePl = AddHeld(sum.buySettlePl, settle);
            sum.buySwapPl = AddHeld(sum.buySwapPl, swap);
            sum.buyCommission = AddHeld(sum.buyCommission, commission);
        } else {
            sum.sellCount = AddHeld(sum.sellCount, 1);
            sum.sellSettlePl = AddHeld(sum.sellSettlePl, settle);
            sum.sellSwapPl = AddHeld(sum.sellSwapPl, swap);
            sum.sellCommission = AddHeld(sum.sellCommission, commission);
        }
        m_arrYakuJyoHistoryInfo.push_back(std::move(execution));
    });
    return next;
}

void CPositionExecutions::GetExecutionHistoryInfoData(ExecutionView& out) const {
    // Adds to out without clearing it. The pointers stay owned by this object and end when their
    // records are deleted, which the next first page also does.
    for (const auto& execution : m_arrYakuJyoHistoryInfo)
        out.push_back(execution.get());
}

void CPositionExecutions::GetYakuJyoHistorySum(const std::string& currencyPair,
                                               CYakuJyoHistorySumInfo& out) const {
    const auto it = m_mapYakuJyoHistorySum.find(currencyPair);
    if (it != m_mapYakuJyoHistorySum.end())
        out = it->second;
    else
        out = CYakuJyoHistorySumInfo();
    // A pair without executions gives default sums under its own name, so the caller need not
    // treat it apart.
    out.currencyPair = currencyPair;
}

void CPositionExecutions::DeleteExecutionHistoryInfo(const std::string& currencyPair) {
    if (currencyPair.empty()) {
        // Swapping with a temporary list also gives back the storage, which clear() would keep.
        ExecutionList().swap(m_arrYakuJyoHistoryInfo);
        m_mapYakuJyoHistorySum.clear();
        return;
    }
    std::erase_if(m_arrYakuJyoHistoryInfo, [&](const std::unique_ptr<CYakuJyoHistoryInfo>& e) {
        return e->currencyPair == currencyPair;
    });
    m_mapYakuJyoHistorySum.erase(currencyPair);
}
