// The legs of a chained order's register block as the confirmations show them: each leg reads
// its own fields and its own new/settle code.
#include "KXBizManager/forms/RegisterLegTexts.h"

#include <gtest/gtest.h>

#include "kxtest/FakeMasterData.h"

namespace {

// Turns each leg of one register block into its display texts and compares them with the expected
// ones. The names of sides, conditions and expiries come from the fake master's code lists, which
// are filled first. Leg 0 reads the fields without a number, legs 1 and 2 those ending in 2 and 3.
// The quantities 2, 4 and 6 differ so that a mixed-up leg shows.
TEST(RegisterLegTexts, EachLegReadsItsOwnFieldsAndCode) {
    kxtest::FakeMasterData master;
    master.AddCode("売買", "1", "売");
    master.AddCode("売買", "3", "買");
    master.AddCode("新規決済", "0", "新規");
    master.AddCode("新規決済", "1", "決済");
    master.AddCode("執行条件", "0", "指値");
    master.AddCode("執行条件", "1", "逆指値");
    master.AddCode("有効期限", "0", "当日");
    master.AddCode("有効期限", "2", "無期限");
    CLinkRegisterOrderInfo block;
    block.ClearAll();
    block.orderType = "0";
    block.buySellType = "3";
    block.orderPrice = "150.1";
    block.orderQty = "2";
    // The code list above has no type 3: the text is built from the date and time fields instead.
    block.expirationType = "3";
    block.expirationYmd = "20261218";
    block.expirationHm = "1530";
    // Leg 0 takes its new/settle code from this field, the later legs from legOption2 and
    // legOption3.
    block.isCloseOrder = "1";
    block.orderType2 = "1";
    block.buySellType2 = "1";
    block.triggerPrice2 = "149";
    block.orderQty2 = "4";
    block.expirationType2 = "2";
    block.legOption2 = "0";
    block.orderType3 = "0";
    block.buySellType3 = "1";
    block.orderPrice3 = "151.25";
    block.orderQty3 = "6";
    block.expirationType3 = "0";
    block.legOption3 = "1";
    struct Case {
        int leg;
        RegisterLegTexts expected;
    };
    // Order type 0 shows "-" as its trigger. Leg 1 is type 1 and shows 149.000, with its unset
    // price as 0.000.
    const Case cases[] = {
        {0, {"買", kBuySideColor, "決済", "指値", "-", "150.100", "2枚", "2026/12/18 15:30"}},
        {1, {"売", kSellSideColor, "新規", "逆指値", "149.000", "0.000", "4枚", "無期限"}},
        {2, {"売", kSellSideColor, "決済", "指値", "-", "151.250", "6枚", "当日"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leg);
        const RegisterLegTexts got = RegisterLegTextsOf(block, c.leg, "%.3f");
        EXPECT_EQ(c.expected.side, got.side);
        EXPECT_EQ(c.expected.sideColor, got.sideColor);
        EXPECT_EQ(c.expected.newSettle, got.newSettle);
        EXPECT_EQ(c.expected.condition, got.condition);
        EXPECT_EQ(c.expected.trigger, got.trigger);
        EXPECT_EQ(c.expected.price, got.price);
        EXPECT_EQ(c.expected.quantity, got.quantity);
        EXPECT_EQ(c.expected.expiry, got.expiry);
    }
    // Legs end at 2; a number beyond gives an empty side.
    EXPECT_EQ("", RegisterLegTextsOf(block, 3, "%.3f").side);
}

}  // namespace
