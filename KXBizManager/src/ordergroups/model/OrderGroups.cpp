/*
 * Arranges a flat order list into groups of linked orders and then filters, sorts and describes
 * them. ArrangeOrderGroups indexes the orders by their link numbers and walks the list once,
 * building a group around each order not yet placed; a shared set of placed orders keeps any order
 * out of a second group. Filtering and sorting work on whole groups, with the head's fields as
 * sort keys. The groups hold plain pointers, so the orders must outlive them.
 */
#include "KXBizManager/ordergroups/OrderGroups.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "KXBizManager/checks/OrderDisplayFormat.h"
#include "KXBizManager/master/MasterDataLookup.h"

namespace {

// The orders of one arrangement pass indexed by the numbers that link them. Views point into the
// records' own texts, which stay put while the pass runs.
class OrderIndex {
public:
    explicit OrderIndex(std::span<COrderInfo* const> orders) {
        byId_.reserve(orders.size());
        for (COrderInfo* order : orders) {
            if (order == nullptr)
                continue;
            // The first order with an id keeps it; a later one with the same id is not found by
            // Find but is still indexed by its parent and OCO links.
            byId_.try_emplace(order->cOrderId, order);
            if (!order->parentOrderId.empty())
                children_[order->parentOrderId].push_back(order);
            if (!order->ocoOrderId.empty())
                byOco_[order->ocoOrderId].push_back(order);
        }
    }

    COrderInfo* Find(std::string_view id) const {
        // An order without a parent asks with an empty id, which must not match a record whose own
        // id is empty.
        if (id.empty())
            return nullptr;
        const auto it = byId_.find(id);
        return it == byId_.end() ? nullptr : it->second;
    }

    // The orders naming id as their parent, in list order.
    const std::vector<COrderInfo*>& Children(std::string_view id) const {
        // One shared empty list lets the method return a reference without inserting a key into
        // the index.
        static const std::vector<COrderInfo*> kNone;
        const auto it = children_.find(id);
        return it == children_.end() ? kNone : it->second;
    }

    // The partner leg of an OCO leg: the first order of the complementary type whose ocoOrderId
    // names this leg.
    COrderInfo* Partner(const COrderInfo& leg) const {
        std::string_view wanted;
        if (leg.compositeType == "3")
            wanted = "4";
        else if (leg.compositeType == "4")
            wanted = "3";
        else if (leg.compositeType == "6")
            wanted = "7";
        else if (leg.compositeType == "7")
            wanted = "6";
        else
            return nullptr;
        // The link followed is the one held by the other order: byOco_ is keyed by the id being
        // named, so this finds the orders that point at the leg. The leg's own ocoOrderId is not
        // used.
        const auto it = byOco_.find(std::string_view(leg.cOrderId));
        if (it == byOco_.end())
            return nullptr;
        for (COrderInfo* other : it->second) {
            if (other->compositeType == wanted)
                return other;
        }
        return nullptr;
    }

private:
    std::unordered_map<std::string_view, COrderInfo*> byId_;
    std::unordered_map<std::string_view, std::vector<COrderInfo*>> children_;
    std::unordered_map<std::string_view, std::vector<COrderInfo*>> byOco_;
};

// Builds one group from the members offered, skipping missing and already placed ones.
class GroupBuilder {
public:
    GroupBuilder(OrderGroupList& groups, std::unordered_set<const COrderInfo*>& placed)
        : groups_(groups), placed_(placed) {}

    void Add(COrderInfo* order) {
        // insert does the check and the marking in one step, so offering an order twice, in this
        // group or a later one, has no effect.
        if (order == nullptr || !placed_.insert(order).second)
            return;
        group_.members.push_back(order);
    }

    void Finish() {
        // An empty group is dropped, so the groups in the list have at least one member to serve
        // as head.
        if (!group_.members.empty())
            groups_.push_back(std::move(group_));
        group_ = OrderGroup{};
    }

private:
    OrderGroupList& groups_;
    // The same set that ArrangeOrderGroups and AddChildren read, so they see each placement at
    // once.
    std::unordered_set<const COrderInfo*>& placed_;
    OrderGroup group_;
};

// The first `count` orders naming parent that are not yet placed.
void AddChildren(GroupBuilder& group, const OrderIndex& index,
                 const std::unordered_set<const COrderInfo*>& placed, const COrderInfo& parent,
                 std::size_t count) {
    std::size_t added = 0;
    for (COrderInfo* child : index.Children(parent.cOrderId)) {
        if (added == count)
            break;
        // A placed child does not use up the count: with a count of 2 and the first of three
        // children already placed, the second and third are added.
        if (placed.count(child) != 0)
            continue;
        group.Add(child);
        ++added;
    }
}

// The leg of the pair of OCO legs (leg and its partner) whose type is `type`.
COrderInfo* LegOfType(COrderInfo* leg, COrderInfo* partner, std::string_view type) {
    // Asking for each type in turn gives a pair a fixed order whichever leg was met first. A
    // missing leg comes back as null, which GroupBuilder::Add ignores.
    if (leg != nullptr && leg->compositeType == type)
        return leg;
    if (partner != nullptr && partner->compositeType == type)
        return partner;
    return nullptr;
}

bool IsAsciiUpper(char c) {
    return c >= 'A' && c <= 'Z';
}

char AsciiLower(char c) {
    return IsAsciiUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

// <0, 0 or >0 as a sorts before, with or after b, ignoring ASCII case.
int CompareIgnoringCase(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Compared as unsigned bytes, so the bytes of Japanese text sort after ASCII whether or
        // not char is signed.
        const auto ca = static_cast<unsigned char>(AsciiLower(a[i]));
        const auto cb = static_cast<unsigned char>(AsciiLower(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    // When one text begins the other, the shorter sorts first: "usd" comes before "USD/JPY".
    return a.size() < b.size() ? -1 : 1;
}

// A decimal number read from the text, commas left out; 0 when it holds none.
double NumberOf(const std::string& text) {
    std::string digits;
    digits.reserve(text.size());
    // strtod stops at a comma, so "1,234.5" would be read as 1 if the commas stayed in.
    for (char c : text) {
        if (c != ',')
            digits.push_back(c);
    }
    return std::strtod(digits.c_str(), nullptr);
}

std::string GroupCodeText(const char* group, const std::string& code) {
    return MasterDataLookup().CodeToStr(group, code);
}

std::string TextKey(const COrderInfo& head, OrderSortKey key) {
    // Coded fields are sorted by their display text rather than their code, so the order matches
    // what a reader sees. Numeric keys belong to NumberKey and give an empty text here.
    switch (key) {
        case OrderSortKey::CurrencyPair:
            return head.currencyPair;
        case OrderSortKey::BuySell:
            return GroupCodeText("売買", head.buySellType);
        case OrderSortKey::NewSettle:
            return GroupCodeText("新規決済", head.isCloseOrder);
        case OrderSortKey::ExecutionCondition:
            return GroupCodeText("執行条件", head.orderType);
        case OrderSortKey::Expiry:
            return toViewYuukokigen(head.expirationType, head.expirationDatetime);
        case OrderSortKey::OrderDatetime:
            return head.orderDatetime;
        default:
            return {};
    }
}

double NumberKey(const COrderInfo& head, OrderSortKey key) {
    switch (key) {
        case OrderSortKey::Price:
            return NumberOf(head.orderPrice);
        case OrderSortKey::OrderAmount:
            return NumberOf(head.orderAmount);
        case OrderSortKey::TriggerPrice:
            return NumberOf(head.triggerPrice);
        case OrderSortKey::ExecutionAmount:
            return NumberOf(head.executionAmount);
        default:
            return 0;
    }
}

// Sorts the groups by precomputed keys, one per group, stable.
template <class Key, class Compare>
void SortByKeys(OrderGroupList& groups, const std::vector<Key>& keys, Compare less) {
    // Positions are sorted instead of groups, because the comparison looks up keys by original
    // position. Each position occurs once in the result, so no group is moved from twice.
    std::vector<std::size_t> order(groups.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return less(keys[a], keys[b]); });
    OrderGroupList sorted;
    sorted.reserve(groups.size());
    for (std::size_t i : order)
        sorted.push_back(std::move(groups[i]));
    groups = std::move(sorted);
}

}  // namespace

OrderGroupList ArrangeOrderGroups(std::span<COrderInfo* const> orders) {
    const OrderIndex index(orders);
    OrderGroupList groups;
    groups.reserve(orders.size());
    std::unordered_set<const COrderInfo*> placed;
    placed.reserve(orders.size());
    GroupBuilder group(groups, placed);
    // A group takes the place of its first member in the list, but its members have a fixed order.
    // If leg B ("7") comes first, then A ("6"), then their parent P ("5"), B opens the group and
    // it becomes P, A, B; A and P are skipped when the loop reaches them.
    for (COrderInfo* order : orders) {
        if (order == nullptr || placed.count(order) != 0)
            continue;
        const std::string& type = order->compositeType;
        if (type == "0") {
            group.Add(order);
        } else if (type == "3" || type == "4") {
            COrderInfo* partner = index.Partner(*order);
            group.Add(LegOfType(order, partner, "3"));
            group.Add(LegOfType(order, partner, "4"));
        } else if (type == "1") {
            group.Add(order);
            AddChildren(group, index, placed, *order, 1);
        } else if (type == "2") {
            // The parent goes first even when the child is met first. If the parent is missing or
            // already placed, the child forms a group alone.
            group.Add(index.Find(order->parentOrderId));
            group.Add(order);
        } else if (type == "5") {
            group.Add(order);
            AddChildren(group, index, placed, *order, 2);
        } else if (type == "6" || type == "7") {
            COrderInfo* partner = index.Partner(*order);
            group.Add(index.Find(order->parentOrderId));
            group.Add(LegOfType(order, partner, "6"));
            group.Add(LegOfType(order, partner, "7"));
        }
        // An order of an unlisted type has added nothing, so no group results and the order does
        // not appear in the output.
        group.Finish();
    }
    return groups;
}

OrderGroupList ArrangeOrderGroups(const std::vector<std::unique_ptr<COrderInfo>>& orders) {
    std::vector<COrderInfo*> pointers;
    pointers.reserve(orders.size());
    // Empty pointers are passed on as null, which the arrangement skips.
    for (const auto& order : orders)
        pointers.push_back(order.get());
    return ArrangeOrderGroups(std::span<COrderInfo* const>(pointers));
}

std::vector<COrderInfo*> FlattenOrderGroups(const OrderGroupList& groups) {
    std::vector<COrderInfo*> flat;
    for (const OrderGroup& group : groups)
        flat.insert(flat.end(), group.members.begin(), group.members.end());
    return flat;
}

bool IsOrderMatchFilter(const COrderInfo& order, const OrderGroupFilter& filter,
                        CloseFilter closeFilter) {
    // An empty filter field accepts any order; a filled one must equal the order's text exactly.
    if (!filter.currencyPair.empty() && filter.currencyPair != order.currencyPair)
        return false;
    if (!filter.cOrderId.empty() && filter.cOrderId != order.cOrderId)
        return false;
    if (!filter.buySellType.empty() && filter.buySellType != order.buySellType)
        return false;
    if (closeFilter == CloseFilter::Apply && !filter.isCloseOrder.empty() &&
        filter.isCloseOrder != order.isCloseOrder)
        return false;
    return true;
}

CloseFilter CloseFilterOf(const OrderGroup& group) {
    const COrderInfo& head = group.Head();
    // The head decides for the whole group. Orders with isFifo "1" have "-" stored as isCloseOrder
    // when the list is read, so a close condition could not match them by their flag.
    if (head.compositeType == "1" || head.compositeType == "5" || head.isFifo == "1")
        return CloseFilter::Skip;
    return CloseFilter::Apply;
}

std::vector<const OrderGroup*> FilterOrderGroups(const OrderGroupList& groups,
                                                 const OrderGroupFilter& filter) {
    // The result points into groups, so sorting or changing that list makes it stale.
    std::vector<const OrderGroup*> shown;
    shown.reserve(groups.size());
    const bool all = filter.IsEmpty();
    for (const OrderGroup& group : groups) {
        if (all) {
            shown.push_back(&group);
            continue;
        }
        const CloseFilter closeFilter = CloseFilterOf(group);
        // One matching member shows the whole group, but that one member has to meet all the
        // conditions; they are not pooled over the members.
        const bool passes = std::any_of(
            group.members.begin(), group.members.end(),
            [&](const COrderInfo* m) { return IsOrderMatchFilter(*m, filter, closeFilter); });
        if (passes)
            shown.push_back(&group);
    }
    return shown;
}

bool IsNumericSortKey(OrderSortKey key) {
    // These cases must agree with NumberKey: a key listed here but not handled there would compare
    // as 0 for each group and leave the order unchanged.
    switch (key) {
        case OrderSortKey::Price:
        case OrderSortKey::OrderAmount:
        case OrderSortKey::TriggerPrice:
        case OrderSortKey::ExecutionAmount:
            return true;
        default:
            return false;
    }
}

void SortOrderGroups(OrderGroupList& groups, OrderSortKey key, SortDirection direction) {
    const bool ascending = direction == SortDirection::Ascending;
    if (IsNumericSortKey(key)) {
        std::vector<double> keys;
        keys.reserve(groups.size());
        for (const OrderGroup& group : groups)
            keys.push_back(NumberKey(group.Head(), key));
        // Descending order swaps the operands instead of reversing the result, so groups with
        // equal keys keep their previous order in both directions.
        SortByKeys(groups, keys,
                   [ascending](double a, double b) { return ascending ? a < b : b < a; });
        return;
    }
    std::vector<std::string> keys;
    keys.reserve(groups.size());
    for (const OrderGroup& group : groups)
        keys.push_back(TextKey(group.Head(), key));
    SortByKeys(groups, keys, [ascending](const std::string& a, const std::string& b) {
        const int c = CompareIgnoringCase(a, b);
        return ascending ? c < 0 : c > 0;
    });
}

std::string OrderStateText(const COrderInfo& order) {
    // The trail text replaces the status text only while the order status is "0"; a status of "2"
    // shows the cancel reason instead, whatever the trail status is.
    if (order.orderStatusType == "0" && order.trailStatusType == "2")
        return GroupCodeText("トレールステータス", order.trailStatusType);
    if (order.orderStatusType == "2")
        return GroupCodeText("取消理由タイプ", order.cancelReasonType);
    return GroupCodeText("注文種別", order.orderStatusType);
}

std::string OrderMethodText(const COrderInfo& order) {
    // The order of the tests is the precedence: a trail type wins over a special execution type,
    // and the composite type counts only when neither applies.
    if (!order.trailType.empty())
        return "トレール";
    if (order.specialExecutionOrderType == "1")
        return "-";
    if (order.specialExecutionOrderType == "2")
        return "建玉整理";
    return GroupCodeText("注文手法2", order.compositeType);
}

bool IsMarketOrder(const COrderInfo& order) {
    // A table without the entry gives "-", which no order type is.
    const std::string market = GroupCodeText("執行条件", "成行");
    // The table was asked with the name 成行 in place of a code, and its answer is what the order
    // type is compared with. An empty order type is never a market order.
    return !order.orderType.empty() && market != "-" && order.orderType == market;
}
