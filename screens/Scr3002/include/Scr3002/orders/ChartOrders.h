#pragma once
// The chart screen's orders and positions as the chart window takes them: which orders reach the
// chart, the prices of order and position lines, and the selection a cancel-all request sends.
//
// Prices are read as exact decimals, digit by digit: a price text times 10^(d+2) through a double
// turns "150.123" at three decimals into 15012299; here it is 15012300.
//
// Layer: model. Qt-free, built into Scr3002-base and tested under the sanitizer build.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CChartOrderInfo;
class COrderInfo;
class CRelayOrderInfo;

namespace scr3002 {

// The integer digits of a decimal price text with `decimals` digits after the point: "150.1" at
// three decimals is 150100 (a short fraction is padded), "150.12345" is 150123 (further digits
// are cut), "150" is 150 (a text without a point is taken as it stands, unscaled). Blanks
// around the text and one sign are accepted. Nothing for an empty or malformed text or one
// beyond the 64-bit range.
std::optional<int64_t> IntegerPrice(std::string_view text, int32_t decimals);

// The chart scale of an order or position line: the price text times 10^(decimals+2), truncated
// toward zero, read exactly ("150.123" at 3 decimals is 15012300, "1.08567" at 5 is 10856700).
// A text that is not a number ("-", empty) or does not fit 32 bits gives 0; decimals are held in
// 0 to 7.
int32_t ScaleOrderPrice(std::string_view text, int32_t decimals);

// Status "0" (working) or "1" (waiting).
bool IsValidOrderStatus(std::string_view status);
// Execution condition "0" (limit), "1" (stop) or "12"; a market order ("2") never reaches the
// chart.
bool IsValidOrderCondition(std::string_view condition);
// The chart's filter: the order's pair is the chart's pair, with a valid status and condition.
bool IsChartOrder(const COrderInfo& order, std::string_view chartPair);

// The code-table lookup behind a status or method display text: a fixed text when `group` is
// empty, else the text of `code` in the code table `group`.
struct CodeText {
    std::string group;
    std::string code;
    std::string text;  // the fixed text when group is empty
    bool operator==(const CodeText&) const = default;
};
// The status text of an order: the trailing status text while a working order trails, the
// cancel reason of a cancelled one, else the status in the order kinds.
CodeText ChumonJokyoText(const COrderInfo& order);
// The method text: "トレール" for a trailing order, "-" for special type "1", "建玉整理" for
// special type "2", else the method in the methods table.
CodeText ChumonShuhoText(const COrderInfo& order);

// The relay form of the method text: "トレール" for a trailing order, else the method in the
// methods table.
CodeText ChumonShuhoText(const CRelayOrderInfo& order);

// The chart's filter for a relay record: the chart's pair, a valid status and condition.
bool IsChartOrder(const CRelayOrderInfo& order, std::string_view chartPair);

// A code-table text: (group, code) to its text, "-" for a code the group does not hold.
using CodeTableLookup = std::function<std::string(const std::string&, const std::string&)>;

// The chart record of a relay order: its own codes, price, quantities and code-table texts; the
// parent position number as the parent, the relay search number as the relay number; no
// trailing or trigger price ("-" distance), no date, partner or trailing status, never
// changeable or cancellable, and the expiry text "0".
void FillRelayChartOrder(CChartOrderInfo& record, const CRelayOrderInfo& order, int32_t decimals,
                         const CodeTableLookup& lookup);

// The orders one cancel-all request names, as indexes into `list` in list order: every
// cancellable order ("1"), except an order that the broker cancels with a linked one in the
// same request: a child whose parent is in the list and cancellable, and the second leg of an
// OCO pair ("4", or "7" without its parent) whose partner is in the list and cancellable.
// Every live order of the list is so cancelled exactly once.
std::vector<std::size_t> SelectCancelAll(const std::vector<const COrderInfo*>& list);

// The order copies of a cancel-all list that a successful reply names: the ids of its
// "orderIdList" and, when present, its "ChumonUketsukeNO". Each named copy gets the client
// message id and "成功" as its result texts; returns how many were marked.
std::size_t MarkCancelAllReply(const std::vector<COrderInfo*>& list,
                               const std::vector<std::string>& orderIds,
                               std::string_view clientMessageId);

}  // namespace scr3002
