// The open-position list exported to a workbook from both views, read back with openpyxl: the
// single view's 11 columns with the hidden conversion pair, the summary view's 9, numbers on the
// quantity and profit columns, the first column as text.

#include <algorithm>

#include "KXCommonLib/workbook/WorkbookOpener.h"
#include "PositionListFixture.h"
#include "kxtest/WorkbookReadBack.h"
#include "platform/ui/Menu.h"

namespace positionlisttest {
namespace {

class PositionListExportTest : public PositionListTest {
protected:
    void SetUp() override {
        PositionListTest::SetUp();
        SetWorkbookOpener([this](const std::string& path) {
            opened_.push_back(path);
            return true;
        });
    }
    void TearDown() override {
        SetWorkbookOpener({});
        PositionListTest::TearDown();
    }
    kxtest::ReadBackSheet LastExport() {
        EXPECT_TRUE(kxtest::PumpUntil([&] { return !opened_.empty(); }, 10000));
        if (opened_.empty())
            return {};
        const std::string path = opened_.back();
        EXPECT_EQ(0u, path.rfind(app_.path() + "/User/tr01/export/建玉一覧_", 0)) << path;
        opened_.clear();
        return kxtest::ReadWorkbookBack(path);
    }

    std::vector<std::string> opened_;
};

TEST_F(PositionListExportTest, TheSingleViewExportsElevenColumnsTheLastHidden) {
    Place("USD/JPY", "3", 12);
    Place("EUR/USD", "1", 2);
    OpenList();
    ClickButton(Scr3004Form::kIdExport);
    const kxtest::ReadBackSheet sheet = LastExport();
    ASSERT_EQ("", sheet.error);
    EXPECT_EQ("建玉一覧", sheet.at("A1").text);
    EXPECT_TRUE(sheet.at("A1").bold);
    EXPECT_EQ(std::vector<std::string>{"B1:C1"}, sheet.merged);
    EXPECT_EQ(11, sheet.maxColumn);
    EXPECT_EQ(4, sheet.maxRow) << "title, headers and two positions";
    EXPECT_EQ("約定成立日時", sheet.at("A2").text);
    EXPECT_EQ("商品", sheet.at("B2").text);
    EXPECT_EQ("TBLR", sheet.at("D2").border);
    EXPECT_TRUE(sheet.hidden.count("K")) << "the conversion pair has width 0";
    EXPECT_EQ("@", sheet.at("A3").format);
    for (const char* name : {"D3", "E3", "I3", "J3"}) {
        EXPECT_EQ("#,##0", sheet.at(name).format) << name;
        EXPECT_TRUE(sheet.at(name).number) << name << " " << sheet.at(name).text;
    }
    EXPECT_EQ("center", sheet.at("B3").align);
    EXPECT_EQ("right", sheet.at("F3").align);
    const std::string lots = sheet.at("D3").text == "12" ? "12" : sheet.at("D4").text;
    EXPECT_EQ("12", lots);
}

TEST_F(PositionListExportTest, TheSummaryViewExportsNineColumnsFromTheGridMenu) {
    Place("USD/JPY", "3", 1);
    Scr3004Form& list = OpenList();
    ClickButton(Scr3004Form::kIdSummaryView);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !list.IsSingleView() && list.PricesReady(); }));
    platform::ui::ScriptedPopupMenuRunner menus;
    platform::ui::ScopedPopupMenuRunner useMenus(menus);
    menus.chooseNext(kGridMenuExcelUse);
    CKXGrid& grid = *list.ListGrid();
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
    EXPECT_EQ("center", sheet.at("G3").align) << "the settlement currency";
    EXPECT_EQ("right", sheet.at("F3").align);
}

}  // namespace
}  // namespace positionlisttest
