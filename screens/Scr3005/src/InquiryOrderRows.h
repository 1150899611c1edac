#pragma once
// The order inquiry list's records and rows: one "orderList" entry of reference/GetOrderList
// read into a COrderInfo, whether the new/settle filter drops it, and the texts of its two grid
// rows. Codes become texts through the master data's code groups. Plain logic over the master
// data lookup; UI thread (the lookup's).

#include <array>
#include <string>

#include "KXBizManager/records/COrderInfo.h"
#include "tradeagent-api/RecordData.h"

namespace inquiryorders {

inline constexpr int kColumns = 20;
inline constexpr int kColState = 0;
inline constexpr int kColMethod = 1;
inline constexpr int kColFlag = 2;
inline constexpr int kColPair = 3;
inline constexpr int kColSide = 4;
inline constexpr int kColNewSettle = 5;
inline constexpr int kColCondition = 6;
inline constexpr int kColPrice = 7;  // price over ordered units
inline constexpr int kColSlippage = 8;
inline constexpr int kColTrail = 9;  // trail start price over trail width
inline constexpr int kColTrigger = 10;
inline constexpr int kColExpiry = 11;
inline constexpr int kColExecution = 12;  // execution price over executed units
inline constexpr int kColOrderTime = 13;
inline constexpr int kColOrderNo = 14;
inline constexpr int kColCounterpart = 15;
inline constexpr int kColHistory = 16;
inline constexpr int kColRelay = 17;
inline constexpr int kColCounterpartFlag = 18;
inline constexpr int kColRelayId = 19;

inline constexpr const char* kShowText = "表示";

// One list entry as the screen keeps it.
COrderInfo ReadInquiryOrder(const kxl::RecordData& entry);

// True when the new/settle filter (a code; empty filters nothing) drops the order: a FIFO order
// settles whatever the filter names and is never dropped.
bool DroppedByNewSettle(const COrderInfo& order, const std::string& newSettleCode);

// A market order shows no price: its price text is emptied and its price number is 0.
void ClearMarketPrice(COrderInfo& order);

// The texts of the order's two rows, by sub-row and column; cells it does not write stay empty.
using InquiryRowTexts = std::array<std::array<std::string, kColumns>, 2>;
InquiryRowTexts InquiryOrderTexts(const COrderInfo& order);

}  // namespace inquiryorders
