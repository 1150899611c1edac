// The toolbar's account summary: the texts of the margin figures, the margin adjustment with the
// withdrawable amount, and the live valuation of positions including pairs not quoted in yen.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>

#include "kxtest/FakeMasterData.h"
#include "toolbar/AccountSummary.h"

namespace {

struct StatusFields {
    const char* effective = "0";
    const char* received = "0";
    const char* buyingPower = "0";
    const char* withdrawal = "0";
    const char* required = "0";
    const char* unsettledPL = "0";
    const char* swap = "0";
    const char* cashflow = "0";
};

CShokokinJyokyoData Status(const StatusFields& f) {
    CShokokinJyokyoData s;
    s.effectiveMargin = f.effective;
    s.receivedMargin = f.received;
    s.marginBuyingPower = f.buyingPower;
    s.withdrawalLimit = f.withdrawal;
    s.positionRequiredMargin = f.required;
    s.unsettledPL = f.unsettledPL;
    s.unsettledSwap = f.swap;
    s.plUnrealizedCashflowValue = f.cashflow;
    return s;
}

TEST(ToolbarSummary, MarginTexts) {
    struct Case {
        const char* what;
        StatusFields status;
        double lossCutRate;
        bool lossCutKnown;
        AccountSummaryTexts expected;
    };
    const Case cases[] = {
        {"plain account at a 50 % loss-cut rate",
         {"1500000", "1200000", "1100000", "900000", "400000", "100000", "-2500", "300"},
         0.5,
         true,
         {"375.00%", "50.00%", "1,200,000 円", "200,000 円", "1,500,000 円", "1,100,000 円", false,
          "97,800 円", false, "900,000 円"}},
        {"ratio truncated toward zero, not rounded",
         {"1234567", "0", "0", "0", "1000000"},
         0.25,
         true,
         {"123.45%", "25.00%", "0 円", "250,000 円", "1,234,567 円", "0 円", false, "0 円", false,
          "0 円"}},
        {"no position margin: no ratio; rate not known yet",
         {"500000", "500000", "500000", "500000", "0"},
         0,
         false,
         {"-", "-%", "500,000 円", "- 円", "500,000 円", "500,000 円", false, "0 円", false,
          "500,000 円"}},
        {"negative amounts: red buying power and P/L, withdrawable shown as 0",
         {"-50000", "10000", "-12345", "-5", "400000", "-70000", "-1000", "0"},
         0,
         true,
         {"-12.50%", "0.00%", "10,000 円", "- 円", "-50,000 円", "-12,345 円", true, "-71,000 円",
          true, "0 円"}},
    };
    for (const Case& c : cases) {
        CAccountSummary summary;
        summary.SetMarginStatus(Status(c.status));
        summary.SetLossCut(c.lossCutRate, c.lossCutKnown, "0");
        const AccountSummaryTexts t = summary.Texts();
        EXPECT_EQ(c.expected.effectiveRatio, t.effectiveRatio) << c.what;
        EXPECT_EQ(c.expected.lossCutRate, t.lossCutRate) << c.what;
        EXPECT_EQ(c.expected.receivedMargin, t.receivedMargin) << c.what;
        EXPECT_EQ(c.expected.lossCutAmount, t.lossCutAmount) << c.what;
        EXPECT_EQ(c.expected.effectiveMargin, t.effectiveMargin) << c.what;
        EXPECT_EQ(c.expected.buyingPower, t.buyingPower) << c.what;
        EXPECT_EQ(c.expected.buyingPowerNegative, t.buyingPowerNegative) << c.what;
        EXPECT_EQ(c.expected.totalPL, t.totalPL) << c.what;
        EXPECT_EQ(c.expected.totalPLNegative, t.totalPLNegative) << c.what;
        EXPECT_EQ(c.expected.withdrawable, t.withdrawable) << c.what;
    }
}

TEST(ToolbarSummary, AdjustmentMovesMarginAndRecomputesWithdrawable) {
    CAccountSummary summary;
    CShokokinJyokyoData s;
    s.receivedMargin = "1000000";
    s.effectiveMargin = "998000";
    s.marginBuyingPower = "748000";
    s.positionRequiredMargin = "200000";
    s.orderingRequiredMargin = "50000";
    s.registeredCashOut = "10000";
    s.plUnrealizedCashflowValue = "0";
    s.unrealizedCommission = "1000";
    s.unsettledPL = "0";
    s.unsettledSwap = "-2000";
    s.withdrawalLimit = "737000";
    summary.SetMarginStatus(s);

    // A = 1,000,000 - 200,000 - 50,000 - 10,000 + 0 - 1,000 + min(0, -30,000 - 2,000) = 707,000;
    // B = 1,000,000 - 10,000 - 1,000 = 989,000.
    summary.AdjustMargin(-30000);
    EXPECT_EQ("968000", summary.MarginStatus().effectiveMargin);
    EXPECT_EQ("718000", summary.MarginStatus().marginBuyingPower);
    EXPECT_EQ("-30000", summary.MarginStatus().unsettledPL);
    EXPECT_EQ("707000", summary.MarginStatus().withdrawalLimit);

    // A profit does not raise the withdrawable amount above B, and only a loss counts in A.
    summary.AdjustMargin(530000);
    EXPECT_EQ("500000", summary.MarginStatus().unsettledPL);
    EXPECT_EQ("739000", summary.MarginStatus().withdrawalLimit);

    // A loss beyond what is left makes it 0, never negative.
    summary.AdjustMargin(-2000000);
    EXPECT_EQ("0", summary.MarginStatus().withdrawalLimit);
    EXPECT_EQ("0 円", summary.Texts().withdrawable);
}

TEST(ToolbarSummary, HugeAmountsStayAtTheEndsInsteadOfWrapping) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    CAccountSummary summary;
    CShokokinJyokyoData s;
    s.effectiveMargin = std::to_string(kMax - 10);
    s.receivedMargin = std::to_string(kMax);
    s.positionRequiredMargin = "1";
    summary.SetMarginStatus(s);
    summary.AdjustMargin(1000);
    EXPECT_EQ(std::to_string(kMax), summary.MarginStatus().effectiveMargin);
    // The effective ratio of a huge margin over 1 yen neither wraps nor turns negative.
    EXPECT_EQ('9', summary.Texts().effectiveRatio.front());
    summary.SetLossCut(1.0, true, "0");
    EXPECT_EQ(std::string::npos, summary.Texts().lossCutAmount.find('-'));
}

// A EUR/USD buy (quoted in dollars, so it converts at USD/JPY) and a USD/JPY sell.
class ToolbarValuation : public ::testing::Test {
protected:
    ToolbarValuation() {
        master_.Add("USD/JPY", 3, 10000);
        master_.Add("EUR/USD", 5, 10000);
        master_.Add("GBP/JPY", 3, 10000);
        PositionSet copies;
        AddSum(copies, "EUR/USD", "USD", Position("3", "1.18000", 1, "110.0000"));
        AddSum(copies, "USD/JPY", "", Position("1", "110.500", 2, ""));
        summary_.SetPositionSums(std::move(copies));

        CShokokinJyokyoData s;
        s.receivedMargin = "1000000";
        s.effectiveMargin = "1000000";
        s.marginBuyingPower = "800000";
        s.unsettledPL = "0";
        summary_.SetMarginStatus(s);
        CPositionMargin::MarginProductList products;
        for (const char* pair : {"EUR/USD", "USD/JPY"}) {
            auto product = std::make_unique<CMarginProductData>();
            product->currencyPair = pair;
            products.push_back(std::move(product));
        }
        summary_.SetMarginProducts(products);
    }

    static std::unique_ptr<CPositionData> Position(const char* side, const char* price,
                                                   int32_t lots, const char* conversion) {
        auto p = std::make_unique<CPositionData>();
        p->buySellType = side;
        p->executionPrice = price;
        p->noSettledAmount = lots;
        p->conversionPriceToBaseCurrency = conversion;
        return p;
    }
    // A summary of the pair holding the one position.
    static void AddSum(PositionSet& copies, const char* pair, const char* quote,
                       std::unique_ptr<CPositionData> position) {
        auto sum = std::make_unique<CPositionSumData>();
        sum->currencyPair = pair;
        sum->quoteCurrency = quote;
        (position->buySellType == "3" ? sum->buyPositions : sum->sellPositions)
            .push_back(position.get());
        copies.positions.push_back(std::move(position));
        copies.sumMap[pair] = sum.get();
        copies.sums.push_back(std::move(sum));
    }
    static CPriceInfo Price(const char* pair, const char* bid, const char* ask) {
        CPriceInfo price;
        price.currencyPair = pair;
        price.productId = std::string("SPOT_") + pair;
        price.bidStreamingPrice = bid;
        price.askStreamingPrice = ask;
        return price;
    }
    int64_t ProductTotal(const char* pair) const {
        for (const CMarginProductData& p : summary_.MarginProducts())
            if (p.currencyPair == pair)
                return p.unsettledPLValue;
        return -1;
    }

    kxtest::FakeMasterData master_;
    CAccountSummary summary_;
};

TEST_F(ToolbarValuation, LatestPricesValueEverySummaryAndFillTheCache) {
    EXPECT_EQ((std::vector<std::string>{"EUR/USD", "USD/JPY"}), summary_.PricePairs());

    CPriceInfoTable cache;
    ASSERT_TRUE(summary_.OnLatestPrices(
        {Price("EUR/USD", "1.18120", "1.18130"), Price("USD/JPY", "110.000", "110.010"),
         Price("GBP/JPY", "150.000", "150.010")},
        &cache));
    // EUR/USD: (1.181250 - 1.18000) x 10,000 = 12.5 dollars, 12 whole; at USD/JPY 110.0050:
    // 1,320 yen. USD/JPY sell 2 at 110.500, mid 110.0050: 0.495 x 10,000 x 2 = 9,900 yen.
    EXPECT_EQ(1320, ProductTotal("EUR/USD"));
    EXPECT_EQ(9900, ProductTotal("USD/JPY"));
    EXPECT_EQ("11220", summary_.MarginStatus().unsettledPL);
    EXPECT_EQ("1011220", summary_.MarginStatus().effectiveMargin);
    EXPECT_EQ("811220", summary_.MarginStatus().marginBuyingPower);
    // The pairs the summaries need are in the cache; a pair no summary needs is not.
    ASSERT_EQ(2u, cache.size());
    EXPECT_EQ("110.010", cache.at("USD/JPY")->askStreamingPrice);
    EXPECT_EQ(0u, cache.count("GBP/JPY"));
}

// The gateway's figures hold the positions' valuation already: a price that comes before the
// latest prices moves nothing. It once added each pair's whole valuation a second time (seen
// after nettings as a total P/L off by both pairs' valuations for up to 3 s).
TEST_F(ToolbarValuation, APriceBeforeTheLatestPricesMovesNothing) {
    EXPECT_FALSE(summary_.Valued());
    EXPECT_FALSE(summary_.OnPrice("USD/JPY", "110.000", "110.010"));
    EXPECT_FALSE(summary_.OnPrice("EUR/USD", "1.18120", "1.18130"));
    EXPECT_EQ("0", summary_.MarginStatus().unsettledPL);
    EXPECT_EQ("1000000", summary_.MarginStatus().effectiveMargin);
    EXPECT_EQ(0, ProductTotal("USD/JPY"));
    EXPECT_EQ("0 円", summary_.Texts().totalPL);
}

TEST_F(ToolbarValuation, CrossPairFollowsItsYenPair) {
    summary_.OnLatestPrices(
        {Price("EUR/USD", "1.18120", "1.18130"), Price("USD/JPY", "110.000", "110.010")}, nullptr);

    // USD/JPY up one yen: the EUR/USD dollars convert at 111.0050 (12 x 111.005 = 1,332, +12)
    // and the USD/JPY sell loses 2 x 10,000 x 1 = 20,000 (9,900 -> -10,100).
    ASSERT_TRUE(summary_.OnPrice("USD/JPY", "111.000", "111.010"));
    EXPECT_EQ(1332, ProductTotal("EUR/USD"));
    EXPECT_EQ(-10100, ProductTotal("USD/JPY"));
    EXPECT_EQ(std::to_string(11220 + 12 - 20000), summary_.MarginStatus().unsettledPL);
    EXPECT_EQ(std::to_string(1011220 + 12 - 20000), summary_.MarginStatus().effectiveMargin);

    // Its own pair moves it too, at the last conversion rate: 22 dollars x 111.005 = 2,442.
    ASSERT_TRUE(summary_.OnPrice("EUR/USD", "1.18220", "1.18230"));
    EXPECT_EQ(2442, ProductTotal("EUR/USD"));

    // Pairs that move no summary, and a price without a mid, change nothing.
    const CShokokinJyokyoData before = summary_.MarginStatus();
    EXPECT_FALSE(summary_.OnPrice("GBP/JPY", "150.000", "150.010"));
    EXPECT_FALSE(summary_.OnPrice("USD/JPY", "0", "0"));
    EXPECT_EQ(before.unsettledPL, summary_.MarginStatus().unsettledPL);
    EXPECT_EQ(-10100, ProductTotal("USD/JPY"));
}

}  // namespace
