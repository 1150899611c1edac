// Order filters, exact line prices and the cancel-all selection of the chart screen.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChartEngineEx/marks/ChartMarkRecords.h"
#include "KXBizManager/records/COrderInfo.h"
#include "Scr3002/orders/ChartOrders.h"

namespace {

using namespace scr3002;

// Checks the path of an order from its record to the chart and to cancel-all. Price texts become
// scaled integers, filters choose the orders to show, and code groups supply their status and
// method names. Relay records take a separate fill that shares these rules. Cancel-all then picks
// one order from each linked group, and the reply is written back into the same order records.
struct ScaleCase {
    const char* text;
    int32_t decimals;
    int32_t scaled;
};

// A double product truncates 150.123 x 10^5 to 15012299; the exact reading keeps 15012300.
TEST(ChartOrderPrice, LinePricesScaleExactly) {
    // The factor is 10 to the power of decimals plus 2, so "1.08567" with 5 decimals becomes
    // 10856700, and "150.12345" with 3 still keeps all its digits. Texts that are no number give
    // 0, and so does 99999.999, because 9999999900 does not fit in an int32_t.
    const ScaleCase cases[] = {
        {"150.123", 3, 15012300},
        {"1.08567", 5, 10856700},
        {"150.1", 3, 15010000},
        {"150", 3, 15000000},
        {"0.01", 3, 1000},
        {"150.12345", 3, 15012345},
        {"-", 3, 0},
        {"", 3, 0},
        {"abc", 3, 0},
        {"99999.999", 3, 0},  // beyond 32 bits
    };
    for (const ScaleCase& c : cases)
        EXPECT_EQ(ScaleOrderPrice(c.text, c.decimals), c.scaled) << c.text << " @" << c.decimals;
}

TEST(ChartOrderPrice, IntegerPricesPadShortFractions) {
    struct Case {
        const char* text;
        int32_t decimals;
        std::optional<int64_t> value;
    };
    // Digits past the decimals are cut, not rounded, and short fractions are padded with zeros. A
    // text without a point is taken as it stands, so "150" gives 150 and not 150000. Unreadable
    // texts give no value, where ScaleOrderPrice gives 0.
    const Case cases[] = {
        {"150.100", 3, 150100},   {"150.1", 3, 150100},
        {"150.12345", 3, 150123}, {"1.0856", 5, 108560},
        {"150", 3, 150},          {" 150.250 ", 3, 150250},
        {"-", 3, std::nullopt},   {"1.2.3", 3, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IntegerPrice(c.text, c.decimals), c.value) << c.text;
}

// Builds an order that passes IsChartOrder for USD/JPY, so a test changes only the field it is
// about. The parent and OCO numbers are empty unless the order is linked.
COrderInfo Order(const std::string& id, const std::string& method, const std::string& cancelable,
                 const std::string& parent = "", const std::string& oco = "") {
    COrderInfo o;
    o.cOrderId = id;
    o.compositeType = method;
    o.isCancelable = cancelable;
    o.parentOrderId = parent;
    o.ocoOrderId = oco;
    o.currencyPair = "USD/JPY";
    o.orderStatusType = "0";
    o.orderType = "0";
    return o;
}

TEST(ChartOrderFilter, OnlyLiveLimitAndStopOrdersOfThePair) {
    struct Case {
        const char* pair;
        const char* status;
        const char* condition;
        bool shown;
    };
    // Both codes must match: status "0" or "1" together with type "0", "1" or "12". An empty code
    // hides the order.
    const Case cases[] = {
        {"USD/JPY", "0", "0", true},  {"USD/JPY", "1", "1", true},  {"USD/JPY", "0", "12", true},
        {"USD/JPY", "0", "2", false}, {"USD/JPY", "2", "0", false}, {"EUR/USD", "0", "0", false},
        {"USD/JPY", "", "0", false},  {"USD/JPY", "0", "", false},
    };
    for (const Case& c : cases) {
        COrderInfo o = Order("1", "0", "1");
        o.currencyPair = c.pair;
        o.orderStatusType = c.status;
        o.orderType = c.condition;
        EXPECT_EQ(IsChartOrder(o, "USD/JPY"), c.shown)
            << c.pair << " " << c.status << " " << c.condition;
    }
}

TEST(ChartOrderFilter, StatusAndMethodTexts) {
    COrderInfo o = Order("1", "3", "1");
    // Trail status "2" is used ahead of the order type; with "1" the text falls back to the order
    // type's group.
    o.trailStatusType = "2";
    EXPECT_EQ(ChumonJokyoText(o), (CodeText{"トレールステータス", "2", ""}));
    o.trailStatusType = "1";
    EXPECT_EQ(ChumonJokyoText(o), (CodeText{"注文種別", "0", ""}));
    // The same order is changed step by step, so trail status "1" is still set here and the cancel
    // reason is chosen all the same.
    o.orderStatusType = "2";
    o.cancelReasonType = "5";
    EXPECT_EQ(ChumonJokyoText(o), (CodeText{"取消理由タイプ", "5", ""}));

    EXPECT_EQ(ChumonShuhoText(o), (CodeText{"注文手法2", "3", ""}));
    o.specialExecutionOrderType = "2";
    EXPECT_EQ(ChumonShuhoText(o).text, "建玉整理");
    o.specialExecutionOrderType = "1";
    EXPECT_EQ(ChumonShuhoText(o).text, "-");
    // The special execution type is still "1", which alone gives "-", so this shows that the trail
    // type wins over it.
    o.trailType = "1";
    EXPECT_EQ(ChumonShuhoText(o).text, "トレール");
}

// A relay record reaches the chart with its own codes and texts, but never as changeable or
// cancellable, and without the trailing, trigger, date and partner fields orders carry.
TEST(ChartOrderFilter, RelayRecordsAreNeitherChangeableNorCancellable) {
    CRelayOrderInfo relay;
    relay.cOrderId = "R1";
    relay.searchRelayOrderId = "S7";
    relay.orderStatusType = "1";
    relay.compositeType = "2";
    relay.currencyPair = "USD/JPY";
    relay.buySellType = "1";
    relay.isCloseOrder = "1";
    relay.orderType = "0";
    relay.orderPrice = "150.123";
    relay.orderAmount = "2";
    relay.executionAmount = "0";
    relay.parentContractId = "C9";
    relay.parentOrderId = "P1";
    EXPECT_TRUE(IsChartOrder(relay, "USD/JPY"));
    EXPECT_FALSE(IsChartOrder(relay, "EUR/JPY"));
    CRelayOrderInfo market = relay;
    market.orderType = "2";
    EXPECT_FALSE(IsChartOrder(market, "USD/JPY"));

    std::vector<std::string> looked;
    // Returns the group and code it was asked for, so each expected name below shows which table
    // and which code the fill used.
    const CodeTableLookup lookup = [&](const std::string& group, const std::string& code) {
        looked.push_back(group + ":" + code);
        return group + "/" + code;
    };
    CChartOrderInfo r;
    // Set beforehand to values a relay record must not have, so the checks below prove that the
    // fill overwrites them instead of leaving them alone.
    r.m_strChangeable = r.m_strCancelable = "1";
    r.m_lTriggerPrice = r.m_lTrailStartPrice = 5;
    FillRelayChartOrder(r, relay, 3, lookup);
    EXPECT_EQ("R1", r.m_strOrderNo);
    EXPECT_EQ(15012300, r.m_lLimitPrice);
    // Comes from parentContractId; parentOrderId holds "P1", so a mix-up of the two would show
    // here.
    EXPECT_EQ("C9", r.m_strParentOrderNo);
    EXPECT_EQ("S7", r.m_strRelayOrderNo);
    EXPECT_EQ("0", r.m_strChangeable);
    EXPECT_EQ("0", r.m_strCancelable);
    EXPECT_EQ(0, r.m_lTriggerPrice);
    EXPECT_EQ(0, r.m_lTrailStartPrice);
    EXPECT_EQ("-", r.m_strTrailDistance);
    EXPECT_EQ("", r.m_strOrderDateTime);
    EXPECT_EQ("", r.m_strOcoOrderNo);
    EXPECT_EQ("0", r.m_strExpiryName);
    EXPECT_EQ("注文状況/1", r.m_strStatusName);
    EXPECT_EQ("注文手法2/2", r.m_strOrderMethodName);
    EXPECT_EQ("売買/1", r.m_strBuySellName);
    EXPECT_EQ("新規決済/1", r.m_strNewSettleName);
    EXPECT_EQ("執行条件/0", r.m_strExecCondName);
    // A trail type replaces the method's name with a fixed text, without the group prefix that the
    // lookup would have added.
    relay.trailType = "1";
    FillRelayChartOrder(r, relay, 3, lookup);
    EXPECT_EQ("トレール", r.m_strOrderMethodName);
}

std::vector<std::string> Chosen(const std::vector<COrderInfo>& orders) {
    std::vector<const COrderInfo*> list;
    for (const COrderInfo& o : orders)
        list.push_back(&o);
    std::vector<std::string> ids;
    // SelectCancelAll returns positions in the pointer list. They also index orders, because the
    // list was filled in the same order and nothing was left out.
    for (std::size_t i : SelectCancelAll(list))
        ids.push_back(orders[i].cOrderId);
    return ids;
}

// Each live order is cancelled once: a linked leg goes with the order the broker cancels it
// with, and a child is never left out because of its own parent number alone.
TEST(ChartCancelAll, LinkedLegsGoWithTheirPartner) {
    struct Case {
        const char* name;
        std::vector<COrderInfo> orders;
        std::vector<std::string> chosen;
    };
    // A leg is left out only when the order it depends on is in the list and can be cancelled. In
    // the IFD-OCO case 21 and 22 both name parent 20, so only 20 is chosen. Once 20 is gone they
    // count as an OCO pair and the first, 21, stands for both. With partner 3 not cancellable, leg
    // 4 must be chosen itself.
    const std::vector<Case> cases = {
        {"single orders", {Order("1", "0", "1"), Order("2", "0", "1")}, {"1", "2"}},
        {"not cancellable", {Order("1", "0", "0"), Order("2", "0", "1")}, {"2"}},
        {"OCO pair", {Order("3", "3", "1", "", "4"), Order("4", "4", "1", "", "3")}, {"3"}},
        {"OCO leg alone", {Order("4", "4", "1", "", "3")}, {"4"}},
        {"OCO partner not cancellable",
         {Order("3", "3", "0", "", "4"), Order("4", "4", "1", "", "3")},
         {"4"}},
        {"IFD", {Order("10", "1", "1"), Order("11", "2", "1", "10")}, {"10"}},
        {"IFD child after its parent filled", {Order("11", "2", "1", "10")}, {"11"}},
        {"IFD child naming itself", {Order("11", "2", "1", "11")}, {"11"}},
        {"IFD-OCO",
         {Order("20", "5", "1"), Order("21", "6", "1", "20", "22"),
          Order("22", "7", "1", "20", "21")},
         {"20"}},
        {"IFD-OCO legs after the parent filled",
         {Order("21", "6", "1", "20", "22"), Order("22", "7", "1", "20", "21")},
         {"21"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Chosen(c.orders), c.chosen) << c.name;
}

TEST(ChartCancelAll, ReplyMarksTheListedOrders) {
    std::vector<COrderInfo> orders = {Order("1", "0", "1"), Order("2", "0", "1"),
                                      Order("3", "0", "1")};
    // Holds pointers into orders, so the marks land in the records checked below; orders must not
    // grow while the list is in use.
    std::vector<COrderInfo*> list;
    for (COrderInfo& o : orders)
        list.push_back(&o);
    // The reply names three numbers, but "9" is not in the list and is not counted, which leaves
    // 2.
    EXPECT_EQ(MarkCancelAllReply(list, {"1", "3", "9"}, "cm-7"), 2u);
    EXPECT_EQ(orders[0].spareText3, "cm-7");
    EXPECT_EQ(orders[0].spareText4, "成功");
    // Order 2 is missing from the reply, so its result text stays empty and is not set to a
    // failure.
    EXPECT_EQ(orders[1].spareText4, "");
    EXPECT_EQ(orders[2].spareText4, "成功");
}

}  // namespace
