// Every settings page, and the confirmation-code dialog, at every font size of Data/FontInfo.dat
// in both themes, once its data has arrived, through the shared layout checks (kxtest/
// LayoutChecks.h): each visible control lies inside the page, each text fits its control
// measured with that control's font, each grid shows all of its columns without a horizontal
// scroll bar, and its rows or the scroll bar that reaches them, with its header row kept in
// view; the dialog stays inside the screen's work area.
// With KX_SCREEN_PICTURES set to a folder the renderings are kept there as PNG files.
//
// Guards against the pages laid out for one font only: at "やや大" grids lost columns past their
// edge, values read "0.0", the slippage grid hid a row without a scroll bar, and the code
// dialog cut its sentence.

#include <QScreen>
#include <cstdlib>
#include <map>

#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXCommonLib/theme/FontManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "kxtest/LayoutChecks.h"
#include "pages/CLeverageDlg.h"
#include "pages/CTargetMailDlg.h"
#include "setup/SetupDialogFixture.h"

namespace setuptest::layout {
namespace {

// The header rows of the pages' grids with column titles, by page and grid id.
const std::map<std::pair<int32_t, int32_t>, int32_t> kHeaderRows = {
    {{6003, 8006}, 2}, {{6005, 8005}, 1}, {{6006, 8005}, 1},
    {{6006, 8006}, 1}, {{6009, 8005}, 2}, {{6011, 12098}, 1},
};

// Every fault of the shown controls of the page or dialog.
std::vector<std::string> LayoutFaults(QWidget& window, const QRect& area, int32_t page = 0) {
    kxtest::LayoutRules rules;
    // The pages' panels behind their combo boxes are not yet told apart from crossing controls.
    rules.overlaps = false;
    // The dialog grows with the font: every column stays in view without scrolling sideways.
    rules.sidewaysScroll = false;
    rules.headerRows = [page](const CKXGrid& grid) {
        const auto header = kHeaderRows.find({page, platform::ui::ControlIdOf(&grid)});
        return header == kHeaderRows.end() ? 0 : header->second;
    };
    return kxtest::LayoutFaults(window, area, rules);
}

// The pages of the shipped menu, in the page list's order.
const int32_t kPages[] = {6001, 6002, 6003, 6005, 6006, 6007, 6009, 6010, 6011, 6013};

class SetupLayoutTest : public SetupDialogTest, public ::testing::WithParamInterface<int32_t> {
protected:
    void TearDown() override {
        FontManager()->ChangeFont(kReferenceFont);
        ThemeManager()->ChangeTheme(0);
        ThemeManager()->ChangeThemeImage(0);
        SetupDialogTest::TearDown();
    }
    static constexpr int kReferenceFont = 2;
};

TEST_P(SetupLayoutTest, EveryControlAndTextFitsAtEveryFontSizeInBothThemes) {
    const int32_t page = GetParam();
    std::filesystem::copy_file(std::string(KX_DIST_DIR) + "/Data/HitMailCurrency.ini",
                               app_.path() + "/Data/HitMailCurrency.ini",
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(FontManager()->GetCount(), 4);
    for (const int theme : {0, 1}) {
        ThemeManager()->ChangeTheme(theme);
        ThemeManager()->ChangeThemeImage(theme);
        for (int font = 0; font < FontManager()->GetCount(); ++font) {
            FontManager()->ChangeFont(font);
            const std::string label = "page " + std::to_string(page) + " font " +
                                      FontManager()->GetFontList()[font]->label + " theme " +
                                      std::to_string(theme);
            SCOPED_TRACE(label);
            const std::string picture = "setup_layout_" + std::to_string(page) + "_font" +
                                        std::to_string(font) + "_theme" + std::to_string(theme);
            Open(page, [&](QDialog& dialog) {
                if (page == 6007) {
                    ASSERT_TRUE(kxtest::PumpUntil(
                        [&] {
                            auto* grid = PageControl<CKXGrid>(dialog, 8005);
                            return grid && !grid->GetCellValue(1, 1).empty();
                        },
                        5000));
                }
                // The price-hit mail page shows the broker's addresses when its list reply has
                // come: the layout is checked with them.
                if (page == 6009) {
                    ASSERT_TRUE(kxtest::PumpUntil(
                        [&] {
                            auto* address = PageControl<CKXStatic>(dialog, kIdTargetPrimary);
                            return address && !address->GetWindowText().empty();
                        },
                        5000));
                }
                // The leverage page, when its course and base lists have come (their requests
                // may wait for the pacing of the previous opening's).
                if (page == 6011) {
                    ASSERT_TRUE(kxtest::PumpUntil(
                        [&] {
                            auto* cuts = PageControl<QComboBox>(dialog, kIdLeverageLossCut);
                            auto* ratio = PageControl<CKXGrid>(dialog, kIdLeverageRatioGrid);
                            return cuts && ratio && cuts->count() > 0 &&
                                   !ratio->GetCellValue(1, 1).empty();
                        },
                        5000));
                }
                Settle(400);
                kxtest::KeepPicture(dialog.grab().toImage(), picture);
                QWidget* shown = Page(dialog);
                ASSERT_NE(nullptr, shown);
                const QRect frame = DialogControl(dialog, kPageFrame)->rect();
                const std::vector<std::string> faults = LayoutFaults(*shown, frame, page);
                EXPECT_TRUE(faults.empty()) << kxtest::JoinedFaults(faults);
                // Grown for its grids, the dialog still fits the screen's work area.
                const QRect area = dialog.screen()->availableGeometry();
                EXPECT_LE(dialog.frameGeometry().width(), area.width());
                EXPECT_LE(dialog.frameGeometry().height(), area.height());
                if (page != 6007) {
                    ClickButton(dialog, 2);
                    return;
                }
                // The confirmation-code dialog, as the code button opens it over the page.
                bool opened = false;
                runner_.then([&](QDialog& code) {
                    opened = true;
                    code.show();
                    kxtest::PumpUntil([&] { return code.isVisible(); }, 2000);
                    Settle(50);
                    kxtest::KeepPicture(code.grab().toImage(), picture + "_code");
                    const std::vector<std::string> codeFaults = LayoutFaults(code, code.rect());
                    EXPECT_TRUE(codeFaults.empty())
                        << "code dialog" << kxtest::JoinedFaults(codeFaults);
                    return 2;
                });
                auto* grid = PageControl<CKXGrid>(dialog, 8005);
                grid->SetCellValue(2, 1, "layout@example.invalid");
                grid->SetCellValue(3, 1, "layout@example.invalid");
                ClickButton(dialog, 1002);
                EXPECT_TRUE(opened);
                ClickButton(dialog, 1003);
            });
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPage, SetupLayoutTest, ::testing::ValuesIn(kPages),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return "Page" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace setuptest::layout
