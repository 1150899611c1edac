/*
 * Runs an IfdOcoOrderInput through FillIfdOcoOrderFields and compares the strings written to a
 * CLinkRegisterOrderInfo, leg by leg. The last test hands the filled record to
 * CheckIfdOcoOrderInput and compares the joined fault text and the mark counts. The check reads
 * the record and not the input, so a record must be filled before it is checked, and those cases
 * exercise both functions together. Cases start from Valid() and change only the fields they are
 * about, so a difference in the result comes from those fields.
 */
#include <gtest/gtest.h>

#include <string>

#include "IfdOcoOrderRecord.h"
#include "OrderRecordTestSupport.h"

namespace {

class IfdOcoOrderRecordTest : public ordertest::OrderRecordTest {
protected:
    // Both If prices are filled although condition 0 uses only the limit price, so a test can
    // switch the condition without also having to supply a price. No expiry date or time is set:
    // the choices 0 and 2 pass the check without them.
    static IfdOcoOrderInput Valid() {
        IfdOcoOrderInput input;
        input.currencyPair = "USD/JPY";
        input.ifSide = 0;
        input.ifCondition = 0;
        input.ifTriggerPrice = "150.500";
        input.ifLimitPrice = "149.800";
        input.quantity = "7";
        input.ifExpiry = 0;
        input.oco1Price = "151.000";
        input.oco2Price = "149.000";
        input.ocoExpiry = 2;
        return input;
    }
};

TEST_F(IfdOcoOrderRecordTest, ThreeLegsOfTheRecord) {
    struct Case {
        const char* name;
        int32_t side;
        int32_t condition;
        bool autoNetting;
        const char* ifSide;
        const char* ocoSide;
        const char* conditionCode;
        const char* trigger;
        const char* limit;
        // Expected isCloseOrder, legOption2 and legOption3, in that order: the If leg opens ("0")
        // and both OCO legs settle ("1"). Auto-netting leaves all three empty.
        const char* close[3];
    };
    // Side 0 gives "3" on the If leg and "1" on both OCO legs; side 1 swaps them. Condition 0
    // blanks the trigger price, 1 blanks the limit price, and 2 is written as "12" and keeps both.
    // A choice of -1 becomes an empty code, and with no condition neither price is dropped, so the
    // check can still report each of them.
    const Case cases[] = {
        {"buy limit", 0, 0, false, "3", "1", "0", "", "149.800", {"0", "1", "1"}},
        {"sell trigger", 1, 1, false, "1", "3", "1", "150.500", "", {"0", "1", "1"}},
        {"trigger-limit keeps both prices",
         0,
         2,
         false,
         "3",
         "1",
         "12",
         "150.500",
         "149.800",
         {"0", "1", "1"}},
        {"nothing chosen keeps both prices",
         -1,
         -1,
         false,
         "",
         "",
         "",
         "150.500",
         "149.800",
         {"0", "1", "1"}},
        {"auto-netting", 0, 0, true, "3", "1", "0", "", "149.800", {"", "", ""}},
    };
    for (const Case& c : cases) {
        IfdOcoOrderInput input = Valid();
        input.ifSide = c.side;
        input.ifCondition = c.condition;
        input.autoNetting = c.autoNetting;
        CLinkRegisterOrderInfo record;
        FillIfdOcoOrderFields(input, record);
        // Puts the case name into the failure output of the expectations below, which would
        // otherwise look alike for every row.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(record.compositeType, "5");
        EXPECT_EQ(record.currencyPair, "USD/JPY");
        // If leg.
        EXPECT_EQ(record.orderType, c.conditionCode);
        EXPECT_EQ(record.buySellType, c.ifSide);
        EXPECT_EQ(record.triggerPrice, c.trigger);
        EXPECT_EQ(record.orderPrice, c.limit);
        // OCO1: a limit order on the other side.
        EXPECT_EQ(record.orderType2, "0");
        EXPECT_EQ(record.buySellType2, c.ocoSide);
        EXPECT_EQ(record.triggerPrice2, "");
        EXPECT_EQ(record.orderPrice2, "151.000");
        // OCO2: a trigger order on the same side as OCO1.
        EXPECT_EQ(record.orderType3, "1");
        EXPECT_EQ(record.buySellType3, c.ocoSide);
        EXPECT_EQ(record.triggerPrice3, "149.000");
        EXPECT_EQ(record.orderPrice3, "");
        // The If leg's quantity in all three legs.
        EXPECT_EQ(record.orderQty, "7");
        // The input has a single quantity, so the three legs cannot differ.
        EXPECT_EQ(record.orderQty2, "7");
        EXPECT_EQ(record.orderQty3, "7");
        EXPECT_EQ(record.isCloseOrder, c.close[0]);
        EXPECT_EQ(record.legOption2, c.close[1]);
        EXPECT_EQ(record.legOption3, c.close[2]);
        EXPECT_EQ(record.trailFlg, "");
        // The distance is "0" and not empty even though the trail flag is empty.
        EXPECT_EQ(record.trailDistance, "0");
    }
}

// The If leg has its own expiry, while one OCO expiry is copied to legs 2 and 3. Date and time are
// written only for choice 3: the If leg has both typed in but its choice is 1, so they stay out of
// the record, whereas the OCO values reach both legs.
TEST_F(IfdOcoOrderRecordTest, ExpiriesOfTheIfLegAndTheOcoPair) {
    IfdOcoOrderInput input = Valid();
    input.ifExpiry = 1;
    input.ifExpiryDate = "20261201";  // not 日時指定: not written
    input.ifExpiryTime = "1000";
    input.ocoExpiry = 3;
    input.ocoExpiryDate = "20261218";
    input.ocoExpiryTime = "0930";
    CLinkRegisterOrderInfo record;
    FillIfdOcoOrderFields(input, record);
    EXPECT_EQ(record.expirationType, "1");
    EXPECT_EQ(record.expirationYmd, "");
    EXPECT_EQ(record.expirationHm, "");
    for (const std::string* text : {&record.expirationType2, &record.expirationType3}) {
        EXPECT_EQ(*text, "3");
    }
    EXPECT_EQ(record.expirationYmd2, "20261218");
    EXPECT_EQ(record.expirationHm2, "0930");
    EXPECT_EQ(record.expirationYmd3, "20261218");
    EXPECT_EQ(record.expirationHm3, "0930");
}

TEST_F(IfdOcoOrderRecordTest, ChecksJoinedInOrderWithLegMarks) {
    struct Case {
        const char* name;
        // The lambdas in the table capture nothing, which is what lets them convert to this plain
        // function pointer.
        void (*edit)(IfdOcoOrderInput&);
        std::string message;
        // Filled by position: message, side, condition, trigger and price marks, quantity error,
        // expiry marks. Its own message stays empty and is not compared; the expected text is the
        // separate field above. A new member placed in the middle of the result type would shift
        // these values.
        IfdOcoCheckResult marks;
    };
    const Case cases[] = {
        {"valid", [](IfdOcoOrderInput&) {}, "", {}},
        {"no side: all three legs",
         [](IfdOcoOrderInput& i) { i.ifSide = -1; },
         "7001(If注文の売買)\n7001(OCO1注文の売買)\n7001(OCO2注文の売買)\n",
         {"", 3}},
        {"empty OCO2 price is a trigger fault even for an If limit order",
         [](IfdOcoOrderInput& i) { i.oco2Price = ""; },
         "7001(OCO2注文のトリガ価格)\n",
         {"", 0, 0, 1}},
        {"no If condition: both If prices checked",
         [](IfdOcoOrderInput& i) {
             // With the condition open the record keeps both If prices, so clearing them yields
             // three faults: one condition mark, one trigger mark and one price mark.
             i.ifCondition = -1;
             i.ifTriggerPrice = "";
             i.ifLimitPrice = "";
         },
         "7001(If注文の執行条件)\n7001(If注文のトリガ価格)\n7001(If注文の価格)\n",
         {"", 0, 1, 1, 1}},
        {"If trigger order skips the If limit price",
         [](IfdOcoOrderInput& i) {
             // The empty limit price is no fault here, because condition 1 does not use it.
             i.ifCondition = 1;
             i.ifLimitPrice = "";
         },
         "",
         {}},
        {"OCO1 price out of range",
         [](IfdOcoOrderInput& i) { i.oco1Price = "0"; },
         "7007(OCO1注文の価格,0.001,9999.999)\n",
         {"", 0, 0, 0, 1}},
        {"quantity",
         [](IfdOcoOrderInput& i) { i.quantity = "100000"; },
         "7007(数量,1,99999)\n",
         {"", 0, 0, 0, 0, true}},
        {"the OCO expiry is named Done注文",
         [](IfdOcoOrderInput& i) {
             // Choice 3 needs a usable time as well as a date. "2561" would be hour 25, minute 61,
             // so the text carries 7018 rather than the 7001 of a missing value. The shared OCO
             // expiry is reported once, not once per leg.
             i.ocoExpiry = 3;
             i.ocoExpiryDate = "20261218";
             i.ocoExpiryTime = "2561";
         },
         "7018(Done注文の有効期限)\n",
         {"", 0, 0, 0, 0, false, 1}},
        {"both expiries missing",
         [](IfdOcoOrderInput& i) {
             // The If leg and the OCO pair share one expiry count, so two missing choices give 2.
             i.ifExpiry = -1;
             i.ocoExpiry = -1;
         },
         "7001(If注文の有効期限)\n7001(Done注文の有効期限)\n",
         {"", 0, 0, 0, 0, false, 2}},
    };
    for (const Case& c : cases) {
        IfdOcoOrderInput input = Valid();
        c.edit(input);
        CLinkRegisterOrderInfo record;
        FillIfdOcoOrderFields(input, record);
        const IfdOcoCheckResult result = CheckIfdOcoOrderInput(record, "150.000");
        SCOPED_TRACE(c.name);
        // Compared as a whole, so the order of the checks and the line break after each text are
        // part of what is tested.
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(result.sideMarks, c.marks.sideMarks);
        EXPECT_EQ(result.conditionMarks, c.marks.conditionMarks);
        EXPECT_EQ(result.triggerMarks, c.marks.triggerMarks);
        EXPECT_EQ(result.priceMarks, c.marks.priceMarks);
        EXPECT_EQ(result.quantityError, c.marks.quantityError);
        EXPECT_EQ(result.expiryMarks, c.marks.expiryMarks);
    }
}

}  // namespace
