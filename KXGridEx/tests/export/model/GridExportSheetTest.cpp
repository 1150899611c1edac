// The exported sheet's layout read back with openpyxl: title and date, boxed headers, column
// widths, numbers on numeric columns, text columns, hidden columns, an empty list, a list wider
// than 26 columns, and cells whose text holds a TAB or starts with a double quote.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "KXGridEx/export/GridExportSheet.h"
#include "kxtest/TempDir.h"
#include "kxtest/WorkbookReadBack.h"

namespace {

kxtest::ReadBackSheet WriteAndRead(const GridExportSheet& sheet) {
    static kxtest::TempDir dir;
    static int n = 0;
    const std::string path = dir.file("export" + std::to_string(++n) + ".xlsx");
    const platform::Result<void> written = WriteGridExportSheet(path, sheet);
    EXPECT_TRUE(written) << written.error().message;
    kxtest::ReadBackSheet back = kxtest::ReadWorkbookBack(path);
    EXPECT_EQ(back.error, "");
    return back;
}

GridExportSheet ThreeColumns() {
    GridExportSheet sheet;
    sheet.title = "約定照会";
    sheet.date = "2026/12/15";
    sheet.columns = {{"約定成立\n日時", GridExportColumnWidth(120), false, true, true},
                     {"為替\n差損益", GridExportColumnWidth(65), true, false, false},
                     {"注文手法", 0, false, true, false}};
    return sheet;
}

TEST(GridExportSheetTest, NamesWidthsDatesAndFiles) {
    EXPECT_EQ(GridExportColumnWidth(120), 21);  // 21.4 truncated
    EXPECT_EQ(GridExportColumnWidth(56), 10);
    EXPECT_EQ(GridExportColumnWidth(0), 0);
    std::tm time{};
    time.tm_year = 126;
    time.tm_mon = 11;
    time.tm_mday = 5;
    time.tm_hour = 9;
    time.tm_min = 7;
    time.tm_sec = 3;
    EXPECT_EQ(GridExportDate(time), "2026/12/05");
    EXPECT_EQ(GridExportFileName("約定照会", time), "約定照会_20261205090703.xlsx");
}

TEST(GridExportSheetTest, TitleDateHeadersAndColumns) {
    GridExportSheet sheet = ThreeColumns();
    sheet.rows = {{"2026/12/15 10:00:00", "1,234", "x"},
                  {"2026/12/15 11:00:00", "-", "y"},
                  {"2026/12/15 12:00:00", "-56", "z"},
                  {"2026/12/15 13:00:00", "150.125", "w"},
                  {"2026/12/15 14:00:00", "1.08450", "v"}};
    const kxtest::ReadBackSheet back = WriteAndRead(sheet);
    EXPECT_EQ(back.at("A1").text, "約定照会");
    EXPECT_TRUE(back.at("A1").bold);
    EXPECT_EQ(back.merged, std::vector<std::string>{"B1:C1"});
    EXPECT_EQ(back.at("B1").text, "2026/12/15");
    EXPECT_FALSE(back.at("B1").bold);
    for (const char* name : {"A2", "B2", "C2"}) {
        EXPECT_TRUE(back.at(name).bold) << name;
        EXPECT_EQ(back.at(name).align, "center") << name;
        EXPECT_EQ(back.at(name).border, "TBLR") << name;
        EXPECT_TRUE(back.at(name).wrap) << name;
    }
    EXPECT_EQ(back.at("B2").text, "為替\n差損益");
    // The header row is tall enough for the two-line headers.
    ASSERT_EQ(back.heights.count(2), 1u);
    EXPECT_GE(back.heights.at(2), 2 * 12.75);

    // Column A: text, centred; its block of rows boxed.
    EXPECT_EQ(back.at("A3").format, "@");
    EXPECT_EQ(back.at("A3").align, "center");
    EXPECT_EQ(back.at("A3").border, "TLR");
    EXPECT_EQ(back.at("A4").border, "LR");
    EXPECT_EQ(back.at("A7").border, "BLR");
    // Column B: numbers where the grid shows numbers, "#,##0", right-aligned.
    EXPECT_TRUE(back.at("B3").number);
    EXPECT_EQ(back.at("B3").text, "1234");
    EXPECT_EQ(back.at("B3").format, "#,##0");
    EXPECT_EQ(back.at("B3").align, "right");
    EXPECT_FALSE(back.at("B4").number);
    EXPECT_EQ(back.at("B4").text, "-");
    EXPECT_EQ(back.at("B5").text, "-56");
    EXPECT_TRUE(back.at("B5").number);
    // A number keeps the decimals its cell shows.
    for (const auto& [name, text, format] :
         {std::tuple<const char*, const char*, const char*>{"B6", "150.125", "#,##0.000"},
          {"B7", "1.0845", "#,##0.00000"}}) {
        EXPECT_TRUE(back.at(name).number) << name;
        EXPECT_EQ(back.at(name).text, text) << name;
        EXPECT_EQ(back.at(name).format, format) << name;
    }
    // Widths; the hidden column has width 0.
    EXPECT_NEAR(back.widths.at("A"), 21, 1);
    EXPECT_NEAR(back.widths.at("B"), 11, 1);
    EXPECT_TRUE(back.hidden.count("C"));
    EXPECT_EQ(back.maxRow, 7);
}

TEST(GridExportSheetTest, AnEmptyListHasTitleDateAndHeaders) {
    const kxtest::ReadBackSheet back = WriteAndRead(ThreeColumns());
    EXPECT_EQ(back.at("A1").text, "約定照会");
    EXPECT_EQ(back.at("A2").text, "約定成立\n日時");
    EXPECT_EQ(back.maxRow, 2);
}

TEST(GridExportSheetTest, WideListsGoOnWithTwoLetters) {
    GridExportSheet sheet;
    sheet.title = "wide";
    sheet.date = "2026/12/15";
    std::vector<std::string> line;
    for (int c = 0; c < 30; ++c) {
        sheet.columns.push_back({"h" + std::to_string(c), 5, true, false, false});
        line.push_back(std::to_string(c));
    }
    sheet.rows = {line};
    const kxtest::ReadBackSheet back = WriteAndRead(sheet);
    EXPECT_EQ(back.maxColumn, 30);
    EXPECT_EQ(back.at("Z2").text, "h25");
    EXPECT_EQ(back.at("AA2").text, "h26");
    EXPECT_EQ(back.at("AB3").text, "27");
    EXPECT_EQ(back.at("AD3").text, "29");
}

// Cells were once joined with TABs into lines and split again: a TAB inside a cell moved the rest
// of the row one column on, and a cell starting with a double quote lost its first and last
// characters.
TEST(GridExportSheetTest, TabsAndQuotesStayInTheirCells) {
    GridExportSheet sheet = ThreeColumns();
    sheet.rows = {{"a\tb", "\"12\"", "after"}};
    const kxtest::ReadBackSheet back = WriteAndRead(sheet);
    EXPECT_EQ(back.at("A3").text, "a\tb");
    EXPECT_EQ(back.at("B3").text, "\"12\"");
    EXPECT_FALSE(back.at("B3").number);
    EXPECT_EQ(back.at("C3").text, "after");
}

}  // namespace
