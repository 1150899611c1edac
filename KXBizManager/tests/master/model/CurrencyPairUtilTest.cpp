// Tradable and shown pairs, and the product an order screen opens with.

#include <gtest/gtest.h>

#include "KXBizManager/master/CurrencyPairUtil.h"
#include "kxtest/FakeMasterData.h"

namespace {

TEST(CurrencyPairUtil, TradableShownAndCounts) {
    // The static calls below take no master argument, yet their answers follow the pairs added
    // here, so the fake must be filled first.
    kxtest::FakeMasterData master;
    master.Add("USD/JPY", 3, 10000);
    master.Add("EUR/JPY", 3, 10000, "1", "01");  // tradable, hidden by the user
    master.Add("INR/JPY", 3, 10000, "0", "02");  // shown, not tradable

    EXPECT_TRUE(CurrencyPairUtil::IsTradeProduct("USD/JPY"));
    EXPECT_TRUE(CurrencyPairUtil::IsShowTradeProduct("USD/JPY"));
    EXPECT_TRUE(CurrencyPairUtil::IsTradeProduct("EUR/JPY"));
    EXPECT_FALSE(CurrencyPairUtil::IsShowTradeProduct("EUR/JPY"));
    EXPECT_FALSE(CurrencyPairUtil::IsTradeProduct("INR/JPY"));
    // Being shown needs both flags: "02" alone does not help a pair whose trade flag is "0".
    EXPECT_FALSE(CurrencyPairUtil::IsShowTradeProduct("INR/JPY"));
    EXPECT_FALSE(CurrencyPairUtil::IsTradeProduct("GBP/JPY"));
    EXPECT_FALSE(CurrencyPairUtil::IsTradeProduct(""));

    EXPECT_TRUE(CurrencyPairUtil::IsNullOrEmpty("-"));
    EXPECT_TRUE(CurrencyPairUtil::IsNullOrEmpty(""));
    // Only "-" and the empty string count as empty; a blank is not trimmed away.
    EXPECT_FALSE(CurrencyPairUtil::IsNullOrEmpty(" "));

    tagMASTER_INFO hidden;
    hidden.showFlag = "01";
    tagMASTER_INFO shown;
    shown.showFlag = "02";
    // The null entry counts on neither side, and the record listed twice counts twice, so four
    // entries give 2 shown and 1 hidden.
    const MasterInfoList list = {&shown, nullptr, &hidden, &shown};
    EXPECT_EQ(CurrencyPairUtil::ShowCount(list), 2);
    EXPECT_EQ(CurrencyPairUtil::HideCount(list), 1);
    EXPECT_EQ(CurrencyPairUtil::GetDefaultCurrencyPair(), "USD/JPY");
}

TEST(CurrencyPairUtil, OrderProductComesFromTheFirstSourceThatQualifies) {
    kxtest::FakeMasterData master;
    master.Add("USD/JPY", 3, 10000);
    master.Add("EUR/JPY", 3, 10000, "1", "01");  // tradable, hidden
    master.Add("GBP/JPY", 3, 10000);
    master.Add("INR/JPY", 3, 10000, "0", "02");  // not tradable

    struct Case {
        const char* external;
        const char* setting;
        const char* layout;
        const char* expected;
    };
    const Case cases[] = {
        {"EUR/JPY", "GBP/JPY", "GBP/JPY", "EUR/JPY"},  // another screen's pair need only trade
        {"INR/JPY", "EUR/JPY", "GBP/JPY", "GBP/JPY"},  // the other two must also be shown
        {"", "GBP/JPY", "USD/JPY", "GBP/JPY"},
        {"", "", "EUR/JPY", "USD/JPY"},  // else the user's first pair
        {"XXX/JPY", "-", "", "USD/JPY"},
    };
    // A fresh initializer for each row keeps an earlier choice from leaking in. In the second row
    // INR/JPY fails as not tradable, EUR/JPY fails as hidden, and the layout's GBP/JPY wins. In
    // the fourth the hidden EUR/JPY is the only candidate, so the result falls back to USD/JPY.
    for (const Case& c : cases) {
        OrderProductInitializer init;
        init.SetFromExternalCall(c.external);
        init.SetFromOrderSetting(c.setting);
        init.SetFromLayout(c.layout);
        EXPECT_EQ(init.GetProduct(), c.expected)
            << c.external << " | " << c.setting << " | " << c.layout;
    }
}

// With an empty master even a well-formed pair from the layout does not qualify, and there is no
// first pair to fall back on. The result is then an empty string, which callers have to expect.
TEST(CurrencyPairUtil, WithoutProductsThereIsNoProduct) {
    kxtest::FakeMasterData master;
    OrderProductInitializer init;
    init.SetFromLayout("USD/JPY");
    EXPECT_EQ(init.GetProduct(), "");
    EXPECT_EQ(CurrencyPairUtil::GetDefaultCurrencyPair(), "");
}

}  // namespace
