// The margin status arithmetic: reading amounts, the ratio and loss-cut texts, and the figures a
// valuation change moves, against a Python reference (tests/data/margin/make_figures.py).

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "KXBizManager/margin/MarginStatusFigures.h"
#include "KXBizManager/margin/WithdrawalEntry.h"

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// Amounts arrive as text and must always give a number: commas are skipped, a fraction is dropped,
// text without digits reads as 0, and a value outside the 64-bit range stops at the nearest limit
// instead of wrapping round.
TEST(MarginStatusFigures, ReadsWholeAmounts) {
    const struct {
        const char* text;
        int64_t value;
    } cases[] = {
        {"0", 0},
        {"1234567", 1234567},
        {"-50000", -50000},
        {" +12", 12},
        {"1,234,567", 1234567},
        {"123456.78", 123456},
        {"99999999999", 99999999999},
        {"9223372036854775807", kMax},
        {"9223372036854775808", kMax},
        {"-9223372036854775808", kMin},
        {"-99999999999999999999999", kMin},
        {"", 0},
        {"-", 0},
        {"abc", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value, ReadWholeAmount(c.text)) << c.text;
    // The magnitude of the smallest value does not fit in int64_t, so formatting it by negating
    // first would overflow.
    EXPECT_EQ("-9223372036854775808", WholeAmountText(kMin));
}

// The ratio is counted in whole hundredths of a percent: 1,234,567 x 10,000 / 1,000,000 =
// 12,345.67, cut to 12,345 and shown as 123.45. Negative ratios are cut towards zero. A required
// margin of 0, or one that reads as 0, gives the mark. In the last case the count itself exceeds
// 64 bits and stops at the largest value, whose last two digits become the decimals.
TEST(MarginStatusFigures, RatioIsTruncatedToHundredthsOfAPercent) {
    const struct {
        const char* effective;
        const char* required;
        const char* text;
    } cases[] = {
        {"1234567", "1000000", "123.45%"},  // 123.4567 truncated, not rounded
        {"1234599", "1000000", "123.45%"},
        {"1000000", "1000000", "100.00%"},
        {"5", "1000000", "0.00%"},
        {"-1234567", "1000000", "-123.45%"},
        {"1234567", "0", "-"},
        {"1234567", "-", "-"},
        {"9223372036854775807", "1", "92233720368547758.07%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, MarginRatioText(c.effective, c.required))
            << c.effective << " / " << c.required;
}

TEST(MarginStatusFigures, LossCutTexts) {
    EXPECT_EQ("100.00", LossCutRateText(1.0));
    EXPECT_EQ("50.00", LossCutRateText(0.5));
    EXPECT_EQ("600000", LossCutAmountText("600000", "100.00"));
    EXPECT_EQ("300000", LossCutAmountText("600001", "50.00"));
    EXPECT_EQ("-", LossCutAmountText("0", "100.00"));
    EXPECT_EQ(WholeAmountText(kMax), LossCutAmountText("9223372036854775807", "200.00"));
    // A rate with a fraction is taken with it, as the gateway's line is: 25.5 % of the required
    // margin, not 25 % (1,234,567 x 0.255 = 314,814.585; the whole part of the rate gave 308,641).
    const struct {
        int64_t required;
        const char* rate;
        int64_t amount;
    } cases[] = {
        {1234567, "25.50", 314814},
        {1234567, "25.5", 314814},
        {3000, "29.00", 870},
        {600001, "50.00", 300000},
        {600000, "100.00", 600000},
        {600000, "0.01", 60},
        {600000, "-", 0},
        {600000, "", 0},
        {-600000, "25.50", -153000},
        {kMax, "200.00", kMax},
        {kMin, "200.00", kMin},
        {kMax, "9223372036854775807", kMax},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.amount, LossCutAmount(c.required, c.rate)) << c.required << " at " << c.rate;
    // Joins the two steps: the fraction 0.255 has no exact binary form, and a rate text of 25.49
    // instead of 25.50 would give 314,691.
    EXPECT_EQ("314814", LossCutAmountText("1234567", LossCutRateText(0.255)));
    EXPECT_EQ("600000", CutAtPoint("600000.75"));
    EXPECT_EQ("600000", CutAtPoint("600000"));
    EXPECT_EQ("600000", LossCutLineText("600000.75"));
    // The gateway's line of an account without required margin: the mark of an amount of 0.
    EXPECT_EQ("-", LossCutLineText("0"));
    // The fraction is cut before the test for 0, so an amount below one also shows the mark.
    EXPECT_EQ("-", LossCutLineText("0.75"));
}

// Empty fields between tabs are kept, but std::getline yields no field after a final tab. A
// reference line whose last column is empty therefore gives one field too few and fails the size
// check.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');)
        fields.push_back(field);
    return fields;
}

// Each case of the reference: the status and a change in, the moved figures out.
TEST(MarginStatusFigures, ValuationChangeMatchesThePythonReference) {
    std::ifstream in(std::string(KX_SOURCE_DIR) + "/tests/data/margin/figures.txt");
    ASSERT_TRUE(in) << "figures.txt missing";
    int cases = 0;
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> f = Split(line);
        // Columns 0 to 9 are the status before the change, 10 is the change and 12 to 15 are the
        // expected results. The ASSERT keeps the indexing below within the vector.
        ASSERT_EQ(16u, f.size()) << line;
        CShokokinJyokyoData status;
        status.receivedMargin = f[0];
        status.registeredCashOut = f[1];
        status.unrealizedCommission = f[2];
        status.positionRequiredMargin = f[3];
        status.orderingRequiredMargin = f[4];
        status.plUnrealizedCashflowValue = f[5];
        status.unsettledSwap = f[6];
        status.unsettledPL = f[7];
        status.effectiveMargin = f[8];
        status.marginBuyingPower = f[9];
        // A marker that is no amount, so a limit the call failed to write stands out in the
        // comparison.
        status.withdrawalLimit = "untouched?";
        ApplyValuationChange(status, ReadWholeAmount(f[10]));
        EXPECT_EQ(f[12], status.effectiveMargin) << line;
        EXPECT_EQ(f[13], status.marginBuyingPower) << line;
        EXPECT_EQ(f[14], status.unsettledPL) << line;
        EXPECT_EQ(f[15], status.withdrawalLimit) << line;
        // Figures the change does not move stay as they were.
        EXPECT_EQ(f[0], status.receivedMargin);
        EXPECT_EQ(f[3], status.positionRequiredMargin);
        ++cases;
    }
    // A file without lines would pass the loop without checking anything, so a minimum number of
    // cases is required.
    EXPECT_GT(cases, 40);
}

// Registered amounts and entries past the 32-bit range are held exactly.
TEST(WithdrawalEntry, RegisteredAmountsAreSixtyFourBit) {
    EXPECT_EQ(50000, RegisteredWithdrawalAmount("-50000"));
    EXPECT_EQ(99999999999, RegisteredWithdrawalAmount("-99999999999"));
    EXPECT_EQ(4294967296, RegisteredWithdrawalAmount("-4294967296"));
    EXPECT_EQ(0, RegisteredWithdrawalAmount(""));
    EXPECT_EQ(kMax, RegisteredWithdrawalAmount("-9223372036854775808"));
}

// The two faults are independent. "1.5" has a point but its whole part 1 is in range, while "."
// has a point and also reads as 0, which is below the smallest accepted amount of 1.
TEST(WithdrawalEntry, ChecksTheEnteredAmount) {
    const struct {
        const char* entry;
        bool point;
        bool range;
    } cases[] = {
        {"1", false, false},
        {"50000", false, false},
        {"99999999999", false, false},  // eleven nines: accepted
        {"100000000000", false, true},
        {"0", false, true},
        {"", false, true},
        {".", true, true},
        {"1.5", true, false},
        {"4294967297", false, false},
    };
    for (const auto& c : cases) {
        const WithdrawalEntryFaults faults = CheckWithdrawalEntry(c.entry);
        EXPECT_EQ(c.point, faults.hasPoint) << c.entry;
        EXPECT_EQ(c.range, faults.outOfRange) << c.entry;
    }
}

}  // namespace
