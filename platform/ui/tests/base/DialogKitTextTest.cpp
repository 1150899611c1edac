/*
 * Checks the text and number rules behind dialogs, with no widget or application needed: reading
 * and writing integers and reals in entry fields, splitting file filter strings and turning them
 * into Qt name filters, adding default extensions, and stepping a spin control. Most tests walk a
 * table of cases, and the failure output names the input that broke. The parsers return either a
 * value or an error with a message, so a value is read after ok() has been checked or where the
 * text was just formatted from a number.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/ui/ExchangeText.h"
#include "platform/ui/FileFilter.h"
#include "platform/ui/SpinArithmetic.h"

namespace {

using namespace platform::ui;

TEST(ExchangeText, IntegersReadWholeWithin32Bits) {
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
    };
    // Blanks around the number and a leading sign are accepted, but the whole remaining text must
    // be digits. The limits are tested on both sides: 2147483647 is read, while 2147483648 is
    // refused rather than wrapped or clamped.
    const Case cases[] = {
        {"0", true, 0},
        {" 42 ", true, 42},
        {"+7", true, 7},
        {"-15", true, -15},
        {"2147483647", true, std::numeric_limits<int32_t>::max()},
        {"-2147483648", true, std::numeric_limits<int32_t>::min()},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
        {"", false, 0},
        {"   ", false, 0},
        {"-", false, 0},
        {"12a", false, 0},
        {"1.5", false, 0},
        {"1 2", false, 0},
        {"１２", false, 0},  // full-width digits are not digits of an entry
    };
    for (const Case& c : cases) {
        const auto result = ParseExchangeInteger(c.text);
        // ASSERT ends the test on a mismatch, so the code below does not take a value from a
        // failed result or an error from a good one.
        ASSERT_EQ(c.ok, result.ok()) << "'" << c.text << "'";
        if (c.ok)
            EXPECT_EQ(c.value, *result) << c.text;
        else
            EXPECT_EQ(std::string(kIntegerExpectedText), result.error().message) << c.text;
    }
}

TEST(ExchangeText, RealsReadWholeAndFinite) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // Infinity and NaN are refused even when spelled out, and 1e999 is refused because it exceeds
    // the range of a double. The decimal mark is a point, so "1,5" fails as a whole instead of
    // being read as 1.
    const Case cases[] = {
        {"0.5", true, 0.5}, {" -1.25 ", true, -1.25}, {"+3", true, 3.0},   {"1e3", true, 1000.0},
        {".5", true, 0.5},  {"", false, 0},           {"abc", false, 0},   {"1.5x", false, 0},
        {"inf", false, 0},  {"nan", false, 0},        {"1e999", false, 0}, {"0x10", false, 0},
        {"1,5", false, 0},
    };
    for (const Case& c : cases) {
        const auto result = ParseExchangeReal(c.text);
        ASSERT_EQ(c.ok, result.ok()) << "'" << c.text << "'";
        if (c.ok)
            EXPECT_EQ(c.value, *result) << c.text;
        else
            EXPECT_EQ(std::string(kRealExpectedText), result.error().message) << c.text;
    }
}

TEST(ExchangeText, FormattedValuesReadBackToThemselves) {
    // The smallest value has no positive counterpart in 32 bits, so a conversion that negates
    // first would overflow on it.
    for (const int32_t value : {0, -1, 100, std::numeric_limits<int32_t>::min()})
        EXPECT_EQ(value, *ParseExchangeInteger(FormatExchangeInteger(value)));
    // Values such as 0.1 and 1.0 / 3.0 have no exact binary form. The comparison is exact, so the
    // text must carry enough digits to give back the same double.
    for (const double value : {0.0, 0.1, -2.5, 1.0 / 3.0, 123456.789, 1e-7}) {
        const std::string text = FormatExchangeReal(value);
        EXPECT_EQ(value, *ParseExchangeReal(text)) << text;
    }
    // Enough digits must not mean surplus ones: 0.1 is written without a tail of rounding digits,
    // and a whole value without a decimal point.
    EXPECT_EQ("0.1", FormatExchangeReal(0.1));
    EXPECT_EQ("150", FormatExchangeReal(150.0));
}

TEST(FileFilter, FilterTextsParseIntoDescriptionsAndPatterns) {
    // Descriptions and pattern lists alternate between bars, and semicolons split a list into
    // separate patterns. The closing double bar adds no entry.
    EXPECT_EQ((std::vector<FileFilterEntry>{{"Image File (*.bmp)", {"*.bmp"}}}),
              ParseFileFilter("Image File (*.bmp)|*.bmp||"));
    EXPECT_EQ((std::vector<FileFilterEntry>{{"Text (*.txt;*.csv)", {"*.txt", "*.csv"}},
                                            {"All (*.*)", {"*.*"}}}),
              ParseFileFilter("Text (*.txt;*.csv)|*.txt;*.csv|All (*.*)|*.*||"));
    // Without the closing "||", and a description left without patterns.
    EXPECT_EQ((std::vector<FileFilterEntry>{{"A", {"*.a"}}}), ParseFileFilter("A|*.a|B"));
    EXPECT_TRUE(ParseFileFilter("").empty());
    EXPECT_TRUE(ParseFileFilter("||").empty());
}

TEST(FileFilter, QtFiltersCarryThePatternsInTheirClosingBrackets) {
    // Brackets that end a description are rewritten with the patterns separated by blanks, as Qt
    // expects, and a description without brackets gains them. The pattern *.* becomes *, which in
    // Qt also matches names without a dot.
    EXPECT_EQ((std::vector<std::string>{"Image File (*.bmp)", "Text (*.txt *.csv)", "All (*)",
                                        "Plain (*.log)"}),
              QtNameFilters(ParseFileFilter("Image File (*.bmp)|*.bmp|Text (*.txt;*.csv)|*.txt;"
                                            "*.csv|All (*.*)|*.*|Plain|*.log||")));
}

TEST(FileFilter, DefaultExtensionOnlyWhereTheNameHasNone) {
    struct Case {
        const char* name;
        const char* extension;
        const char* expected;
    };
    // A dot counts as the start of an extension in the last path component alone, so the one in
    // "v1.2" does not stop ".bmp" from being added. The extension may come with or without its
    // dot, and an empty name or extension leaves the name as it is.
    const Case cases[] = {
        {"/tmp/chart", "bmp", "/tmp/chart.bmp"},
        {"/tmp/chart", ".bmp", "/tmp/chart.bmp"},
        {"/tmp/chart.png", "bmp", "/tmp/chart.png"},
        {"/tmp/v1.2/chart", "bmp", "/tmp/v1.2/chart.bmp"},
        {"/tmp/chart", "", "/tmp/chart"},
        {"", "bmp", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, WithDefaultExtension(c.name, c.extension)) << c.name;
}

TEST(SpinArithmetic, UpArrowMovesTowardTheMaximum) {
    struct Case {
        SpinRange range;
        int32_t up;
    };
    // A range whose minimum is above its maximum runs downward, so Up is -1 there; equal bounds
    // count as upward. In the last case the distance between the bounds does not fit in 32 bits,
    // so the direction cannot come from subtracting them in int32_t.
    const Case cases[] = {
        {SpinRange{}, -1},  // the default range: minimum 100, maximum 0
        {SpinRange{0, 100}, 1},
        {SpinRange{-5, -5}, 1},
        {SpinRange{std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()}, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.up, ArrowDelta(c.range, SpinArrow::Up)) << c.range.minimum;
        EXPECT_EQ(-c.up, ArrowDelta(c.range, SpinArrow::Down)) << c.range.minimum;
    }
}

TEST(SpinArithmetic, StepsStayInTheRangeOrWrap) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        SpinRange range;
        int32_t position, delta;
        SpinWrap wrap;
        int32_t expected;
    };
    // Passing an end stops there, or with wrap lands on the opposite end, whatever the overshoot:
    // kMax + kMax in the full range gives kMin, not a remainder. A position outside is brought to
    // the nearest end before the step, so 500 becomes 100 and then 99. Sums here can exceed 32
    // bits and must not overflow. For reversed ranges the delta is still added as given: 5 with -1
    // is 4.
    const Case cases[] = {
        {{0, 100}, 50, 1, SpinWrap::No, 51},
        {{0, 100}, 100, 1, SpinWrap::No, 100},
        {{0, 100}, 100, 1, SpinWrap::Yes, 0},
        {{0, 100}, 0, -1, SpinWrap::Yes, 100},
        {{100, 0}, 0, -1, SpinWrap::No, 0},
        {{100, 0}, 5, -1, SpinWrap::No, 4},
        {{0, 100}, 500, -1, SpinWrap::No, 99},  // a position outside is held first
        {{kMin, kMax}, kMax, 1, SpinWrap::No, kMax},
        {{kMin, kMax}, kMin, -1, SpinWrap::No, kMin},
        {{kMin, kMax}, kMax, kMax, SpinWrap::Yes, kMin},
        {{kMax, kMin}, 0, kMin, SpinWrap::No, kMin},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, SteppedPosition(c.range, c.position, c.delta, c.wrap))
            << c.range.minimum << ".." << c.range.maximum << " at " << c.position << " by "
            << c.delta;
    }
}

}  // namespace
