// Rate texts, mid prices, lot conversion and the product master's trading rules.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "KXBizManager/format/RateFormat.h"
#include "KXBizManager/master/MasterDataLookup.h"
#include "KXBizManager/master/MasterInfo.h"
#include "kxtest/FakeMasterData.h"

namespace {

struct RateCase {
    const char* format;
    const char* value;
    const char* expected;
};

const RateCase kRateCases[] = {
    {"%.3f", "123.4", "123.400"},
    {"%.3f", "123.4565", "123.457"},
    {"%.3f", "123.4564", "123.456"},
    {"%.3f", "150", "150.000"},
    {"%.3f", "-", "-"},
    {"%.3f", "", "-"},
    {"%.5f", "110.123", "110.12300"},
    // Half up at the last shown digit, also with more than one extra digit.
    {"%.3f", "1.23449", "1.234"},
    {"%.3f", "1.2345", "1.235"},
    {"%.3f", "9.9995", "10.000"},
    {"%.0f", "2.5", "3"},
    // Decimal texts a double cannot hold exactly still round as written.
    {"%.2f", "1.005", "1.01"},
    {"%.1f", "0.25", "0.3"},
    {"%.3f", "12345678901234567890.1235", "12345678901234567890.124"},
    // The sign stays and the magnitude rounds (the net change of the day is often
    // negative); a result of zero has no sign.
    {"%.3f", "-123.4565", "-123.457"},
    {"%.3f", "-123.4564", "-123.456"},
    {"%.3f", "-9.9995", "-10.000"},
    {"%.3f", "-0.0005", "-0.001"},
    {"%.3f", "-0.0004", "0.000"},
    {"%.2f", "+1.5", "1.50"},
    {"%.2f", " 007.5", "7.50"},
    {"%.2f", ".5", "0.50"},
    // Not a number: read as 0; other number forms as the C library reads them.
    {"%.3f", "abc", "0.000"},
    {"%.2f", "1e3", "1000.00"},
    // The format only gives the decimals; it is never handed to printf.
    {"%.2f%s%n", "1.234", "1.23"},
    {"%.99999f", "1.5", "1.500000000000000000000000000000"},
    // Edges of the rounding, as the texts were shown before a field was formatted in place:
    // zeros and signs, carries into a new digit, the most decimals, and texts that are not
    // plain decimals.
    {"%.3f", "0", "0.000"},
    {"%.3f", "-0", "0.000"},
    {"%.2f", "-0.000", "0.00"},
    {"%.3f", "000", "0.000"},
    {"%.0f", "0", "0"},
    {"%.3f", "0.99951", "1.000"},
    {"%.3f", "-0.99951", "-1.000"},
    {"%.0f", "-0.5", "-1"},
    {"%.0f", "0.4999", "0"},
    {"%.0f", "9.9999999", "10"},
    {"%.3f", "-999.9995", "-1000.000"},
    {"%.5f", "-1.000005", "-1.00001"},
    {"%.30f", "1.123456789012345678901234567890123", "1.123456789012345678901234567890"},
    {"%.35f", "1.5", "1.500000000000000000000000000000"},
    {"%.10f", "-0.00000000005", "-0.0000000001"},
    {"%.10f", "-0.00000000004", "0.0000000000"},
    {"%.2f", "1.", "1.00"},
    {"%.2f", ".", "0.00"},
    {"%.1f", " -1.25 ", "-1.3"},
    {"%.3f", "1,234.5", "1.000"},
    {"%.3f", "1.5e3", "1500.000"},
    {"%.1f", "0x1A", "26.0"},
    {"%.2f", "inf", "inf"},
    {"%.2f", "-nan", "-nan"},
    {"%.2f", "1e400", "inf"},
    {"%.2f", "12abc", "12.00"},
    {"%.2f", "+-1", "0.00"},
    {"%.3f", "  ", "0.000"},
    {"%.3f", "--", "0.000"},
    {"%.3f", "-.0005", "-0.001"},
    {"%.3f", "00012.3456", "12.346"},
    {"%.3f", "-00000.0004", "0.000"},
    // Longer than any price: the carry runs through 85 nines into a new first digit.
    {"%.3f",
     "99999999999999999999999999999999999999999999999999999999999999999999999999999999999"
     "99.9995",
     "10000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000.000"},
    {"%.4f",
     "-1234567890123456789012345678901234567890123456789012345678901234567890123456789012345"
     "678901234567890.12345",
     "-1234567890123456789012345678901234567890123456789012345678901234567890123456789012345"
     "678901234567890.1235"},
};

// The decimals of a format as FormatRate takes them ("%.35f" is held at 30, as the format's
// reader holds it).
int32_t DecimalsOf(const char* format) {
    return std::min(std::atoi(format + 2), 30);
}

TEST(RateFormat, ShowsTheProductsDecimalsRoundingHalfUpOnTheText) {
    for (const RateCase& c : kRateCases) {
        EXPECT_EQ(GetRateFormatData(c.format, c.value), c.expected)
            << c.format << " of \"" << c.value << "\"";
    }
}

// A record's field formatted in place: over a field holding a longer text, and over the field
// that holds the value itself.
TEST(RateFormat, FormatsIntoAFieldThatMayHoldTheValue) {
    for (const RateCase& c : kRateCases) {
        const int32_t decimals = DecimalsOf(c.format);
        std::string field(100, 'x');
        FormatRateInto(field, decimals, c.value);
        EXPECT_EQ(field, c.expected) << c.format << " of \"" << c.value << "\"";
        std::string self = c.value;
        FormatRateInto(self, decimals, self);
        EXPECT_EQ(self, c.expected) << c.format << " of \"" << c.value << "\" in place";
    }
}

TEST(RateFormat, MidPriceIsExactWithOneMoreDecimal) {
    kxtest::FakeMasterData master;
    master.Add("USD/JPY", 3, 10000);
    master.Add("EUR/USD", 5, 10000);
    master.Add("ZAR/JPY", 2, 100000);

    EXPECT_EQ(CalcMidPrice("USD/JPY", "150.123", "150.126"), "150.1245");
    EXPECT_EQ(CalcMidPrice("EUR/USD", "1.08501", "1.08502"), "1.085015");
    // Both sides are first shown with the pair's decimals (half up), then averaged.
    EXPECT_EQ(CalcMidPrice("ZAR/JPY", "8.125", "8.134"), "8.130");
    // A missing side: the other side's text exactly as passed.
    EXPECT_EQ(CalcMidPrice("USD/JPY", "0", "150.12"), "150.12");
    EXPECT_EQ(CalcMidPrice("USD/JPY", "-", "150.12"), "150.12");
    EXPECT_EQ(CalcMidPrice("USD/JPY", "150.1", "0.000"), "150.1");
    // A pair the master list does not know: five decimals.
    EXPECT_EQ(CalcMidPrice("GBP/USD", "1.1", "1.2"), "1.15000");
}

TEST(RateFormat, AmountsAndLotsConvertIn64Bits) {
    kxtest::FakeMasterData master;
    master.Add("USD/JPY", 3, 10000);
    master.Add("TRY/JPY", 3, 100000);
    master.Add("XXX/JPY", 3, 0);

    struct QtyCase {
        const char* pair;
        const char* amount;
        const char* lots;
    };
    const QtyCase toLots[] = {
        {"USD/JPY", "15000", "1"},
        {"USD/JPY", " 20000 ", "2"},
        {"USD/JPY", "", "-"},
        {"USD/JPY", "  ", "-"},
        {"USD/JPY", "-", "-"},
        {"USD/JPY", "-30000", "-3"},
        {"TRY/JPY", "9999900000", "99999"},
        {"GBP/JPY", "15000", "15000"},  // not in the master list: undivided
        {"XXX/JPY", "15000", "15000"},  // trade unit 0: undivided, never a division by zero
        {"USD/JPY", "12x", "0"},
        {"USD/JPY", "99999999999999999999", "922337203685477"},  // held at the 64-bit limit
        {"USD/JPY", "-99999999999999999999", "-922337203685477"},
    };
    for (const QtyCase& c : toLots) {
        EXPECT_EQ(CalcOrderQty(c.pair, c.amount), c.lots) << c.pair << " " << c.amount;
        // With the pair's master record in hand, and as the number a position keeps.
        const tagMASTER_INFO* info = MasterDataLookup().FindCurrencyInfo(c.pair);
        EXPECT_EQ(CalcOrderQty(info, c.amount), c.lots) << c.pair << " " << c.amount;
        EXPECT_EQ(AmountInLots(info, c.amount), std::strtoll(c.lots, nullptr, 10))
            << c.pair << " " << c.amount;
    }

    const QtyCase toAmount[] = {
        {"USD/JPY", "3", "30000"},
        {"USD/JPY", " 3x", "30000"},
        {"USD/JPY", "-", "0"},
        {"USD/JPY", "-5", "0"},
        {"TRY/JPY", "99999", "9999900000"},        // beyond 32 bits
        {"TRY/JPY", "99999999999999999999", "0"},  // beyond 64 bits: nothing to send
        {"GBP/JPY", "3", "0"},
        {"XXX/JPY", "3", "0"},
    };
    for (const QtyCase& c : toAmount) {
        EXPECT_EQ(CalcOrderAmount(c.pair, c.amount), c.lots) << c.pair << " " << c.amount;
    }
}

TEST(RateFormat, NothingRegisteredMeansEveryProductIsUnknown) {
    EXPECT_EQ(CalcOrderAmount("USD/JPY", "3"), "0");
    EXPECT_EQ(CalcOrderQty("USD/JPY", "15000"), "15000");
    EXPECT_EQ(CalcMidPrice("USD/JPY", "1", "2"), "1.50000");
    EXPECT_EQ(MakePriceFormat(kUnknownProductDecimals), "%.4f");
}

TEST(MasterTradeRules, DecimalsAndMaximumQuantity) {
    struct Case {
        const char* tickPrice;
        int32_t decimals;
        const char* tradeUnit;
        const char* maxQuantity;
        const char* maxOrderQty;
    };
    const Case cases[] = {
        {"0.001", 3, "10000", "5000000", "500"},
        {"1", 1, "1000", "1500", "1"},
        {"10", 2, "100000", "9999900000", "99999"},  // the quotient of two 64-bit numbers
        // Without a usable trade unit no order can be placed: the maximum is 0.
        {"0.01", 2, "0", "5000000", "0"},
        {"0.01", 2, "-", "5000000", "0"},
        {"0.01", 2, "", "5000000", "0"},
        {"0.01", 2, "-10000", "5000000", "0"},
        {"0.01", 2, "1", "99999999999999", "2147483647"},  // held at the 32-bit limit
    };
    for (const Case& c : cases) {
        tagMASTER_INFO info;
        SetMasterTradeRules(info, c.tradeUnit, c.tickPrice, c.maxQuantity, "1.5");
        EXPECT_EQ(info.priceDecimals, c.decimals) << c.tickPrice;
        EXPECT_EQ(info.maxOrderQty, c.maxOrderQty) << c.tradeUnit << " " << c.maxQuantity;
        EXPECT_EQ(std::to_string(info.maxOrderQtyValue), c.maxOrderQty);
        EXPECT_EQ(info.tradeRuleTradeUnit, c.tradeUnit);
        EXPECT_EQ(info.tickPrice, c.tickPrice);
        EXPECT_EQ(info.priceLimitValue, 1.5);
    }
    tagMASTER_INFO info;
    SetMasterTradeRules(info, "10000", "0.001", "1", "x");
    EXPECT_EQ(info.tradeUnitValue, 10000);
    EXPECT_EQ(info.tickPriceValue, 0.001);
    EXPECT_EQ(info.priceLimitValue, 0);
}

}  // namespace
