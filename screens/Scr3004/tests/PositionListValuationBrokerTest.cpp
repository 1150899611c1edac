// The open-position list's valuation against the simulated broker: one latest-price request per
// load, then the "price" notices of the held pairs and of the yen pair converting a non-yen pair
// move the valuation prices and the profits, each profit as exact decimal arithmetic gives it.

#include "PositionListFixture.h"

namespace positionlisttest {
namespace {

// (price - execution price) x lots x trade unit for a buy, the other way round for a sell, in
// whole quote-currency units, from the display texts (exact: both have the pair's decimals).
int64_t QuoteProfit(const std::string& price, const std::string& execution, int32_t lots,
                    int64_t unit, int32_t decimals, bool buy) {
    const auto scaled = [&](const std::string& text) {
        const auto point = text.find('.');
        std::string digits = text.substr(0, point) + text.substr(point + 1);
        return std::stoll(digits);
    };
    int64_t scale = 1;
    for (int32_t i = 0; i < decimals; ++i)
        scale *= 10;
    const int64_t move =
        buy ? scaled(price) - scaled(execution) : scaled(execution) - scaled(price);
    return move * lots * unit / scale;
}

TEST_F(PositionListTest, PriceNoticesRevalueTheRowsAndTheTotal) {
    SetBid("USD/JPY", "110.250");
    Place("USD/JPY", "3", 2);
    Place("USD/JPY", "1", 1);
    const std::size_t latestBefore = Count("price/GetLatestPrice");
    OpenList();
    EXPECT_EQ(latestBefore + 1, Count("price/GetLatestPrice"));

    SetBid("USD/JPY", "110.300");
    const auto priced = [&] { return Cell(0, 8) == "110.300" || Cell(1, 8) == "110.300"; };
    ASSERT_TRUE(kxtest::PumpUntil(priced, 10000)) << Cell(0, 8) << " " << Cell(1, 8);
    int64_t sum = 0;
    for (uint32_t row = 0; row < 2; ++row) {
        const bool buy = Cell(row, 4) == "買";
        const std::string price = Cell(row, 8);
        const int64_t expected =
            QuoteProfit(price, Cell(row, 7), std::stoi(Cell(row, 5)), 10000, 3, buy);
        EXPECT_EQ(std::to_string(expected), Cell(row, 10)) << "row " << row;
        sum += expected;
    }
    EXPECT_EQ(std::to_string(sum), Total(0, 6));
    // Still one latest-price request: notices move the list from then on.
    EXPECT_EQ(latestBefore + 1, Count("price/GetLatestPrice"));
}

TEST_F(PositionListTest, AConversionNoticeRescalesANonYenProfit) {
    Place("EUR/USD", "3", 2);
    Scr3004Form& list = OpenList();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return Cell(0, 9).rfind("USD[", 0) == 0; }));
    const std::string quoteProfitBefore = Cell(0, 10);

    SetBid("EUR/USD", "1.10000");
    ASSERT_TRUE(kxtest::PumpUntil([&] { return Cell(0, 8) == "1.10000"; }, 10000));
    const CPositionData& position = *list.Positions().positions[0];
    const int64_t quote = QuoteProfit("1.10000", Cell(0, 7), 2, 10000, 5, true);
    EXPECT_EQ(quote, position.baseSpotPl);

    SetBid("USD/JPY", "150.000");
    ASSERT_TRUE(
        kxtest::PumpUntil([&] { return Cell(0, 9).find("150.0") != std::string::npos; }, 10000))
        << Cell(0, 9);
    // The conversion text is the mid price with four decimals.
    const std::string rate = Cell(0, 9).substr(4, Cell(0, 9).size() - 5);
    // quote x mid, rounded half away from zero, in integers (the mid has four decimals).
    const auto point = rate.find('.');
    const int64_t mid = std::stoll(rate.substr(0, point) + rate.substr(point + 1));
    const int64_t product = quote * mid;
    const int64_t rounded = (product + (product < 0 ? -5000 : 5000)) / 10000;
    EXPECT_EQ(std::to_string(rounded), Cell(0, 10)) << rate;
    EXPECT_EQ(Cell(0, 10), Total(0, 6));
    (void)quoteProfitBefore;
}

TEST_F(PositionListTest, ANoticeOutsideThePairFilterIsIgnoredUnlessItConverts) {
    Place("EUR/JPY", "3", 1);
    Place("EUR/USD", "3", 1);
    Scr3004Form& list = OpenList();
    Choose(Scr3004Form::kIdCurrencyCombo, "EUR/USD");
    Search();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return list.PricesReady(); }));
    ASSERT_EQ("EUR/USD", Cell(0, Scr3004Form::kColPair));
    const auto eurJpyProfit = [&] {
        for (const auto& position : list.Positions().positions)
            if (position->currencyPair == "EUR/JPY")
                return position->baseSpotPl;
        return int64_t{-1};
    };
    const int64_t heldProfit = eurJpyProfit();
    const std::string total = Total(0, 6);
    // EUR/JPY is held but not listed: its notice changes nothing.
    SetBid("EUR/JPY", "170.000");
    Settle(500);
    EXPECT_EQ(heldProfit, eurJpyProfit());
    EXPECT_EQ(total, Total(0, 6));
    // USD/JPY is not listed either, but it converts EUR/USD's profit: it moves "決済通貨".
    const std::string currency = Cell(0, 9);
    SetBid("USD/JPY", "151.000");
    ASSERT_TRUE(kxtest::PumpUntil([&] { return Cell(0, 9) != currency; }, 10000));
    EXPECT_NE(std::string::npos, Cell(0, 9).find("151.0")) << Cell(0, 9);
}

// A notice between a load and its latest-price reply changes nothing; the reply then values
// the list.
TEST_F(PositionListTest, ANoticeBeforeTheLatestPricesChangesNothing) {
    Place("USD/JPY", "3", 1);
    Script(R"({"replies":{"price/GetLatestPrice":[{"simulate":true,"delay_ms":2500}]}})");
    Scr3004Form& list = OpenList("", false);
    ASSERT_FALSE(list.PricesReady());
    const std::string profit = Cell(0, 10);
    SetBid("USD/JPY", "120.000");
    Settle(400);
    ASSERT_FALSE(list.PricesReady());
    EXPECT_EQ(profit, Cell(0, 10));
    EXPECT_EQ("", Cell(0, 8));
    // The reply holds the prices of when it was asked for; the notice stays ignored.
    ASSERT_TRUE(kxtest::PumpUntil([&] { return list.PricesReady(); }, 10000));
    EXPECT_NE("", Cell(0, 8));
    EXPECT_NE("120.000", Cell(0, 8));
    // From now on notices count.
    SetBid("USD/JPY", "120.005");
    ASSERT_TRUE(kxtest::PumpUntil([&] { return Cell(0, 8) == "120.005"; }, 10000));
    EXPECT_EQ(std::to_string(QuoteProfit("120.005", Cell(0, 7), 1, 10000, 3, true)), Cell(0, 10));
}

// Before EUR/USD has a price of its own, a USD/JPY notice moves only its "決済通貨" text: the
// loaded profit is already in yen.
TEST_F(PositionListTest, BeforeANonYenPairIsPricedItsConversionMovesOnlyTheCurrencyText) {
    Place("EUR/USD", "3", 2);
    Script(R"({"replies":{"price/GetLatestPrice":[{"body":{"priceList":[
        {"productId":"SPOT_GBP/JPY","bidStreamingPrice":"190.000","askStreamingPrice":"190.010"}
    ]}}]}})");
    Scr3004Form& list = OpenList();
    const std::string profit = Cell(0, 10);
    const std::string currency = Cell(0, 9);
    SetBid("USD/JPY", "152.000");
    ASSERT_TRUE(kxtest::PumpUntil([&] { return Cell(0, 9) != currency; }, 10000));
    EXPECT_NE(std::string::npos, Cell(0, 9).find("152.0")) << Cell(0, 9);
    EXPECT_EQ(profit, Cell(0, 10));
    EXPECT_EQ(0, list.Positions().positions[0]->valuationRate);
}

}  // namespace
}  // namespace positionlisttest
