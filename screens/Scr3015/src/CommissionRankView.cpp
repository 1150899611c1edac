/*
 * Turns one reply record into the finished summary texts and a list of groups, whose amounts stay
 * raw until CommissionThresholdText formats them for a grid row.
 */
#include "CommissionRankView.h"

#include "KXBizManager/reply/ReplyList.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/text/KXCommonUtil.h"

CommissionRankView ReadCommissionRank(const kxl::RecordData& reply) {
    CommissionRankView view;
    view.period = GetDateString(GetStringValue(reply, "totalStartDate")) + "～" +
                  GetDateString(GetStringValue(reply, "applyToDate"));
    view.accumulated = GetCommaString(GetStringValue(reply, "accumulateTradeAmount")) + "枚";
    view.nextReset = GetDateString(GetStringValue(reply, "nextResetDate"));
    if (const kxl::ListData* list = ReplyListOf(reply, "commRankMasterInfoList")) {
        ForEachReplyRecord(*list, [&view](const kxl::RecordData& record) {
            CTesuryoInfo group;
            group.commSystemSubNo = GetStringValue(record, "commSystemSubNo");
            group.commissionGroupId = GetStringValue(record, "commissionGroupId");
            group.execSumMinAmount = GetStringValue(record, "execSumMinAmount");
            group.commissionGroupName = GetStringValue(record, "commissionGroupName");
            // The groups keep the reply's order; nothing here sorts them by threshold.
            view.groups.push_back(std::move(group));
        });
    }
    return view;
}

std::string CommissionThresholdText(const CTesuryoInfo& group) {
    // An amount of "1000" gives "1,000枚～". The raw amount stays in the group, so formatting it
    // twice is not possible through this path.
    return GetCommaString(group.execSumMinAmount) + "枚～";
}
