#include "KXCommonLib/theme/ThemeTables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Rgb {
    int red, green, blue;
};

Rgb Split(ThemeColor color) {
    return {static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
            static_cast<int>((color >> 16) & 0xFF)};
}

TEST(StrToRGB, ThreeDigitRunsSeparatedByAnythingElse) {
    struct Case {
        std::string field;
        Rgb rgb;
    };
    const std::vector<Case> cases = {
        {"(1,2,3)", {1, 2, 3}},
        {"RGB(10, 20)", {10, 20, 0}},
        {"(300,0,0)", {44, 0, 0}},
        {"(256,257,511)", {0, 1, 255}},
        {"(255,255,255) 明るい灰色", {255, 255, 255}},
        {"(1,2,3,4,5)", {1, 2, 3}},
        {"(12)", {12, 0, 0}},
        {"()", {0, 0, 0}},
        {"", {0, 0, 0}},
        {"r=7 g=8 b=9", {7, 8, 9}},
        // A field that starts with a digit reads its first run as red.
        {"5,6,7", {5, 6, 7}},
        // A run longer than any integer keeps its low 8 bits: 99999999999999999999 mod 256.
        {"(99999999999999999999,0,0)", {0xFF, 0, 0}},
    };
    for (const Case& c : cases) {
        const Rgb got = Split(StrToRGB(c.field));
        EXPECT_EQ(c.rgb.red, got.red) << c.field;
        EXPECT_EQ(c.rgb.green, got.green) << c.field;
        EXPECT_EQ(c.rgb.blue, got.blue) << c.field;
    }
}

TEST(ReadLeadingInt, ReadsLikeAtoi) {
    EXPECT_EQ(11, ReadLeadingInt("11"));
    EXPECT_EQ(11, ReadLeadingInt("  11abc"));
    EXPECT_EQ(-5, ReadLeadingInt("-5"));
    EXPECT_EQ(0, ReadLeadingInt("abc"));
    EXPECT_EQ(0, ReadLeadingInt(""));
    EXPECT_EQ(0, ReadLeadingInt("+"));
}

TEST(ColorInfoTable, LinesFieldsAndReplacement) {
    ColorInfoTable table;
    table.Parse(
        "\xEF\xBB\xBF"
        "# notes without a colon are skipped\r\n"
        "5:two fields only\r\n"
        "11:フォーム背景:(16,16,16):(240,240,240)\r\n"
        "12:x:(1,2,3)\n"
        "\n"
        "abc:index read as 0:(9,9,9)\n"
        "12:replaced:(4,5,6):(7,8,9)");
    EXPECT_EQ(3u, table.size());
    EXPECT_EQ(nullptr, table.Find(5));
    EXPECT_EQ(platform::ui::Rgb(16, 16, 16), table.GetColor(11, 0));
    EXPECT_EQ(platform::ui::Rgb(240, 240, 240), table.GetColor(11, 1));
    ASSERT_NE(nullptr, table.Find(12));
    EXPECT_EQ("replaced", table.Find(12)->name);
    EXPECT_EQ(platform::ui::Rgb(7, 8, 9), table.GetColor(12, 1));
    EXPECT_EQ(platform::ui::Rgb(9, 9, 9), table.GetColor(0, 0));

    // A line with a third field defines the index with one theme.
    EXPECT_TRUE(table.AddLine("5:label:(0,0,0)"));
    ASSERT_NE(nullptr, table.Find(5));
    EXPECT_EQ(1u, table.Find(5)->colors.size());
}

// Guards the read past the end of a line's colours: a theme at or past the line's colour count,
// or a negative theme, reads black instead of whatever follows the colours in memory.
TEST(ColorInfoTable, ThemeOutsideTheLineReadsBlack) {
    ColorInfoTable table;
    table.Parse("11:one theme:(10,20,30)\n12:two themes:(1,1,1):(2,2,2)\n");
    EXPECT_EQ(platform::ui::Rgb(10, 20, 30), table.GetColor(11, 0));
    EXPECT_EQ(0u, table.GetColor(11, 1));
    EXPECT_EQ(0u, table.GetColor(11, 1000));
    EXPECT_EQ(0u, table.GetColor(12, 2));
    EXPECT_EQ(0u, table.GetColor(12, -2));
    EXPECT_EQ(0u, table.GetColor(99, 0));
}

// The themes a saved theme index is checked against: as many as the longest line has colours.
TEST(ColorInfoTable, ThemeCountIsTheLongestLine) {
    const std::pair<const char*, int32_t> cases[] = {
        {"", 0},
        {"# notes only\n5:two fields\n", 0},
        {"11:one theme:(10,20,30)\n12:two themes:(1,1,1):(2,2,2)\n", 2},
        {"12:two themes:(1,1,1):(2,2,2)\n12:replaced by one:(3,3,3)\n", 1},
    };
    for (const auto& [text, themes] : cases) {
        ColorInfoTable table;
        table.Parse(text);
        EXPECT_EQ(themes, table.ThemeCount()) << text;
    }
}

TEST(ImageInfoTable, EntriesKeysAndPaths) {
    ImageInfoTable table;
    table.Parse(
        "1:1::caption_left_active.bmp\n"
        "2:1\n"  // too few fields
        "500:0:USD/JPY:flag_usdjpy.bmp\n"
        "501:0:USD/JPY:flag_second.bmp\n"  // same key: the lower index wins
        "7:1:x:close.bmp\n"
        "7:0::close_replaced.bmp\n");
    EXPECT_EQ(4u, table.entries().size());
    EXPECT_EQ(nullptr, table.Find(2));

    ASSERT_NE(nullptr, table.Find(1));
    EXPECT_EQ("/app/Image/1/caption_left_active.bmp",
              ImageInfoTable::PathOf(*table.Find(1), "/app", 1));
    ASSERT_NE(nullptr, table.Find(7));
    EXPECT_FALSE(table.Find(7)->themed);
    EXPECT_EQ("/app/Image/close_replaced.bmp", ImageInfoTable::PathOf(*table.Find(7), "/app", 1));

    ASSERT_NE(nullptr, table.FindByKey("USD/JPY"));
    EXPECT_EQ(500, table.FindByKey("USD/JPY")->index);
    EXPECT_EQ(nullptr, table.FindByKey("usd/jpy"));
    EXPECT_EQ(nullptr, table.FindByKey(""));
    EXPECT_EQ("/Image/3/", ImageInfoTable::ThemeFolder(3));
}

}  // namespace
