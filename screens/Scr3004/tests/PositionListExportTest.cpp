// The open-position list exported to a workbook from both views, read back with openpyxl: the
// columns each view shows (the single view's 10, the summary view's 9), numbers on the quantity,
// price and profit columns (prices with the pair's decimals), the first column as text, and every
// exported cell as the grid shows it.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "KXCommonLib/workbook/WorkbookOpener.h"
#include "PositionListFixture.h"
#include "kxtest/WorkbookReadBack.h"
#include "platform/ui/Menu.h"

namespace positionlisttest {
namespace {

// Replaces the program that would open an exported workbook with a recorder, so a test can wait
// for the file, read it back and compare it with the grid.
class PositionListExportTest : public PositionListTest {
protected:
    void SetUp() override {
        PositionListTest::SetUp();
        // Keeps the path and reports success, so no spreadsheet program is started. It runs after
        // the base SetUp and captures this, which is why TearDown has to remove it.
        SetWorkbookOpener([this](const std::string& path) {
            opened_.push_back(path);
            return true;
        });
    }
    void TearDown() override {
        // Removed before the base is torn down, so no later export can call a lambda that points
        // to a finished test.
        SetWorkbookOpener({});
        PositionListTest::TearDown();
    }
    kxtest::ReadBackSheet LastExport() {
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        // The check below then avoids back() on an empty vector.
        EXPECT_TRUE(kxtest::PumpUntil([&] { return !opened_.empty(); }, 10000));
        if (opened_.empty())
            return {};
        const std::string path = opened_.back();
        // rfind with position 0 tests for a prefix: the folder and the start of the file name are
        // fixed, and what follows is left open.
        EXPECT_EQ(0u, path.rfind(app_.path() + "/User/tr01/export/建玉一覧_", 0)) << path;
        // Makes the next call wait for a new export and not return this one again.
        opened_.clear();
        // With KX_RENDER_DIR set, the workbook for a person to open in a spreadsheet program.
        if (const char* dir = std::getenv("KX_RENDER_DIR"))
            std::filesystem::copy_file(
                path,
                std::string(dir) + "/export-3004-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".xlsx",
                std::filesystem::copy_options::overwrite_existing);
        return kxtest::ReadWorkbookBack(path);
    }

    // Every exported cell of the records against the grid: the sheet's column i holds grid
    // column columns[i] (the check-box and picture columns are not exported), a text as the grid
    // shows it, a number as the grid's figure without its separators.
    static void ExpectCellsOfGrid(const kxtest::ReadBackSheet& sheet, CKXGrid& grid,
                                  const std::vector<uint32_t>& columns) {
        const int rows = grid.GetDataCount(columns.front());
        ASSERT_GT(rows, 0);
        ASSERT_EQ(2 + rows, sheet.maxRow) << "the title, the headers, one line a record";
        ASSERT_EQ(static_cast<int>(columns.size()), sheet.maxColumn);
        // Removes the thousands separators before reading the number, since strtod would stop at
        // the comma: "1,234" would otherwise become 1.
        const auto figure = [](std::string text) {
            text.erase(std::remove(text.begin(), text.end(), ','), text.end());
            return std::strtod(text.c_str(), nullptr);
        };
        for (int r = 0; r < rows; ++r) {
            for (std::size_t c = 0; c < columns.size(); ++c) {
                // Builds the cell name from the indexes: r = 0 and c = 1 give "B3". A single
                // letter is enough for up to 26 columns.
                const std::string name =
                    std::string(1, static_cast<char>('A' + c)) + std::to_string(r + 3);
                const std::string shown = grid.GetCellValue(static_cast<uint32_t>(r), columns[c]);
                const kxtest::ReadBackCell cell = sheet.at(name);
                // Numbers are compared by value, so "1.500" in the grid matches 1.5 in the sheet;
                // text has to match exactly.
                if (cell.number)
                    EXPECT_DOUBLE_EQ(figure(shown), figure(cell.text)) << name << " " << shown;
                else
                    EXPECT_EQ(shown, cell.text) << name;
            }
        }
    }

    // Paths of the exported workbooks. The name hides the fixture's opened_, in which the action
    // tests find the opened screens.
    std::vector<std::string> opened_;
};

TEST_F(PositionListExportTest, TheSingleViewExportsTheTenColumnsItShows) {
    Place("USD/JPY", "3", 12);
    Place("EUR/USD", "1", 2);
    Scr3004Form& list = OpenList();
    ClickButton(Scr3004Form::kIdExport);
    const kxtest::ReadBackSheet sheet = LastExport();
    ASSERT_EQ("", sheet.error);
    EXPECT_EQ("建玉一覧", sheet.at("A1").text);
    EXPECT_TRUE(sheet.at("A1").bold);
    EXPECT_EQ(std::vector<std::string>{"B1:C1"}, sheet.merged);
    EXPECT_EQ(10, sheet.maxColumn) << "the hidden conversion pair is left out";
    EXPECT_EQ(4, sheet.maxRow) << "title, headers and two positions";
    EXPECT_EQ("約定成立日時", sheet.at("A2").text);
    EXPECT_EQ("商品", sheet.at("B2").text);
    EXPECT_EQ("TBLR", sheet.at("D2").border);
    EXPECT_TRUE(sheet.hidden.empty());
    EXPECT_EQ("@", sheet.at("A3").format);
    for (const char* name : {"D3", "E3", "I3", "J3"}) {
        EXPECT_EQ("#,##0", sheet.at(name).format) << name;
        EXPECT_TRUE(sheet.at(name).number) << name << " " << sheet.at(name).text;
    }
    // Prices are numbers with the decimals of their pair: 3 for USD/JPY, 5 for EUR/USD.
    for (const char* row : {"3", "4"}) {
        // The expected decimals follow the pair found in the row, so the test does not depend on
        // which position is listed first.
        const std::string decimals =
            sheet.at(std::string("B") + row).text == "USD/JPY" ? ".000" : ".00000";
        for (const char* column : {"F", "G"}) {
            const std::string name = column + std::string(row);
            EXPECT_TRUE(sheet.at(name).number) << name << " " << sheet.at(name).text;
            EXPECT_EQ("#,##0" + decimals, sheet.at(name).format) << name;
        }
    }
    EXPECT_EQ("center", sheet.at("B3").align);
    EXPECT_EQ("right", sheet.at("F3").align);
    // The 12 lots may be in either line. If D3 is not 12, D4 has to be.
    const std::string lots = sheet.at("D3").text == "12" ? "12" : sheet.at("D4").text;
    EXPECT_EQ("12", lots);
    // Grid column 2 is not exported, so sheet column A is grid column 1 and B is already grid
    // column 3.
    ExpectCellsOfGrid(sheet, *list.ListGrid(), {1, 3, 4, 5, 6, 7, 8, 9, 10, 11});
}

TEST_F(PositionListExportTest, TheSummaryViewExportsNineColumnsFromTheGridMenu) {
    Place("USD/JPY", "3", 1);
    Scr3004Form& list = OpenList();
    ClickButton(Scr3004Form::kIdSummaryView);
    // Waits for the view to change and for the prices, because the price cells are checked as
    // numbers below.
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !list.IsSingleView() && list.PricesReady(); }));
    platform::ui::ScriptedPopupMenuRunner menus;
    platform::ui::ScopedPopupMenuRunner useMenus(menus);
    // The choice is queued before the right-click, because the menu runs while the click is being
    // handled.
    menus.chooseNext(kGridMenuExcelUse);
    CKXGrid& grid = *list.ListGrid();
    // Body rows follow the header rows, so the header count is the index of the first record. The
    // click goes to the centre of that cell.
    const auto rect = grid.cellRect(grid.GetHeaderRows(), 2);
    kxtest::MouseClick(grid.viewport(),
                       QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2),
                       Qt::RightButton);
    const kxtest::ReadBackSheet sheet = LastExport();
    ASSERT_EQ("", sheet.error);
    ASSERT_EQ(1u, menus.shown().size());
    EXPECT_NE(menus.shown()[0].items.end(),
              std::find(menus.shown()[0].items.begin(), menus.shown()[0].items.end(),
                        "Excelへエクスポート"));
    EXPECT_EQ(9, sheet.maxColumn);
    EXPECT_EQ("商品", sheet.at("A2").text);
    EXPECT_EQ("スワップポイント", sheet.at("I2").text);
    EXPECT_EQ("USD/JPY", sheet.at("A3").text);
    EXPECT_EQ("@", sheet.at("A3").format);
    for (const char* name : {"C3", "D3", "H3", "I3"})
        EXPECT_EQ("#,##0", sheet.at(name).format) << name;
    EXPECT_TRUE(sheet.at("C3").number);
    for (const char* name : {"E3", "F3"}) {
        EXPECT_TRUE(sheet.at(name).number) << name << " " << sheet.at(name).text;
        // Only the start of the format is checked: at least three decimals, with more allowed.
        EXPECT_EQ(0u, sheet.at(name).format.rfind("#,##0.000", 0)) << name;
    }
    EXPECT_EQ("center", sheet.at("G3").align) << "the settlement currency";
    EXPECT_EQ("right", sheet.at("F3").align);
    // Nine columns, again without grid column 2, so sheet column G is grid column 8.
    ExpectCellsOfGrid(sheet, grid, {1, 3, 4, 5, 6, 7, 8, 9, 10});
}

}  // namespace
}  // namespace positionlisttest
