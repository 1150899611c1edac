#pragma once
// The state history of one order as the order state history dialog shows it: the entries of a
// reference/GetOrderStateHistory reply that belong to the order, and the texts of their grid
// rows. Plain logic over the reply; the code texts come from the master data lookup.

#include <array>
#include <string>
#include <vector>

#include "tradeagent-api/RecordData.h"

// One "orderStatusHistList" entry, its fields in reply order.
struct COrderStatus {
    std::string cOrderId;            // "COrderId"
    std::string lastUpdateDatetime;  // "lastUpdateDatetime", 14 digits or 17 with milliseconds
    std::string event;               // "event"
    std::string orderStatusType;     // "orderStatusType"
    std::string price;               // "price", formatted with the pair's price format
    std::string orderAmount;         // "orderAmount" as received
    std::string executionAmount;     // "executionAmount" as received
    std::string executionPrice;      // "executionPrice", formatted like price
    std::string canceledAmount;      // "canceledAmount" as received
    std::string expirationType;      // "expirationType"
    std::string expirationDatetime;  // "expirationDatetime"
    std::string memo;                // "memo"
    std::string cancelReasonType;    // "cancelReasonType"
};

inline constexpr int kStatusHistoryColumns = 10;
using StatusHistoryRow = std::array<std::string, kStatusHistoryColumns>;

// The entries of the reply's "orderStatusHistList" whose order number is cOrderId, in reply
// order; prices formatted with the price format of the pair of the first "orderHistoryInfoList"
// record (none: as received). False when the reply has no "orderStatusHistList" (the list then
// stays as it is).
bool ReadOrderStatusHistory(const kxl::RecordData& reply, const std::string& cOrderId,
                            std::vector<COrderStatus>& history);

// The texts of an entry's row: update time (date, time and, for 17 digits, milliseconds),
// event, state (the cancel reason for a cancelled entry), price, the three quantities in
// trading units of currencyPair ("-" stays "-"), execution price, expiry, memo.
StatusHistoryRow StatusHistoryRowTexts(const COrderStatus& entry, const std::string& currencyPair);

// The update time of an entry: "YYYY/MM/DD" for 8 to 13 digits, with " hh:mm:ss" from 14, and
// ".mmm" for exactly 17; 7 characters or fewer unchanged.
std::string StatusHistoryTimeText(const std::string& digits);
