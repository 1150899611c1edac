// The add-in's order rows: arrangement of composite orders, the working-order, relay-order,
// history and detail rows, paging, and lists bounded by the reply area.

#include "KXBizManager/addin/AddinOrderRows.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "AddinRowsTestSupport.h"
#include "kxtest/FakeMasterData.h"

namespace {

using rowstest::Area;
using rowstest::Fields;

// One order as the arrangement cases describe it. The composite type gives the role: 0 stands
// alone, 1 is an IFD parent with child 2, 3 and 4 are an OCO pair, and 5 is the parent of the legs
// 6 and 7.
struct Leg {
    const char* id;
    const char* composite;
    const char* parent;
    const char* oco;
};

std::string ArrangedIds(const std::vector<Leg>& legs) {
    // A deque keeps its elements in place when more are added at the end. The source list holds
    // their addresses, which a growing vector would make invalid.
    std::deque<COrderInfo> orders;
    RssOrderList source;
    for (const Leg& leg : legs) {
        COrderInfo& o = orders.emplace_back();
        o.cOrderId = leg.id;
        o.compositeType = leg.composite;
        o.parentOrderId = leg.parent;
        o.ocoOrderId = leg.oco;
        source.push_back(&o);
    }
    source.push_back(nullptr);  // null entries are skipped
    RssOrderList arranged;
    EXPECT_TRUE(setArrangedOrderInfo(&source, arranged));
    std::string ids;
    for (const COrderInfo* o : arranged)
        ids += std::string(ids.empty() ? "" : " ") + o->cOrderId;
    return ids;
}

TEST(AddinOrderRows, ArrangementPutsLegsNextToTheirOrderAndEachOrderOnce) {
    struct Case {
        std::vector<Leg> legs;
        const char* expected;
    };
    // An order pulls its partners to the place where the first of them is met: B, S, A gives A B S
    // because B, read first, brings A along. The order of legs 6 and 7 depends on the way in.
    // Reached from a leg, 6 goes before 7 (P L M); reached from the parent, they keep their order
    // in the list (P M L).
    const Case cases[] = {
        // An OCO pair listed "4" leg first is written "3" leg first.
        {{{"B", "4", "", "A"}, {"S", "0", "", ""}, {"A", "3", "", "B"}}, "A B S"},
        // An IFD child before its parent comes after it.
        {{{"C", "2", "P", ""}, {"P", "1", "", ""}}, "P C"},
        // An IFD child whose parent is missing is written alone.
        {{{"C", "2", "X", ""}}, "C"},
        // IFD-OCO with one leg only: parent, then the leg; in either order of the list.
        {{{"P", "5", "", ""}, {"L", "6", "P", ""}}, "P L"},
        {{{"L", "6", "P", ""}, {"P", "5", "", ""}}, "P L"},
        // A full IFD-OCO reached through its second leg.
        {{{"M", "7", "P", "L"}, {"L", "6", "P", "M"}, {"P", "5", "", ""}}, "P L M"},
        {{{"P", "5", "", ""}, {"M", "7", "P", "L"}, {"L", "6", "P", "M"}},
         "P M L"},  // both children in list order
        // An unknown composite type is left out; a repeated id is written once.
        {{{"U", "9", "", ""}, {"A", "0", "", ""}, {"A", "0", "", ""}}, "A"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArrangedIds(c.legs), c.expected) << c.expected;
}

TEST(AddinOrderRows, PairAndChildSearch) {
    COrderInfo a, b, c1, c2;
    a.cOrderId = "A";
    a.compositeType = "3";
    b.cOrderId = "B";
    b.compositeType = "4";
    b.ocoOrderId = "A";
    c1.parentOrderId = c2.parentOrderId = "A";
    RssOrderList list{&a, &b, &c1, &c2};
    // The pair is found by looking for an order whose ocoOrderId names the given one, not by
    // following the given order's own ocoOrderId. That makes the search one-sided here: B names A,
    // but A names nobody.
    EXPECT_EQ(GetPairOCOOrder(&list, &a), &b);
    EXPECT_EQ(GetPairOCOOrder(&list, &b), nullptr);  // nothing names B as its pair
    a.compositeType = "0";
    EXPECT_EQ(GetPairOCOOrder(&list, &a), nullptr);
    RssOrderList out;
    // The last argument is the largest number of children to add, so 1 stops at c1 though c2 has
    // the same parent.
    GetCompositChildOrder(out, &list, &a, 1);
    EXPECT_EQ(out, RssOrderList{&c1});
    out.clear();
    GetCompositChildOrder(out, &list, &a, 5);
    EXPECT_EQ(out, (RssOrderList{&c1, &c2}));
    GetCompositChildOrder(out, &list, nullptr, 5);
    EXPECT_EQ(out.size(), 2u);
    EXPECT_EQ(GetOrderInfo(&list, "B"), &b);
    // An empty id finds nothing, although c1 and c2 were never given an id and would match by
    // plain comparison.
    EXPECT_EQ(GetOrderInfo(&list, ""), nullptr);
}

TEST(AddinOrderRows, WorkingOrderRowsAreArrangedCopiesWithTheirTexts) {
    kxtest::FakeMasterData master;
    master.AddCode("有効期限", "1", "当日中有効期限の長い名前です");  // 28 bytes in CP932
    Area area;
    ASSERT_TRUE(area.ok());
    // The second leg of the pair is listed first, so the rows also show that writing goes through
    // the arrangement. Order type 1 is the market order whose price is left blank in the row.
    COrderInfo market;
    market.cOrderId = "2";
    market.compositeType = "4";
    market.ocoOrderId = "1";
    market.orderType = "1";
    market.orderPrice = "150.123";
    market.expirationType = "1";
    market.orderDatetime = "20260102030405";
    COrderInfo limit;
    limit.cOrderId = "1";
    limit.compositeType = "3";
    limit.ocoOrderId = "2";
    limit.orderType = "2";
    limit.orderPrice = "150.500";
    limit.currencyPair = "USD/JPY";
    limit.orderAmount = "12";
    limit.expirationType = "3";
    limit.expirationDatetime = "20261231235959";
    limit.cRelayOrderId = "12345678901234";  // longer than its field
    limit.isFifo = "1";
    const RssOrderList orders{&market, &limit};
    EXPECT_EQ(WriteRssWorkingOrders(area.reply(), orders), 2u);
    EXPECT_EQ(area.bytes(0, 4), "0002");
    const auto first = area.rowAt<_tag_OrderInfo>(4);
    const auto second = area.rowAt<_tag_OrderInfo>(4 + 300);
    EXPECT_EQ(GetRssText(first.cOrderId), "1");
    EXPECT_EQ(GetRssText(first.orderPrice), "150.500");
    EXPECT_EQ(GetRssText(first.expiryText), "2026/12/31 23:59:59");
    EXPECT_EQ(GetRssText(first.cRelayOrderId), "1234567890");
    EXPECT_EQ(GetRssText(first.isFifo), "1");
    EXPECT_EQ(GetRssText(second.cOrderId), "2");
    EXPECT_EQ(GetRssText(second.orderPrice), "");  // market order
    EXPECT_EQ(GetRssText(second.orderDatetime), "2026/01/02 03:04:05");
    // The code text is cut at 19 bytes on a character boundary: nine characters.
    EXPECT_EQ(GetRssText(second.expiryText), "当日中有効期限の長");
    EXPECT_EQ(second.expiryText[18], '\0');
    // The manager's record is not changed by the arrangement.
    EXPECT_EQ(market.orderPrice, "150.123");
    EXPECT_EQ(area.bytes(4 + 600, 1), "\xEE");
}

TEST(AddinOrderRows, RelayRowsListTheirChildrenWithinTheField) {
    Area area;
    ASSERT_TRUE(area.ok());
    std::deque<CRelayOrderInfo> relays;
    std::vector<CRelayOrderInfo*> list;
    auto add = [&](const std::string& id, const std::string& parent, const std::string& child) {
        CRelayOrderInfo& r = relays.emplace_back();
        r.cOrderId = id;
        r.parentOrderId = parent;
        r.childOrderId = child;
        list.push_back(&r);
    };
    // This order's own child x gives way to the ids of the orders naming P as their parent. LONE
    // has no such orders and keeps its dash.
    add("P", "", "x");
    add("LONE", "", "-");
    // Each id is C and 18 letters, with the newline 20 bytes. Twelve of them need 240 bytes, more
    // than the field holds.
    for (int i = 0; i < 12; ++i)
        add("C" + std::string(18, char('a' + i)), "P", "");
    add("P", "P", "");  // the order itself never counts as its child
    EXPECT_EQ(WriteRssRelayOrders(area.reply(), list), list.size());
    const auto parent = area.rowAt<_tag_RelayOrderInfo>(4);
    const std::string children = GetRssText(parent.childOrderId);
    // The text is cut at 188 bytes: nine whole entries, 180 bytes, and the first eight characters
    // of the tenth id. When the field is full, a reader cannot take the last id for complete.
    EXPECT_EQ(children.size(), 188u);
    EXPECT_EQ(children.substr(0, 40),
              "C" + std::string(18, 'a') + "\nC" + std::string(18, 'b') + "\n");
    EXPECT_EQ(parent.childOrderId[188], '\0');
    EXPECT_EQ(GetRssText(area.rowAt<_tag_RelayOrderInfo>(4 + 351).childOrderId), "-");
}

TEST(AddinOrderRows, HistoryRowTextsFollowStatusMethodAndCondition) {
    kxtest::FakeMasterData master;
    master.AddCode("トレールステータス", "2", "トレール中");
    master.AddCode("取消理由タイプ", "5", "期限切れ");
    master.AddCode("注文種別", "0", "注文中");
    master.AddCode("注文手法2", "1", "IFD");
    master.AddCode("執行条件", "2", "指値");
    struct Case {
        const char* status;
        const char* trailStatus;
        const char* trailType;
        const char* special;
        const char* statusText;
        const char* methodText;
        const char* conditionText;
    };
    // Status 2 takes its text from the cancel reason, even with trail status 2; with status 0,
    // trail status 2 replaces the text of the order status. The method is the composite type's
    // text for special type 0, depends on whether a trail type is set for 2, and is a dash for 1.
    // Special types 1 and 2 also turn the condition into a dash. Status 7 has no registered text
    // and shows as a dash.
    const Case cases[] = {
        {"0", "2", "", "0", "トレール中", "IFD", "指値"},
        {"2", "2", "", "0", "期限切れ", "IFD", "指値"},
        {"0", "1", "1", "2", "注文中", "トレール", "-"},
        {"0", "1", "", "2", "注文中", "建玉整理", "-"},
        {"0", "1", "", "1", "注文中", "-", "-"},
        {"7", "1", "", "0", "-", "IFD", "指値"},
    };
    for (const Case& c : cases) {
        COrderInfo o;
        o.orderStatusType = c.status;
        o.trailStatusType = c.trailStatus;
        o.cancelReasonType = "5";
        o.trailType = c.trailType;
        o.specialExecutionOrderType = c.special;
        o.compositeType = "1";
        o.orderType = "2";
        const RssOrderHistoryRow row = MakeRssOrderHistoryRow(o);
        EXPECT_EQ(GetRssText(row.statusText), c.statusText) << c.statusText;
        EXPECT_EQ(GetRssText(row.methodText), c.methodText) << c.methodText;
        EXPECT_EQ(GetRssText(row.conditionText), c.conditionText) << c.conditionText;
    }
}

TEST(AddinOrderRows, NextPageFollowsPageSizeTotalAndPage) {
    struct Case {
        Fields fields;
        const char* next;
    };
    // Another page follows while (pageNo + 1) * pageSize is below the total: page 1 of 1000 covers
    // 2000 of 2500, so page 2 is next, but a total of exactly 2000 ends the series. A negative
    // size is not used as given: with -5 the product would stay below 50 and ask for page 1, yet
    // the series ends. A missing page number counts as 0.
    const Case cases[] = {
        {{{"pageSize", "1000"}, {"totalCount", "2500"}, {"pageNo", "0"}}, "1"},
        {{{"pageSize", "1000"}, {"totalCount", "2500"}, {"pageNo", "1"}}, "2"},
        {{{"pageSize", "1000"}, {"totalCount", "2500"}, {"pageNo", "2"}}, ""},
        {{{"pageSize", "1000"}, {"totalCount", "2000"}, {"pageNo", "1"}}, ""},
        {{{"pageSize", "0"}, {"totalCount", "1500"}, {"pageNo", "0"}}, "1"},
        {{{"totalCount", "1001"}}, "1"},
        {{{"pageSize", "-5"}, {"totalCount", "50"}, {"pageNo", "0"}}, ""},
        {{{"pageSize", "10"}, {"totalCount", "0"}}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RssNextPageNo(rowstest::Reply(c.fields)), c.next);
    EXPECT_EQ(RssNextPageNo(nullptr), "");
}

TEST(AddinOrderRows, HistoryPagesAreReadArrangedAndBoundedByTheArea) {
    kxtest::FakeMasterData master;
    master.Add("USD/JPY", 3, 10000);
    // Three values change while reading. Order type 1 empties the price, the amount 30000 is
    // divided by the unit of 10000 to give 3, and the close flag becomes a dash although the reply
    // says 1, here together with isFifo 1.
    const Fields first{{"cOrderId", "A"},
                       {"compositeType", "0"},
                       {"currencyPair", "USD/JPY"},
                       {"orderType", "1"},
                       {"orderPrice", "150.1"},
                       {"orderAmount", "30000"},
                       {"isFifo", "1"},
                       {"isCloseOrder", "1"},
                       {"orderDatetime", "20260102030405"},
                       {"expirationType", "3"},
                       {"expirationDatetime", "20260103000000"}};
    const Fields second{{"cOrderId", "B"},
                        {"compositeType", "0"},
                        {"currencyPair", "USD/JPY"},
                        {"orderType", "2"},
                        {"orderPrice", "150.1"}};
    RssOwnedOrders rows;
    EXPECT_EQ(
        onReplyOrderHistoryInfo(rows, rowstest::Reply({{"totalCount", "3"}, {"pageSize", "2"}},
                                                      "orderList", {&first, nullptr, &second})),
        "1");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->orderPrice, "");
    EXPECT_EQ(rows[0]->orderAmount, "3");
    EXPECT_EQ(rows[0]->isCloseOrder, "-");
    EXPECT_EQ(rows[0]->trailType, "-");  // missing fields read as "-"
    EXPECT_EQ(rows[1]->orderPrice, "150.100");
    // A page without the list adds nothing and ends the series.
    EXPECT_EQ(onReplyOrderHistoryInfo(rows, rowstest::Reply({{"totalCount", "9"}})), "");
    EXPECT_EQ(rows.size(), 2u);

    Area area;
    ASSERT_TRUE(area.ok());
    // Writing empties the owned list, and the next call without rows therefore gives 0000. The
    // area begins with the reply head, the count is at 4122, and rows of 292 bytes follow.
    EXPECT_EQ(MakeOrderHistoryDataList(area.reply(), rowstest::OkHead(), rows), 2u);
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(area.bytes(0, 3), std::string("OK\0", 3));
    EXPECT_EQ(area.bytes(4122, 4), "0002");
    const auto row = area.rowAt<RssOrderHistoryRow>(4126);
    EXPECT_EQ(GetRssText(row.orderDatetime), "2026/01/02 03:04:05");
    EXPECT_EQ(GetRssText(row.expiryText), "2026/01/03 00:00:00");
    EXPECT_EQ(GetRssText(row.cOrderId), "A");
    EXPECT_EQ(GetRssText(area.rowAt<RssOrderHistoryRow>(4126 + 292).cOrderId), "B");
    // No orders: the head and "0000".
    EXPECT_EQ(MakeOrderHistoryDataList(area.reply(), rowstest::OkHead(), rows), 0u);
    EXPECT_EQ(area.bytes(4122, 4), "0000");

    // An area with room for two rows: the count says two, nothing is written past it.
    Area small(4126 + 2 * 292 + 10);
    ASSERT_TRUE(small.ok());
    for (int i = 0; i < 5; ++i) {
        // Five rows are offered for two places. The count has to be the number written, or a
        // reader would run past the end of the area.
        rows.push_back(std::make_unique<COrderInfo>());
        rows.back()->cOrderId = std::to_string(i);
        rows.back()->compositeType = "0";
    }
    EXPECT_EQ(MakeOrderHistoryDataList(small.reply(), rowstest::OkHead(), rows), 2u);
    EXPECT_EQ(small.bytes(4122, 4), "0002");
    EXPECT_EQ(small.bytes(4126 + 2 * 292, 10), std::string(10, '\xEE'));
}

TEST(AddinOrderRows, DetailRowsByDisplayType) {
    kxtest::FakeMasterData master;
    master.Add("EUR/USD", 5, 1000);
    const tagMASTER_INFO* eur = master.FindCurrencyInfo("EUR/USD");
    // Contract entries have a product name but no pair, so this lookup supplies the master record;
    // null stands for an unknown name.
    const RssProductByName byName = [&](const std::string& name) {
        return name == "ユーロ/ドル" ? eur : nullptr;
    };
    const Fields contract{{"productName", "ユーロ/ドル"},
                          {"initialAmount", "5000"},
                          {"executionPrice", "1.1"},
                          {"executionDateTime", "20260102030405"}};
    const Fields unknown{{"productName", "?"}, {"initialAmount", "5000"}};
    const Fields order{{"cOrderId", "7"},       {"currencyPair", "EUR/USD"},
                       {"orderType", "1"},      {"orderPrice", "1.2"},
                       {"isFifo", "1"},         {"isCloseOrder", "1"},
                       {"orderAmount", "3000"}, {"trailDistance", "0.01"}};
    const Fields history{{"currencyPair", "EUR/USD"}};
    // Status entries spell the id key COrderId, with a capital C, while order entries use
    // cOrderId; reading with the wrong spelling would match no entry.
    const Fields mine{{"COrderId", "7"},
                      {"price", "1.25"},
                      {"canceledAmount", "2000"},
                      {"lastUpdateDatetime", "20260102030405123"},
                      {"event", "注文受付"}};
    const Fields other{{"COrderId", "8"}};
    Area area;
    ASSERT_TRUE(area.ok());
    const auto head = rowstest::OkHead();

    // The display type selects both the list that is read and the row that is written: 0 gives
    // 96-byte contract rows, 2 gives order rows and 3 gives status rows.
    EXPECT_EQ(
        onReplyOrderInfoDetailData(
            area.reply(), head, rowstest::Reply({}, "contractList", {&contract, nullptr, &unknown}),
            0, "7", byName),
        2);
    EXPECT_EQ(area.bytes(4122, 4), "0002");  // the null entry is not counted
    const auto c0 = area.rowAt<RssOrderContractRow>(4126);
    EXPECT_EQ(GetRssText(c0.currencyPair), "EUR/USD");
    EXPECT_EQ(GetRssText(c0.initialAmount), "5");
    EXPECT_EQ(GetRssText(c0.executionPrice), "1.10000");
    EXPECT_EQ(GetRssText(c0.executionDateTime), "2026/01/02 03:04:05");
    const auto c1 = area.rowAt<RssOrderContractRow>(4126 + 96);
    EXPECT_EQ(GetRssText(c1.currencyPair), "");
    EXPECT_EQ(GetRssText(c1.initialAmount), "-");

    EXPECT_EQ(
        onReplyOrderInfoDetailData(
            area.reply(), head, rowstest::Reply({}, "childrenOrderList", {&order, &order}), 2, "7"),
        2);
    // Rows of 181 bytes: the second starts right behind the first.
    for (std::size_t offset : {std::size_t{4126}, std::size_t{4126 + 181}}) {
        const auto d = area.rowAt<RssOrderDetailRow>(offset);
        EXPECT_EQ(GetRssText(d.cOrderId), "7");
        EXPECT_EQ(GetRssText(d.orderPrice), "");
        EXPECT_EQ(GetRssText(d.isCloseOrder), "-");
        EXPECT_EQ(GetRssText(d.orderAmount), "3");
        EXPECT_EQ(GetRssText(d.trailDistance), "0.01000");
        EXPECT_EQ(GetRssText(d.isFifo), "1");
    }
    // A known type whose list is missing gives 0 and a 0000 count, unlike the unknown type at the
    // end, which gives -1.
    EXPECT_EQ(onReplyOrderInfoDetailData(area.reply(), head, rowstest::Reply({}), 1, "7"), 0);
    EXPECT_EQ(area.bytes(4122, 4), "0000");

    // Display type 3: only the asked order's entries, with the pair of the history list.
    auto status = rowstest::Reply({}, "orderHistoryInfoList", {nullptr, &history});
    // Display type 3 needs two lists in one reply, so the second is added by hand. The pair comes
    // from the history list, the entries from this one, and the pair is needed for decimals and
    // unit: 1.25 becomes 1.25000 and 2000 becomes 2.
    kxl::RefCountedPtr<kxl::ListDataImpl> statuses(new kxl::ListDataImpl("orderStatusHistList"));
    for (const Fields* f : {&other, &mine, &other})
        statuses->addElement(rowstest::Record(*f).get());
    status->setFieldValue("orderStatusHistList", statuses);
    EXPECT_EQ(onReplyOrderInfoDetailData(area.reply(), head, status, 3, "7"), 1);
    EXPECT_EQ(area.bytes(4122, 4), "0001");
    const auto s = area.rowAt<RssOrderStatusRow>(4126);
    EXPECT_EQ(GetRssText(s.price), "1.25000");
    EXPECT_EQ(GetRssText(s.canceledAmount), "2");
    EXPECT_EQ(GetRssText(s.lastUpdateDatetime), "2026/01/02 03:04:05");
    EXPECT_EQ(GetRssText(s.event), "注文受付");
    EXPECT_EQ(GetRssText(s.currencyPair), "EUR/USD");

    // Another display type: the head alone.
    std::string before = area.bytes(4122, 4);
    // The count compared here was left by the call before. A caller has to go by the -1, since the
    // old 0001 is still in the area.
    EXPECT_EQ(onReplyOrderInfoDetailData(area.reply(), head, status, 9, "7"), -1);
    EXPECT_EQ(area.bytes(4122, 4), before);
}

}  // namespace
