// The profit of one position at a quote and its yen value, against the Decimal reference of
// tests/data/valuation/make_profits.py: the arithmetic the open-position list values its rows
// with (PositionProfitAt, then CalcKessaiTsukaHyokaSonekiKIN_Imp for a pair not quoted in yen),
// huge positions included.

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "KXBizManager/positions/PositionValuation.h"

namespace {

struct GoldenCase {
    int32_t decimals = 0;
    int32_t tradeUnit = 0;
    std::string side;
    int32_t lots = 0;
    std::string executionPrice;
    std::string price;
    // Both conversion columns stay text because a mid of "-" marks a case without conversion; the
    // decimals are parsed only when a mid is present.
    std::string conversionDecimals;
    std::string conversionMid;
    int64_t quoteProfit = 0;
    int64_t yenProfit = 0;
    std::string line;
};

std::vector<GoldenCase> ReadCases() {
    std::vector<GoldenCase> cases;
    // A file that cannot be opened simply yields no lines, so the minimum case count in the test
    // is what reports it.
    std::ifstream in(std::string(KX_SOURCE_DIR) + "/tests/data/valuation/profits.txt");
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        GoldenCase c;
        std::string arrow;
        fields >> c.decimals >> c.tradeUnit >> c.side >> c.lots >> c.executionPrice >> c.price >>
            c.conversionDecimals >> c.conversionMid >> arrow >> c.quoteProfit >> c.yenProfit;
        c.line = line;
        // Lines that do not parse to the last column are skipped, and the arrow check rejects
        // lines whose columns are out of step.
        if (fields && arrow == "->")
            cases.push_back(c);
    }
    return cases;
}

TEST(PositionProfitGolden, EveryCaseMatchesTheDecimalReference) {
    const std::vector<GoldenCase> cases = ReadCases();
    ASSERT_GE(cases.size(), 40u) << "profits.txt missing or short";
    for (const GoldenCase& c : cases) {
        const int64_t scale = PowerOfTen(c.decimals);
        // Both prices are scaled to the same decimals before subtraction, and scale brings the
        // product back to whole currency units. The last argument is true for a buy, side "3".
        const int64_t quote = PositionProfitAt(ScaledRate(c.price, c.decimals),
                                               ScaledRate(c.executionPrice, c.decimals), c.lots,
                                               c.tradeUnit, scale, c.side == "3");
        EXPECT_EQ(c.quoteProfit, quote) << c.line;
        int64_t yen = quote;
        if (c.conversionMid != "-") {
            CPositionData position;
            // The conversion reads the quote-currency profit from baseSpotPl, so it is stored
            // there first.
            position.baseSpotPl = quote;
            position.conversionPriceToBaseCurrency = c.conversionMid;
            tagMASTER_INFO conversion;
            conversion.priceDecimals = std::stoi(c.conversionDecimals);
            yen = CalcKessaiTsukaHyokaSonekiKIN_Imp(&position, &conversion);
        }
        EXPECT_EQ(c.yenProfit, yen) << c.line;
    }
}

TEST(PositionProfitGolden, SumsHoldAtTheEndsOfTheRange) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    EXPECT_EQ(kMax, AddSaturating(kMax, 1));
    EXPECT_EQ(kMin, AddSaturating(kMin, -1));
    // Opposite signs cannot overflow, so this sum is exact; only the two cases above stop at a
    // limit.
    EXPECT_EQ(-1, AddSaturating(kMax, kMin));
    // A scale of 0, which PowerOfTen returns when out of range, gives a profit of 0 instead of a
    // division by zero.
    EXPECT_EQ(0, PositionProfitAt(110300, 110250, 2, 10000, 0, true));
}

}  // namespace
