// The workbook writer: column names, number reading, a written sheet read back with openpyxl,
// and failures that leave no file behind.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <string>

#include "KXCommonLib/workbook/WorkbookWriter.h"
#include "kxtest/TempDir.h"
#include "kxtest/WorkbookReadBack.h"

namespace {

TEST(WorkbookWriterTest, ColumnNames) {
    // Columns count from 1 and there is no zero digit: 27 is 1 * 26 + 1, giving AA, and 702 is 26
    // * 26 + 26, giving ZZ. That is the last name supported; 0 and 703 give an empty string.
    const std::pair<int32_t, const char*> cases[] = {{1, "A"},    {26, "Z"},  {27, "AA"},
                                                     {28, "AB"},  {52, "AZ"}, {53, "BA"},
                                                     {702, "ZZ"}, {0, ""},    {703, ""}};
    for (const auto& [column, name] : cases) {
        EXPECT_EQ(WorkbookColumnName(column), name) << column;
    }
}

// Commas between digits and a leading sign are accepted. Words such as inf and nan, hexadecimal
// and leading blanks, which strtod would take, are refused, so such cells stay text.
TEST(WorkbookWriterTest, ReadsNumbersOnlyWhenTheWholeTextIsOne) {
    const struct {
        const char* text;
        bool number;
        double value;
    } cases[] = {{"1234", true, 1234},     {"-1,234,567", true, -1234567},
                 {"0.5", true, 0.5},       {"+7", true, 7},
                 {"-", false, 0},          {"", false, 0},
                 {"12a", false, 0},        {"inf", false, 0},
                 {"nan", false, 0},        {"0x10", false, 0},
                 {" 5", false, 0},         {"1.2.3", false, 0},
                 {"2026/12/15", false, 0}, {"USD/JPY", false, 0}};
    for (const auto& c : cases) {
        // The value is compared only for accepted texts; what a refused text leaves in it is not
        // part of the check.
        double value = -99;
        EXPECT_EQ(ReadWorkbookNumber(c.text, &value), c.number) << c.text;
        if (c.number) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        }
    }
}

TEST(WorkbookWriterTest, WritesCellsWithTheirLooksAndColumns) {
    kxtest::TempDir dir;
    const std::string path = dir.file("sheet.xlsx");
    // Rows and columns count from 0 in the writer, so (1, 0) is read back as A2. The merged call
    // takes a row, then first and last column: 0, 1, 2 becomes B1:C1.
    const platform::Result<void> written = WriteWorkbookFile(path, [](WorkbookWriter& w) {
        CellLook bold;
        bold.bold = true;
        w.WriteText(0, 0, "見出し", bold);
        w.WriteMerged(0, 1, 2, "2026/12/15");
        CellLook boxed;
        // Boxed() sets all four borders and returns the same look, so the alignment chained to it
        // lands in boxed as well.
        boxed.Boxed().align = CellAlign::Center;
        w.WriteText(1, 0, "a\tb", boxed);
        CellLook number;
        number.numberFormat = "#,##0";
        number.align = CellAlign::Right;
        w.WriteNumber(1, 1, -1234567, number);
        CellLook text;
        text.numberFormat = "@";
        w.WriteText(2, 0, "\"quoted", text);
        w.WriteFormula(2, 1, "=1+1", "2");
        w.WriteFormula(2, 2, "=A1", "-");
        w.SetColumnWidth(0, 12);
        w.SetColumnWidth(1, 0);
    });
    // Must hold before reading back, since a failed write leaves no file to open.
    ASSERT_TRUE(written) << written.error().message;
    const kxtest::ReadBackSheet sheet = kxtest::ReadWorkbookBack(path);
    ASSERT_EQ(sheet.error, "");
    EXPECT_EQ(sheet.at("A1").text, "見出し");
    EXPECT_TRUE(sheet.at("A1").bold);
    EXPECT_EQ(sheet.merged, std::vector<std::string>{"B1:C1"});
    EXPECT_EQ(sheet.at("B1").text, "2026/12/15");
    EXPECT_EQ(sheet.at("A2").text, "a\tb") << "a TAB stays inside its cell";
    EXPECT_EQ(sheet.at("A2").border, "TBLR");
    EXPECT_EQ(sheet.at("A2").align, "center");
    EXPECT_TRUE(sheet.at("B2").number);
    // The cell stores the bare number; the thousands separators exist only in its format.
    EXPECT_EQ(sheet.at("B2").text, "-1234567");
    EXPECT_EQ(sheet.at("B2").format, "#,##0");
    EXPECT_EQ(sheet.at("A3").text, "\"quoted") << "a leading double quote is kept";
    EXPECT_EQ(sheet.at("A3").format, "@");
    EXPECT_EQ(sheet.at("B3").text, "=1+1");
    // With 7 pixels a character and 5 of padding, 12 characters take 89 pixels. 89 / 7 cut down to
    // a multiple of 1/256 is 12.7109375.
    EXPECT_DOUBLE_EQ(sheet.widths.at("A"), 12.7109375) << "12 characters and the cell padding";
    EXPECT_TRUE(sheet.hidden.count("B")) << "width 0 hides the column";
    EXPECT_FALSE(sheet.hidden.count("A"));
}

TEST(WorkbookWriterTest, AFailedWriteLeavesNoFile) {
    kxtest::TempDir dir;
    // A folder that does not exist.
    const std::string missing = dir.file("missing/sheet.xlsx");
    // The cell itself is valid, so the failure can only come from the path.
    platform::Result<void> written =
        WriteWorkbookFile(missing, [](WorkbookWriter& w) { w.WriteText(0, 0, "x"); });
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().message, "");
    EXPECT_FALSE(std::filesystem::exists(missing));

    // A cell outside the sheet fails the workbook: nothing is renamed into place.
    const std::string path = dir.file("outside.xlsx");
    written = WriteWorkbookFile(path, [](WorkbookWriter& w) {
        w.WriteText(0, 0, "x");
        // A sheet ends at 1,048,576 rows. The valid cell before this one does not save the
        // workbook: one refused cell fails the whole write.
        w.WriteText(2000000, 0, "beyond the last row");
    });
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().message.find("a text cell"), std::string::npos)
        << written.error().message;
    EXPECT_FALSE(std::filesystem::exists(path));
    // Also shows that the first attempt did not create the missing folder.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "no temporary file is left";
}

}  // namespace
