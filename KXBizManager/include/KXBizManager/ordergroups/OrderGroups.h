#pragma once
// Order groups: the orders of the order lists arranged by composite order, so that the members
// of one If-Done, OCO or If-Done-OCO order stand together, head first; the filters that show a
// group whole when one of its members passes; the sort of whole groups by a value of their heads;
// and the state and method texts of an order's first column.
//
// Composite-order codes (compositeType): "0" single order; "1" first and "2" second order of an
// If-Done; "3" and "4" the legs of an OCO; "5" the first order of an If-Done-OCO, "6" and "7" its
// OCO legs. A second-stage order names its first order in parentOrderId; OCO legs name each
// other in ocoOrderId.
//
// An incomplete composite order (a leg whose partner, or a first order whose second orders, the
// list does not hold) is a group of the members that are present: it is never dropped and never
// hides the rest of the list.
//
// Groups hold pointers to the records they were arranged from; the caller keeps the records alive
// and unchanged in their order-number and composite fields while it uses the groups.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "KXBizManager/records/COrderInfo.h"

#pragma GCC visibility push(default)

// One group of the arranged list: its members in display order, the head first.
struct OrderGroup {
    std::vector<COrderInfo*> members;  // never empty; not owned

    COrderInfo& Head() const { return *members.front(); }
    // The grid rows the group takes at two rows per order.
    std::size_t RowCount() const { return members.size() * 2; }
};

using OrderGroupList = std::vector<OrderGroup>;

// Arranges the orders (in the manager's order, null entries skipped) into groups. Each order is
// placed once, with its companions, at the first of its group's members that the walk reaches:
//
// | order | group, in this order |
// |---|---|
// | "0" | the order |
// | "3" or "4" | the "3" leg, the "4" leg (whichever are present) |
// | "1" | the order, the first not yet placed order naming it as parent |
// | "2" | its parent when present and not yet placed, the order |
// | "5" | the order, the first two not yet placed orders naming it as parent (those present) |
// | "6" or "7" | its parent when present and not yet placed, the "6" leg, the "7" leg |
// | other | not shown |
//
// Companions are found through maps by order number, parent number and partner number, so the
// cost grows with the number of orders, not with its square.
OrderGroupList ArrangeOrderGroups(std::span<COrderInfo* const> orders);
OrderGroupList ArrangeOrderGroups(const std::vector<std::unique_ptr<COrderInfo>>& orders);

// The groups' members one after the other.
std::vector<COrderInfo*> FlattenOrderGroups(const OrderGroupList& groups);

// The applied filters of an order list; an empty text filters nothing.
struct OrderGroupFilter {
    std::string currencyPair;  // equals currencyPair
    std::string cOrderId;      // equals cOrderId
    std::string buySellType;   // "3" buy, "1" sell
    std::string isCloseOrder;  // the new/settle code

    bool IsEmpty() const {
        return currencyPair.empty() && cOrderId.empty() && buySellType.empty() &&
               isCloseOrder.empty();
    }
};

// Whether to test the new/settle code of a group's members.
enum class CloseFilter { Apply, Skip };

// True when every non-empty filter equals the order's field (the new/settle code only with
// CloseFilter::Apply).
bool IsOrderMatchFilter(const COrderInfo& order, const OrderGroupFilter& filter,
                        CloseFilter closeFilter);
// The new/settle filter is skipped for If-Done and If-Done-OCO groups (headed by a "1" or "5"
// first order) and for a group whose head is a FIFO order (isFifo "1"), which settles whatever
// side the filter names.
CloseFilter CloseFilterOf(const OrderGroup& group);
// The groups shown under the filter, in order: a group is shown whole when any of its present
// members passes. An empty filter shows every group.
std::vector<const OrderGroup*> FilterOrderGroups(const OrderGroupList& groups,
                                                 const OrderGroupFilter& filter);

// The value of a group's head that the list sorts by.
enum class OrderSortKey {
    CurrencyPair,        // currencyPair
    BuySell,             // text of buySellType in "売買"
    NewSettle,           // text of isCloseOrder in "新規決済"
    ExecutionCondition,  // text of orderType in "執行条件"
    Price,               // orderPrice as a number (a market order's empty price is 0)
    OrderAmount,         // orderAmount as a number
    TriggerPrice,        // triggerPrice as a number
    Expiry,              // toViewYuukokigen(expirationType, expirationDatetime)
    ExecutionAmount,     // executionAmount as a number
    OrderDatetime,       // orderDatetime
};
enum class SortDirection { Ascending, Descending };

// True for the keys compared as decimal numbers (a text without a number counts as 0); the
// others compare as texts, ignoring ASCII case.
bool IsNumericSortKey(OrderSortKey key);
// Sorts the groups by their heads' values, stable: groups of equal value keep their order. Each
// head's value is worked out once.
void SortOrderGroups(OrderGroupList& groups, OrderSortKey key, SortDirection direction);

// The order's state: the trail state's text ("トレールステータス") of a working order
// (orderStatusType "0") whose trail is running (trailStatusType "2"); the cancel reason's text
// ("取消理由タイプ") of a cancelled order ("2"); otherwise the state's text ("注文種別").
std::string OrderStateText(const COrderInfo& order);
// The order's method: "トレール" for a trailing order; "-" for a special execution of kind "1",
// "建玉整理" for kind "2"; otherwise the composite type's text ("注文手法2").
std::string OrderMethodText(const COrderInfo& order);
// True for a market order: its orderType is the code the execution-condition table ("執行条件")
// gives for "成行". A market order has no price of its own.
bool IsMarketOrder(const COrderInfo& order);

#pragma GCC visibility pop
