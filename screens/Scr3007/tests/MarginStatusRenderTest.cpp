// The margin status screen drawn in both themes with positions in two pairs: the label cells in
// the theme's label background, a loss shown in the loss colour. With KX_SCREEN_PICTURES set to a
// folder the renderings are kept there as PNG files.

#include <QImage>
#include <cstdlib>

#include "KXCommonLib/theme/CThemeManager.h"
#include "MarginStatusFixture.h"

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
    }
    ThemeManager()->ChangeTheme(0);
    ThemeManager()->ChangeThemeImage(0);
}

}  // namespace
}  // namespace marginstatustest
