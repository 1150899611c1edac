// The account pages (mail address, price-alert mail, password, leverage) and the confirmation-code
// dialog drawn in both themes, once their data has arrived. With KX_SCREEN_PICTURES set to a
// folder the renderings are kept there as PNG files.

#include <QImage>
#include <cstdlib>

#include "KXCommonLib/theme/CThemeManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "platform/ui/Color.h"
#include "platform/ui/WindowOps.h"
#include "setup/SetupDialogFixture.h"

namespace setuptest {
namespace {

void Keep(const QImage& image, const std::string& name) {
    if (const char* folder = std::getenv("KX_SCREEN_PICTURES"))
        image.save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

TEST_F(SetupDialogTest, AccountPagesDrawnInBothThemes) {
    std::filesystem::copy_file(std::string(KX_DIST_DIR) + "/Data/HitMailCurrency.ini",
                               app_.path() + "/Data/HitMailCurrency.ini",
                               std::filesystem::copy_options::overwrite_existing);
    for (const int theme : {0, 1}) {
        ThemeManager()->ChangeTheme(theme);
        ThemeManager()->ChangeThemeImage(theme);
        for (const int32_t page : {6007, 6009, 6010, 6011}) {
            SCOPED_TRACE("page " + std::to_string(page) + " theme " + std::to_string(theme));
            Open(page, [&](QDialog& dialog) {
                // The page's asynchronous data arrives (the mail page's current address
                // first: its code request needs the account's version).
                if (page == 6007) {
                    ASSERT_TRUE(kxtest::PumpUntil(
                        [&] {
                            auto* grid = PageControl<CKXGrid>(dialog, 8005);
                            return grid && !grid->GetCellValue(1, 1).empty();
                        },
                        5000));
                }
                // The leverage page's course and base lists (their requests may wait for the
                // pacing of the previous opening's).
                if (page == 6011) {
                    ASSERT_TRUE(kxtest::PumpUntil(
                        [&] {
                            auto* cuts = PageControl<QComboBox>(dialog, 12067);
                            auto* ratio = PageControl<CKXGrid>(dialog, 12098);
                            return cuts && ratio && cuts->count() > 0 &&
                                   !ratio->GetCellValue(1, 1).empty();
                        },
                        5000));
                }
                Settle(400);
                const QImage image = dialog.grab().toImage();
                Keep(image, "setup_" + std::to_string(page) + "_theme" + std::to_string(theme));
                // Every visible control of the page lies inside the page frame.
                QWidget* shown = Page(dialog);
                ASSERT_NE(nullptr, shown);
                const QRect frame = DialogControl(dialog, kPageFrame)->rect();
                for (QWidget* child : shown->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                    if (child->isVisible()) {
                        EXPECT_TRUE(frame.contains(child->geometry()))
                            << platform::ui::ControlIdOf(child);
                    }
                // No grid is left empty: each shows its data or its labels.
                for (CKXGrid* grid : platform::ui::DescendantsOfType<CKXGrid>(shown))
                    EXPECT_FALSE(grid->GetCellValue(0, 0).empty() &&
                                 grid->GetCellValue(0, 1).empty())
                        << platform::ui::ControlIdOf(grid);
                if (page == 6007) {
                    // The confirmation-code dialog over the page, as the code button opens it.
                    runner_.then([&](QDialog& code) {
                        code.show();
                        kxtest::PumpUntil([&] { return code.isVisible(); }, 2000);
                        Settle(50);
                        Keep(code.grab().toImage(), "setup_authcode_theme" + std::to_string(theme));
                        return 2;
                    });
                    auto* grid = PageControl<CKXGrid>(dialog, 8005);
                    grid->SetCellValue(2, 1, "picture@example.invalid");
                    grid->SetCellValue(3, 1, "picture@example.invalid");
                    ClickButton(dialog, 1002);
                    ClickButton(dialog, 1003);
                } else {
                    ClickButton(dialog, 2);
                }
            });
        }
    }
    ThemeManager()->ChangeTheme(0);
    ThemeManager()->ChangeThemeImage(0);
}

}  // namespace
}  // namespace setuptest
