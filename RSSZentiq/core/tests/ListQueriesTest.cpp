// Searches over the kept order, position and relay-order rows.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "RSSZentiq/core/ListQueries.h"
#include "kxtest/CpuTime.h"

namespace list_queries_test {

using namespace rss;

template <std::size_t N>
void Put(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

_tag_PositionInfo Position(const std::string& when, const std::string& id, const std::string& pair,
                           const std::string& side, const std::string& orderable) {
    _tag_PositionInfo row{};
    Put(row.executionDateTime, when);
    Put(row.contractId, id);
    Put(row.contractSubNo, "1");
    Put(row.version, "3");
    Put(row.currencyPair, pair);
    Put(row.buySellType, side);
    Put(row.possibleOrderAmount, orderable);
    Put(row.executionPrice, "110.25");
    return row;
}

_tag_OrderInfo Order(const std::string& id, const std::string& type, const std::string& parent,
                     const std::string& cancelable = "1") {
    _tag_OrderInfo row{};
    Put(row.cOrderId, id);
    Put(row.version, "1");
    Put(row.compositeType, type);
    Put(row.parentOrderId, parent);
    Put(row.isCancelable, cancelable);
    return row;
}

_tag_RelayOrderInfo Relay(const std::string& orderId, const std::string& below,
                          const std::string& marker) {
    _tag_RelayOrderInfo row{};
    Put(row.cOrderId, orderId);
    Put(row.parentOrderId, below);
    Put(row.childOrderId, marker);
    return row;
}

std::vector<std::string> Ids(const std::vector<const _tag_PositionInfo*>& rows) {
    std::vector<std::string> ids;
    for (const auto* row : rows) {
        ids.emplace_back(FieldText(row->contractId));
    }
    return ids;
}

TEST(ListQueries, ClosingSelectsTheOtherSideOldestFirstUntilTheAmount) {
    // Sell positions (side "1") closed by a buy ("3"); one buy position, one of another pair, one
    // with nothing left to order. Equal keys ("B" twice) keep their list order.
    const std::vector<_tag_PositionInfo> rows = {
        Position("2026/01/03 10:00:00", "C", "USD/JPY", "1", "500"),
        Position("2026/01/01 10:00:00", "A", "USD/JPY", "1", "1000"),
        Position("2026/01/02 10:00:00", "B", "USD/JPY", "1", "1500"),
        Position("2026/01/01 09:00:00", "Z", "USD/JPY", "3", "9000"),
        Position("2026/01/01 08:00:00", "Y", "EUR/JPY", "1", "9000"),
        Position("2026/01/01 07:00:00", "X", "USD/JPY", "1", "0"),
        Position("2026/01/02 10:00:00", "B", "USD/JPY", "1", "7"),
    };
    struct Case {
        int64_t amount;
        bool enough;
        std::vector<std::string> ids;
    } cases[] = {
        {0, true, {"A", "B", "B", "C"}},       // all
        {1000, true, {"A"}},                   // exactly the first
        {2000, true, {"A", "B"}},              // passes it within the second
        {2501, true, {"A", "B", "B"}},         // the equal-key row after the first "B"
        {99999, false, {"A", "B", "B", "C"}},  // shortfall: all selected, false
    };
    for (const Case& c : cases) {
        std::vector<const _tag_PositionInfo*> out;
        EXPECT_EQ(SelectClosePositions(rows, "USD/JPY", "3", c.amount, out), c.enough) << c.amount;
        EXPECT_EQ(Ids(out), c.ids) << c.amount;
        if (c.amount == 2501) {
            EXPECT_EQ(std::string(FieldText(out[1]->possibleOrderAmount)), "1500");
        }
    }
}

TEST(ListQueries, ClosingSelectionOverAFullListStaysCheap) {
    // The longest list the program sends, newest first: the order to sort is the reverse.
    std::vector<_tag_PositionInfo> rows;
    for (int i = 9999; i > 0; --i) {
        char when[24];
        std::snprintf(when, sizeof when, "2026/01/01 %02d:%02d:%02d", i / 3600, i / 60 % 60,
                      i % 60);
        rows.push_back(Position(when, std::to_string(i), "USD/JPY", "1", "1"));
    }
    std::vector<const _tag_PositionInfo*> out;
    const auto cpu = kxtest::ThreadCpuTimeOf(
        [&] { EXPECT_TRUE(SelectClosePositions(rows, "USD/JPY", "3", 0, out)); });
    ASSERT_EQ(out.size(), rows.size());
    EXPECT_EQ(std::string(FieldText(out.front()->contractId)), "1");
    EXPECT_EQ(std::string(FieldText(out.back()->contractId)), "9999");
    EXPECT_LT(cpu, std::chrono::milliseconds(500));
}

TEST(ListQueries, MatchClosePositionFillsDateAndPriceBehindTheQuantity) {
    const std::vector<_tag_PositionInfo> rows = {
        Position("2026/01/01 10:00:00", "A", "USD/JPY", "3", "1"),  // same side: never
        Position("2026/01/02 11:00:00", "A", "usd/jpy", "1", "1"),
    };
    RssCloseConditionRow row{};
    Put(row.contractId, "A");
    Put(row.contractIdSubNo, "1");
    Put(row.version, "3");
    Put(row.closeQty, "2");
    ASSERT_TRUE(MatchClosePosition(rows, "USD/JPY", "3", row));
    const char* bytes = reinterpret_cast<const char*>(&row);
    EXPECT_STREQ(bytes + 66, "2026/01/02 11:00:00");
    EXPECT_STREQ(bytes + 86, "110.25");
    EXPECT_STREQ(row.closeQty, "2");
    Put(row.version, "4");
    EXPECT_FALSE(MatchClosePosition(rows, "USD/JPY", "3", row));
}

TEST(ListQueries, RelayOrdersFollowTheirMarkersAndACircleEnds) {
    // R1 and R2 hang below P; R1 carries a marker, so the rows below its own order (R3) follow
    // it; R3's marker is "-", so nothing below R3 is collected. R5 and R6 hang below each other.
    const std::vector<_tag_RelayOrderInfo> rows = {
        Relay("R1", "P", "R3"), Relay("R2", "P", ""),    Relay("R3", "R1", " - "),
        Relay("R4", "R3", ""),  Relay("R5", "R6", "R6"), Relay("R6", "R5", "R5"),
    };
    const auto collect = [&](std::string_view a, std::string_view b, std::string_view c) {
        std::vector<const _tag_RelayOrderInfo*> out;
        CollectRelayOrders(rows, a, b, c, out);
        std::string ids;
        for (const auto* row : out) {
            ids += std::string(FieldText(row->cOrderId)) + " ";
        }
        return ids;
    };
    EXPECT_EQ(collect("P", "", ""), "R1 R3 R2 ");
    EXPECT_EQ(collect("", "", ""), "");
    EXPECT_EQ(collect("R5", "", ""), "R6 R5 ");
    EXPECT_EQ(collect("", "R1", "R3"), "R3 R4 ");
}

TEST(ListQueries, OrderLookupsAndCancelableOrders) {
    const std::vector<_tag_OrderInfo> rows = {
        Order("100", "1", ""),       // If leg
        Order("101", "2", "100"),    // its Done leg: the parent is listed
        Order("200", "3", ""),       // OCO first leg
        Order("201", "4", "200"),    // OCO second leg: never
        Order("301", "2", "300"),    // Done leg whose If leg is gone: kept
        Order("401", "6", "400"),    // first If-Done-OCO leg whose parent is gone: kept
        Order("500", "0", "", "0"),  // not cancelable
    };
    EXPECT_EQ(FindOrderById(rows, "101"), &rows[1]);
    EXPECT_EQ(FindOrder(rows, "101", "2"), nullptr);
    EXPECT_EQ(FindOrder(rows, "101", "1"), &rows[1]);
    EXPECT_EQ(FindOrderByParent(rows, "200"), &rows[3]);
    EXPECT_EQ(FindOrderByParentAndType(rows, "100", 2), &rows[1]);
    EXPECT_EQ(FindOrderByParentAndType(rows, "100", 3), nullptr);
    std::vector<_tag_OrderInfo> out;
    ASSERT_TRUE(CollectCancelableOrders(rows, out));
    std::string ids;
    for (const auto& row : out) {
        ids += std::string(FieldText(row.cOrderId)) + " ";
    }
    EXPECT_EQ(ids, "100 200 301 401 ");
    out.clear();
    EXPECT_FALSE(CollectCancelableOrders(std::span(rows).subspan(6), out));
}

}  // namespace list_queries_test
