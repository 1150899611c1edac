// The margin figures valued at live prices, the one routine of the margin status and the
// toolbar's summary: the gateway's figures stand until the latest prices value the positions,
// then every price moves them by the change of the valuation.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KXBizManager/margin/MarginValuation.h"
#include "kxtest/FakeMasterData.h"

namespace {

// A USD/JPY buy of 1 lot at 110.000 and a EUR/USD sell of 1 lot at 1.18200 (quoted in dollars,
// converted at USD/JPY), with a GBP/JPY product held by nobody. The gateway valued them at its
// own prices: 4,000 and 1,200 yen, 5,200 in all, which its figures already hold.
class MarginValuationTest : public ::testing::Test {
protected:
    MarginValuationTest() {
        master_.Add("USD/JPY", 3, 10000);
        master_.Add("EUR/USD", 5, 10000);
        master_.Add("GBP/JPY", 3, 10000);
        CShokokinJyokyoData status;
        status.receivedMargin = "1000000";
        status.effectiveMargin = "1005200";
        status.marginBuyingPower = "805200";
        status.unsettledPL = "5200";
        valuation_.SetStatus(status);
        std::vector<CMarginProductData> products(3);
        const char* pairs[] = {"USD/JPY", "EUR/USD", "GBP/JPY"};
        const int64_t values[] = {4000, 1200, 0};
        for (int i = 0; i < 3; ++i) {
            products[i].currencyPair = pairs[i];
            products[i].unsettledPL = std::to_string(values[i]);
            products[i].unsettledPLValue = values[i];
        }
        valuation_.SetProducts(products);
        PositionSet held;
        Hold(held, "USD/JPY", "", "3", "110.000", "");
        Hold(held, "EUR/USD", "USD", "1", "1.18200", "110.0000");
        valuation_.SetPositions(std::move(held));
    }

    static void Hold(PositionSet& set, const char* pair, const char* quote, const char* side,
                     const char* price, const char* conversion) {
        auto position = std::make_unique<CPositionData>();
        position->currencyPair = pair;
        position->buySellType = side;
        position->executionPrice = price;
        position->noSettledAmount = 1;
        position->conversionPriceToBaseCurrency = conversion;
        auto sum = std::make_unique<CPositionSumData>();
        sum->currencyPair = pair;
        sum->quoteCurrency = quote;
        (position->buySellType == "3" ? sum->buyPositions : sum->sellPositions)
            .push_back(position.get());
        set.positions.push_back(std::move(position));
        set.sumMap[pair] = sum.get();
        set.sums.push_back(std::move(sum));
    }
    static CPriceInfo Latest(const char* pair, const char* bid, const char* ask) {
        CPriceInfo price;
        price.currencyPair = pair;
        price.bidStreamingPrice = bid;
        price.askStreamingPrice = ask;
        return price;
    }
    std::vector<std::string> Figures() const {
        const CShokokinJyokyoData& s = valuation_.Status();
        std::vector<std::string> figures = {s.effectiveMargin, s.marginBuyingPower, s.unsettledPL};
        for (const CMarginProductData& product : valuation_.Products())
            figures.push_back(std::to_string(product.unsettledPLValue));
        return figures;
    }

    kxtest::FakeMasterData master_;
    MarginValuation valuation_;
};

// A live price that comes before the latest prices (the pairs were subscribed with the request)
// moves nothing: the gateway's figures already hold the valuation. Measured from no value, it
// once added each pair's whole valuation a second time.
TEST_F(MarginValuationTest, APriceBeforeTheLatestPricesLeavesTheGatewaysFigures) {
    const std::vector<std::string> gateway = Figures();
    EXPECT_FALSE(valuation_.Ready());
    EXPECT_FALSE(valuation_.OnQuote("USD/JPY", "110.400", "110.410", "110.4050"));
    EXPECT_FALSE(valuation_.OnQuote("EUR/USD", "1.18100", "1.18110", "1.181050"));
    EXPECT_EQ(gateway, Figures());
}

TEST_F(MarginValuationTest, TheLatestPricesSetTheTotalThenEachPriceMovesByItsChange) {
    // USD/JPY at mid 110.4050: 0.405 x 10,000 = 4,050 yen. EUR/USD sold at 1.18200, mid
    // 1.181050: 9.5 dollars, 9 whole, at 110.4050 = 994 yen (half away from zero). GBP/JPY
    // keeps the gateway's 0. The total 5,044 replaces the gateway's 5,200: -156.
    EXPECT_TRUE(valuation_.ApplyLatestPrices({Latest("EUR/USD", "1.18100", "1.18110"),
                                              Latest("USD/JPY", "110.400", "110.410"),
                                              Latest("GBP/JPY", "150.000", "150.010")}));
    EXPECT_TRUE(valuation_.Ready());
    EXPECT_EQ((std::vector<std::string>{"1005044", "805044", "5044", "4050", "994", "0"}),
              Figures());

    // USD/JPY one yen up: the buy gains 10,000, the dollars convert at 111.4050 (9 x 111.405 =
    // 1,003, +9).
    EXPECT_TRUE(valuation_.OnQuote("USD/JPY", "111.400", "111.410", "111.4050"));
    EXPECT_EQ((std::vector<std::string>{"1015053", "815053", "15053", "14050", "1003", "0"}),
              Figures());
    // The same price again, a pair nobody holds and a price without a mid change nothing.
    EXPECT_FALSE(valuation_.OnQuote("USD/JPY", "111.400", "111.410", "111.4050"));
    EXPECT_FALSE(valuation_.OnQuote("GBP/JPY", "151.000", "151.010", "151.0050"));
    EXPECT_FALSE(valuation_.OnQuote("USD/JPY", "-", "-", ""));
    EXPECT_EQ("15053", valuation_.Status().unsettledPL);

    // New positions (a fill, a netting) are not valued until the latest prices come again.
    PositionSet held;
    Hold(held, "USD/JPY", "", "3", "110.000", "");
    valuation_.SetPositions(std::move(held));
    EXPECT_FALSE(valuation_.OnQuote("USD/JPY", "112.400", "112.410", "112.4050"));
    EXPECT_EQ("15053", valuation_.Status().unsettledPL);
}

}  // namespace
