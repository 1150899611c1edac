// The view and technical-set files as text: blocks saved, replaced in place, removed and
// renamed, the name list, and the check of a typed name.

#include <gtest/gtest.h>

#include "Scr3002/settings/ChartSettingsText.h"
#include "Scr3002/views/ViewFile.h"

namespace {

using namespace scr3002;

// The writer as the view save runs it: one key written, the others left as they are.
void WriteStyle(std::string& body) {
    SetValue("JipyoMainProperty", "ChartStyle", "1", body);
}

TEST(ViewFile, SavedBlocksAreAppendedThenReplacedInPlace) {
    std::string text;
    SetNameList(text, "ChartViewName", {"A"});
    const std::string trends = "[TrendMainProperty]\r\nChartData=日足\r\n";
    PutBlocks(text, "A", WriteStyle, &trends);
    PutBlocks(text, "B", WriteStyle, &trends);
    EXPECT_EQ(
        "[ChartViewName]\r\nChartViewName=A\r\n"
        "[A_Start]\r\n[JipyoMainProperty]\r\nChartStyle=1\r\n[A_End]\r\n"
        "[A_TrendList_Start]\r\n[TrendMainProperty]\r\nChartData=日足\r\n[A_TrendList_End]\r\n"
        "[B_Start]\r\n[JipyoMainProperty]\r\nChartStyle=1\r\n[B_End]\r\n"
        "[B_TrendList_Start]\r\n[TrendMainProperty]\r\nChartData=日足\r\n[B_TrendList_End]\r\n",
        text);
    // A key of the old block the writer does not write stays; saving twice gains no lines.
    text.replace(text.find("ChartStyle=1\r\n[A_End]"), 14, "ChartStyle=3\r\nOld=7\r\n");
    const std::string none;
    PutBlocks(text, "A", WriteStyle, &none);
    PutBlocks(text, "A", WriteStyle, &none);
    EXPECT_EQ(
        "[ChartViewName]\r\nChartViewName=A\r\n"
        "[A_Start]\r\n[JipyoMainProperty]\r\nChartStyle=1\r\nOld=7\r\n[A_End]\r\n"
        "[B_Start]\r\n[JipyoMainProperty]\r\nChartStyle=1\r\n[B_End]\r\n"
        "[B_TrendList_Start]\r\n[TrendMainProperty]\r\nChartData=日足\r\n[B_TrendList_End]\r\n",
        text);
    std::string body;
    ASSERT_TRUE(BlockBody(text, "B", body));
    EXPECT_EQ("[JipyoMainProperty]\r\nChartStyle=1\r\n", body);
    EXPECT_FALSE(BlockBody(text, "C", body));
}

// A technical set has no trend-list block; a start marker without its end takes the rest.
TEST(ViewFile, TechnicalSetBlockWithoutEndMarker) {
    std::string text = "[ChartTecName]\r\nChartTecName=S\r\n[S_Start]\r\n[X]\r\nK=1\r\n";
    PutBlocks(text, "S", WriteStyle, nullptr);
    EXPECT_EQ(
        "[ChartTecName]\r\nChartTecName=S\r\n[S_Start]\r\n[X]\r\nK=1\r\n"
        "[JipyoMainProperty]\r\nChartStyle=1\r\n[S_End]\r\n",
        text);
}

TEST(ViewFile, RemoveAndRename) {
    const std::string start =
        "[ChartViewName]\r\nChartViewName=A:B\r\n"
        "[A_Start]\r\nK=1\r\n[A_End]\r\n[A_TrendList_Start]\r\nT=1\r\n[A_TrendList_End]\r\n"
        "[B_Start]\r\nK=2\r\n[B_End]\r\n";
    std::string text = start;
    EXPECT_TRUE(RemoveBlocks(text, "A", true));
    EXPECT_EQ("[ChartViewName]\r\nChartViewName=A:B\r\n\r\n\r\n[B_Start]\r\nK=2\r\n[B_End]\r\n",
              text);
    text = start;
    EXPECT_FALSE(RemoveBlocks(text, "a", true));  // names compare exactly
    EXPECT_EQ(start, text);

    RenameBlocks(text, "ChartViewName", "A", "Z", true);
    EXPECT_EQ(
        "[ChartViewName]\r\nChartViewName=Z:B\r\n"
        "[Z_Start]\r\nK=1\r\n[Z_End]\r\n[Z_TrendList_Start]\r\nT=1\r\n[Z_TrendList_End]\r\n"
        "[B_Start]\r\nK=2\r\n[B_End]\r\n",
        text);
    SetNameList(text, "ChartViewName", {});
    std::string list = "x";
    EXPECT_TRUE(GetValueString("ChartViewName", "ChartViewName", text, list));
    EXPECT_EQ("", list);
}

TEST(ViewFile, TypedNamesAreChecked) {
    struct Case {
        const char* typed;
        NameCheck check;
        const char* name;
    };
    const Case cases[] = {
        {" name ", NameCheck::Ok, "name"},
        {"   ", NameCheck::Empty, ""},
        {"a\\b", NameCheck::BadCharacter, "a\\b"},
        {"a/b", NameCheck::BadCharacter, "a/b"},
        {"a:b", NameCheck::BadCharacter, "a:b"},
        {"a*", NameCheck::BadCharacter, "a*"},
        {"a?", NameCheck::BadCharacter, "a?"},
        {"<a>", NameCheck::BadCharacter, "<a>"},
        {"a|b", NameCheck::BadCharacter, "a|b"},
        {"[a]", NameCheck::BadCharacter, "[a]"},
        {"x_TrendList", NameCheck::BadCharacter, "x_TrendList"},
        {"x_TrendListy", NameCheck::Ok, "x_TrendListy"},
        // 16 double-byte characters are 32 CP932 bytes; a 17th is too many.
        {"ドル円ドル円ドル円ドル円ドル円ド", NameCheck::Ok, "ドル円ドル円ドル円ドル円ドル円ド"},
        {"ドル円ドル円ドル円ドル円ドル円ドル", NameCheck::TooLong,
         "ドル円ドル円ドル円ドル円ドル円ドル"},
        {"12345678901234567890123456789012", NameCheck::Ok, "12345678901234567890123456789012"},
        {"123456789012345678901234567890123", NameCheck::TooLong,
         "123456789012345678901234567890123"},
        {"表", NameCheck::Ok, "表"},  // its CP932 trail byte is a backslash, its UTF-8 is not
    };
    for (const Case& c : cases) {
        std::string name;
        EXPECT_EQ(c.check, CheckName(c.typed, name)) << c.typed;
        EXPECT_EQ(c.name, name) << c.typed;
    }
}

}  // namespace
