#pragma once
// What the commission rank shows of its reply: the summary texts and the commission groups.
// Plain logic, Qt-free.
//
// The summary is read from every good reply, also one without a group list: the period, the
// units traded and the reset date belong to the customer, not to the group table, so a reply
// that names no groups still shows them (with an empty group grid).

#include <string>
#include <vector>

#include "CTesuryoInfo.h"
#include "tradeagent-api/RecordData.h"

struct CommissionRankView {
    std::string period;       // "start～end", each YYYY/MM/DD
    std::string accumulated;  // the units traded, grouped, followed by "枚"
    std::string nextReset;    // YYYY/MM/DD
    std::vector<CTesuryoInfo> groups;
};

// The view of a good reply of reference/GetFxECommMasterInfo; a missing field reads as "-".
CommissionRankView ReadCommissionRank(const kxl::RecordData& reply);

// The threshold column of a group: the units grouped by thousands, followed by "枚～".
std::string CommissionThresholdText(const CTesuryoInfo& group);
