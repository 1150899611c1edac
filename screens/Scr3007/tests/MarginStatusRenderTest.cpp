// The margin status screen drawn in both themes with positions in two pairs: the label cells in
// the theme's label background, a loss shown in the loss colour, the previous day's shortfall
// label readable on its warning ground. With KX_SCREEN_PICTURES set to a folder the renderings
// are kept there as PNG files.

#include <QImage>
#include <cstdlib>

#include "KXCommonLib/theme/CThemeManager.h"
#include "MarginStatusFixture.h"
#include "kxtest/Contrast.h"

namespace marginstatustest {
namespace {

QRgb Rgb(platform::ui::ColorRef c) {
    return qRgb(platform::ui::RedOf(c), platform::ui::GreenOf(c), platform::ui::BlueOf(c)) &
           0xFFFFFF;
}

TEST_F(MarginStatusTest, DrawnInBothThemes) {
    ASSERT_NE("", broker_->Admin("hold-notices", R"({"on": true})"));
    ASSERT_NO_FATAL_FAILURE(Place("USD/JPY", "3", 2));
    ASSERT_NO_FATAL_FAILURE(Place("EUR/USD", "1", 1));
    Scr3007Form& form = OpenScreen();
    for (const int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        ThemeManager()->ChangeTheme(theme);
        ThemeManager()->ChangeThemeImage(theme);
        form.ChangeTheme(theme);
        Settle(100);
        const QImage image = form.grab().toImage();
        if (const char* folder = std::getenv("KX_SCREEN_PICTURES"))
            image.save(QString::fromStdString(std::string(folder) + "/margin_status_theme" +
                                              std::to_string(theme) + ".png"));
        // The first label cell of the margin table, away from its text.
        const QPoint label = form.MarginGrid()->QWidget::geometry().topLeft() + QPoint(4, 4);
        EXPECT_EQ(Rgb(ThemeManager()->GetColor(142, theme)), image.pixel(label) & 0xFFFFFF);

        // The shortfall label (last column, both label rows; the grid counts from its hidden
        // header row and column) on its warning ground: its text stands out as body text must
        // (the label colour on the warning red read 1.9:1 in the black theme, 2.5:1 in silver).
        CKXGrid& grid = *form.MarginGrid();
        const platform::grid::Rect top = grid.cellRect(1, 8);
        const platform::grid::Rect bottom = grid.cellRect(2, 8);
        const QPoint origin = grid.viewport()->mapTo(&form, QPoint(0, 0));
        const QRect cell =
            QRect(QPoint(top.left, top.top), QPoint(bottom.right - 1, bottom.bottom - 1))
                .translated(origin)
                .adjusted(2, 2, -2, -2);
        const QRgb ground = image.pixel(cell.topLeft()) & 0xFFFFFF;
        EXPECT_EQ(Rgb(ThemeManager()->GetColor(186, theme)), ground);
        EXPECT_GE(kxtest::TextContrastIn(image, cell, ground), 4.5) << "theme " << theme;
    }
    ThemeManager()->ChangeTheme(0);
    ThemeManager()->ChangeThemeImage(0);
}

}  // namespace
}  // namespace marginstatustest
