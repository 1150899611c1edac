#include "KXCommonLib/text/KXCommonUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/AppPath.h"

namespace {

struct FormatCase {
    std::string input;
    std::string expected;
};

void ExpectFormats(std::string (*format)(std::string_view), const std::vector<FormatCase>& cases) {
    for (const FormatCase& c : cases)
        EXPECT_EQ(c.expected, format(c.input)) << "input [" << c.input << "]";
}

TEST(GetCommaString, ThousandsSeparatorsLeftOfThePointAndNotCountingTheSign) {
    ExpectFormats(GetCommaString, {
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
                                  });
}

TEST(GetCommaString, NeverSplitsAMultiByteCharacter) {
    // Not a number, but the helper must still return valid UTF-8: commas go between characters.
    EXPECT_EQ("円円円,円円円", GetCommaString("円円円円円円"));
}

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
        std::vector<std::string> out{"kept"};
        GetStringParse(c.text, c.separator, out);
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(expected, out) << "text [" << c.text << "] separator [" << c.separator << "]";
    }
}

TEST(GetAppPath, SameTextOnEveryCall) {
    const std::string& first = GetAppPath();
    EXPECT_FALSE(first.empty());
    EXPECT_NE('/', first.back());
    EXPECT_EQ(&first, &GetAppPath());
    EXPECT_EQ(platform::GetAppPath(), first);
}

}  // namespace
