// The texts of a relay order in its two rows of the relay-leg list.

#include <gtest/gtest.h>

#include <map>

#include "KXBizManager/lists/RelayOrderRowText.h"
#include "kxtest/FakeMasterData.h"

namespace {

// Flattens the cells that RelayOrderRowTexts yields into a map from (row offset, column) to text,
// so a test can compare a whole order at once or look up single cells. The fixture loads the code
// tables and one filled relay order; each test adjusts that order and passes a COrderInfo or null
// beside it.
std::map<std::pair<int, int>, std::string> Cells(const CRelayOrderInfo& relay,
                                                 const COrderInfo* order) {
    std::map<std::pair<int, int>, std::string> cells;
    for (const RelayOrderCellText& c : RelayOrderRowTexts(relay, order)) {
        // emplace returns false for a key already present, so two texts for one cell fail the test
        // instead of the second being dropped unnoticed.
        EXPECT_TRUE(cells.emplace(std::make_pair(c.rowOffset, c.col), c.text).second);
    }
    return cells;
}

class RelayOrderRowText : public ::testing::Test {
protected:
    void SetUp() override {
        master.AddCode("注文種別", "1", "注文中");
        master.AddCode("注文手法2", "2", "IFD");
        master.AddCode("売買", "1", "買");
        master.AddCode("新規決済", "0", "新規");
        // A code that exists with an empty text is a different case from a code missing from the
        // table; both have to end as "-".
        master.AddCode("新規決済", "9", "");
        master.AddCode("執行条件", "1", "指値");
        master.AddCode("有効期限", "1", "当日");
        relay.cOrderId = "A001";
        relay.orderStatusType = "1";
        relay.compositeType = "2";
        relay.currencyPair = "USD/JPY";
        relay.buySellType = "1";
        relay.isCloseOrder = "0";
        relay.orderType = "1";
        relay.orderPrice = "150.250";
        relay.orderAmount = "3";
        relay.executionAmount = "1";
    }
    kxtest::FakeMasterData master;
    CRelayOrderInfo relay;
};

TEST_F(RelayOrderRowText, AllCellsOfAnOrderInTheOrderList) {
    COrderInfo order;
    order.cOrderId = "A001";
    order.expirationType = "1";
    order.orderDatetime = "20240105103015123";
    // Comparing whole maps also catches surplus cells: columns 3, 5, 6 and 7 have no entry at row
    // offset 1. The date text drops the trailing milliseconds, 123.
    const std::map<std::pair<int, int>, std::string> expected{
        {{0, 0}, "注文中"},
        {{1, 0}, "IFD"},
        {{0, 1}, "USD/JPY"},
        {{1, 1}, "買"},
        {{0, 2}, "新規"},
        {{1, 2}, "指値"},
        {{0, 3}, "150.250"},
        {{0, 4}, "3"},
        {{1, 4}, "1"},
        {{0, 5}, "当日"},
        {{0, 6}, "2024/01/05 10:30:15"},
        {{0, 7}, "A001"},
    };
    EXPECT_EQ(expected, Cells(relay, &order));
}

TEST_F(RelayOrderRowText, TrailZeroPriceMissingOrderAndCodes) {
    relay.trailType = "1";
    relay.orderPrice = "0.000";
    relay.isCloseOrder = "9";  // a code whose text is empty
    relay.orderType = "77";    // a code that is missing
    auto cells = Cells(relay, nullptr);
    // compositeType is still "2" from SetUp, so the trail type wins over the "IFD" text. A cell
    // that was not produced would read as "" through operator[] and fail here.
    EXPECT_EQ("トレール", (cells[{1, 0}]));
    EXPECT_EQ("-", (cells[{0, 3}]));
    EXPECT_EQ("-", (cells[{0, 2}]));
    EXPECT_EQ("-", (cells[{1, 2}]));
    EXPECT_EQ("-", (cells[{0, 5}]));
    EXPECT_EQ("-", (cells[{0, 6}]));

    relay.orderPrice = "abc";  // not a number: no price
    EXPECT_EQ("-", (Cells(relay, nullptr)[{0, 3}]));
}

}  // namespace
