// CKXGrid in the program's two themes, with the shipped colour and picture tables: the header,
// the alternating record blocks, the selected record, value colours and the flag pictures all
// take the theme's colours, and a theme change re-colours without touching the data.
// Set KX_GRID_PICTURES to a folder to keep the two renderings as PNG files there.

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <memory>
#include <string>

#include "KXCommonLib/theme/CThemeManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "kxtest/TestApp.h"

namespace {

// The callbacks keep a reference to themes, so the manager must outlive every grid built on this
// environment; the test declares it before the grid for that reason. Font, text height and font
// rate are fixed, so only colours and pictures can differ between the two renderings.
GridEnvironment ThemeEnvironment(CThemeManager& themes) {
    GridEnvironment env;
    env.color = [&themes](int index, int theme) { return themes.GetColor(index, theme); };
    env.font = [](int) { return platform::ui::LogicalFont::fromPoints("DejaVu Sans", 9); };
    env.textHeight = [](int) { return 14; };
    env.fontRate = [](int) { return 1.0; };
    env.image = [&themes](int index) { return themes.GetImageHandle(index); };
    env.flagImage = [&themes](const std::string& pair) {
        return themes.GetImageHandleForCurrency(pair);
    };
    return env;
}

// Drops the alpha byte, so that only red, green and blue take part in the comparison with ToQRgb.
QRgb ColorAt(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xFFFFFF;
}

// qRgb sets the alpha byte to 0xFF; the mask removes it again to match what ColorAt returns.
QRgb ToQRgb(platform::ui::ColorRef c) {
    return qRgb(platform::ui::RedOf(c), platform::ui::GreenOf(c), platform::ui::BlueOf(c)) &
           0xFFFFFF;
}

TEST(CKXGridTheme, HeaderBlocksSelectionAndValueColoursFollowTheTheme) {
    kxtest::TestApp();
    CThemeManager themes(KX_RESOURCES_DIR);
    themes.ChangeThemeImage(0);
    CKXGrid grid(nullptr, ThemeEnvironment(themes));
    grid.resize(700, 260);
    grid.Initialize(0, false, "");
    const char* titles[] = {"通貨ペア", "国", "BID", "前日比", "数量", "売買", "執行", "確認"};
    const int widths[] = {90, 40, 90, 90, 90, 100, 80, 50};
    tagGridHeaderInfo& header = grid.SetGridHeaderInfo(1, 8);
    for (int c = 0; c < 8; ++c) {
        header.ppCells[0][c].szTitle = titles[c];
        header.ppCells[0][c].nWidth = widths[c];
        header.ppCells[0][c].bSort = true;
    }
    grid.ApplyGridHeaderInfo(false);
    tagGridBodyInfo& body = grid.SetGridBodyInfo(1, 8);
    body.nRowHeight = 24;
    // The flag column gets no value of its own below. Its reference column 0 holds the currency
    // pair that selects the picture.
    auto& flag = body.ppCells[0][1];
    flag.wControl = kControlBitmapButton;
    flag.ctrl.szCondition = "国旗";
    flag.ctrl.nRefCol = 0;
    auto& bid = body.ppCells[0][2];
    bid.nHorzAlign = 2;
    bid.bFormat = true;
    bid.nDecimals = 3;
    auto& change = body.ppCells[0][3];
    change.nHorzAlign = 2;
    change.bFormat = true;
    change.bPlusSign = true;
    // Compare mode 1 goes by the sign of the reference cell. Reference and compare column are both
    // 3, the column itself, so "0.125" takes colour 123 and "-0.5" takes 124.
    change.nCompareMode = 1;
    change.nColorKind = 1;
    change.nCompareCol = 3;
    change.nRefCol = 3;
    change.nUpColor = 123;
    change.nDownColor = 124;
    auto& qty = body.ppCells[0][4];
    qty.wControl = kControlBorderEdit;
    qty.nInputKind = 1;
    qty.nHorzAlign = 2;
    qty.bFormat = true;
    qty.bComma = true;
    auto& side = body.ppCells[0][5];
    side.wControl = kControlRadioButton;
    side.nHorzAlign = 0;
    body.ppCells[0][6].wControl = kControlTabbedCombo;
    body.ppCells[0][6].nHorzAlign = 0;
    body.ppCells[0][7].wControl = kControlCheckBox3d;
    tagGridStyleInfo& style = grid.GetGridStyleInfo(true);
    style.bSort = true;
    grid.ApplyGridStyleInfo();
    // Two ways of counting meet here: SetCellValue takes a record and a column from 0, while
    // cellRect, composeStyle and ActivateEdit take grid rows that include the header and columns
    // from 1. Record 0, column 3 is therefore grid cell (h, 4).
    const int h = grid.GetHeaderRows();
    const char* pairs[] = {"USD/JPY", "EUR/JPY", "GBP/JPY", "AUD/JPY", "EUR/USD", "ABC/XYZ"};
    grid.SetDataCount(6, true, false);
    for (int r = 0; r < 6; ++r) {
        grid.SetCellValue(r, 0, pairs[r]);
        grid.SetCellValue(r, 2, std::to_string(140 + r) + ".25");
        grid.SetCellValue(r, 3, r % 2 == 0 ? "0.125" : "-0.5");
        grid.SetCellValue(r, 4, std::to_string(1000 * (r + 1) * 1000));
        // Each line of the list is a key, a tab and the shown text; the value set next is the key,
        // not the text.
        grid.SetTabbedComboChoiceList(r, 6, "1\t成行\n2\t指値", "0", "1", "0");
        grid.SetCellValue(r, 6, r % 2 == 0 ? "1" : "2");
        grid.SetCellValue(r, 7, r % 3 == 0 ? "1" : "0");
    }
    // Grid column 5 is the quantity edit of record 3, a row that none of the colour samples below
    // touch.
    ASSERT_TRUE(grid.ActivateEdit(h + 3, 5));
    // Record 2 would otherwise have the even block's background, so the sample in this row shows
    // that the selection colour wins over the block colour.
    grid.SetSelectionRow(grid.GetHeaderRows() + 2);
    grid.show();
    // Renders anew on each call and looks up the expected colours for the given theme, so one set
    // of checks serves both before and after the change.
    const auto check = [&](int theme) {
        SCOPED_TRACE("theme " + std::to_string(theme));
        const QImage image = grid.renderToImage();
        if (const char* folder = std::getenv("KX_GRID_PICTURES")) {
            image.save(QString::fromStdString(std::string(folder) + "/grid-theme" +
                                              std::to_string(theme) + ".png"));
        }
        // Samples a few pixels inside the cell's top left corner, to land on background rather
        // than on the border.
        const auto at = [&](int row, int col, int dx = 3, int dy = 3) {
            const auto r = grid.cellRect(row, col);
            return ColorAt(image, r.left + dx, r.top + dy);
        };
        EXPECT_EQ(ToQRgb(themes.GetColor(103, theme)), at(0, 1));
        EXPECT_EQ(ToQRgb(themes.GetColor(style.evenBlock.nBackColor, theme)), at(h + 0, 3));
        EXPECT_EQ(ToQRgb(themes.GetColor(style.oddBlock.nBackColor, theme)), at(h + 1, 3));
        EXPECT_EQ(ToQRgb(themes.GetColor(style.nSelBackColor, theme)), at(h + 2, 3));
        // The value colours are read from the composed style, because a sampled pixel of the text
        // would depend on how the glyphs are drawn.
        EXPECT_EQ(themes.GetColor(123, theme), grid.composeStyle(grid.core(), h, 4).textColor);
        EXPECT_EQ(themes.GetColor(124, theme), grid.composeStyle(grid.core(), h + 1, 4).textColor);
        // The flag of a pair the tables know is drawn; one they do not know shows nothing.
        const QRgb oddBack = ToQRgb(themes.GetColor(style.oddBlock.nBackColor, theme));
        // Records 1 and 5 both lie in odd blocks, so the same background colour serves for the
        // known pair and for the unknown one.
        EXPECT_NE(oddBack, at(h + 1, 2, 10, 8));
        EXPECT_EQ(oddBack, at(h + 5, 2, 10, 8));
    };
    check(0);
    // The manager switches colours and pictures before the grid gets the message, since the grid
    // fetches both through its callbacks.
    themes.ChangeTheme(1);
    themes.ChangeThemeImage(1);
    grid.HandleMessage(kThemeChangeMessage, 0, 1);
    EXPECT_EQ(1, grid.GetTheme());
    check(1);
    // Stored values come back raw: record 0 holds 1000 * 1 * 1000 without the commas its column
    // displays.
    EXPECT_EQ("USD/JPY", grid.GetCellValue(0, 0));
    EXPECT_EQ("1000000", grid.GetCellValue(0, 4));
}

}  // namespace
