// The add-in's order block and cancel units as order submission takes them.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KXBizManager/addin/AddinDispatch.h"
#include "kxtest/FixedText.h"

namespace {

// Sets only the kind and the payload bytes. The record's dataLength is not filled in, so the
// readers tested here have to go by the size of the payload vector.
RssRequest WithPayload(uint32_t kind, const std::string& payload) {
    RssRequest request;
    request.record.kind = kind;
    request.payload.assign(payload.begin(), payload.end());
    return request;
}

// Copies the object's raw memory, NULs and padding included, so T must be trivially copyable.
template <typename T>
std::string Bytes(const T& value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// The block starts zeroed, so closeConditionCount is 0 unless a test sets it. Both extra legs are
// filled whatever the composite type, so a leg read by mistake shows up as 151.000 or 149.000.
tagRSS_ORDER_REQUEST Block(const char* composite) {
    tagRSS_ORDER_REQUEST b{};
    kxtest::PutFixedText(b.currencyPair, "USD/JPY");
    kxtest::PutFixedText(b.compositeType, composite);
    kxtest::PutFixedText(b.orderType, "0");
    kxtest::PutFixedText(b.buySellType, "3");
    kxtest::PutFixedText(b.orderPrice, "150.000");
    kxtest::PutFixedText(b.orderQty, "2");
    kxtest::PutFixedText(b.orderType2, "1");
    kxtest::PutFixedText(b.orderPrice2, "151.000");
    kxtest::PutFixedText(b.orderQty2, "2");
    kxtest::PutFixedText(b.legOption2, "1");
    kxtest::PutFixedText(b.orderType3, "0");
    kxtest::PutFixedText(b.orderPrice3, "149.000");
    kxtest::PutFixedText(b.legOption3, "1");
    kxtest::PutFixedText(b.trailDistance, "0");
    kxtest::PutFixedText(b.spareText5, "0.5");
    kxtest::PutFixedText(b.isCloseOrder, "0");
    return b;
}

// Legs are read only for the composite types that have them.
TEST(AddinDispatchOrders, LegsFollowTheCompositeType) {
    const struct {
        const char* composite;
        bool second;
        bool third;
    } cases[] = {{"0", false, false}, {"1", true, false}, {"3", true, false}, {"5", true, true}};
    for (const auto& c : cases) {
        CLinkRegisterOrderInfo order;
        ASSERT_TRUE(FillRssRegisterOrder(WithPayload(2, Bytes(Block(c.composite))), order));
        EXPECT_EQ("USD/JPY", order.currencyPair);
        EXPECT_EQ("150.000", order.orderPrice);
        // A leg that is not read leaves the price at "0" and the option empty, both different from
        // what the block holds.
        EXPECT_EQ(c.second ? "151.000" : "0", order.orderPrice2) << c.composite;
        EXPECT_EQ(c.second ? "1" : "", order.legOption2) << c.composite;
        EXPECT_EQ(c.third ? "149.000" : "0", order.orderPrice3) << c.composite;
        EXPECT_EQ("0", order.trailDistance) << "a distance of 0 is not read";
        EXPECT_EQ("0.5", order.spareText5);
        EXPECT_TRUE(order.closeConditions.empty());
    }
    // Five bytes cannot cover the fixed block, so the fill reports failure.
    CLinkRegisterOrderInfo order;
    EXPECT_FALSE(FillRssRegisterOrder(WithPayload(2, "short"), order));
}

TEST(AddinDispatchOrders, CloseRowsBecomeCloseConditionsInOrder) {
    tagRSS_ORDER_REQUEST block = Block("0");
    kxtest::PutFixedText(block.isCloseOrder, "1");
    // The count has to match the rows appended below, which follow the block directly.
    block.closeConditionCount = 3;
    std::string payload = Bytes(block);
    // Only "2" is a usable quantity. "x" has no digits and 99999999999 exceeds 2147483647. Both
    // rows are kept with quantity 0, so three rows still come out.
    const char* quantities[] = {"2", "x", "99999999999"};
    for (int i = 0; i < 3; ++i) {
        RssCloseConditionRow row{};
        kxtest::PutFixedText(row.contractId, ("C" + std::to_string(i)).c_str());
        kxtest::PutFixedText(row.contractIdSubNo, "1");
        kxtest::PutFixedText(row.version, "4");
        kxtest::PutFixedText(row.closeQty, quantities[i]);
        payload += Bytes(row);
    }
    CLinkRegisterOrderInfo order;
    ASSERT_TRUE(FillRssRegisterOrder(WithPayload(2, payload), order));
    ASSERT_EQ(3u, order.closeConditions.size());
    EXPECT_EQ("C0", order.closeConditions[0]->contractId);
    EXPECT_EQ("4", order.closeConditions[0]->version);
    EXPECT_EQ(2, order.closeConditions[0]->closeQty);
    EXPECT_EQ(0, order.closeConditions[1]->closeQty) << "not a number";
    EXPECT_EQ(0, order.closeConditions[2]->closeQty) << "past 32 bits";
    EXPECT_EQ("C2", order.closeConditions[2]->contractId);
}

TEST(AddinDispatchOrders, CancelUnitsWithoutAnOrderIdAreLeftOut) {
    // The NUL is added by hand because std::string drops the literal's own terminator. Four digits
    // and the NUL take five bytes, and the units start right after them.
    std::string payload = std::string("0003") + '\0';
    for (const char* id : {"A1", "", "A3"}) {
        _tag_CancelOrderRequestUnit unit{};
        kxtest::PutFixedText(unit.orderId, id);
        kxtest::PutFixedText(unit.version, "2");
        payload += Bytes(unit);
    }
    const auto units = RssCancelUnits(WithPayload(5, payload));
    // Three units are announced and the middle one has an empty number, so two remain, in their
    // original order.
    ASSERT_EQ(2u, units.size());
    EXPECT_STREQ("A1", units[0].orderId);
    EXPECT_STREQ("A3", units[1].orderId);
    EXPECT_TRUE(RssCancelUnits(WithPayload(5, "12345")).empty()) << "unterminated count";
}

}  // namespace
