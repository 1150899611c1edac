// A list grid exported to User/<login id>/export/: the file's place and name, its opening, what
// of the grid it holds, and the messages of a failed write and of a file no program opened.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "KXCommonLib/workbook/WorkbookOpener.h"
#include "KXGridEx/export/GridExport.h"
#include "kxtest/GridEnvironment.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "kxtest/WorkbookReadBack.h"
#include "platform/ui/MessageBox.h"

namespace gridexporttest {

// The grid has one header row with captions C0, C1 and so on. Column 2 is hidden whatever cols is,
// so cols must be at least 3. initRows goes to nInitRows, which lets a test choose a grid with or
// without padding rows.
std::unique_ptr<CKXGrid> ListGrid(int cols, int initRows) {
    auto grid = std::make_unique<CKXGrid>(nullptr, kxtest::PlainGridEnvironment());
    grid->Initialize(0, false, "");
    tagGridHeaderInfo& header = grid->SetGridHeaderInfo(1, cols);
    for (int c = 0; c < cols; ++c) {
        header.ppCells[0][c].szTitle = "C" + std::to_string(c);
        // Widths differ per column, 56 for column 0 and 112 for column 1, so that a mixed-up
        // column shows in the exported widths of about 10 and 20.
        header.ppCells[0][c].nWidth = 56 * (c + 1);
        header.ppCells[0][c].bSort = true;
    }
    header.ppCells[0][2].bVisible = false;
    grid->ApplyGridHeaderInfo(false);
    grid->SetGridBodyInfo(1, cols);
    tagGridStyleInfo& style = grid->GetGridStyleInfo(true);
    style.bSort = true;
    style.nInitRows = initRows;
    grid->ApplyGridStyleInfo();
    grid->ApplyGridBodyInfo(0, -1, false);
    return grid;
}

// Replaces both ways the export reaches the user: the workbook opener only records the path and
// answers opens_, and message boxes are collected in boxes_. Each test can then check what would
// have been opened or shown.
class GridExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        kxtest::TestApp();
        // The lambda captures this and is held outside the fixture, so TearDown must replace it
        // before the fixture is destroyed.
        SetWorkbookOpener([this](const std::string& path) {
            opened_.push_back(path);
            return opens_;
        });
        target_.appPath = dir_.path();
        target_.loginId = "zq100001";
        // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 mean December 2026, and the
        // whole time gives 20261215093005 in the file name.
        target_.time.tm_year = 126;
        target_.time.tm_mon = 11;
        target_.time.tm_mday = 15;
        target_.time.tm_hour = 9;
        target_.time.tm_min = 30;
        target_.time.tm_sec = 5;
        spec_.title = "約定照会";
        // Column 2 is asked for although the grid hides it, and column 3 is shown but not asked
        // for. Neither may appear in the sheet.
        spec_.columns = {0, 1, 2};
        spec_.numeric = {1};
        spec_.centred = {0};
        spec_.text = {0};
    }
    void TearDown() override { SetWorkbookOpener({}); }

    std::string ExportFolder() const { return dir_.path() + "/User/zq100001/export"; }

    kxtest::TempDir dir_;
    GridExportTarget target_;
    GridExportSpec spec_;
    std::vector<std::string> opened_;
    bool opens_ = true;
    platform::ui::ScriptedMessageBoxRunner boxes_;
    // Must stay declared after boxes_, which it refers to: members are built in this order and
    // destroyed in reverse.
    platform::ui::ScopedMessageBoxRunner useBoxes_{boxes_};
};

TEST_F(GridExportTest, WritesTheShownRowsIntoTheUsersExportFolderAndOpensThem) {
    auto grid = ListGrid(4, 16);
    grid->SetDataCount(2, false, true);
    grid->SetCellValue(0, 0, "2026/12/15 09:00:00");
    grid->SetCellValue(0, 1, "1,500");
    grid->SetCellValue(1, 0, "2026/12/14 09:00:00");
    grid->SetCellValue(1, 1, "-");
    // Ascending order puts the 14 December row first, so "1,500", entered in row 0, ends up in the
    // second data row, cell B4.
    grid->Sort(0, 0, ESORT_ASC);

    const std::string path = ExportGridToWorkbook(nullptr, *grid, spec_, target_);
    EXPECT_EQ(path, ExportFolder() + "/約定照会_20261215093005.xlsx");
    EXPECT_EQ(opened_, std::vector<std::string>{path});
    EXPECT_TRUE(boxes_.shown().empty());
    // Comparing the full folder listing, not just testing that the workbook exists, catches any
    // extra file.
    EXPECT_EQ(std::vector<std::string>{"約定照会_20261215093005.xlsx"}, [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(ExportFolder()))
            names.push_back(entry.path().filename().string());
        return names;
    }()) << "no temporary file is left beside it";

    // Sheet row 1 holds the title and date, row 2 the captions, and data starts at row 3. Two data
    // rows therefore end at row 4, despite the 16 initial rows.
    const kxtest::ReadBackSheet sheet = kxtest::ReadWorkbookBack(path);
    ASSERT_EQ(sheet.error, "");
    EXPECT_EQ(sheet.at("B1").text, "2026/12/15");
    EXPECT_EQ(sheet.at("A2").text, "C0") << "the caption without the sort mark";
    EXPECT_EQ(sheet.at("A3").text, "2026/12/14 09:00:00") << "rows in the order shown";
    // Column 1 is listed in spec_.numeric, so its text loses the comma and is stored as a number.
    EXPECT_EQ(sheet.at("B4").text, "1500");
    EXPECT_TRUE(sheet.at("B4").number);
    EXPECT_EQ(sheet.maxRow, 4) << "the grid's empty padding rows are not exported";
    EXPECT_NEAR(sheet.widths.at("A"), 10, 1);
    EXPECT_NEAR(sheet.widths.at("B"), 20, 1);
    EXPECT_EQ(sheet.cells.count("C2"), 0u) << "a column the list hides is left out";
    EXPECT_TRUE(sheet.hidden.empty());

    // A screen's period stands beside the title in place of the date.
    spec_.period = "2026/12/01～2026/12/15";
    // One second later gives a name ending in 06, so the second export does not meet the first
    // file.
    target_.time.tm_sec = 6;
    const kxtest::ReadBackSheet period =
        kxtest::ReadWorkbookBack(ExportGridToWorkbook(nullptr, *grid, spec_, target_));
    EXPECT_EQ(period.at("B1").text, "2026/12/01～2026/12/15");
}

// A write error was once left unreported: the user saw nothing happen.
TEST_F(GridExportTest, AFailedWriteIsShownAndLeavesNoFile) {
    auto grid = ListGrid(4, 2);
    // The export folder cannot be made: a file has its name.
    std::filesystem::create_directories(dir_.path() + "/User/zq100001");
    ASSERT_TRUE(kxtest::WriteFile(ExportFolder(), "not a folder"));
    EXPECT_EQ(ExportGridToWorkbook(nullptr, *grid, spec_, target_), "");
    ASSERT_EQ(boxes_.shown().size(), 1u);
    // rfind with position 0 tests only for a prefix; the text after the first line may vary.
    EXPECT_EQ(boxes_.shown()[0].request.text.rfind("エクスポートできませんでした。\n", 0), 0u)
        << boxes_.shown()[0].request.text;
    std::filesystem::remove(ExportFolder());

    // The written file cannot take its name: a folder has it.
    const std::string path = ExportFolder() + "/約定照会_20261215093005.xlsx";
    // This also creates the export folder itself, so here only the final name is blocked.
    std::filesystem::create_directories(path);
    EXPECT_EQ(ExportGridToWorkbook(nullptr, *grid, spec_, target_), "");
    EXPECT_TRUE(opened_.empty());
    // boxes_ keeps the message of the first failure, so the second one is at index 1.
    ASSERT_EQ(boxes_.shown().size(), 2u);
    EXPECT_EQ(boxes_.shown()[1].request.text.rfind("エクスポートできませんでした。\n", 0), 0u)
        << boxes_.shown()[1].request.text;
    // The blocking folder has to go first, so that anything still found is a leftover of the
    // export.
    std::filesystem::remove(path);
    EXPECT_TRUE(std::filesystem::is_empty(ExportFolder())) << "no temporary file is left";
}

TEST_F(GridExportTest, AnUnsafeLoginIdWritesNothing) {
    auto grid = ListGrid(4, 2);
    target_.loginId = "../x";
    EXPECT_EQ(ExportGridToWorkbook(nullptr, *grid, spec_, target_), "");
    ASSERT_EQ(boxes_.shown().size(), 1u);
    // Looks at User, not the export folder, because not even a parent folder may be created.
    EXPECT_FALSE(std::filesystem::exists(dir_.path() + "/User"));
}

// Guards the last row of a grid without padding rows, once left out of the export.
TEST_F(GridExportTest, AFullGridExportsEveryRow) {
    auto grid = ListGrid(4, 0);
    grid->SetDataCount(3, false, true);
    for (uint32_t r = 0; r < 3; ++r)
        grid->SetCellValue(r, 0, "row" + std::to_string(r));
    const std::string path = ExportGridToWorkbook(nullptr, *grid, spec_, target_);
    const kxtest::ReadBackSheet sheet = kxtest::ReadWorkbookBack(path);
    // Two heading rows plus three data rows make 5, so a dropped last row would give 4.
    EXPECT_EQ(sheet.maxRow, 5);
    EXPECT_EQ(sheet.at("A5").text, "row2");
}

TEST_F(GridExportTest, AFileNoProgramOpensIsReportedWithItsPlace) {
    auto grid = ListGrid(4, 2);
    opens_ = false;
    // A failed opening is not a failed write: the path is still returned and the file stays, so
    // the message can tell the user where it is.
    const std::string path = ExportGridToWorkbook(nullptr, *grid, spec_, target_);
    ASSERT_NE(path, "");
    EXPECT_TRUE(std::filesystem::exists(path));
    ASSERT_EQ(boxes_.shown().size(), 1u);
    EXPECT_EQ(boxes_.shown()[0].request.text,
              "Excelがインストールされておりません。\nファイルの保存先：" + path);
}

}  // namespace gridexporttest
