// Today's closing executions of the position manager and their per-pair totals.

#include <algorithm>
#include <memory>

#include "../positions/PositionReplyFields.h"
#include "KXBizManager/CMasterManager.h"
#include "KXBizManager/CPositionManager.h"
#include "KXBizManager/RateFormat.h"
#include "KXBizManager/ReplyStatus.h"
#include "tradeagent-api/MappedMessage.h"

using namespace positionreply;

CPositionManager::MessagePtr CPositionManager::BuildExecutionListRequest(
    const std::string& pageNo) const {
    const std::string date =
        CMasterManager::m_pMasterManager ? MasterManager()->GetCurrentFrontDate() : std::string();
    kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
    message->header().setMessageTypeId(kPathGetExecutionList);
    message->header().setMessageKind(kxl::MESSAGE_REQUEST);
    message->setFieldValue("pageSize", std::string(kListPageSize));
    message->setFieldValue("pageNo", pageNo);
    message->setFieldValue("isCloseOrder", std::string("1"));
    message->setFieldValue("fromExecutionYmdDate", date);
    message->setFieldValue("toExecutionYmdDate", date);
    return MessagePtr(message.get());
}

void CPositionManager::RequestExecutionHistoryData(bool async, const std::string& pageNo) {
    m_ExecutionLoader.RequestPage(async ? ListRequestMode::Async : ListRequestMode::Blocking,
                                  pageNo);
}

std::string CPositionManager::onReplyExecutionHistoryData(const MessagePtr& reply) {
    if (!reply)
        return std::string();
    const std::string next = NextListPageNo(reply);
    const std::string page = GetStringValue(reply, "pageNo", true);
    if (page.empty() || page == "0")
        DeleteExecutionHistoryInfo("");
    if (!HasField(*reply, "executionList"))
        return std::string();
    ForEachListRecord(*reply, "executionList", [&](const kxl::RecordData& element) {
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
        const int64_t settle = ToInt64(e.baseSettlePl);
        const int64_t swap = ToInt64(e.baseSwapPl);
        const int64_t commission = ToInt64(e.commissionAmount);

        CYakuJyoHistorySumInfo*& sum = m_mapYakuJyoHistorySum[e.currencyPair];
        if (sum == nullptr) {
            sum = new CYakuJyoHistorySumInfo();
            sum->currencyPair = e.currencyPair;
        }
        if (e.buySellType == "3") {
            sum->buyCount = AddHeld(sum->buyCount, 1);
            sum->buySettlePl = AddHeld(sum->buySettlePl, settle);
            sum->buySwapPl = AddHeld(sum->buySwapPl, swap);
            sum->buyCommission = AddHeld(sum->buyCommission, commission);
        } else {
            sum->sellCount = AddHeld(sum->sellCount, 1);
            sum->sellSettlePl = AddHeld(sum->sellSettlePl, settle);
            sum->sellSwapPl = AddHeld(sum->sellSwapPl, swap);
            sum->sellCommission = AddHeld(sum->sellCommission, commission);
        }
        m_arrYakuJyoHistoryInfo.push_back(execution.release());
    });
    return next;
}

void CPositionManager::GetExecutionHistoryInfoData(ExecutionList& out) const {
    out.insert(out.end(), m_arrYakuJyoHistoryInfo.begin(), m_arrYakuJyoHistoryInfo.end());
}

void CPositionManager::GetYakuJyoHistorySum(const std::string& currencyPair,
                                            CYakuJyoHistorySumInfo& out) const {
    const auto it = m_mapYakuJyoHistorySum.find(currencyPair);
    if (it != m_mapYakuJyoHistorySum.end())
        out = *it->second;
    else
        out = CYakuJyoHistorySumInfo();
    out.currencyPair = currencyPair;
}

void CPositionManager::DeleteExecutionHistoryInfo(const std::string& currencyPair) {
    if (currencyPair.empty()) {
        for (CYakuJyoHistoryInfo* execution : m_arrYakuJyoHistoryInfo)
            delete execution;
        ExecutionList().swap(m_arrYakuJyoHistoryInfo);
        for (auto& [pair, sum] : m_mapYakuJyoHistorySum)
            delete sum;
        m_mapYakuJyoHistorySum.clear();
        return;
    }
    std::erase_if(m_arrYakuJyoHistoryInfo, [&](CYakuJyoHistoryInfo* execution) {
        if (execution->currencyPair != currencyPair)
            return false;
        delete execution;
        return true;
    });
    const auto it = m_mapYakuJyoHistorySum.find(currencyPair);
    if (it != m_mapYakuJyoHistorySum.end()) {
        delete it->second;
        m_mapYakuJyoHistorySum.erase(it);
    }
}
