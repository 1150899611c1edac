/*
 * Table-driven tests for three functions of the streaming order entry. Form texts go through
 * FillStreamingOrderFields into a CLinkRegisterOrderInfo, and CheckStreamingOrderInput then judges
 * a record filled that way, so the second test relies on what the first one pins down. The last
 * test stands apart and covers whether a button is enabled once a price has arrived.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "OrderRecordTestSupport.h"
#include "StreamingOrderRecord.h"

namespace {

class StreamingOrderRecordTest : public ordertest::OrderRecordTest {};

TEST_F(StreamingOrderRecordTest, RecordTexts) {
    CLinkRegisterOrderInfo record;
    // The record is made dirty before the first fill, and the loop reuses it, so each pass also
    // shows that leftovers of the pass before are overwritten.
    record.ClearAll();
    record.closeConditions.push_back(std::make_unique<CCloseCondition>());  // gone after the fill
    record.orderPrice2 = "stale";

    struct Case {
        int32_t newSettle;
        const char* isClose;
    };
    // -1 means that neither new nor settle is chosen. It becomes an empty text, which the input
    // check below reports as a missing choice.
    for (const Case c : {Case{0, "0"}, Case{1, "1"}, Case{-1, ""}}) {
        FillStreamingOrderFields({"USD/JPY", "3", "150.123", "12", "0.005", c.newSettle}, record);
        EXPECT_EQ(record.currencyPair, "USD/JPY");
        EXPECT_EQ(record.compositeType, "0");
        EXPECT_EQ(record.orderType, "3");
        EXPECT_EQ(record.buySellType, "3");
        EXPECT_EQ(record.orderPrice, "150.123");
        EXPECT_EQ(record.orderQty, "12");
        EXPECT_EQ(record.expirationType, "0");
        EXPECT_EQ(record.trailFlg, "");
        EXPECT_EQ(record.trailDistance, "0");
        EXPECT_EQ(record.spareText5, "0.005");
        EXPECT_EQ(record.isCloseOrder, c.isClose) << c.newSettle;
        EXPECT_TRUE(record.closeConditions.empty());
        EXPECT_EQ(record.orderPrice2, "0");  // the other legs are cleared
    }
}

TEST_F(StreamingOrderRecordTest, InputCheckInOrder) {
    struct Case {
        const char* pair;
        const char* quantity;
        int32_t newSettle;
        bool autoNetting;
        const char* slippage;
        // One line per failed step, each ended by a line break and joined in check order; empty
        // when the input passes.
        std::string message;
        bool newSettleError;
        bool quantityError;
    };
    // Quantity 101 lies inside the 1 to 99999 range named by the 7007 text and still fails with
    // 5003, so the two limits are separate checks.
    const Case cases[] = {
        {"USD/JPY", "10", 0, false, "", "", false, false},
        // Every failing step in check order.
        {"", "", -1, false, "", "7001(商品)\n7001(新規決済)\n7001(数量)\n", true, true},
        // An auto-netting account never chooses new or settle.
        {"USD/JPY", "10", -1, true, "", "", false, false},
        {"USD/JPY", "0", 1, false, "", "7007(数量,1,99999)\n", false, true},
        {"USD/JPY", "101", 1, false, "", "数量 : 5003\n", false, true},
        // The allowance is checked only when everything else passed.
        {"USD/JPY", "10", 0, false, "0.1234", "4056\n", false, false},
        {"USD/JPY", "10", 0, false, "0.1230", "", false, false},  // trailing zero ignored
        {"USD/JPY", "", 0, false, "0.1234", "7001(数量)\n", false, true},
    };
    for (const Case& c : cases) {
        CLinkRegisterOrderInfo record;
        // The fill builds the record here instead of setting its fields by hand, so the check sees
        // the texts just as the form would hand them over.
        FillStreamingOrderFields({c.pair, "1", "150.000", c.quantity, c.slippage, c.newSettle},
                                 record);
        const StreamingCheckResult result = CheckStreamingOrderInput(record, c.autoNetting);
        EXPECT_EQ(result.message, c.message) << c.quantity << " " << c.slippage;
        EXPECT_EQ(result.newSettleError, c.newSettleError) << c.message;
        EXPECT_EQ(result.quantityError, c.quantityError) << c.message;
    }
}

TEST_F(StreamingOrderRecordTest, ButtonEnablingAfterPrice) {
    struct Case {
        bool enabled;
        const char* price;
        bool locked;
        bool allowed;
        bool expected;
    };
    // The lock wins over everything and returns the current state. Unlocked, the button needs both
    // a usable price and an allowed side, whatever its state was.
    const Case cases[] = {
        {false, "150.000", false, true, true},    // first price enables
        {true, "", false, true, false},           // no price disables
        {true, "0", false, true, false},          // nothing to trade at
        {true, "-", false, true, false},          // the formatted "no price"
        {false, "150.000", true, true, false},    // locked: unchanged
        {true, "", true, true, true},             // locked: unchanged
        {false, "150.000", false, false, false},  // handed-over positions: not the settling side
        {true, "150.000", false, false, false},
        {false, "150.000", false, true, true},  // the settling side once its price is known
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StreamingButtonEnabledAfterPrice(c.enabled, c.price, c.locked, c.allowed),
                  c.expected)
            << c.enabled << " '" << c.price << "' " << c.locked << " " << c.allowed;
    }
}

}  // namespace
