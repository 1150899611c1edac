/*
 * Looks rows up in the order, relay order and position lists, comparing the text of their
 * fixed-width fields. The queries walk the caller's span and mostly return pointers into it, so a
 * result lasts only as long as the list stays where it is and unchanged; the cancelable orders are
 * copied out instead. Functions that fill an output vector append to it and don't clear it first.
 * The two close queries share one test for which positions a closing order may act on, and the
 * relay query follows parent numbers downwards recursively.
 */
#include "RSSZentiq/core/ListQueries.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>

#include "KXCommonLib/text/KXCommonUtil.h"
#include "RSSZentiq/core/AddinText.h"

namespace rss {

namespace {

// The positions a closing order of `side` in `pair` may close, before the amount is looked at.
bool ClosesAgainst(const _tag_PositionInfo& row, std::string_view pair, std::string_view side) {
    // Any side other than the given one passes, an empty one included, as only a difference is
    // tested.
    return EqualsIgnoringCase(FieldText(row.currencyPair), pair) &&
           !EqualsIgnoringCase(FieldText(row.buySellType), side);
}

// Depth first: a row is listed before the rows below it, and those before its next sibling. The
// visited set holds row addresses, so a row that names itself or one of its own ancestors as
// parent can't make the recursion endless.
void CollectBelow(std::span<const _tag_RelayOrderInfo> relays, std::string_view parent,
                  std::set<const _tag_RelayOrderInfo*>& visited,
                  std::vector<const _tag_RelayOrderInfo*>& out) {
    for (const _tag_RelayOrderInfo& row : relays) {
        // The parent is compared first, so that only matching rows enter the visited set. With the
        // operands swapped, a row would be marked on the first pass over the list and then be
        // missing under its real parent.
        if (FieldText(row.parentOrderId) != parent || !visited.insert(&row).second) {
            continue;
        }
        out.push_back(&row);
        const std::string_view marker = TrimBlanks(FieldText(row.childOrderId));
        // The child number serves only as a sign that something lies below: blank or "-" ends the
        // branch here. The descent itself goes by this row's own order number.
        if (!marker.empty() && marker != "-") {
            CollectBelow(relays, FieldText(row.cOrderId), visited, out);
        }
    }
}

}  // namespace

// The first match in list order wins. An empty version accepts any version of the order, which is
// how FindOrderById uses it.
const _tag_OrderInfo* FindOrder(std::span<const _tag_OrderInfo> orders, std::string_view orderId,
                                std::string_view version) {
    for (const _tag_OrderInfo& row : orders) {
        if (FieldText(row.cOrderId) == orderId &&
            (version.empty() || FieldText(row.version) == version)) {
            return &row;
        }
    }
    return nullptr;
}

const _tag_OrderInfo* FindOrderById(std::span<const _tag_OrderInfo> orders,
                                    std::string_view orderId) {
    return FindOrder(orders, orderId, {});
}

// Returns the first child in list order even if the parent has several. An empty parent number
// would match a row without a parent, so callers should pass a real one.
const _tag_OrderInfo* FindOrderByParent(std::span<const _tag_OrderInfo> orders,
                                        std::string_view parentOrderId) {
    for (const _tag_OrderInfo& row : orders) {
        if (FieldText(row.parentOrderId) == parentOrderId) {
            return &row;
        }
    }
    return nullptr;
}

// The type is compared as a number, since the row keeps it as text.
const _tag_OrderInfo* FindOrderByParentAndType(std::span<const _tag_OrderInfo> orders,
                                               std::string_view parentOrderId,
                                               int32_t compositeType) {
    for (const _tag_OrderInfo& row : orders) {
        if (FieldText(row.parentOrderId) == parentOrderId &&
            TextToInt64(FieldText(row.compositeType)) == compositeType) {
            return &row;
        }
    }
    return nullptr;
}

void CollectRelayOrders(std::span<const _tag_RelayOrderInfo> relays, std::string_view first,
                        std::string_view second, std::string_view third,
                        std::vector<const _tag_RelayOrderInfo*>& out) {
    // One visited set serves all three numbers, so a row reachable from two of them, or from the
    // same number given twice, is listed once.
    std::set<const _tag_RelayOrderInfo*> visited;
    for (const std::string_view number : {first, second, third}) {
        // An empty number would match every row that has no parent.
        if (!number.empty()) {
            CollectBelow(relays, number, visited, out);
        }
    }
}

// An amount of 0 takes every matching position and returns true, even when there is none.
// Otherwise positions are taken until their open amounts reach the amount: with 3, 5 and 4 open
// and 7 asked for, the first two are taken (8) and the third is left out. On false the positions
// found so far are still in the output.
bool SelectClosePositions(std::span<const _tag_PositionInfo> positions, std::string_view pair,
                          std::string_view side, int64_t amount,
                          std::vector<const _tag_PositionInfo*>& out) {
    // Oldest first by execution date and time followed by the contract id; a stable sort keeps
    // rows with equal keys in list order (as repeated neighbour swaps would, without their
    // quadratic cost over a long list).
    std::vector<std::pair<std::string, const _tag_PositionInfo*>> candidates;
    for (const _tag_PositionInfo& row : positions) {
        // This filter is exact about case; ClosesAgainst in the loop below then also drops rows
        // whose side differs from the given one only in case.
        if (FieldText(row.currencyPair) == pair && FieldText(row.buySellType) != side) {
            // Keys are compared as text, which gives time order only while the dates share one
            // fixed-width layout with the year first.
            std::string key(FieldText(row.executionDateTime));
            key += FieldText(row.contractId);
            candidates.emplace_back(std::move(key), &row);
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    int64_t total = 0;
    for (const auto& [key, row] : candidates) {
        if (!ClosesAgainst(*row, pair, side)) {
            continue;
        }
        const int64_t left = TextToInt64(FieldText(row->possibleOrderAmount));
        if (left <= 0) {
            continue;
        }
        out.push_back(row);
        total += left;
        // A whole position is taken even if only part of it is needed, so the total may exceed the
        // amount.
        if (amount != 0 && total >= amount) {
            return true;
        }
    }
    return amount == 0;
}

// Fills the execution date and price of the first position that agrees in contract id, sub number
// and version. Without a match the row stays untouched and the result is false.
bool MatchClosePosition(std::span<const _tag_PositionInfo> positions, std::string_view pair,
                        std::string_view side, RssCloseConditionRow& row) {
    for (const _tag_PositionInfo& position : positions) {
        if (!ClosesAgainst(position, pair, side) ||
            FieldText(position.contractId) != FieldText(row.contractId) ||
            FieldText(position.contractSubNo) != FieldText(row.contractIdSubNo) ||
            FieldText(position.version) != FieldText(row.version)) {
            continue;
        }
        // The execution date and time and price lie behind the close quantity's text.
        char* bytes = reinterpret_cast<char*>(&row);
        // Offsets into the row: the date takes bytes 66 to 85 and the price bytes 86 to 103, the
        // last of the row's 104. The assertion ties them to the row's size, so a changed layout
        // fails to compile.
        constexpr std::size_t kDateAt = 66;
        constexpr std::size_t kPriceAt = 86;
        static_assert(kPriceAt + 18 == sizeof(RssCloseConditionRow));
        // One character less than each area holds, so that a terminating zero remains.
        const std::string_view date = FieldText(position.executionDateTime).substr(0, 19);
        const std::string_view price = FieldText(position.executionPrice).substr(0, 17);
        // Both areas are cleared in full first, or a shorter text would leave the tail of the
        // former one behind it.
        std::fill(bytes + kDateAt, bytes + kDateAt + 20, '\0');
        std::fill(bytes + kPriceAt, bytes + kPriceAt + 18, '\0');
        std::copy(date.begin(), date.end(), bytes + kDateAt);
        std::copy(price.begin(), price.end(), bytes + kPriceAt);
        return true;
    }
    return false;
}

// Returns whether this call added a row, whatever the output held before.
bool CollectCancelableOrders(std::span<const _tag_OrderInfo> orders,
                             std::vector<_tag_OrderInfo>& out) {
    bool added = false;
    for (const _tag_OrderInfo& row : orders) {
        if (FieldText(row.isCancelable) != "1") {
            continue;
        }
        const int64_t type = TextToInt64(FieldText(row.compositeType));
        // Types 4 and 7 are left out even when their row is marked cancelable.
        if (type == 4 || type == 7) {
            continue;
        }
        // Types 2 and 6 are left out only while their parent is in the list too. The search covers
        // all orders, so a parent that isn't cancelable itself still counts.
        if ((type == 2 || type == 6) &&
            FindOrderById(orders, FieldText(row.parentOrderId)) != nullptr) {
            continue;
        }
        out.push_back(row);
        added = true;
    }
    return added;
}

}  // namespace rss
