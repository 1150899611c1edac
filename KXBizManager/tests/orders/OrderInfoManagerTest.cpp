// The order information manager: reading order and relay pages into records, the start-up load,
// which notices refresh which list, relay legs and the orders that settle a position.
#include "KXBizManager/orders/COrderInfoManager.h"

#include "kxtest/FakeMasterData.h"
#include "lists/PagedListTestSupport.h"
#include "platform/ui/MessageBox.h"
#include "records/model/RecordFieldVisit.h"

namespace {

using namespace listtest;

// Drives the order manager with hand-made reply pages and notices and checks the records, requests
// and link counts that come out. Pages are either handed straight to the reply methods or fed
// through the fixture's fake agent, which keeps blocking and non-blocking requests in separate
// logs. A page number of 0 starts a list anew and later pages add to it, so the order of the calls
// matters. Tests share one manager reached through a global accessor, and destroying it is what
// gives the next test, or the next case within a test, an empty start.
class OrderInfoManagerTest : public AgentFixture {
protected:
    // Prices and lots are formatted from this entry: three decimals and 10000 units to a lot. Any
    // other pair used in these tests has no master and takes the fallback formatting.
    OrderInfoManagerTest() { master_.Add("USD/JPY", 3, 10000); }
    // The manager is destroyed here, in the destructor body, because members and the base fixture
    // go only afterwards: the fake master and the agent still exist while the manager shuts down.
    ~OrderInfoManagerTest() override { DestroyOrderInfoManager(); }

    // Joins the fields in a fixed order, so a single string comparison covers the whole record and
    // a failure shows every column. The expected rows below depend on this order.
    static std::string Row(const COrderInfo& o) {
        return o.cOrderId + "|" + o.version + "|" + o.currencyPair + "|" + o.isCloseOrder + "|" +
               o.orderPrice + "|" + o.triggerPrice + "|" + o.trailDistance + "|" + o.orderAmount +
               "|" + o.executionAmount + "|" + o.isCancelable;
    }
    std::vector<std::string> Rows() const {
        std::vector<std::string> out;
        for (const COrderInfo* o : OrderInfoManager()->Orders())
            out.push_back(Row(*o));
        return out;
    }

    kxtest::FakeMasterData master_;
};

TEST_F(OrderInfoManagerTest, PagesBecomeRecordsWithFormattedPricesAndLots) {
    COrderInfoManager* manager = OrderInfoManager();
    // Traced with the USD/JPY master: 150.1 is padded to 150.100, 149.9996 rounds up to 150.000,
    // and 25000 units become 2 lots because the half lot is cut off, not rounded.
    const Fields full{
        {"cOrderId", "A1"},           {"version", "2"},         {"currencyPair", "USD/JPY"},
        {"isCloseOrder", "1"},        {"isFifo", "0"},          {"orderPrice", "150.1"},
        {"triggerPrice", "149.9996"}, {"trailDistance", "0.5"}, {"orderAmount", "25000"},
        {"executionAmount", "10000"}, {"isCancelable", "1"}};
    Fields fifo = full;
    fifo["cOrderId"] = "A2";
    fifo["isFifo"] = "1";  // close flag shown as "-"
    // Leaves out most fields on purpose: absent ones must read "-". Without a master the price
    // gets four decimals (1.5 becomes 1.5000) and the amount stays in units, so 7 is not divided
    // into lots.
    Fields unknownPair{{"cOrderId", "A3"},
                       {"currencyPair", "ZZZ/JPY"},
                       {"orderPrice", "1.5"},
                       {"orderAmount", "7"}};
    Fields repeated = full;
    repeated["version"] = "9";  // same id on the same page: only the first is kept

    // The reply method returns the number of the next page to ask for, or an empty text when the
    // series is complete. With 1500 records in total and 1000 to a page, page 0 leads to "1" and
    // page 1 ends the series.
    EXPECT_EQ("1", manager->onReplyOrderInfo(
                       Page(1500, 0, "orderList", {full, fifo, unknownPair, repeated})));
    EXPECT_EQ((std::vector<std::string>{
                  "A1|2|USD/JPY|1|150.100|150.000|0.500|2|1|1",
                  "A2|2|USD/JPY|-|150.100|150.000|0.500|2|1|1",
                  "A3|-|ZZZ/JPY|-|1.5000|-|-|7|-|-",
              }),
              Rows());
    // The same id on the next page is a second record; a page without a list adds nothing.
    EXPECT_EQ("", manager->onReplyOrderInfo(Page(1500, 1, "orderList", {repeated})));
    EXPECT_EQ(4u, manager->Orders().size());
    EXPECT_EQ("", manager->onReplyOrderInfo(Page(1500, 1, "")));
    EXPECT_EQ(4u, manager->Orders().size());
    // Page 0 replaces the list.
    manager->onReplyOrderInfo(Page(1, 0, "orderList", {fifo}));
    EXPECT_EQ((std::vector<std::string>{"A2|2|USD/JPY|-|150.100|150.000|0.500|2|1|1"}), Rows());

    // The relay list follows the same rules through its own reply method: the second R1 on the
    // page is dropped, the FIFO flag turns the close flag into "-", and with no master 30000 stays
    // in units.
    manager->onReplyRelayOrderInfo(Page(2, 0, "orderList",
                                        {{{"cOrderId", "R1"},
                                          {"productName", "Unknown name"},
                                          {"isFifo", "1"},
                                          {"isCloseOrder", "1"},
                                          {"orderPrice", "2"},
                                          {"orderAmount", "30000"}},
                                         {{"cOrderId", "R1"}}}));
    ASSERT_EQ(1u, manager->RelayOrders().size());
    const CRelayOrderInfo& relay = *manager->RelayOrders()[0];
    EXPECT_EQ("Unknown name", relay.currencyPair) << "a name without a master keeps the name";
    EXPECT_EQ("-", relay.isCloseOrder);
    EXPECT_EQ("2.0000", relay.orderPrice);
    EXPECT_EQ("30000", relay.orderAmount);
}

// Every field of an order, as name=value texts (the related orders by count).
struct FieldTexts {
    std::vector<std::string> out;
    // The plain overload wins over the template for text fields, which std::to_string could not
    // take. A new field type that is neither text, number nor order list needs its own overload
    // here.
    void operator()(const char* name, const std::string& value) {
        out.push_back(std::string(name) + "=" + value);
    }
    template <class Number>
    void operator()(const char* name, const Number& value) {
        out.push_back(std::string(name) + "=" + std::to_string(value));
    }
    // Only the count is written, since the pointers themselves differ between two reads and would
    // make equal lists compare unequal. A count is still enough to reveal a related order left
    // over from an old record.
    void operator()(const char* name, const std::vector<COrderInfo*>& value) {
        out.push_back(std::string(name) + "=" + std::to_string(value.size()) + " orders");
    }
};
// Sets every field to a value no page gives.
struct Spoil {
    // Must be set before visiting: it is pushed into the related orders of each spoiled record, so
    // that a vector that is not emptied on reuse shows up as a count that is too high.
    COrderInfo* other = nullptr;
    void operator()(const char*, std::string& value) { value = "stale text longer than a few"; }
    template <class Number>
    void operator()(const char*, Number& value) {
        value = 7;
    }
    void operator()(const char*, std::vector<COrderInfo*>& value) { value.push_back(other); }
};
// Returns copies of the texts, not pointers to records, so a result can still be compared after
// the manager that produced it has been destroyed or its list replaced.
std::vector<std::vector<std::string>> AllFields(const COrderInfoManager::OrderList& orders) {
    std::vector<std::vector<std::string>> all;
    for (COrderInfo* order : orders) {
        FieldTexts texts;
        recordtest::Visit(*order, texts);
        all.push_back(texts.out);
    }
    return all;
}

// A list read again takes the records of the list it replaces (after every order notice the
// list is read anew): each record must come out as a fresh manager reads it, whatever the old
// record held, also when the new series is longer than the old list or drops a repeated id.
TEST_F(OrderInfoManagerTest, AListReadAgainGivesTheRecordsAFreshReadGives) {
    const auto order = [](const std::string& id, const std::string& price) {
        return Fields{{"cOrderId", id},      {"currencyPair", "USD/JPY"},
                      {"orderPrice", price}, {"orderAmount", "20000"},
                      {"isFifo", "1"},       {"isCloseOrder", "1"}};
    };
    const std::vector<MessagePtr> first = {
        Page(3, 0, "orderList", {order("A1", "150.1"), order("A2", "150.2"), order("A3", "1")})};
    // Two pages with five rows, of which the repeated B4 is dropped, leaving four records against
    // three in the first list. B1 carries nothing but its id, so any old value not reset shows in
    // it. The prices have more decimals than the pair and so pass through rounding.
    const std::vector<MessagePtr> second = {
        Page(5, 0, "orderList", {order("B2", "1.23456"), Fields{{"cOrderId", "B1"}}}),
        Page(5, 1, "orderList",
             {order("B4", "-0.0004"), order("B3", "99.9995"), order("B4", "1")})};
    // Asks the accessor for the manager on every call instead of keeping a pointer, because the
    // test destroys the manager between two reads and a kept pointer would dangle.
    const auto read = [](const std::vector<MessagePtr>& pages) {
        for (const MessagePtr& page : pages)
            OrderInfoManager()->onReplyOrderInfo(page);
        return AllFields(OrderInfoManager()->Orders());
    };

    const auto fresh = read(second);
    ASSERT_EQ(4u, fresh.size());
    DestroyOrderInfoManager();
    read(first);
    // Spoiling comes after the first list is read and before the second, so the overwritten
    // records are exactly those the next page 0 replaces.
    Spoil spoil{OrderInfoManager()->Orders()[0]};
    for (COrderInfo* old : OrderInfoManager()->Orders())
        recordtest::Visit(*old, spoil);
    EXPECT_EQ(fresh, read(second));
    // Read again once more, now from a list of as many records.
    EXPECT_EQ(fresh, read(second));
}

TEST_F(OrderInfoManagerTest, StartupLoadsBothListsAndRegistersForNoticesOnce) {
    COrderInfoManager* manager = OrderInfoManager();
    LinkCounter orders(kLinkOrderInfoReal), relays(kLinkRelayOrderInfoReal);
    // Answers the blocking requests from the page number they carry. The stated total of 2500
    // makes three pages of 1000, numbers 0 to 2; paging follows that total and not the single
    // record each answer holds.
    agent().answer = [](const MessagePtr& request) {
        const int page = std::stoi(Text(*request, "pageNo"));
        return Page(2500, page, "orderList", {{{"cOrderId", "P" + std::to_string(page)}}});
    };
    // With false the call blocks until the last page is in, which is why the result can be checked
    // on the very next line.
    manager->RequestOrderInfo(false, "0");
    EXPECT_TRUE(manager->GetInitResultOrderInfo());
    manager->RequestRelayOrderInfo(false, "0");
    EXPECT_TRUE(manager->GetInitResultRelayOrderInfo());
    EXPECT_EQ((std::vector<std::string>{
                  "reference/GetOrderList:0", "reference/GetOrderList:1",
                  "reference/GetOrderList:2", "order/neworder/GetRelayOrderList:0",
                  "order/neworder/GetRelayOrderList:1", "order/neworder/GetRelayOrderList:2"}),
              agent().syncPages());
    const MessagePtr& first = agent().sentSync[0].message;
    EXPECT_EQ("1000", Text(*first, "pageSize"));
    const auto statuses = first->getFieldValue("orderStatusTypeList");
    ASSERT_TRUE(statuses);
    std::string list;
    // The statuses travel as a list of records with one field each; joining them checks both the
    // set and its order.
    for (int32_t i = 0; i < statuses->asList().getCount(); ++i)
        list += Text(statuses->asList().getElement(i)->asRecord(), "orderStatusType");
    EXPECT_EQ("01456", list);
    EXPECT_EQ(3u, manager->Orders().size());
    // Link messages arrive through the message loop, so it has to run before counting. Each list
    // reports once for its whole series, not once per page.
    Settle();
    EXPECT_EQ(1, orders.count);
    EXPECT_EQ(1, relays.count);

    manager->RequestOrderInfo(false, "0");
    ASSERT_EQ(2u, agent().noticeHandlers.size()) << "registered by the first blocking load only";
    EXPECT_EQ("order|*", agent().noticeHandlers[0].first);
    EXPECT_EQ("execution|*", agent().noticeHandlers[1].first);
    DestroyOrderInfoManager();
    EXPECT_TRUE(agent().noticeHandlers.empty()) << "a destroyed manager is no notice handler";
}

// Builds a notice the way the manager reads it: topic and notification type sit in the header, the
// composite type in the body. An empty argument leaves its field out altogether, which is a
// different input from an empty value.
MessagePtr Notice(const std::string& topic, const std::string& type, const std::string& composite) {
    kxl::RefCountedPtr<kxl::MappedMessage> m(new kxl::MappedMessage());
    m->header().setMessageTypeId(topic);
    m->header().setMessageKind(kxl::MESSAGE_NOTICE);
    if (!type.empty())
        m->header().setFieldValue("notificationType", type);
    if (!composite.empty())
        m->setFieldValue("compositeType", composite);
    return MessagePtr(m.get());
}

TEST_F(OrderInfoManagerTest, AcceptedNoticesLoadBothListsNowAndArmBothTimers) {
    struct Case {
        const char* topic;
        const char* type;
        const char* composite;
        bool loads;
    };
    // The composite type matters for ORDER_CREATED, where 1 loads and 2, 4 and 6 do not; a cancel
    // request with 2 still loads. The topic counts as well: EXECUTION under "price" is ignored,
    // and so is an order notice without a type.
    const Case cases[] = {
        {"order", "ORDER_CREATED", "1", true},
        {"order", "ORDER_CREATED", "2", false},
        {"order", "ORDER_CREATED", "4", false},
        {"order", "ORDER_CREATED", "6", false},
        {"order", "CANCEL_ORDER_REQUEST", "2", true},
        {"execution", "EXECUTION", "", true},
        {"order", "ORDER_EXPIRED", "", true},
        {"order", "ORDER_CHANGED", "", false},
        {"price", "EXECUTION", "", false},
        {"order", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.topic) + " " + c.type + " " + c.composite);
        // Every case needs a new manager and an empty request log. A list still loading from the
        // case before would only be marked for another read, and no request would be sent.
        DestroyOrderInfoManager();
        CVodavoZeverWnd::DestroyVodavoZeverWnd();
        VodavoZeverWnd();
        agent().sent.clear();
        COrderInfoManager* manager = OrderInfoManager();
        manager->onNoticeMessage(Notice(c.topic, c.type, c.composite));
        const std::vector<std::string> both{"reference/GetOrderList:0",
                                            "order/neworder/GetRelayOrderList:0"};
        EXPECT_EQ(c.loads ? both : std::vector<std::string>(), agent().pages());
        EXPECT_EQ(c.loads ? 1 : 0, manager->OrderLoader().AutoRequestCount());
        EXPECT_EQ(c.loads ? 1 : 0, manager->RelayLoader().AutoRequestCount());
    }
}

TEST_F(OrderInfoManagerTest, NoticeWhileTheOrderListLoadsMarksOnlyThatList) {
    COrderInfoManager* manager = OrderInfoManager();
    LinkCounter orders(kLinkOrderInfoReal);
    manager->RequestOrderInfo(true, "0");
    ASSERT_EQ(1u, agent().sent.size());
    manager->onNoticeMessage(Notice("execution", "EXECUTION", ""));
    EXPECT_TRUE(manager->OrderLoader().IsReRequest());
    EXPECT_FALSE(manager->RelayLoader().IsRequesting()) << "the relay list is not requested";
    // The reply announces 2500 records, so page 1 would normally follow. Because the list was
    // marked meanwhile, the loader drops the series and asks for page 0 again, and no link message
    // goes out for the unfinished list.
    agent().reply(0, Page(2500, 0, "orderList", {{{"cOrderId", "X"}}}));
    ASSERT_TRUE(PumpUntil([&] { return agent().sent.size() == 2; }));
    EXPECT_EQ("reference/GetOrderList:0", agent().pages()[1]);
    Settle();
    EXPECT_EQ(0, orders.count);
}

TEST_F(OrderInfoManagerTest, FailedRefreshDropsTheListAndTheSilentCodeShowsNothing) {
    platform::ui::ScriptedMessageBoxRunner boxes;
    platform::ui::ScopedMessageBoxRunner scope(boxes);
    COrderInfoManager* manager = OrderInfoManager();
    // Puts one order in the list first, so that the empty list checked after the failure proves it
    // was dropped and not merely never filled.
    manager->onReplyOrderInfo(Page(1, 0, "orderList", {{{"cOrderId", "K"}}}));
    manager->UserRequestOrderInfo(nullptr);
    ASSERT_EQ(1u, agent().sent.size());
    agent().reply(0, Reply("NG", {}, {}, {}, "BTM-00000007"));
    EXPECT_TRUE(manager->Orders().empty());
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_FALSE(manager->OrderLoader().IsRequesting());
}

TEST_F(OrderInfoManagerTest, RelayLegsFollowTheirParentsDepthFirstThenSortById) {
    COrderInfoManager* manager = OrderInfoManager();
    manager->onReplyRelayOrderInfo(
        Page(5, 0, "orderList",
             {{{"cOrderId", "R30"}, {"parentOrderId", "P"}, {"childOrderId", "C"}},
              {{"cOrderId", "R10"}, {"parentOrderId", "R30"}, {"childOrderId", "-"}},
              {{"cOrderId", "R20"}, {"parentOrderId", "Q"}, {"childOrderId", ""}},
              {{"cOrderId", "R40"}, {"parentOrderId", "other"}},
              // A leg that names itself as its parent must not loop.
              {{"cOrderId", "LOOP"}, {"parentOrderId", "LOOP"}, {"childOrderId", "LOOP"}}}));
    COrderInfoManager::RelayOrderList out;
    manager->GetChildOrderInfo("", "", "", out);
    EXPECT_TRUE(out.empty());
    // P leads to R30, and R30 as a parent leads on to R10; Q leads to R20. The walk finds them as
    // R30, R10, R20 and the result is sorted by id. R40 hangs on an id nobody asked for and stays
    // out.
    manager->GetChildOrderInfo("P", "", "Q", out);
    std::string ids;
    for (const CRelayOrderInfo* r : out)
        ids += r->cOrderId + " ";
    EXPECT_EQ("R10 R20 R30 ", ids);
    // Cleared so that legs left from the previous call cannot satisfy the check below.
    out.clear();
    manager->GetChildOrderInfo("LOOP", "", "", out);
    EXPECT_FALSE(out.empty());
}

TEST_F(OrderInfoManagerTest, SettlingOrdersAreSortedByCompositeAndOrderType) {
    COrderInfoManager* manager = OrderInfoManager();
    auto row = [](const char* id, const char* side, const char* close, const char* composite,
                  const char* type) {
        return Fields{{"cOrderId", id},        {"currencyPair", "USD/JPY"},  {"buySellType", side},
                      {"isCloseOrder", close}, {"compositeType", composite}, {"orderType", type}};
    };
    // The ids name the expected group: s settles, o is other, n is neither. Under composite 0 the
    // order type decides, 12 settling and 2 being other, while under 6 type 1 settles and 12 does
    // not. n2 is left out because it is not a close order.
    manager->onReplyOrderInfo(Page(8, 0, "orderList",
                                   {row("s1", "1", "1", "0", "12"), row("s2", "3", "1", "6", "1"),
                                    row("o1", "1", "1", "0", "2"), row("n1", "1", "1", "6", "12"),
                                    row("n2", "1", "0", "0", "0"), row("n3", "1", "1", "5", "0"),
                                    row("s3", "1", "1", "3", "0")}));
    struct Case {
        const char* side;
        const char* settle;
        const char* other;
    };
    // An empty side takes both sides; "3" leaves only s2, and "1" leaves s1 and s3 with o1 as
    // other.
    for (const Case& c :
         {Case{"", "s1 s2 s3 ", "o1 "}, Case{"3", "s2 ", ""}, Case{"1", "s1 s3 ", "o1 "}}) {
        COrderInfoManager::OrderList settle, other;
        EXPECT_EQ(*c.settle != 0, manager->IsExistSettleOrder("USD/JPY", c.side, settle, other));
        std::string s, o;
        for (COrderInfo* x : settle) {
            s += x->cOrderId + " ";
            // The orders handed out belong to the caller, who must delete them. The manager goes
            // on using its own list in the next round, so these cannot be its records.
            delete x;
        }
        for (COrderInfo* x : other) {
            o += x->cOrderId + " ";
            delete x;
        }
        EXPECT_EQ(c.settle, s) << c.side;
        EXPECT_EQ(c.other, o) << c.side;
    }
    EXPECT_TRUE(manager->IsExistOrder("USD/JPY"));
    EXPECT_FALSE(manager->IsExistOrder("EUR/JPY"));
}

}  // namespace
