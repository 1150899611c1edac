// The settings dialog with each page drawn in both themes. With KX_SCREEN_PICTURES set to a
// folder the renderings are kept there as PNG files.

#include <QImage>
#include <cstdlib>

#include "KXCommonLib/theme/CThemeManager.h"
#include "platform/ui/Color.h"
#include "setup/SetupDialogFixture.h"

namespace setuptest {
namespace {

QRgb Rgb(platform::ui::ColorRef c) {
    return qRgb(platform::ui::RedOf(c), platform::ui::GreenOf(c), platform::ui::BlueOf(c)) &
           0xFFFFFF;
}

TEST_F(SetupDialogTest, EachPageDrawnInBothThemes) {
    for (const int theme : {0, 1}) {
        ThemeManager()->ChangeTheme(theme);
        ThemeManager()->ChangeThemeImage(theme);
        for (const int32_t page : {6003, 6002, 6013, 6004, 6005, 6006}) {
            SCOPED_TRACE("page " + std::to_string(page) + " theme " + std::to_string(theme));
            Open(page, [&](QDialog& dialog) {
                Settle(100);
                const QImage image = dialog.grab().toImage();
                if (const char* folder = std::getenv("KX_SCREEN_PICTURES"))
                    image.save(QString::fromStdString(std::string(folder) + "/setup_" +
                                                      std::to_string(page) + "_theme" +
                                                      std::to_string(theme) + ".png"));
                // The dialog's ground, below the page list, in the theme's form colour.
                EXPECT_EQ(Rgb(ThemeManager()->GetColor(11, theme)),
                          image.pixel(QPoint(image.width() - 2, image.height() - 2)) & 0xFFFFFF);
                // OK, Cancel and Apply carry the theme's button picture, not a bare face.
                for (int32_t id : {1, 2, kApply}) {
                    const QWidget* button = DialogControl(dialog, id);
                    // Away from the caption, where a bare face would be black.
                    const QPoint ground = button->geometry().topLeft() + QPoint(4, 3);
                    EXPECT_NE(0u, image.pixel(ground) & 0xFFFFFF) << id;
                }
                // Every control of the page lies inside the page frame.
                if (QWidget* shown = Page(dialog)) {
                    const QRect frame = DialogControl(dialog, kPageFrame)->rect();
                    for (QWidget* child : shown->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                        if (child->isVisible()) {
                            EXPECT_TRUE(frame.contains(child->geometry()))
                                << platform::ui::ControlIdOf(child);
                        }
                }
                ClickButton(dialog, 2);
            });
        }
    }
    ThemeManager()->ChangeTheme(0);
    ThemeManager()->ChangeThemeImage(0);
}

}  // namespace
}  // namespace setuptest
