#pragma once
// Today's closing executions of the account with per-pair totals of realised profit, swap and
// commission: the part of the position manager (CPositionManager.h) that reads the pages of
// "reference/GetExecutionList". The position manager owns it, sends its requests and hands it
// each good reply page; the records live here until page "0" of the next download or the
// destruction of the part.
//
// Ownership: the part owns its records; the views it hands out point into its list and are
// valid until the next page "0" or DeleteExecutionHistoryInfo. Everything runs on the UI thread.
//
// Layer: Qt. Built into KXBizManager over Qt Widgets; model code never includes it.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KXBizManager/records/CYakuJyoHistoryInfo.h"
#include "tradeagent-api/RefCountedPtr.h"
#include "tradeagent-api/VodavoZeverMessage.h"

#pragma GCC visibility push(default)

class CPositionExecutions {
public:
    using MessagePtr = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;
    using ExecutionList = std::vector<std::unique_ptr<CYakuJyoHistoryInfo>>;
    // The part's own records, in list order; valid while the list is unchanged.
    using ExecutionView = std::vector<const CYakuJyoHistoryInfo*>;

    // The request of one page of the closing executions of the business date frontDate
    // (eight digits, year, month, day).
    static MessagePtr BuildListRequest(const std::string& pageNo, const std::string& frontDate);

    // One page into the list and the totals (page "0" empties them first); the next page, or ""
    // after the last page and when the page has no list. Executions that do not close a
    // position are skipped.
    std::string onReplyExecutionHistoryData(const MessagePtr& reply);
    // The same for the page that was asked for (the request's "pageNo"): that page, not the
    // number the reply names, decides whether the list starts afresh and which page comes next.
    std::string onReplyExecutionHistoryData(const MessagePtr& reply,
                                            const std::string& requestedPage);

    const ExecutionList& Executions() const { return m_arrYakuJyoHistoryInfo; }
    // Appends the part's own records (not copies).
    void GetExecutionHistoryInfoData(ExecutionView& out) const;
    // The pair's counts and sums, or zeros when it has no closing execution.
    void GetYakuJyoHistorySum(const std::string& currencyPair, CYakuJyoHistorySumInfo& out) const;
    // Deletes the pair's records and totals, keeping the order of the others; an empty pair
    // deletes them all.
    void DeleteExecutionHistoryInfo(const std::string& currencyPair);

private:
    ExecutionList m_arrYakuJyoHistoryInfo;
    std::map<std::string, CYakuJyoHistorySumInfo> m_mapYakuJyoHistorySum;  // by currencyPair
};

#pragma GCC visibility pop
