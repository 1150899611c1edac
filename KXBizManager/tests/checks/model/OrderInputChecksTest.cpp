/*
 * Order-entry validators and display formatters are checked here against exact result texts. The
 * fixture registers a fake master list and a fake message source before its tests and removes them
 * afterwards, and the checks draw their pair limits and error texts from these two. A check
 * answers with an empty string when the input passes and otherwise with lines that end in a
 * newline. The fake source prints the code and its arguments, so an expected text shows which rule
 * fired, for which leg and with which limits. Date, price and truncation formatting need no
 * registered data and run without the fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "KXBizManager/checks/OrderCheckSource.h"
#include "KXBizManager/checks/OrderDisplayFormat.h"
#include "KXBizManager/checks/OrderInputChecks.h"
#include "KXBizManager/master/MasterDataLookup.h"

namespace {

// Error texts that show their code and arguments: "7007(価格,0.001,9999.999)".
class FakeCheckSource : public IOrderCheckSource {
public:
    std::string GetErrorMessage(std::string_view code,
                                std::initializer_list<MessageArg> args) const override {
        if (code == "9999") {
            return {};  // a code missing from the table
        }
        std::string text(code);
        // The separator opens the bracket before the first argument and becomes a comma after it.
        const char* separator = "(";
        for (const MessageArg& arg : args) {
            text += separator;
            text += arg.text();
            separator = ",";
        }
        // The bracket closes only if the loop opened one, so a message without arguments is the
        // bare code, such as "5003". An argument with an empty text still counts and gives
        // "7001()".
        return args.size() ? text + ")" : text;
    }
    bool IsMassOrderUse(int32_t& maxQty) const override {
        // The maximum is written even when split ordering is off, so a caller must go by the
        // returned flag. With the defaults, a caller using the 0 regardless would reject the
        // quantity of 100 that the test expects to pass.
        maxQty = massMax;
        return massUse;
    }
    bool massUse = false;
    int32_t massMax = 0;
};

class FakeMaster : public IMasterDataLookup {
public:
    // The pairs differ in decimals because the price bounds and the decimal check follow from
    // them. The maximum of 100 is the same for all three.
    FakeMaster() {
        Add("USD/JPY", 3, 100);
        Add("ZAR/JPY", 2, 100);
        Add("EUR/USD", 5, 100);
    }
    const tagMASTER_INFO* FindCurrencyInfo(const std::string& pair) const override {
        const auto it = products_.find(pair);
        // Null marks an unknown pair, and the checks then let the input pass. The pointer refers
        // into the map and stays valid as long as this fake lives.
        return it == products_.end() ? nullptr : &it->second;
    }
    const tagMASTER_INFO* FindProductInfo(const std::string&) const override { return nullptr; }
    std::string CodeToStr(const std::string& group, const std::string& code) const override {
        if (group == "有効期限" && code == "1") {
            return "当日";
        }
        // A code without a text gives "-", which the expiry display passes on.
        return "-";
    }
    const MasterInfoList& UserCurrencyList() const override { return list_; }

private:
    void Add(const std::string& pair, int32_t decimals, int32_t maxQty) {
        tagMASTER_INFO& info = products_[pair];
        info.currencyPair = pair;
        info.priceDecimals = decimals;
        info.maxOrderQtyValue = maxQty;
    }
    std::map<std::string, tagMASTER_INFO> products_;
    MasterInfoList list_;
};

class OrderInputChecksTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMasterDataLookup(&master_);
        SetOrderCheckSource(&source_);
    }
    void TearDown() override {
        // Both registrations point at members of this fixture, so they are cleared before those
        // members are destroyed. Otherwise later tests would reach dead objects.
        SetOrderCheckSource(nullptr);
        SetMasterDataLookup(nullptr);
    }
    FakeMaster master_;
    FakeCheckSource source_;
};

// The kind decides how many legs count and what they are called: 0 takes the first under the bare
// field name, 1 takes two as If and Done, 3 takes two as OCO1 and OCO2, and 5 takes three as If,
// OCO1 and OCO2. Other kinds in the table report nothing, even with empty legs.
TEST_F(OrderInputChecksTest, RequiredLegs) {
    struct Case {
        int kind;
        const char* legs[3];
        std::string expected;
    };
    const Case cases[] = {
        {0, {" ", "", ""}, "7001(価格)\n"},  // white space counts as empty
        {0, {"1", "", ""}, ""},              // legs 2 and 3 are not checked
        {1, {"", "", "x"}, "7001(If注文の価格)\n7001(Done注文の価格)\n"},
        {1, {"x", "", ""}, "7001(Done注文の価格)\n"},
        {3, {"", "x", ""}, "7001(OCO1注文の価格)\n"},
        {5, {"", "\t", " "}, "7001(If注文の価格)\n7001(OCO1注文の価格)\n7001(OCO2注文の価格)\n"},
        {5, {"x", "x", ""}, "7001(OCO2注文の価格)\n"},
        {2, {"", "", ""}, ""},
        {4, {"", "", ""}, ""},
        {-1, {"", "", ""}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InputCheckValueS(c.kind, "価格", c.legs[0], c.legs[1], c.legs[2]), c.expected)
            << "kind " << c.kind;
    }
    // A field without a name still gets its line.
    EXPECT_EQ(InputCheckValueS(0, "", "", "", ""), "7001()\n");
}

TEST_F(OrderInputChecksTest, PriceRanges) {
    // Ordered comparisons with NaN are false, so neither "below the minimum" nor "above the
    // maximum" holds for it.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* pair;
        int kind;
        double legs[3];
        std::string expected;
    };
    // Both bounds are allowed values and together span seven digits: three decimals give 0.001 to
    // 9999.999, two give 0.01 to 99999.99. EUR/USD has five decimals but is limited as if it had
    // four, 0.0001 to 999.9999.
    const Case cases[] = {
        {"USD/JPY", 0, {0.001, 0, 0}, ""},
        {"USD/JPY", 0, {9999.999, 0, 0}, ""},
        {"USD/JPY", 0, {0.0009, 0, 0}, "7007(価格,0.001,9999.999)\n"},
        {"USD/JPY", 0, {10000, 0, 0}, "7007(価格,0.001,9999.999)\n"},
        {"USD/JPY", 3, {1, 0, 1}, "7007(OCO2注文の価格,0.001,9999.999)\n"},
        {"USD/JPY",
         5,
         {0, 1, 0},
         "7007(If注文の価格,0.001,9999.999)\n"
         "7007(OCO2注文の価格,0.001,9999.999)\n"},
        {"USD/JPY", 0, {nan, 0, 0}, ""},  // not a number is never outside
        {"ZAR/JPY", 0, {99999.99, 0, 0}, ""},
        {"ZAR/JPY", 0, {100000, 0, 0}, "7007(価格,0.01,99999.99)\n"},
        {"EUR/USD", 0, {1000, 0, 0}, "7007(価格,0.0001,999.9999)\n"},
        {"EUR/USD", 0, {0.0001, 0, 0}, ""},
        {"XXX/YYY", 0, {-5, 0, 0}, ""},  // unknown pair: not checked
        {"USD/JPY", 2, {0, 0, 0}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckPriceValueN(c.kind, "価格", c.pair, c.legs[0], c.legs[1], c.legs[2]),
                  c.expected)
            << c.pair << " kind " << c.kind << " " << c.legs[0];
    }
    // The single-price form takes the leg's name directly and joins it to the field name with の.
    // An empty leg name leaves the field name alone.
    EXPECT_EQ(CheckPriceValue("If注文", "価格", "USD/JPY", 10000),
              "7007(If注文の価格,0.001,9999.999)\n");
    EXPECT_EQ(CheckPriceValue("", "価格", "USD/JPY", 100), "");
    EXPECT_EQ(CheckPriceValue("", "価格", "XXX/YYY", 1e9), "");
}

TEST_F(OrderInputChecksTest, Quantities) {
    // The values lie just outside the range of 1 to 99999, plus a negative one, and all give the
    // same text.
    for (const int qty : {0, 100000, -1}) {
        EXPECT_EQ(CheckQtyValueN("数量", qty), "7007(数量,1,99999)\n") << qty;
    }
    EXPECT_EQ(CheckQtyValueN("数量", 1), "");
    EXPECT_EQ(CheckQtyValueN("数量", 99999), "");

    // The product allows 100; split ordering, when on, limits to its own maximum.
    EXPECT_EQ(CheckQtyLimitN("USD/JPY", "ignored", 100), "");
    EXPECT_EQ(CheckQtyLimitN("USD/JPY", "ignored", 101), "5003\n");
    // The registered source is this same object, so the switch takes effect at once. From here on
    // 50 decides instead of the product's 100, and 51 fails.
    source_.massUse = true;
    source_.massMax = 50;
    EXPECT_EQ(CheckQtyLimitN("USD/JPY", "", 50), "");
    EXPECT_EQ(CheckQtyLimitN("USD/JPY", "", 51), "5003\n");
    EXPECT_EQ(CheckQtyLimitN4Change("USD/JPY", "", 51), "");  // changes ignore the split
    EXPECT_EQ(CheckQtyLimitN4Change("USD/JPY", "", 101), "5006\n");
    // An unknown pair has no limit, even while split ordering is on with a maximum of 50.
    EXPECT_EQ(CheckQtyLimitN("XXX/YYY", "", 1000000), "");
    // The named form puts the field and " : " before the message. Split ordering is still on,
    // which is why 51 is too much here.
    EXPECT_EQ(CheckQtyLimit("If注文", "USD/JPY", "数量", 51), "If注文の数量 : 5003\n");
    EXPECT_EQ(CheckQtyLimit("", "USD/JPY", "数量", 50), "");
    EXPECT_EQ(CheckQtyLimit4Change("", "USD/JPY", "数量", 101), "数量 : 5006\n");
}

TEST_F(OrderInputChecksTest, PriceDecimalsAndLength) {
    struct Case {
        const char* kind;
        const char* pair;
        const char* value;
        const char* allowance;
        std::string expected;
    };
    // The field name selects the rule. A price is checked for decimals (5004) and for a length of
    // 8 bytes, a trail width for decimals only (5015), and a tolerance reports on the fourth
    // argument (4056). Trailing zeros go first: "1234.567000" becomes "1234.567", exactly 8 bytes,
    // and passes. "1234567.8901" has four decimals and 12 bytes, so it fails both price checks.
    const Case cases[] = {
        {"価格", "USD/JPY", "101.123", "", ""},
        {"価格", "USD/JPY", "101.1230", "", ""},  // the zero beyond the decimals is dropped
        {"価格", "USD/JPY", "101.1234", "", "5004\n"},
        {"価格", "USD/JPY", "101.12.3", "", "5004\n"},  // once, not twice
        {"価格", "USD/JPY", "1.1.1", "", "5004\n"},     // a second point alone
        {"価格", "USD/JPY", "123456.789", "", "7003(8)\n"},
        {"価格", "USD/JPY", "1234567.8901", "", "5004\n7003(8)\n"},
        {"価格", "USD/JPY", "123456789", "", "7003(8)\n"},  // no point: length only
        {"価格", "USD/JPY", "1234.567000", "", ""},         // 8 after the zeros go
        {"トリガ価格", "ZAR/JPY", "1.234", "", "5004\n"},
        {"トレール値幅", "USD/JPY", "1234567890123", "", ""},  // no point, however long
        {"トレール値幅", "USD/JPY", "0.1234", "", "5015\n"},
        {"トレール値幅", "USD/JPY", "0.1.2", "", "5015\n"},
        {"許容値", "ZAR/JPY", "1.2345", "1.2.3", "4056\n"},
        {"許容値", "ZAR/JPY", "", "1.5.0", "4056\n"},  // the zero goes, the second point stays
        {"許容値", "ZAR/JPY", "", "1.50", ""},
        {"許容値", "ZAR/JPY", "", "15", ""},
        {"数量", "USD/JPY", "1.23456", "1.23456", ""},  // other kinds: nothing
        {"価格", "XXX/YYY", "1.23456789", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckPriceLimitS(c.kind, c.pair, c.value, c.allowance), c.expected)
            << c.kind << " " << c.pair << " " << c.value << " " << c.allowance;
    }
    // Bytes, not characters: a full-width digit is two bytes, so five of them are too long.
    EXPECT_EQ(CheckPriceLimitS("価格", "USD/JPY", "１２３４５", ""), "7003(8)\n");

    // All messages of one price on one line.
    EXPECT_EQ(CheckPriceLimit("OCO1注文", "価格", "USD/JPY", "1234567.8901", ""),
              "OCO1注文の価格 : 5004, 7003(8)\n");
    EXPECT_EQ(CheckPriceLimit("", "価格", "USD/JPY", "101.1234", ""), "価格 : 5004\n");
    // A price that passes gives no field name either, so an empty result still means "no error".
    EXPECT_EQ(CheckPriceLimit("", "価格", "USD/JPY", "101.123", ""), "");
}

TEST_F(OrderInputChecksTest, RequiredInputAndExpiry) {
    EXPECT_EQ(CheckInputValueExist("", "数量", " \t"), "7001(数量)\n");
    EXPECT_EQ(CheckInputValueExist("Done注文", "数量", ""), "7001(Done注文の数量)\n");
    EXPECT_EQ(CheckInputValueExist("", "数量", "1"), "");

    struct Case {
        const char* type;
        const char* date;
        const char* time;
        std::string expected;
    };
    // A missing type, date or time is reported as 7001, a malformed time as 7018. The time needs
    // exactly four digits, so "930" and "09300" fail on length, "2460" on its minutes and "2500"
    // on its hour.
    const Case cases[] = {
        {"3", "20240131", "2400", ""},  // 24 is an hour
        {"3", "20240131", "0000", ""},
        {"3", "20240131", "2359", ""},
        {"3", "20240131", "2460", "7018(有効期限)\n"},
        {"3", "20240131", "2500", "7018(有効期限)\n"},
        {"3", "20240131", "930", "7018(有効期限)\n"},
        {"3", "20240131", "09300", "7018(有効期限)\n"},
        {"3", "", "1200", "7001(有効期限)\n"},
        {"3", "20240131", "", "7001(有効期限)\n"},
        {"", "20240131", "1200", "7001(有効期限)\n"},
        {"1", "", "", ""},  // only type 3 needs a date and time
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckYuukoKigen("", "有効期限", c.type, c.date, c.time), c.expected)
            << c.type << " " << c.date << " " << c.time;
    }
    EXPECT_EQ(CheckYuukoKigen("If注文", "有効期限", "3", "20240131", "930"),
              "7018(If注文の有効期限)\n");
}

// A code missing from the message table still gives its line, a bare newline.
TEST_F(OrderInputChecksTest, MissingMessageTextStillFails) {
    // Without a source the message texts are empty, but the newline remains. Callers that test for
    // an empty result would otherwise take the quantity 0 as valid.
    SetOrderCheckSource(nullptr);
    EXPECT_EQ(CheckQtyValueN("数量", 0), "\n");
    // The master list is still registered, so both price checks fail. Their two empty texts are
    // joined by ", ".
    EXPECT_EQ(CheckPriceLimit("", "価格", "USD/JPY", "1234567.8901", ""), "価格 : , \n");
}

TEST(OrderDisplayFormat, Dates) {
    // The exact length decides how much is shown: 12 digits add the minutes, 14 the seconds and 17
    // the milliseconds. Other lengths fall back to a shorter form, and not always the nearest: 13
    // digits show the date only, and 18 stop at the seconds. Seven digits or a text with slashes
    // stay as they are.
    const std::pair<const char*, const char*> cases[] = {
        {"20240131", "2024/01/31"},
        {"202401311", "2024/01/31"},
        {"202401311234", "2024/01/31 12:34"},
        {"2024013112345", "2024/01/31"},
        {"20240131123456", "2024/01/31 12:34:56"},
        {"202401311234567", "2024/01/31 12:34:56"},
        {"20240131123456789", "2024/01/31 12:34:56.789"},
        {"202401311234567890", "2024/01/31 12:34:56"},
        {"2024/01/31", "2024/01/31"},
        {"2024013", "2024013"},
        {"-", "-"},
    };
    for (const auto& [text, view] : cases) {
        EXPECT_EQ(toViewDate(text), view) << text;
    }
    EXPECT_EQ(toDateCode(" 2024/01/31 "), "20240131");
    EXPECT_EQ(toDateCode("2024//01/31/"), "20240131");
}

TEST_F(OrderInputChecksTest, ExpiryDisplay) {
    EXPECT_EQ(toViewYuukokigen("3", "202401311530"), "2024/01/31 15:30");
    // Date and time are joined before formatting, here to 14 digits, so the seconds appear.
    EXPECT_EQ(toViewYuukokigen("3", "20240131", "153000"), "2024/01/31 15:30:00");
    EXPECT_EQ(toViewYuukokigen("1", "20240131"), "当日");
    EXPECT_EQ(toViewYuukokigen("7", "20240131"), "-");
    SetMasterDataLookup(nullptr);
    EXPECT_EQ(toViewYuukokigen("1", "", ""), "-");
}

TEST(OrderDisplayFormat, Prices) {
    struct Case {
        const char* format;
        const char* value;
        bool commas;
        const char* expected;
    };
    // Commas are removed before the number is read and set again only on request, counting whole
    // digits without the sign. A value that reads as 0 must start with '0' to count as a number,
    // which turns "abc" into "-". A format that is refused leaves the text as passed, because
    // handing "%s" a double would be undefined behaviour.
    const Case cases[] = {
        {"%.2f", "1,234.5", false, "1234.50"},
        {"%.2f", "1,234.5", true, "1,234.50"},
        {"%.3f", "-1234567.1234", true, "-1,234,567.123"},
        {"%.2f", "0", true, "0.00"},
        {"%.2f", "0.000", false, "0.00"},
        {"%.2f", "abc", false, "-"},
        {"%.2f", "", false, "-"},
        {"%.2f", "-0", false, "-"},  // reads as 0 but does not start with '0'
        {"%.2f", "-", true, "-"},
        {"", "1,234.5", true, "1,234.5"},
        {"%f", "1.5", false, "1.500000"},
        {"%.3lf", "2", false, "2.000"},
        {"%s", "1,234.5", false, "1,234.5"},  // not a price format: never used as one
        {"%.2f%n", "1", false, "1"},
        {"%.99f", "1", false, "1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toViewPrice(c.format, c.value, c.commas), c.expected)
            << c.format << " " << c.value << " " << c.commas;
    }
}

TEST(OrderDisplayFormat, TruncDecimalPoint) {
    // The cut is at the last point, so "1.2.3" keeps "1.2". The sign of zero goes only when the
    // whole text is "-0"; the "-0" left over from "-0.5" keeps it.
    const std::pair<const char*, const char*> cases[] = {
        {"12.34", "12"}, {"1.2.3", "1.2"}, {"-0", "0"}, {"-0.5", "-0"},
        {"15", "15"},    {".5", ""},       {"", ""},
    };
    for (const auto& [text, cut] : cases) {
        EXPECT_EQ(TruncDecimalPoint(text), cut) << text;
    }
}

}  // namespace
