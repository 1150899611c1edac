// The order change screen's rules without its widgets: the partner rows, the partner quantity
// rules and the fields of the change request.
#include <gtest/gtest.h>

#include "KXBizManager/records/CLinkOrderInfo.h"
#include "KXBizManager/records/CLinkRegisterOrderInfo.h"
#include "OrderChangeRules.h"
#include "kxtest/FakeMasterData.h"

namespace {

void AddPartner(CLinkOrderInfo& order, const std::string& key, int32_t orderable) {
    auto partner = std::make_unique<CClosePositionCondition>();
    partner->contractId = key;
    partner->conditionValue2 = orderable;
    partner->conditionText4 = "20240105101500";
    partner->conditionText6 = "150.120";
    order.closeConditions.push_back(std::move(partner));
}

}  // namespace

// A partner's remainder counts the order's own units (the order holds them now), unless the
// opener flagged the order as one with a parent, which holds none yet.
TEST(OrderChangeRules, PartnerRemainderCountsTheOrdersOwnUnitsUnlessItHasAParent) {
    for (const bool hasParent : {false, true}) {
        SCOPED_TRACE(hasParent);
        CLinkOrderInfo order;
        order.isCloseOrder = "1";
        order.orderAmountValue = 2;
        order.linkFlag = hasParent;
        AddPartner(order, "C1", 3);
        const auto rows = orderchange::PartnerRows(order);
        ASSERT_EQ(1u, rows.size());
        EXPECT_EQ(hasParent ? 3 : 5, rows[0].remainder);
        EXPECT_EQ(2, rows[0].quantity);
        EXPECT_EQ("150.120", rows[0].price);
    }
}

TEST(OrderChangeRules, PartnerSectionShowsForARealPositionOfAClosingOrder) {
    struct Case {
        const char* closeFlag;
        const char* key;  // null: no partner
        bool shows;
    };
    for (const Case& c : {Case{"1", "C1", true}, Case{"1", "DUMMY-0", false}, Case{"1", "", false},
                          Case{"1", nullptr, false}, Case{"0", "C1", false}}) {
        SCOPED_TRACE(std::string(c.closeFlag) + "/" + (c.key ? c.key : "none"));
        CLinkOrderInfo order;
        order.isCloseOrder = c.closeFlag;
        if (c.key)
            AddPartner(order, c.key, 1);
        EXPECT_EQ(c.shows, orderchange::ShowsPartners(order));
    }
}

TEST(OrderChangeRules, PartnerQuantityRules) {
    struct Case {
        std::vector<int32_t> remainders, quantities, current;
        const char* code;
    };
    const std::vector<Case> cases = {
        {{5}, {5}, {0}, ""},
        {{5}, {6}, {0}, "5020"},
        {{5, 3}, {2, 4}, {0, 0}, "5020"},
        // With more than one partner a row may not take less than it holds now.
        {{5, 3}, {1, 3}, {2, 0}, "7081"},
        // One partner: the current-units rule does not apply.
        {{5}, {1}, {2}, ""},
        // The remainder rule of a row is checked before its current-units rule.
        {{1, 3}, {2, 3}, {5, 0}, "5020"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.code, orderchange::PartnerQuantityError(c.remainders, c.quantities, c.current));
}

TEST(OrderChangeRules, ChangeRequestFieldsTakeTheNewValueElseTheCurrentOne) {
    kxtest::FakeMasterData master;
    master.Add("USD/JPY", 3, 10000);
    struct Case {
        const char* name;
        std::function<void(CLinkModifyOrderInfo&)> set;
        std::vector<std::pair<std::string, std::string>> fields;
    };
    const auto base = [](CLinkModifyOrderInfo& c) {
        c.orderId = "1";
        c.version = "4";
        c.currencyPair = "USD/JPY";
        c.orderQty = 2;
        c.orderPrice = "149.000";
        c.triggerPrice = "148.000";
        c.expirationType = "3";
        c.expirationYmd = "20240110";
        c.expirationHm = "1500";
        c.changeOrderPrice = "";  // the confirm button copies the price edit, here left empty
    };
    const std::vector<Case> cases = {
        {"limit, nothing new",
         [](CLinkModifyOrderInfo& c) { c.orderType = "0"; },
         {{"orderId", "1"},
          {"version", "4"},
          {"orderPrice", "149.000"},
          {"orderAmount", "20000"},
          {"expirationType", "3"},
          {"expirationYmd", "20240110"},
          {"expirationHm", "1500"}}},
        {"stop with a new trigger and units",
         [](CLinkModifyOrderInfo& c) {
             c.orderType = "1";
             c.changeTriggerPrice = "147.500";
             c.changeOrderQty = 5;
         },
         {{"orderId", "1"},
          {"version", "4"},
          {"orderPrice", "147.500"},
          {"orderAmount", "50000"},
          {"expirationType", "3"},
          {"expirationYmd", "20240110"},
          {"expirationHm", "1500"}}},
        {"new expiry without a date",
         [](CLinkModifyOrderInfo& c) {
             c.orderType = "12";
             c.changeExpirationType = "1";
         },
         {{"orderId", "1"},
          {"version", "4"},
          {"orderPrice", "148.000"},
          {"orderAmount", "20000"},
          {"expirationType", "1"}}},
        {"market order has no price",
         [](CLinkModifyOrderInfo& c) { c.orderType = "2"; },
         {{"orderId", "1"},
          {"version", "4"},
          {"orderAmount", "20000"},
          {"expirationType", "3"},
          {"expirationYmd", "20240110"},
          {"expirationHm", "1500"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLinkModifyOrderInfo change;
        change.ClearAll();
        base(change);
        c.set(change);
        EXPECT_EQ(c.fields, orderchange::ChangeRequestFields(change));
    }
}
