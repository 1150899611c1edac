#pragma once
// One commission group of the commission rank: from how many accumulated trading units it
// applies, and its name. Texts as the gateway sent them.

#include <string>

class CTesuryoInfo {
public:
    std::string commSystemSubNo;
    std::string commissionGroupId;
    std::string execSumMinAmount;  // accumulated trading units from which the group applies
    std::string commissionGroupName;
};
