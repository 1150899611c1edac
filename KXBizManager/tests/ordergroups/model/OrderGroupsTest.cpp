// Order groups: arrangement of composite orders, the group filters, the group sort and the
// state and method texts.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "KXBizManager/ordergroups/OrderGroups.h"
#include "kxtest/FakeMasterData.h"

namespace {

// One order as the cases write it: "id:type" with optional "^parent" and "~partner".
struct OrderSpec {
    std::string id;
    std::string type;
    // The id of the first order, given for the second order of an If-Done (2) and for the two legs
    // of an If-Done-OCO (6 and 7).
    std::string parent = {};
    // The id of the other OCO leg, given in both directions: between 3 and 4, and between 6 and 7.
    std::string oco = {};
};

// Owns the orders of a test. Groups point at the orders and do not own them, so this object must
// outlive any group list made from it. Each order has its own allocation, so references from Add
// and pointers in groups stay valid while the list grows.
class Orders {
public:
    COrderInfo& Add(const OrderSpec& spec) {
        auto order = std::make_unique<COrderInfo>();
        order->cOrderId = spec.id;
        order->compositeType = spec.type;
        order->parentOrderId = spec.parent;
        order->ocoOrderId = spec.oco;
        list.push_back(std::move(order));
        return *list.back();
    }
    // An unknown id is reported as a test failure, and the first order is returned because a
    // reference has to refer to something. The list must therefore hold at least one order.
    COrderInfo& operator[](const std::string& id) {
        for (auto& order : list) {
            if (order->cOrderId == id)
                return *order;
        }
        ADD_FAILURE() << "no order " << id;
        return *list.front();
    }
    std::vector<std::unique_ptr<COrderInfo>> list;
};

// "A B | C" : the groups' member ids.
std::string Dump(const OrderGroupList& groups) {
    std::ostringstream out;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (g != 0)
            out << " | ";
        for (std::size_t m = 0; m < groups[g].members.size(); ++m)
            out << (m != 0 ? " " : "") << groups[g].members[m]->cOrderId;
    }
    return out.str();
}

// A filter result is a list of pointers to groups. The groups are copied so that the other
// overload can write them; the copies still point at the same orders.
std::string Dump(const std::vector<const OrderGroup*>& groups) {
    OrderGroupList copy;
    for (const OrderGroup* group : groups)
        copy.push_back(*group);
    return Dump(copy);
}

struct ArrangeCase {
    const char* name;
    std::vector<OrderSpec> orders;  // in the manager's order
    const char* expected;
};

// Composite codes: 0 is a single order, 1 and 2 are the first and second order of an If-Done, 3
// and 4 the legs of an OCO, 5 the first order of an If-Done-OCO with 6 and 7 as its legs. A group
// stands where the walk meets its first member, and its members follow in code order. For B(2),
// C(0), A(1) the walk meets B first, finds its parent A and gives "A B | C".
TEST(OrderGroupArrangement, GroupsHeadFirstWhateverTheManagersOrder) {
    const std::vector<ArrangeCase> cases{
        {"single orders keep their order", {{"A", "0"}, {"B", "0"}}, "A | B"},
        {"If-Done, first order first", {{"A", "1"}, {"B", "2", "A"}, {"C", "0"}}, "A B | C"},
        {"If-Done, second order first", {{"B", "2", "A"}, {"C", "0"}, {"A", "1"}}, "A B | C"},
        {"OCO from its 4 leg", {{"B", "4", "", "A"}, {"A", "3", "", "B"}}, "A B"},
        {"If-Done-OCO from its head",
         {{"A", "5"}, {"B", "6", "A", "C"}, {"C", "7", "A", "B"}},
         "A B C"},
        {"If-Done-OCO from its 7 leg",
         {{"C", "7", "A", "B"}, {"B", "6", "A", "C"}, {"A", "5"}},
         "A B C"},
        {"filled If-Done: the second order alone", {{"B", "2", "A"}}, "B"},
        {"filled If-Done-OCO: the two legs headed by the 6 leg",
         {{"C", "7", "A", "B"}, {"B", "6", "A", "C"}},
         "B C"},
        {"unknown composite codes are not shown", {{"A", "9"}, {"B", "0"}}, "B"},
        {"a second order is never taken twice",
         {{"A", "1"}, {"B", "2", "A"}, {"C", "2", "A"}},
         "A B | C"},
        // Incomplete composite orders show the members that arrived and keep the rest of the
        // list (they used to empty the whole list).
        {"OCO leg without its partner", {{"A", "3", "", "X"}, {"B", "0"}}, "A | B"},
        {"OCO 4 leg without its partner", {{"B", "4", "", "X"}, {"C", "0"}}, "B | C"},
        {"If-Done first order without its second", {{"A", "1"}, {"B", "0"}}, "A | B"},
        {"If-Done-OCO first order with one leg",
         {{"A", "5"}, {"B", "6", "A", "X"}, {"C", "0"}},
         "A B | C"},
        {"If-Done-OCO first order with no leg", {{"A", "5"}, {"C", "0"}}, "A | C"},
        {"If-Done-OCO leg without partner or parent", {{"B", "7", "A", "X"}}, "B"},
    };
    for (const ArrangeCase& c : cases) {
        Orders orders;
        for (const OrderSpec& spec : c.orders)
            orders.Add(spec);
        EXPECT_EQ(Dump(ArrangeOrderGroups(orders.list)), c.expected) << c.name;
    }
}

TEST(OrderGroupArrangement, NullEntriesAreSkippedAndRowsCountTwoPerOrder) {
    Orders orders;
    orders.Add({"A", "5"});
    orders.Add({"B", "6", "A", "C"});
    orders.Add({"C", "7", "A", "B"});
    // Nulls stand before and between the members, so the search for companions has to step over
    // them as well as the walk itself.
    std::vector<COrderInfo*> pointers{nullptr, orders.list[0].get(), nullptr, orders.list[1].get(),
                                      orders.list[2].get()};
    const OrderGroupList groups = ArrangeOrderGroups(std::span<COrderInfo* const>(pointers));
    ASSERT_EQ(groups.size(), 1u);
    // Three orders at two rows each.
    EXPECT_EQ(groups[0].RowCount(), 6u);
    EXPECT_EQ(&groups[0].Head(), orders.list[0].get());
    EXPECT_EQ(FlattenOrderGroups(groups).size(), 3u);
}

// A large mixed list: every order is placed exactly once and the composite ones find their
// companions, whichever member the walk meets first.
TEST(OrderGroupArrangement, TwoThousandMixedOrdersArePlacedOnce) {
    // Each round adds five orders in three groups: a single order, an If-Done and an OCO. 400
    // rounds give the 2,000 orders and 1,200 groups expected below.
    Orders orders;
    int id = 0;
    const auto next = [&] { return "O" + std::to_string(++id); };
    for (int i = 0; i < 400; ++i) {
        orders.Add({next(), "0"});
        const std::string a = next(), b = next();
        // The second order goes in before its first one, and below the 4 leg before the 3 leg, so
        // in each pair the walk starts from the member that is not the head.
        orders.Add({b, "2", a});
        orders.Add({a, "1"});
        const std::string c = next(), d = next();
        orders.Add({d, "4", "", c});
        orders.Add({c, "3", "", d});
    }
    const OrderGroupList groups = ArrangeOrderGroups(orders.list);
    EXPECT_EQ(groups.size(), 1200u);
    EXPECT_EQ(FlattenOrderGroups(groups).size(), 2000u);
    // A head of type 2 or 4 would mean that a companion was in the list but was not joined.
    for (const OrderGroup& group : groups) {
        const std::string& head = group.Head().compositeType;
        EXPECT_TRUE(head == "0" || head == "1" || head == "3") << head;
    }
}

// Five groups that differ in pair, side, new/settle flag and FIFO flag. The orders are declared
// before the groups, which point into them.
class OrderGroupFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        Set(orders.Add({"S1", "0"}), "USD/JPY", "3", "0", "0");
        Set(orders.Add({"F1", "0"}), "USD/JPY", "1", "-", "1");  // a FIFO settlement
        Set(orders.Add({"I1", "1"}), "EUR/JPY", "3", "0", "0");
        // The second order of the If-Done sells to settle while its first order buys to open. A
        // filter that matches just one of the two therefore shows whether the group is kept whole.
        Set(orders.Add({"I2", "2", "I1"}), "EUR/JPY", "1", "1", "0");
        Set(orders.Add({"O1", "3", "", "O2"}), "GBP/JPY", "3", "1", "0");
        Set(orders.Add({"O2", "4", "", "O1"}), "GBP/JPY", "3", "1", "0");
        Set(orders.Add({"L1", "3", "", "XX"}), "AUD/JPY", "1", "0", "0");  // partner gone
        groups = ArrangeOrderGroups(orders.list);
        // A fatal failure here keeps the test body from running on groups that are not the ones
        // its expectations assume.
        ASSERT_EQ(Dump(groups), "S1 | F1 | I1 I2 | O1 O2 | L1");
    }
    // Side "1" is a sell and "3" a buy; the close flag is "0" for a new order and "1" for a
    // settlement.
    static void Set(COrderInfo& o, const char* pair, const char* side, const char* close,
                    const char* fifo) {
        o.currencyPair = pair;
        o.buySellType = side;
        o.isCloseOrder = close;
        o.isFifo = fifo;
    }
    Orders orders;
    OrderGroupList groups;
};

TEST_F(OrderGroupFilterTest, AGroupIsShownWholeWhenOneMemberPasses) {
    struct Case {
        const char* name;
        // Filter fields in order: pair, order number, side, new/settle. An empty text sets no
        // condition.
        OrderGroupFilter filter;
        const char* expected;
    };
    // For the side "1", I1 is a buy but its second order I2 is a sell, so both are listed. F1 has
    // neither "0" nor "1" as its close flag, yet it appears under new orders and under
    // settlements, because that condition is not applied to FIFO orders. The If-Done group appears
    // under both for the same reason.
    const std::vector<Case> cases{
        {"no filter", {}, "S1 | F1 | I1 I2 | O1 O2 | L1"},
        {"pair", {"EUR/JPY", "", "", ""}, "I1 I2"},
        {"order number of a second order", {"", "I2", "", ""}, "I1 I2"},
        {"order number of an OCO 4 leg", {"", "O2", "", ""}, "O1 O2"},
        {"sell", {"", "", "1", ""}, "F1 | I1 I2 | L1"},
        // The new/settle filter skips If-Done groups and FIFO orders.
        {"new orders", {"", "", "", "0"}, "S1 | F1 | I1 I2 | L1"},
        {"settlements", {"", "", "", "1"}, "F1 | I1 I2 | O1 O2"},
        {"pair and side", {"USD/JPY", "", "3", ""}, "S1"},
        {"nothing matches", {"CHF/JPY", "", "", ""}, ""},
        // An OCO leg whose partner is missing is tested on its own and stays listed.
        {"incomplete OCO by pair", {"AUD/JPY", "", "", ""}, "L1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Dump(FilterOrderGroups(groups, c.filter)), c.expected) << c.name;
}

TEST_F(OrderGroupFilterTest, TheNewSettleFilterFollowsTheGroupsHead) {
    EXPECT_EQ(CloseFilterOf(groups[0]), CloseFilter::Apply);
    EXPECT_EQ(CloseFilterOf(groups[1]), CloseFilter::Skip);  // FIFO
    EXPECT_EQ(CloseFilterOf(groups[2]), CloseFilter::Skip);  // If-Done
    EXPECT_EQ(CloseFilterOf(groups[3]), CloseFilter::Apply);
    const OrderGroupFilter settle{"", "", "", "1"};
    // S1 is a new order, so it fails the settlement condition when that is applied and passes when
    // it is skipped; the other three conditions are empty.
    EXPECT_FALSE(IsOrderMatchFilter(orders["S1"], settle, CloseFilter::Apply));
    EXPECT_TRUE(IsOrderMatchFilter(orders["S1"], settle, CloseFilter::Skip));
}

// Four groups whose heads give a different order for most keys. The side names are registered
// first, because the side is sorted by its text and not by its code.
class OrderGroupSortTest : public ::testing::Test {
protected:
    void SetUp() override {
        master.AddCode("売買", "1", "売");
        master.AddCode("売買", "3", "買");
        // Heads: price, amount, pair, side; the second group is an If-Done pair.
        Add({"A", "0"}, "150.10", "3", "usd/jpy", "3");
        Add({"B", "1"}, "", "1", "EUR/JPY", "1");  // a market order: no price
        // This second order holds values that would move the group if they were read: a price of
        // 999 would put it first in the descending price sort instead of last.
        Add({"B2", "2", "B"}, "999", "9", "ZZZ/JPY", "1");
        Add({"C", "0"}, "150.10", "10", "AUD/JPY", "3");
        Add({"D", "0"}, "99.5", "2", "USD/JPY", "1");
        groups = ArrangeOrderGroups(orders.list);
    }
    void Add(const OrderSpec& spec, const char* price, const char* amount, const char* pair,
             const char* side) {
        COrderInfo& o = orders.Add(spec);
        o.orderPrice = price;
        o.orderAmount = amount;
        o.currencyPair = pair;
        o.buySellType = side;
    }
    kxtest::FakeMasterData master;
    Orders orders;
    OrderGroupList groups;
};

TEST_F(OrderGroupSortTest, WholeGroupsSortByTheirHeadsStably) {
    struct Case {
        OrderSortKey key;
        SortDirection direction;
        const char* expected;
    };
    // A and C share the price 150.10 and stay A before C in both directions, so a descending sort
    // cannot be an ascending one turned round. Amounts compared as text would put "10" before "2"
    // and give B, C, D, A. With case counted, "USD/JPY" would come before "usd/jpy" and D before
    // A.
    const std::vector<Case> cases{
        // A market order counts as price 0; equal prices keep their order both ways.
        {OrderSortKey::Price, SortDirection::Ascending, "B B2 | D | A | C"},
        {OrderSortKey::Price, SortDirection::Descending, "A | C | D | B B2"},
        // Numbers, not texts: 10 sorts after 3.
        {OrderSortKey::OrderAmount, SortDirection::Ascending, "B B2 | D | A | C"},
        {OrderSortKey::OrderAmount, SortDirection::Descending, "C | A | D | B B2"},
        // Texts ignore case.
        {OrderSortKey::CurrencyPair, SortDirection::Ascending, "C | B B2 | A | D"},
        // The side's text: 売 (U+58F2) before 買 (U+8CB7).
        {OrderSortKey::BuySell, SortDirection::Ascending, "B B2 | D | A | C"},
        // A key the heads share keeps the arranged order.
        {OrderSortKey::TriggerPrice, SortDirection::Descending, "A | B B2 | C | D"},
    };
    for (const Case& c : cases) {
        // The sort works in place, so each case starts from a fresh copy in the arranged order.
        OrderGroupList sorted = groups;
        SortOrderGroups(sorted, c.key, c.direction);
        EXPECT_EQ(Dump(sorted), c.expected) << static_cast<int>(c.key);
    }
}

TEST(OrderGroupTexts, StateAndMethodOfAnOrder) {
    kxtest::FakeMasterData master;
    master.AddCode("注文種別", "0", "注文中");
    master.AddCode("注文種別", "2", "取消済");
    master.AddCode("トレールステータス", "2", "トレール中");
    master.AddCode("取消理由タイプ", "5", "失効");
    master.AddCode("注文手法2", "0", "単一");
    master.AddCode("注文手法2", "1", "IFD");
    struct Case {
        const char* status;
        const char* trailStatus;
        const char* cancelReason;
        const char* state;
    };
    // The status text is replaced in two cases. A working order with trail status "2" shows the
    // trail status, while trail status "1" leaves 注文中. A cancelled order shows its cancel reason,
    // even with trail status "2". A status without a registered text gives "-".
    for (const Case& c : std::vector<Case>{{"0", "2", "", "トレール中"},
                                           {"0", "1", "", "注文中"},
                                           {"2", "2", "5", "失効"},
                                           {"7", "", "", "-"}}) {
        COrderInfo order;
        order.orderStatusType = c.status;
        order.trailStatusType = c.trailStatus;
        order.cancelReasonType = c.cancelReason;
        EXPECT_EQ(OrderStateText(order), c.state) << c.status << "/" << c.trailStatus;
    }
    struct MethodCase {
        const char* trailType;
        const char* special;
        const char* composite;
        const char* method;
    };
    // The fields are asked in turn: a trail type wins over the special execution type, which wins
    // over the composite type. The special type "2" has its own text and "1" gives "-"; "0" or an
    // empty value passes on to the composite type. トレール and 建玉整理 are not among the codes
    // registered above, unlike 単一 and IFD.
    for (const MethodCase& c : std::vector<MethodCase>{{"1", "2", "0", "トレール"},
                                                       {"", "1", "0", "-"},
                                                       {"", "2", "0", "建玉整理"},
                                                       {"", "0", "1", "IFD"},
                                                       {"", "", "0", "単一"}}) {
        // A fresh order for each case, so no field is carried over from the case before.
        COrderInfo order;
        order.trailType = c.trailType;
        order.specialExecutionOrderType = c.special;
        order.compositeType = c.composite;
        EXPECT_EQ(OrderMethodText(order), c.method) << c.trailType << c.special << c.composite;
    }
}

}  // namespace
