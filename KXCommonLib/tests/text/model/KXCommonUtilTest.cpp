/*
 * Checks the text helpers that put separators into numbers, dates and times, split a text into
 * pieces, and return the application folder. The formatting tests are tables of input and expected
 * text run through one shared loop, and a randomized test compares number grouping between
 * one-byte and three-byte digits. Many rows are not valid numbers or dates, because the helpers
 * work by position and must give a defined result for such text too. The tests share no state and
 * can run in any order.
 */
#include "KXCommonLib/text/KXCommonUtil.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/core/AppPath.h"

namespace {

struct FormatCase {
    std::string input;
    std::string expected;
};

// Takes the helper as a plain function pointer, so it must accept a string_view and return a
// string. A failing row does not stop the rest, and the brackets make outer blanks visible in the
// message.
void ExpectFormats(std::string (*format)(std::string_view), const std::vector<FormatCase>& cases) {
    for (const FormatCase& c : cases)
        EXPECT_EQ(c.expected, format(c.input)) << "input [" << c.input << "]";
}

// Outer blanks are trimmed and leading signs set aside, then characters are grouped in threes
// leftwards from the first point, or from the end if there is none. What is grouped need not be
// digits: "1,234" counts as five characters, so a comma goes before the last three and gives
// "1,,234".
TEST(GetCommaString, ThousandsSeparatorsLeftOfThePointAndNotCountingTheSign) {
    ExpectFormats(GetCommaString,
                  {
                      {"1234567", "1,234,567"},
                      {"-123456.78", "-123,456.78"},
                      {"123", "123"},
                      {"999", "999"},
                      {"-999", "-999"},
                      {"+999", "+999"},
                      {"1000", "1,000"},
                      {"-1000", "-1,000"},
                      {"100000", "100,000"},
                      {"1234.5678", "1,234.5678"},
                      {"  98765  ", "98,765"},
                      {".5", ".5"},
                      {"-", "-"},
                      {"", ""},
                      {"12345678901234", "12,345,678,901,234"},
                      {"-1234567.000001", "-1,234,567.000001"},
                      {"+1000000", "+1,000,000"},
                      {"-100", "-100"},
                      {"-.5", "-.5"},
                      {"1234.", "1,234."},
                      {"0.000", "0.000"},
                      {"1234.5.678", "1,234.5.678"},
                      {"--1234", "--1,234"},
                      {"\t-98765.4321\r\n", "-98,765.4321"},
                      {"123456789012345678901234567890", "123,456,789,012,345,678,901,234,567,890"},
                      {"-999999999999999999999.99", "-999,999,999,999,999,999,999.99"},
                      {"1,234", "1,,234"},
                      {"abcdefg", "a,bcd,efg"},
                      {"   ", ""},
                      {"1 234 567", "1 2,34 ,567"},
                  });
}

// In "1234円" the last character counts as one of five, giving "12,34円". Counting its three bytes
// instead would put the comma elsewhere.
TEST(GetCommaString, NeverSplitsAMultiByteCharacter) {
    // Not a number, but the helper must still return valid UTF-8: commas go between characters.
    ExpectFormats(GetCommaString, {
                                      {"円円円円円円", "円円円,円円円"},
                                      {"１２３４５６７", "１,２３４,５６７"},
                                      {"-１２３４.５", "-１,２３４.５"},
                                      {"¥1234567", "¥1,234,567"},
                                      {"1234円", "12,34円"},
                                      {" 12345.６７ ", "12,345.６７"},
                                  });
}

// A text of one-byte characters is formatted like the same text with its digits written as
// three-byte (full-width) digits, which the helper counts by character: the separators land
// between the same characters. Random texts of digits, signs, points, blanks and letters.
TEST(GetCommaString, OneByteTextsAreSeparatedLikeTheSameTextInWiderCharacters) {
    const auto widen = [](const std::string& text) {
        std::string wide;
        for (const char c : text) {
            // Only digits are widened. Signs, points and blanks stay as they are, so the helper
            // trims and splits both texts at the same places.
            if (c >= '0' && c <= '9') {
                // U+FF10 + digit: EF BC 90..99
                wide += "\xEF\xBC";
                wide += static_cast<char>(0x90 + (c - '0'));
            } else {
                wide += c;
            }
        }
        return wide;
    };
    // The fixed seed makes a failure repeatable with the same standard library.
    std::mt19937 random(20240131);
    // Forty of the 46 characters are digits, so long runs that need several separators are common.
    const std::string alphabet = "0123456789012345678901234567890123456789..+- x";
    std::uniform_int_distribution<std::size_t> length(0, 40);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    int widened = 0;
    for (int n = 0; n < 5000; ++n) {
        std::string text(length(random), ' ');
        for (char& c : text)
            c = alphabet[pick(random)];
        const std::string wide = widen(text);
        widened += wide != text;
        // Widening leaves commas alone, so the order of the two steps must not matter: "1234"
        // becomes "1,234" and then "１,２３４", the same as formatting "１２３４".
        ASSERT_EQ(widen(GetCommaString(text)), GetCommaString(wide)) << "input [" << text << "]";
    }
    // Guards against a run that proves little: a text without digits is equal to its wide form and
    // compares nothing new.
    EXPECT_GT(widened, 4000);
}

// At least eight characters are needed after trimming. Anything beyond them is kept behind the
// day, as in "2024/01/3112".
TEST(GetDateString, SlashesAfterYearAndMonth) {
    ExpectFormats(GetDateString, {
                                     {"20240131", "2024/01/31"},
                                     {" 20240131 ", "2024/01/31"},
                                     {"2024013112", "2024/01/3112"},
                                     // Too short to be a date: back trimmed and unchanged, never
                                     // "-//" or "2024//".
                                     {"-", "-"},
                                     {"", ""},
                                     {"2024", "2024"},
                                     {"2024013", "2024013"},
                                 });
}

// Unlike the date helper, this one drops whatever follows the fourteenth character. Thirteen
// characters are too few and come back trimmed but without separators.
TEST(GetDateTimeString, FourteenCharactersBecomeDateAndTime) {
    ExpectFormats(GetDateTimeString, {
                                         {"20240131235958", "2024/01/31 23:59:58"},
                                         {"20240131235958123", "2024/01/31 23:59:58"},
                                         {"  20240131235958  ", "2024/01/31 23:59:58"},
                                         {"20240131", "20240131"},
                                         {" 2024013123595 ", "2024013123595"},
                                         {"-", "-"},
                                         {"", ""},
                                     });
}

TEST(GetStringParse, PiecesAreTrimmedAndOnlyAnEmptyLastPieceIsDropped) {
    struct Case {
        std::string text;
        std::string separator;
        std::vector<std::string> pieces;
    };
    // Trimming comes before the test for an empty last piece, so the blanks in "a,b,  " add
    // nothing. Empty pieces at the start or in the middle stay, which keeps later pieces at their
    // positions. An empty separator gives the whole text as one piece.
    const std::vector<Case> cases = {
        {"a,,b,", ",", {"a", "", "b"}},
        {" a , b ", ",", {"a", "b"}},
        {",a", ",", {"", "a"}},
        {"a,b,  ", ",", {"a", "b"}},
        {"", ",", {}},
        {"abc", ",", {"abc"}},
        {"11:フォーム背景:(1,2,3):(4,5,6)", ":", {"11", "フォーム背景", "(1,2,3)", "(4,5,6)"}},
        {"a::b", "::", {"a", "b"}},
        {"a b", "", {"a b"}},
    };
    for (const Case& c : cases) {
        // The entry already present shows that pieces are appended and the caller's list is not
        // cleared.
        std::vector<std::string> out{"kept"};
        GetStringParse(c.text, c.separator, out);
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(expected, out) << "text [" << c.text << "] separator [" << c.separator << "]";
    }
}

// Comparing addresses shows that each call returns a reference to the same string, not just equal
// text. The path has no trailing slash, so callers add their own.
TEST(GetAppPath, SameTextOnEveryCall) {
    const std::string& first = GetAppPath();
    EXPECT_FALSE(first.empty());
    EXPECT_NE('/', first.back());
    EXPECT_EQ(&first, &GetAppPath());
    EXPECT_EQ(platform::GetAppPath(), first);
}

}  // namespace
