// The label/value table of the confirmations: colours by column, spans and hidden rows.
#include "KXGridEx/kit/LabelValueTable.h"

#include <gtest/gtest.h>

namespace labelvaluetabletest {

TEST(LabelValueTable, LabelsAndValuesTakeTheirColoursAndShortRowsSpan) {
    LabelValueTableBuilder builder({90, 60, 60});
    builder.Add({.label = "注文内容", .values = {}, .heading = true})
        .Add({.label = "価格", .values = {"150.123", "成行"}, .valueAlign = 2})
        .AddUnless(true, {.label = "トリガ価格", .values = {"149.000"}})
        .Add({.label = "数量", .values = {"10"}, .labelRows = 3})
        .AddUnless(true, {.label = "トレール値幅", .values = {"0.5"}})
        .Add({.label = "", .values = {"x", "y"}});
    EXPECT_EQ(4u, builder.Rows());
    EXPECT_EQ(2, builder.HiddenRows());

    tagGridTableInfo table;
    builder.Build(table);
    ASSERT_EQ(4u, table.nRows);
    ASSERT_EQ(3u, table.nCols);
    const auto& cells = table.ppCells;
    // The heading covers its row in the label colours.
    EXPECT_EQ("注文内容", cells[0][0].szText.view());
    EXPECT_TRUE(cells[0][0].bCover);
    EXPECT_EQ(2, cells[0][0].nCoverCols);
    EXPECT_EQ(141, cells[0][2].nTextColor);
    EXPECT_EQ(142, cells[0][2].nBackColor);
    EXPECT_EQ(60, cells[0][2].nWidth);
    // A full row: label colours, then value colours, aligned as asked, no span.
    EXPECT_EQ(141, cells[1][0].nTextColor);
    EXPECT_EQ(146, cells[1][0].nBottomColor);
    EXPECT_EQ(147, cells[1][1].nTextColor);
    EXPECT_EQ(148, cells[1][2].nBackColor);
    EXPECT_EQ(152, cells[1][2].nBottomColor);
    EXPECT_EQ("成行", cells[1][2].szText.view());
    EXPECT_EQ(2, cells[1][1].nHorzAlign);
    EXPECT_FALSE(cells[1][1].bCover);
    // One value of two: it spans; the label covering three rows is cut at the table's end.
    EXPECT_TRUE(cells[2][1].bCover);
    EXPECT_EQ(1, cells[2][1].nCoverCols);
    EXPECT_TRUE(cells[2][0].bCover);
    EXPECT_EQ(1, cells[2][0].nCoverRows);
    EXPECT_EQ(90, cells[3][0].nWidth);
}

// A second label column and a coloured value: "売買" between two values is a label cell, the
// side after it keeps the value background in its own text colour; a text past the table
// record's 51 CP932 bytes is cut before the character that would cross it.
TEST(LabelValueTable, ValuesDrawnAsLabelsAndInTheirOwnColours) {
    LabelValueTableBuilder builder({107, 107, 107, 107});
    const std::string longText = std::string(24, 'x') + "あいうえおかきくけこ";  // 44 bytes
    builder
        .Add({.label = "商品",
              .values = {"USD/JPY", "売買", "買"},
              .labelValues = 1u << 1,
              .valueTextColors = {-1, -1, 181}})
        .Add({.label = "数量", .values = {longText + "さしすせそ"}});
    tagGridTableInfo table;
    builder.Build(table);
    const auto& cells = table.ppCells;
    EXPECT_EQ(147, cells[0][1].nTextColor);
    EXPECT_EQ(141, cells[0][2].nTextColor);
    EXPECT_EQ(142, cells[0][2].nBackColor);
    EXPECT_EQ(146, cells[0][2].nBottomColor);
    EXPECT_EQ(107, cells[0][2].nWidth);
    EXPECT_EQ("売買", cells[0][2].szText.view());
    EXPECT_EQ(181, cells[0][3].nTextColor);
    EXPECT_EQ(148, cells[0][3].nBackColor);
    // 44 + 3 * 2 = 50 bytes fit; the fourth kana after them would make 52.
    EXPECT_EQ(longText + "さしす", cells[1][1].szText.view());
}

}  // namespace labelvaluetabletest
