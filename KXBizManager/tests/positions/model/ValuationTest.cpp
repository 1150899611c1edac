// Valuation of positions at live prices, the yen conversion and its rounding, and the average
// execution price text.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "KXBizManager/positions/PositionValuation.h"
#include "kxtest/FakeMasterData.h"

namespace {

class Valuation : public ::testing::Test {
protected:
    Valuation() {
        master_.Add("USD/JPY", 3, 10000);
        master_.Add("EUR/USD", 5, 10000);
    }

    CPositionData* Position(const std::string& side, const std::string& price, int32_t lots,
                            int64_t baseSpotPl = 0, const std::string& conversion = "") {
        // Each position is allocated separately so that its address stays valid when the vector
        // grows; the summaries hold raw pointers to them.
        auto& p = positions_.emplace_back(std::make_unique<CPositionData>());
        p->buySellType = side;
        p->executionPrice = price;
        p->noSettledAmount = lots;
        p->baseSpotPl = baseSpotPl;
        p->conversionPriceToBaseCurrency = conversion;
        return p.get();
    }

    // An empty quote currency stands for a pair quoted in yen. "USD" makes the summary also react
    // to USD/JPY prices, which serve as its conversion rate.
    CPositionSumData Summary(const std::string& pair, const std::string& quote) {
        CPositionSumData sum;
        sum.currencyPair = pair;
        sum.quoteCurrency = quote;
        return sum;
    }

    kxtest::FakeMasterData master_;
    std::vector<std::unique_ptr<CPositionData>> positions_;
};

TEST_F(Valuation, YenQuotedPairValuesBothSidesAtTheMid) {
    CPositionSumData sum = Summary("USD/JPY", "");
    CPositionData* buy = Position("3", "110.123", 2);
    CPositionData* sell = Position("1", "110.500", 1);
    sum.buyPositions = {buy};
    sum.sellPositions = {sell};

    // The buy gains 110.2235 - 110.123 = 0.1005 on 2 lots of 10000, which is 2010 yen. The sell
    // gains 110.500 - 110.2235 = 0.2765 on one lot, which is 2765. The return value is the new
    // total.
    EXPECT_EQ(2010 + 2765, CalcHyokaSonekiKIN(&sum, "USD/JPY", "", "", "110.2235"));
    EXPECT_EQ(2010, buy->baseSpotPl);
    EXPECT_EQ(2765, sell->baseSpotPl);
    EXPECT_EQ(2010, sum.buySpotPl);
    EXPECT_EQ(2765, sum.sellSpotPl);
    EXPECT_EQ(2010 + 2765, sum.totalSpotPl);
    EXPECT_DOUBLE_EQ(110.2235, sum.valuationRate);
    EXPECT_DOUBLE_EQ(110.2235, buy->valuationRate);
}

TEST_F(Valuation, LargePositionsAndMovesKeepTheirSign) {
    // 20 yen on 50,000 lots is 10^10 in scaled units times lots: beyond 32 bits.
    CPositionSumData sum = Summary("USD/JPY", "");
    CPositionData* buy = Position("3", "100.000", 50000);
    CPositionData* sell = Position("1", "100.000", 50000);
    sum.buyPositions = {buy};
    sum.sellPositions = {sell};
    CalcHyokaSonekiKIN(&sum, "USD/JPY", "", "", "120.0000");
    EXPECT_EQ(10'000'000'000LL, buy->baseSpotPl);
    EXPECT_EQ(-10'000'000'000LL, sell->baseSpotPl);
    EXPECT_EQ(0, sum.totalSpotPl);
}

TEST_F(Valuation, DollarQuotedPairIsConvertedIntoYen) {
    CPositionSumData sum = Summary("EUR/USD", "USD");
    CPositionData* gain = Position("3", "1.18000", 1, 0, "110.1235");
    CPositionData* loss = Position("1", "1.18000", 1, 0, "110.1235");
    sum.buyPositions = {gain};
    sum.sellPositions = {loss};

    // 12.35 dollars truncate toward zero in the position: +12 and -12; in yen 1321.482 rounds to
    // 1321 and -1321.482 to -1321.
    EXPECT_EQ(0, CalcHyokaSonekiKIN(&sum, "EUR/USD", "", "", "1.181235"));
    EXPECT_EQ(12, gain->baseSpotPl);
    EXPECT_EQ(-12, loss->baseSpotPl);
    EXPECT_EQ(1321, sum.buySpotPl);
    EXPECT_EQ(-1321, sum.sellSpotPl);

    // A new conversion rate re-values the stored dollar P/L: 12 x 110.2500 = 1323.
    EXPECT_EQ(0, CalcHyokaSonekiKIN(&sum, "USD/JPY", "", "", "110.2500"));
    EXPECT_EQ("110.2500", gain->conversionPriceToBaseCurrency);
    EXPECT_EQ(1323, sum.buySpotPl);
    EXPECT_EQ(-1323, sum.sellSpotPl);
}

TEST_F(Valuation, ConversionRateBeforeAnyOwnPriceOnlyStoresTheRate) {
    CPositionSumData sum = Summary("EUR/USD", "USD");
    CPositionData* buy = Position("3", "1.18000", 1, 50, "110.0000");
    sum.buyPositions = {buy};
    sum.buySpotPl = 77;
    sum.totalSpotPl = 77;
    // No EUR/USD price has reached this summary yet, so the stored 50 is not converted to 50 x 111
    // = 5550. The old totals of 77 fall to 0 instead of staying on show.
    EXPECT_EQ(0, CalcHyokaSonekiKIN(&sum, "USD/JPY", "", "", "111.0000"));
    EXPECT_EQ("111.0000", buy->conversionPriceToBaseCurrency);
    EXPECT_EQ(50, buy->baseSpotPl);
    EXPECT_EQ(0, sum.buySpotPl);
    EXPECT_EQ(0, sum.totalSpotPl);
}

TEST_F(Valuation, UnusablePricesChangeNothing) {
    CPositionSumData sum = Summary("USD/JPY", "");
    CPositionData* buy = Position("3", "110.123", 2, 99);
    sum.buyPositions = {buy};
    sum.buySpotPl = 5;
    sum.totalSpotPl = 5;
    // Two separate reasons to refuse a price: the summary's own pair with a mid of 0, and a good
    // mid for a pair that is neither its own nor its conversion pair.
    for (const char* pair : {"USD/JPY", "XXX/JPY"}) {
        const char* mid = std::string(pair) == "USD/JPY" ? "0" : "110.2235";
        EXPECT_EQ(0, CalcHyokaSonekiKIN(&sum, pair, "", "", mid)) << pair;
        EXPECT_EQ(99, buy->baseSpotPl);
        EXPECT_EQ(5, sum.buySpotPl);
        EXPECT_EQ(5, sum.totalSpotPl);
        EXPECT_DOUBLE_EQ(0, sum.valuationRate);
    }
}

TEST(ValuationRounding, ShareAndConversionRoundHalfAwayFromZero) {
    struct Case {
        int64_t amount;
        int32_t part;
        int32_t whole;
        int64_t expected;
    };
    // Halves move away from zero on both sides: 15 / 2 = 7.5 gives 8 and -7.5 gives -8, while -20
    // / 3 = -6.67 gives -7. A whole of 0 returns the amount unchanged instead of dividing.
    const Case cases[] = {
        {15, 1, 2, 8},
        {-15, 1, 2, -8},
        {14, 1, 2, 7},
        {-14, 1, 2, -7},
        {13, 1, 2, 7},
        {-13, 1, 2, -7},
        {-15, 1, 0, -15},
        {10, 1, 3, 3},
        {-10, 2, 3, -7},
        {0, 5, 7, 0},
        {-13215, 1, 10, -1322},
        // Products beyond 64 bits are formed in 128 bits before the division.
        {4'000'000'000'000'000'000LL, 3, 4, 3'000'000'000'000'000'000LL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, CalcKessaiTsukaHyokaSonekiKIN2_Imp(c.amount, c.part, c.whole))
            << c.amount << " * " << c.part << " / " << c.whole;

    CPositionData position;
    position.baseSpotPl = -15;
    // This overload takes its amount from the position's baseSpotPl: -15 halved is -7.5, so -8.
    EXPECT_EQ(-8, CalcKessaiTsukaHyokaSonekiKIN2_Imp(&position, 1, 2));

    tagMASTER_INFO usdJpy;
    // The conversion mid carries one decimal more than the pair's price, so 3 here goes with the
    // four decimals of "110.1250".
    usdJpy.priceDecimals = 3;
    position.baseSpotPl = -12;
    position.conversionPriceToBaseCurrency = "110.1250";  // -1321.5
    EXPECT_EQ(-1322, CalcKessaiTsukaHyokaSonekiKIN_Imp(&position, &usdJpy));
    position.baseSpotPl = 12;
    EXPECT_EQ(1322, CalcKessaiTsukaHyokaSonekiKIN_Imp(&position, &usdJpy));
}

TEST(ValuationRates, ScaledRatesReadTheDigitsAtTheirPlace) {
    EXPECT_EQ(1102235, ScaledRate("110.2235", 4));
    EXPECT_EQ(1105000, ScaledRate("110.5", 4));  // not 1100005
    // Digits past the requested place are cut, not rounded; otherwise the trailing 5 would give
    // 1101235.
    EXPECT_EQ(1101234, ScaledRate("110.12345", 4));
    EXPECT_EQ(-1500, ScaledRate("-1.5", 3));
    EXPECT_EQ(1100000, ScaledRate("110", 4));
    EXPECT_EQ(0, ScaledRate("-", 4));
    EXPECT_EQ(1'000'000'000'000'000'000LL, PowerOfTen(18));
    // 10^18 is the largest power of ten that fits in 64 signed bits, so a higher exponent returns
    // 0 and callers must not divide by it unchecked.
    EXPECT_EQ(0, PowerOfTen(19));
}

TEST(AverageExecutionPrice, WrittenWithThePairsDecimals) {
    struct Case {
        int64_t sum;
        int32_t quantity;
        int32_t decimals;
        const char* expected;
    };
    // The sum is lots times scaled price, so 331123 / 3 lots is 110374 after dropping the
    // fraction, written "110.374". Small averages are padded with zeros up to the decimals, and 0
    // decimals leaves out the point. A sum or quantity that is zero or negative has no average and
    // shows "-".
    const Case cases[] = {
        {331123, 3, 3, "110.374"},
        {85000, 1, 5, "0.85000"},
        {85, 1, 5, "0.00085"},
        {5432, 1, 0, "5432"},
        {110000, 0, 3, "-"},
        {0, 3, 3, "-"},
        {-5, 1, 3, "-"},
        {110374, -1, 3, "-"},
        // Sums of large positions stay exact (beyond 32 bits for the average itself).
        {1'100'000'000'000LL * 3, 3, 3, "1100000000.000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, GetDispYakujoAVGKIN("USD/JPY", c.sum, c.quantity, c.decimals))
            << c.sum << " / " << c.quantity;
}

}  // namespace
