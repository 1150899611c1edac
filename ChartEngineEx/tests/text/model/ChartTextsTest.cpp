// The date, number, fraction and colour texts against the table gen_text_cases.py works out
// from the rules (tests/data/text_cases.csv).
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "ChartEngineEx/text/ChartTexts.h"
#include "kit/model/CaseTable.h"
#include "text/model/ChartTextsInternal.h"

namespace chart_texts_test {

using chart_cases::Case;

// Each table row names a function, gives its arguments as text from column 0 and holds the
// expected result in column 5 however few arguments there are. That leaves room for five
// arguments, which Gl_Format32String uses up. The name picks the branch that converts the columns
// and makes the call.
TEST(ChartTextsTest, TableFromTheGenerator) {
    const std::vector<Case> cases = chart_cases::ReadCases("text_cases.csv");
    // An empty or cut-off table would let the loop pass without checking much, so the row count is
    // asserted first.
    ASSERT_GT(cases.size(), 80u);
    std::map<std::string, int> checked;
    for (const Case& c : cases) {
        SCOPED_TRACE("text_cases.csv line " + std::to_string(c.line) + ": " + c.function);
        const std::string& expected = c.Text(5);
        if (c.function == "GL_GetSubDay") {
            EXPECT_EQ(GL_GetSubDay(static_cast<uint32_t>(c.Long(0)), c.Int(1)),
                      std::stoi(expected));
        } else if (c.function == "GetDayString") {
            EXPECT_EQ(GetDayString(c.Int(0), c.Int(1)), expected);
        } else if (c.function == "GetTimeString") {
            EXPECT_EQ(GetTimeString(c.Text(0), c.Int(1)), expected);
        } else if (c.function == "Gl_GetMaskedString") {
            EXPECT_EQ(
                Gl_GetMaskedString(c.Int(0), c.Text(1), static_cast<uint32_t>(c.Long(2)), c.Int(3)),
                expected);
        } else if (c.function == "Gl_Format32Fraction") {
            const std::optional<int32_t> packed =
                Gl_Format32Fraction(c.Double(0), c.Int(1), c.Int(2));
            // The table writes "refused" where the function must return an empty optional. The
            // streamed *packed is evaluated only when the expectation fails, which is when a value
            // exists.
            if (expected == "refused") {
                EXPECT_FALSE(packed.has_value()) << *packed;
            } else {
                // Comparing two optionals makes an unexpected refusal fail as a mismatch, without
                // dereferencing an empty result.
                EXPECT_EQ(packed, std::optional<int32_t>(std::stoi(expected)));
            }
        } else if (c.function == "Gl_Format32String") {
            EXPECT_EQ(Gl_Format32String(c.Int(0), c.Int(1), c.Int(2), c.Int(3),
                                        static_cast<uint32_t>(c.Long(4))),
                      expected);
        } else if (c.function == "Gl_GetValidPoint") {
            EXPECT_EQ(Gl_GetValidPoint(c.Int(0), c.Int(1)), std::stoi(expected));
        } else if (c.function == "Gl_BlendColor") {
            // The expected colour is unsigned, and std::stoi would throw for a value above
            // 2147483647, hence std::stoll.
            EXPECT_EQ(Gl_BlendColor(static_cast<uint32_t>(c.Long(0)),
                                    static_cast<uint32_t>(c.Long(1)), c.Int(2)),
                      static_cast<uint32_t>(std::stoll(expected)));
        } else {
            // A misspelt or newly added function name in the table fails here and is not skipped
            // silently.
            ADD_FAILURE() << "unknown function";
        }
        ++checked[c.function];
    }
    // A function whose rows vanished reads as 0 here, because operator[] inserts a missing key.
    // Each one needs at least six rows.
    for (const char* function :
         {"GL_GetSubDay", "GetDayString", "GetTimeString", "Gl_GetMaskedString",
          "Gl_Format32Fraction", "Gl_Format32String", "Gl_GetValidPoint", "Gl_BlendColor"}) {
        EXPECT_GT(checked[function], 5) << function;
    }
}

// The packed number is the whole part followed by the fraction's digits: 0.40625 * 32 = 13, so
// three digits give 101 and 130, or 101130.
TEST(ChartTextsTest, FractionWorkedValuesAndCarry) {
    // 13/32 with three and four digits; 3/8 with one and two (the second copies the point).
    EXPECT_EQ(Gl_Format32Fraction(101.40625, 32, 3), 101130);
    EXPECT_EQ(Gl_Format32Fraction(101.40625, 32, 4), 1011300);
    EXPECT_EQ(Gl_Format32Fraction(101.375, 8, 1), 1013);
    EXPECT_EQ(Gl_Format32Fraction(101.375, 8, 2), 1013);
    // 7.96 eighths print as "8.0": a whole unit, carried into the whole part, not 1018.
    EXPECT_EQ(Gl_Format32Fraction(101.995, 8, 1), 1020);
    // The same carry through the integer form: 10199500 / 100000 is 101.995.
    EXPECT_EQ(Gl_Format32String(10199500, 8, 1, 0, 100000), "102'0");
    // Past 32 bits the conversion refuses instead of wrapping.
    EXPECT_EQ(Gl_Format32Fraction(2147484.5, 32, 3), std::nullopt);
    EXPECT_EQ(Gl_Format32Fraction(1.5, 0, 3), std::nullopt);
    EXPECT_EQ(Gl_Format32Fraction(1.5, 32, -1), std::nullopt);
}

// The masked text is written without printf; it must stay what "%.*f" writes, ties and long
// texts included.
TEST(ChartTextsTest, MaskedStringMatchesPrintf) {
    // The reference result. Divisors below 10 leave the value undivided, so 0 never divides. The
    // first snprintf call only measures the text, and the added 1 holds the terminator.
    const auto printed = [](int32_t value, uint32_t divisor, int32_t decimals) {
        const double shown = divisor >= 10 ? static_cast<double>(value) / divisor : value;
        std::vector<char> text(
            static_cast<size_t>(std::snprintf(nullptr, 0, "%.*f", decimals, shown)) + 1);
        std::snprintf(text.data(), text.size(), "%.*f", decimals, shown);
        return std::string(text.data()) + "円";
    };
    // The fixed seed repeats the same values on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(87);
    std::uniform_int_distribution<int32_t> anyValue(std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max());
    std::uniform_int_distribution<int32_t> smallValue(-2000, 2000);
    const uint32_t divisors[] = {0, 1, 3, 10, 100, 1000, 100000, 1000000, 7, 2147483647u};
    for (int i = 0; i < 20000; ++i) {
        const int32_t value = i % 2 == 0 ? anyValue(random) : smallValue(random);
        // Ten divisors keep the parity of i: full-range values meet 0, 3, 100, 100000 and 7, small
        // values meet the others. Reordering the array changes these pairs.
        const uint32_t divisor = divisors[static_cast<size_t>(i) % std::size(divisors)];
        // 13 and 10 share no factor, so each divisor meets every decimal count from 0 to 12 within
        // 130 rounds.
        const int32_t decimals = i % 13;
        ASSERT_EQ(Gl_GetMaskedString(value, "円", divisor, decimals),
                  printed(value, divisor, decimals))
            << value << " / " << divisor << " with " << decimals;
    }
    // Halves round to the even neighbour; texts past any short buffer come out whole.
    for (const auto& [value, divisor, decimals] :
         std::vector<std::tuple<int32_t, uint32_t, int32_t>>{{25, 10, 0},
                                                             {35, 10, 0},
                                                             {-25, 10, 0},
                                                             {125, 1000, 2},
                                                             {-1, 100000, 3},
                                                             {2147483647, 1, 60},
                                                             {-2147483647 - 1, 3, 330}}) {
        // For example 2.5 gives "2", 3.5 gives "4", 0.125 gives "0.12", and -1 / 100000 keeps its
        // sign as "-0.000".
        EXPECT_EQ(Gl_GetMaskedString(value, "円", divisor, decimals),
                  printed(value, divisor, decimals));
    }
}

TEST(ChartTextsTest, ValidPointRefusesNegativeRatios) {
    // A negative ratio never exceeds 1 however often it is multiplied.
    EXPECT_EQ(Gl_GetValidPoint(-1, 10), 0);
    EXPECT_EQ(Gl_GetValidPoint(1, -10), 0);
    // The smallest int32_t has no positive counterpart, so this also covers a value that cannot be
    // negated.
    EXPECT_EQ(Gl_GetValidPoint(-2147483647 - 1, 3), 0);
}

}  // namespace chart_texts_test
