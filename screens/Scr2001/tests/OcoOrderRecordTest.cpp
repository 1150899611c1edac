/*
 * Fills a CLinkRegisterOrderInfo from an OcoOrderInput with FillOcoOrderFields and compares both
 * legs, then feeds such records to CheckOcoOrderInput and compares the fault text and the marks.
 * One side, new/settle choice, quantity and expiry serve both legs; only the condition and the
 * price differ between them. The label marking and the choice of leg for a handed-over price are
 * plain functions and are tested by direct calls.
 */
#include <gtest/gtest.h>

#include <string>

#include "OcoOrderRecord.h"
#include "OrderRecordTestSupport.h"

namespace {

class OcoOrderRecordTest : public ordertest::OrderRecordTest {
protected:
    // Passes every check as it stands. Expiry 0 needs no date or time, so both are left unset,
    // which the dated case further down relies on.
    static OcoOrderInput Valid() {
        OcoOrderInput input;
        input.currencyPair = "USD/JPY";
        input.side = 0;
        input.newSettle = 0;
        input.price1 = "149.500";
        input.price2 = "151.500";
        input.quantity = "3";
        input.expiry = 0;
        return input;
    }
};

TEST_F(OcoOrderRecordTest, BothLegsOfTheRecord) {
    struct Case {
        const char* name;
        int32_t side;
        int32_t newSettle;
        bool autoNetting;
        int32_t expiry;
        const char* sideCode;
        const char* closeCode;
        const char* expiryCode;
        const char* date;
        const char* time;
    };
    // Side 0 becomes "3" and side 1 becomes "1"; new/settle 0 and 1 become "0" and "1".
    // Auto-netting blanks the close code even when settle was chosen, and -1 gives an empty code
    // instead of a default, so a missing choice stays visible to the check.
    const Case cases[] = {
        {"buy new today", 0, 0, false, 0, "3", "0", "0", "", ""},
        {"sell settle dated", 1, 1, false, 3, "1", "1", "3", "20261218", "1530"},
        {"auto-netting", 1, 1, true, 2, "1", "", "2", "", ""},
        {"nothing chosen", -1, -1, false, -1, "", "", "", "", ""},
        {"end of week ignores the date", 0, 0, false, 1, "3", "0", "1", "", ""},
    };
    for (const Case& c : cases) {
        OcoOrderInput input = Valid();
        input.side = c.side;
        input.newSettle = c.newSettle;
        input.autoNetting = c.autoNetting;
        input.expiry = c.expiry;
        // Set for every case, so the rows also show that only expiry 3 lets the date and time
        // through; the others must leave them empty.
        input.expiryDate = "20261218";
        input.expiryTime = "1530";
        CLinkRegisterOrderInfo record;
        FillOcoOrderFields(input, record);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(record.currencyPair, "USD/JPY");
        EXPECT_EQ(record.compositeType, "3");
        // OCO1 is the limit leg, OCO2 the trigger leg, whatever was chosen.
        EXPECT_EQ(record.orderType, "0");
        EXPECT_EQ(record.orderType2, "1");
        EXPECT_EQ(record.buySellType, c.sideCode);
        EXPECT_EQ(record.buySellType2, c.sideCode);
        EXPECT_EQ(record.orderPrice, "149.500");
        EXPECT_EQ(record.orderPrice2, "151.500");
        EXPECT_EQ(record.orderQty, "3");
        EXPECT_EQ(record.orderQty2, "3");
        EXPECT_EQ(record.expirationType, c.expiryCode);
        EXPECT_EQ(record.expirationYmd, c.date);
        EXPECT_EQ(record.expirationHm, c.time);
        EXPECT_EQ(record.expirationType2, c.expiryCode);
        EXPECT_EQ(record.expirationYmd2, c.date);
        EXPECT_EQ(record.expirationHm2, c.time);
        EXPECT_EQ(record.trailFlg, "");
        EXPECT_EQ(record.trailDistance, "0");
        EXPECT_EQ(record.isCloseOrder, c.closeCode);
        EXPECT_EQ(record.legOption2, c.closeCode);
        // An OCO order has two legs, so the third leg's option is left untouched.
        EXPECT_EQ(record.legOption3, "");
    }
}

TEST_F(OcoOrderRecordTest, ChecksJoinedInOrderWithLegMarks) {
    struct Case {
        const char* name;
        void (*edit)(OcoOrderInput&);
        // Kept outside the edit because the same value goes to two places: the input that is
        // filled and the argument of the check.
        bool autoNetting;
        std::string message;
        // Positional: message, side, new/settle, condition and price marks, quantity error, expiry
        // error. The message inside stays empty and is not compared. Expiry is a flag and not a
        // count, since both legs share one choice and it is reported once.
        OcoCheckResult marks;
    };
    // Side and new/settle are one choice each but are checked per leg, so one omission gives two
    // texts and two marks. Prices are separate inputs and can fail singly. A missing product shows
    // only in the text; no mark is compared for it.
    const Case cases[] = {
        {"valid", [](OcoOrderInput&) {}, false, "", {}},
        {"no side: both legs reported, two marks",
         [](OcoOrderInput& i) { i.side = -1; },
         false,
         "7001(OCO1注文の売買)\n7001(OCO2注文の売買)\n",
         {"", 2}},
        {"no new/settle",
         [](OcoOrderInput& i) { i.newSettle = -1; },
         false,
         "7001(OCO1注文の新規決済)\n7001(OCO2注文の新規決済)\n",
         {"", 0, 2}},
        {"auto-netting skips new/settle", [](OcoOrderInput& i) { i.newSettle = -1; }, true, "", {}},
        {"OCO1 price empty, OCO2 fine: one mark",
         [](OcoOrderInput& i) { i.price1 = ""; },
         false,
         "7001(OCO1注文の価格)\n",
         {"", 0, 0, 0, 1}},
        {"both prices faulty, each chain stops at its first fault",
         [](OcoOrderInput& i) {
             // "99999" exceeds the upper bound 9999.999 and "150.1234" has four decimals, so the
             // legs fail different checks. Each adds one text and one mark, and the fault in OCO1
             // does not keep OCO2 from being checked.
             i.price1 = "99999";
             i.price2 = "150.1234";
         },
         false,
         "7007(OCO1注文の価格,0.001,9999.999)\nOCO2注文の価格 : 5004\n",
         {"", 0, 0, 0, 2}},
        {"quantity above the product's limit",
         [](OcoOrderInput& i) { i.quantity = "101"; },
         false,
         "数量 : 5003\n",
         {"", 0, 0, 0, 0, true}},
        {"dated expiry without a time",
         [](OcoOrderInput& i) { i.expiry = 3; },
         false,
         "7001(有効期限)\n",
         {"", 0, 0, 0, 0, false, true}},
        {"everything missing, in check order",
         [](OcoOrderInput& i) { i = OcoOrderInput(); },
         false,
         "7001(商品)\n7001(OCO1注文の売買)\n7001(OCO2注文の売買)\n7001(OCO1注文の新規決済)\n"
         "7001(OCO2注文の新規決済)\n7001(OCO1注文の価格)\n7001(OCO2注文の価格)\n7001(数量)\n"
         "7001(有効期限)\n",
         {"", 2, 2, 0, 2, true, true}},
    };
    for (const Case& c : cases) {
        OcoOrderInput input = Valid();
        c.edit(input);
        // Must follow the edit: the last case replaces the whole input, which would wipe a flag
        // set earlier.
        input.autoNetting = c.autoNetting;
        CLinkRegisterOrderInfo record;
        FillOcoOrderFields(input, record);
        const OcoCheckResult result = CheckOcoOrderInput(record, c.autoNetting, "150.000");
        SCOPED_TRACE(c.name);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(result.sideMarks, c.marks.sideMarks);
        EXPECT_EQ(result.newSettleMarks, c.marks.newSettleMarks);
        EXPECT_EQ(result.conditionMarks, 0);  // the conditions are always written
        EXPECT_EQ(result.priceMarks, c.marks.priceMarks);
        EXPECT_EQ(result.quantityError, c.marks.quantityError);
        EXPECT_EQ(result.expiryError, c.marks.expiryError);
    }
    // One asterisk is appended per mark, and a count of 0 returns the label unchanged.
    EXPECT_EQ(OcoMarkedLabel("売買", 2), "売買**");
    EXPECT_EQ(OcoMarkedLabel("価格", 0), "価格");
}

// The hand-over of a trigger price lands in the trigger leg, so the form never shows one
// condition and sends another.
TEST_F(OcoOrderRecordTest, HandedOverPriceGoesToTheLegOfItsCondition) {
    // The result is a leg number counted from 1. Only the exact code "1" selects the trigger leg;
    // an empty code and "12" fall to the limit leg, so "12" must not be matched by its first
    // character.
    EXPECT_EQ(OcoHandOverPriceLeg("0"), 1);
    EXPECT_EQ(OcoHandOverPriceLeg(""), 1);
    EXPECT_EQ(OcoHandOverPriceLeg("1"), 2);
    EXPECT_EQ(OcoHandOverPriceLeg("12"), 1);
}

}  // namespace
