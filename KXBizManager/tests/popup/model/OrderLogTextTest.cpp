// Order log texts and the order record of a submitted parameter block.

#include <gtest/gtest.h>

#include "KXBizManager/popup/OrderLogText.h"
#include "KXBizManager/submit/OrderRegisterCopy.h"
#include "kxtest/FakeMasterData.h"

namespace {

TEST(OrderLogText, AcceptedAndRefusedLines) {
    kxtest::FakeMasterData master;
    // The side is printed through these two codes: "3" gives 買 and "1" gives 売. The last case
    // passes "9", which is not added here, and expects "-" in its place.
    master.AddCode("売買", "3", "買");
    master.AddCode("売買", "1", "売");

    struct Case {
        // A non-empty word is used as the ending and takes precedence over the close flag: 注文変更
        // with close "1" gets no 決済.
        const char* word;
        const char* buySell;
        // "1" and "5" leave the side blank, hence the two spaces after T. "0" and the unknown "x"
        // take the name from the order type, while "2" yields no name at all.
        const char* composite;
        const char* orderType;
        const char* close;
        const char* accepted;
    };
    const Case cases[] = {
        {"", "3", "0", "0", "1", "T 買 指値決済を受付しました。[注文番号] N1"},
        {"注文", "1", "0", "12", "0", "T 売 トリガ(指値)注文を受付しました。[注文番号] N1"},
        {"注文変更", "1", "0", "2", "1", "T 売 注文変更を受付しました。[注文番号] N1"},
        {"", "3", "0", "99", "0", "T 買 Unknownを受付しました。[注文番号] N1"},
        {"新規", "3", "1", "0", "1", "T  IfDone新規を受付しました。[注文番号] N1"},
        {"", "3", "3", "0", "1", "T 買 OCO決済を受付しました。[注文番号] N1"},
        {"", "3", "5", "0", "1", "T  IfDoneOCOを受付しました。[注文番号] N1"},
        {"", "3", "2", "0", "1", "T 買 を受付しました。[注文番号] N1"},
        {"", "9", "x", "3", "0", "T - ストリーミングを受付しました。[注文番号] N1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeLogMsg(c.word, "T", c.buySell, c.composite, c.orderType, c.close, "N1"),
                  c.accepted);
    }
    EXPECT_EQ(MakeErrLogMsg("", "T", "3", "0", "0", "1", "N1"),
              "T 買 指値決済の受付にエラーが発生しました。[注文番号] N1");
    // Without an order number the whole [注文番号] part is dropped, not just its value.
    EXPECT_EQ(MakeErrLogMsg("", "T", "3", "0", "0", "1", ""),
              "T 買 指値決済の受付にエラーが発生しました。");
}

TEST(OrderRegisterCopy, SubmittedBlockBecomesTheOrderRecord) {
    CLinkRegisterOrderInfo block;
    block.ClearAll();
    block.currencyPair = "USD/JPY";
    block.compositeType = "5";
    block.orderType = "0";
    block.buySellType = "3";
    block.isCloseOrder = "0";
    block.orderPrice = "150.125";
    block.orderQty = "12";
    block.triggerPrice = "149.5";
    block.expirationType = "3";
    block.expirationYmd = "20261214";
    block.expirationHm = "1530";
    block.trailFlg = "1";
    block.trailDistance = "0.5";
    block.parentOrderId = "P1";
    block.buySellType2 = "1";
    block.legOption2 = "L2";
    block.orderType2 = "1";
    block.triggerPrice2 = "151";
    block.orderPrice2 = "152";
    // Quantities are read from their leading digits, so "7x" becomes 7 and "abc" below becomes 0
    // without an error.
    block.orderQty2 = "7x";
    block.expirationYmd2 = "20261215";
    block.expirationType2 = "2";
    block.legOption3 = "L3";
    block.orderQty3 = "abc";
    block.expirationHm3 = "0900";

    CLinkOrderInfo order;
    // Set before the copy to show that it fills an existing record and leaves these two fields as
    // they were.
    order.cOrderId = "kept";
    order.leg2Text1 = "kept too";
    FromOrderRegisterToOrderInfo(&order, &block);

    EXPECT_EQ(order.cOrderId, "kept");
    EXPECT_EQ(order.leg2Text1, "kept too");
    EXPECT_EQ(order.currencyPair, "USD/JPY");
    EXPECT_EQ(order.compositeType, "5");
    EXPECT_EQ(order.orderPrice, "150.125");
    // Exact comparison works because 150.125 is 150 + 1/8, which a double holds without rounding.
    EXPECT_EQ(order.orderPriceValue, 150.125);
    EXPECT_EQ(order.orderAmount, "12");
    EXPECT_EQ(order.orderAmountValue, 12);
    // Date and time are joined as text: "20261214" + "1530". Leg 2 sets only a date and leg 3 only
    // a time, so each yields that part alone.
    EXPECT_EQ(order.expirationDatetime, "202612141530");
    EXPECT_EQ(order.trailFlg, "1");
    EXPECT_EQ(order.trailDistance, "0.5");
    EXPECT_EQ(order.parentOrderId, "P1");
    EXPECT_EQ(order.leg2Text3, "L2");
    EXPECT_EQ(order.triggerPrice2, "151");
    EXPECT_EQ(order.orderQty2, 7);
    EXPECT_EQ(order.expirationDatetime2, "20261215");
    EXPECT_EQ(order.expirationType2, "2");
    EXPECT_EQ(order.leg3Text3, "L3");
    EXPECT_EQ(order.orderQty3, 0);
    EXPECT_EQ(order.expirationDatetime3, "0900");
    EXPECT_EQ(order.spareText1, "0");

    // A null on either side must simply return; the test passes by not crashing.
    FromOrderRegisterToOrderInfo(nullptr, &block);
    FromOrderRegisterToOrderInfo(&order, nullptr);
}

}  // namespace
