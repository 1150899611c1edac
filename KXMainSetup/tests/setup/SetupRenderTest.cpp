// The settings dialog with each page drawn in both themes. With KX_SCREEN_PICTURES set to a
// folder the renderings are kept there as PNG files.

#include <QImage>
#include <cstdlib>
#include <string>
#include <vector>

#include "KXCommonLib/theme/CThemeManager.h"
#include "platform/ui/Color.h"
#include "platform/ui/WindowOps.h"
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

// The colours every control of the dialog and its page holds, in the order of the dialog's
// descendants: each control's class and id with its ground, text and input colours.
std::vector<std::string> ControlColours(QDialog& dialog) {
    std::vector<std::string> colours;
    for (QWidget* widget : dialog.findChildren<QWidget*>()) {
        const QPalette& p = widget->palette();
        std::string line = std::string(widget->metaObject()->className()) + " " +
                           std::to_string(platform::ui::ControlIdOf(widget));
        for (const QPalette::ColorRole role :
             {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text,
              QPalette::Button, QPalette::ButtonText})
            line += " " + p.color(role).name().toStdString();
        colours.push_back(std::move(line));
    }
    return colours;
}

// A theme applied with 適用 while the dialog is open reaches every control of the dialog and of
// the page shown (a page holding colours of its own would keep the old theme's), as a dialog
// opened afresh in that theme has them.
TEST_F(SetupDialogTest, AThemeAppliedWhileOpenRecoloursEveryControlAsAFreshOpenHasIt) {
    for (const int theme : {1, 0}) {
        SCOPED_TRACE("to theme " + std::to_string(theme));
        ThemeManager()->ChangeTheme(theme);
        ThemeManager()->ChangeThemeImage(theme);
        std::vector<std::string> fresh;
        Open(6011, [&](QDialog& dialog) {
            fresh = ControlColours(dialog);
            ClickButton(dialog, 2);
        });
        ThemeManager()->ChangeTheme(1 - theme);
        ThemeManager()->ChangeThemeImage(1 - theme);
        Open(6011, [&](QDialog& dialog) {
            const std::vector<std::string> before = ControlColours(dialog);
            // The themes differ in these colours, or the comparison below shows nothing.
            ASSERT_NE(fresh, before);
            // The theme the display page would apply, then 適用.
            ThemeManager()->ChangeTheme(theme);
            ThemeManager()->ChangeThemeImage(theme);
            ClickButton(dialog, kApply);
            const std::vector<std::string> after = ControlColours(dialog);
            ASSERT_EQ(fresh.size(), after.size());
            for (std::size_t i = 0; i < after.size(); ++i)
                EXPECT_EQ(fresh[i], after[i]) << "control " << i;
            ClickButton(dialog, 2);
        });
    }
    ThemeManager()->ChangeTheme(0);
    ThemeManager()->ChangeThemeImage(0);
}

}  // namespace
}  // namespace setuptest
