#pragma once
// Searches over the rows the channel window keeps (orders, positions, relay orders; replaced whole
// by each answer of kinds 22, 23 and 30). The order and inquiry functions never ask the program
// for one order or position: they look here.
//
// Rules
// - Texts are compared exactly (case-sensitive) within their fields, up to the first NUL, unless
//   a function says otherwise; every search walks the rows in list order and takes the first
//   match.
// - CollectRelayOrders follows the relay orders hanging below each other depth first and visits
//   each relay order once, so rows that name each other in a circle end the walk.
// - SelectClosePositions orders the candidates oldest first (execution date and time, then the
//   contract id) with a stable sort: rows with equal keys keep their list order.
// UI thread only, like the rows.
//
// Layer: Qt-free (RSSZentiq-core).

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "KXBizManager/addin/AddinChannelLayout.h"

namespace rss {

// The text of a fixed-width field: up to its first NUL, never past its end.
template <std::size_t N>
std::string_view FieldText(const char (&field)[N]) {
    std::size_t length = 0;
    while (length < N && field[length] != '\0') {
        ++length;
    }
    return {field, length};
}

// The first order with the number and, when version is not empty, that version; null when none.
const _tag_OrderInfo* FindOrder(std::span<const _tag_OrderInfo> orders, std::string_view orderId,
                                std::string_view version);
const _tag_OrderInfo* FindOrderById(std::span<const _tag_OrderInfo> orders,
                                    std::string_view orderId);
const _tag_OrderInfo* FindOrderByParent(std::span<const _tag_OrderInfo> orders,
                                        std::string_view parentOrderId);
// The first order below the parent whose composite type reads as the number.
const _tag_OrderInfo* FindOrderByParentAndType(std::span<const _tag_OrderInfo> orders,
                                               std::string_view parentOrderId,
                                               int32_t compositeType);

// Appends every relay order hanging below each non-empty number (first, second, third), depth
// first: a row whose follow-on marker (its child order field, trimmed) is neither empty nor "-"
// has the rows hanging below its own order id collected after it. Each row is appended once.
void CollectRelayOrders(std::span<const _tag_RelayOrderInfo> relays, std::string_view first,
                        std::string_view second, std::string_view third,
                        std::vector<const _tag_RelayOrderInfo*>& out);

// The positions a closing order of `side` in `pair` closes, oldest first: those of the other side
// (pair and side compared ignoring case) with an amount that can still be ordered above 0. With
// amount 0 every such row is selected and the result is true; otherwise rows are selected until
// their amounts reach the amount (true), or all are and they fall short (false).
bool SelectClosePositions(std::span<const _tag_PositionInfo> positions, std::string_view pair,
                          std::string_view side, int64_t amount,
                          std::vector<const _tag_PositionInfo*>& out);

// The position of the close-condition row (contract id, sub-number and version) among those a
// closing order of `side` in `pair` closes: its execution date and time (at most 19 characters)
// and price (at most 17) are copied into the row at 66 and 86. False when there is none.
bool MatchClosePosition(std::span<const _tag_PositionInfo> positions, std::string_view pair,
                        std::string_view side, RssCloseConditionRow& row);

// Copies of the orders a cancel-all cancels: those marked cancelable, without the second OCO legs
// (types 4 and 7) and without the Done and first If-Done-OCO legs (types 2 and 6) whose parent is
// listed (cancelling the parent takes them along). True when at least one was appended.
bool CollectCancelableOrders(std::span<const _tag_OrderInfo> orders,
                             std::vector<_tag_OrderInfo>& out);

}  // namespace rss
