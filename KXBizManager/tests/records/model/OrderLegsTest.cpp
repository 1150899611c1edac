// The legs of a composite order in a link block: an order of the list copied into leg 2 or 3
// reads back as that leg, the order part as leg 1, and the action order's units come from its
// amount text.
#include <gtest/gtest.h>

#include "KXBizManager/records/OrderLegs.h"

namespace {

COrderInfo ListOrder(const std::string& id, const std::string& side) {
    COrderInfo order;
    order.cOrderId = id;
    order.orderDatetime = "20261214101500";
    order.buySellType = side;
    order.isCloseOrder = "1";
    order.orderType = "1";
    order.triggerPrice = "148.000";
    order.orderPrice = "0";
    order.orderAmount = "7";
    order.expirationDatetime = "202612201500";
    order.expirationType = "3";
    return order;
}

}  // namespace

TEST(OrderLegs, EachLegReadsBackWhatWasCopiedIntoIt) {
    CLinkOrderInfo block;
    SetActionOrder(block, ListOrder("A", "3"));
    SetLeg(block, 2, ListOrder("B", "1"));
    SetLeg(block, 3, ListOrder("C", "3"));
    SetLeg(block, 4, ListOrder("D", "1"));  // no such leg: nothing changes
    struct Case {
        int32_t leg;
        const char* id;
        const char* side;
    };
    for (const Case& c : {Case{1, "A", "3"}, Case{2, "B", "1"}, Case{3, "C", "3"}}) {
        SCOPED_TRACE(c.leg);
        const OrderLeg leg = LegOf(block, c.leg);
        EXPECT_EQ(c.id, leg.cOrderId);
        EXPECT_EQ(c.side, leg.buySellType);
        EXPECT_EQ("20261214101500", leg.orderDatetime);
        EXPECT_EQ("1", leg.isCloseOrder);
        EXPECT_EQ("1", leg.orderType);
        EXPECT_EQ("148.000", leg.triggerPrice);
        EXPECT_EQ(7, leg.lots);
        EXPECT_EQ("202612201500", leg.expirationDatetime);
        EXPECT_EQ("3", leg.expirationType);
    }
    EXPECT_EQ("", LegOf(block, 0).cOrderId);
    EXPECT_EQ("", LegOf(block, 4).cOrderId);
}

// A new action order starts from a cleared block: legs and close conditions of the last one go.
TEST(OrderLegs, ActionOrderClearsTheBlockFirst) {
    CLinkOrderInfo block;
    SetActionOrder(block, ListOrder("A", "3"));
    SetLeg(block, 2, ListOrder("B", "1"));
    block.closeConditions.push_back(std::make_unique<CClosePositionCondition>());
    block.linkFlag = true;
    SetActionOrder(block, ListOrder("E", "1"));
    EXPECT_EQ("E", block.cOrderId);
    EXPECT_EQ("", LegOf(block, 2).cOrderId);
    EXPECT_TRUE(block.closeConditions.empty());
    EXPECT_FALSE(block.linkFlag);
}
