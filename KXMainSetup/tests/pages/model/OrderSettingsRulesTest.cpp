/*
 * Checks the order settings rules on plain values: the maximum quantity of split orders, the
 * settlement combo's mapping and the quantity button texts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KXMainSetup/pages/OrderSettingsRules.h"

namespace {

TEST(OrderSettingsRulesTest, MaximumQuantityOfSplitOrders) {
    struct Case {
        bool used;
        const char* text;
        bool accepted;
    };
    // In use, 1 to 99999 is accepted; not in use, empty and "0" pass too, but 100000 is still
    // refused. The eleven-digit text exceeds 32 bits and must not wrap into the range.
    const Case cases[] = {
        {false, "", true},
        {false, "0", true},
        {true, "", false},
        {true, "0", false},
        {true, "1", true},
        {true, "99999", true},
        {true, "100000", false},
        {false, "100000", false},
        {true, "12ab", true},
        {true, "-5", false},
        {true, "99999999999", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.accepted, IsMassOrderQtyAccepted(c.used, c.text)) << c.used << " " << c.text;
}

TEST(OrderSettingsRulesTest, SettlementComboAndAccountValue) {
    EXPECT_EQ("1", SettlementValueOfIndex(0));
    EXPECT_EQ("0", SettlementValueOfIndex(1));
    EXPECT_EQ(1, SettlementIndexOfFifo("0"));
    EXPECT_EQ(0, SettlementIndexOfFifo("1"));
    // An empty value selects index 0, the same as "1".
    EXPECT_EQ(0, SettlementIndexOfFifo(""));
}

TEST(OrderSettingsRulesTest, QuantityButtonRowReadsLeadingNumbers) {
    const QtyButtonRow row = ReadQtyButtonRow("1", {"5", "10x", "", "30"});
    EXPECT_TRUE(row.used);
    // "10x" gives 10, and an empty text gives 0 but keeps its place.
    EXPECT_EQ((std::vector<int32_t>{5, 10, 0, 30}), row.values);
    EXPECT_FALSE(ReadQtyButtonRow("0", {}).used);
    EXPECT_FALSE(ReadQtyButtonRow("", {}).used);
}

}  // namespace
