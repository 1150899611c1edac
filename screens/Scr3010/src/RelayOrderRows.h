#pragma once
// The relay-order list's rows: which relay records a filter keeps, the children of each order
// counted once per refill, and the texts of a record's two grid rows. Codes become texts through
// the master data's code groups. Plain logic over the master data lookup; UI thread (the
// lookup's).

#include <array>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "KXBizManager/records/COrderInfo.h"

namespace relayorders {

// The list grid's columns.
inline constexpr int kColumns = 15;
inline constexpr int kColRelayFlag = 0;  // hidden
inline constexpr int kColRelayNo = 1;
inline constexpr int kColState = 2;  // state over method
inline constexpr int kColFlag = 3;
inline constexpr int kColPair = 4;
inline constexpr int kColSide = 5;
inline constexpr int kColNewSettle = 6;
inline constexpr int kColCondition = 7;
inline constexpr int kColPrice = 8;
inline constexpr int kColOrderAmount = 9;
inline constexpr int kColExecuted = 10;
inline constexpr int kColOrderNo = 11;
inline constexpr int kColCounterpart = 12;  // "表示" button
inline constexpr int kColChild = 13;        // the child's number, or the "詳細" button
inline constexpr int kColButtonFlag = 14;   // hidden: "表示" or ""

inline constexpr const char* kShowText = "表示";
inline constexpr const char* kDetailText = "詳細";
inline constexpr const char* kTrailText = "トレール";
inline constexpr const char* kTriggerLimitText = "トリガ指値";

// What the user searched for; an empty text filters nothing.
struct RelayFilter {
    std::string currencyPair;
    std::string relayOrderId;
    std::string buySellType;  // "3" buy, "1" sell
};

// The buy/sell code of the side combo's index: 1 buy "3", 2 sell "1", else "".
std::string SideCodeOfIndex(int index);

// The records the filter keeps, in order (texts compared exactly).
std::vector<const CRelayOrderInfo*> FilterRelayOrders(const std::vector<CRelayOrderInfo*>& copies,
                                                      const RelayFilter& filter);

// Each order's children: the order numbers of the relay records naming it as their parent, in
// record order. Built once per refill.
using RelayChildren = std::unordered_map<std::string, std::vector<std::string>>;
RelayChildren CollectRelayChildren(const std::vector<CRelayOrderInfo*>& copies);

// The detail-kind text handed to the order-detail dialog for an order's children: each child's
// number followed by ",".
std::string ChildListText(const std::vector<std::string>& children);

// The working order of an order number, or null (the order manager's list).
using FindOrder = std::function<const COrderInfo*(const std::string& cOrderId)>;

// The texts of a record's two rows, by sub-row and column; cells the record does not write stay
// empty. childAsText is set when the child column shows the child's number as plain text.
struct RelayRowTexts {
    std::array<std::array<std::string, kColumns>, 2> cells;
    bool childAsText = false;
};
RelayRowTexts RelayRecordTexts(const CRelayOrderInfo& record, const RelayChildren& children,
                               const FindOrder& find);

}  // namespace relayorders
