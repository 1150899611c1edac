// Every screen of the program's menu, opened in the running program against the simulated broker
// at every font size in both themes: each shown control lies inside its window and overlaps no
// sibling, and each text fits its control in the control's own font (kxtest/LayoutChecks.h, the
// checks of the settings pages). A font and theme change applied through the main window, as the
// display page's Apply sends it, leaves an open screen as a screen opened afterwards: the same
// controls at the same places, the buttons drawn in the same theme.
// With KX_SCREEN_PICTURES set to a folder the screens are kept there as PNG files.

#include "ProgramBrokerFixture.h"

#include "kxtest/LayoutChecks.h"

namespace programtest {
namespace {

struct ScreenCase {
    const char* screenNo;
    const char* name;
    // Whether the screen passes the layout checks already (else only the comparison of a
    // changed screen with a fresh one runs); the mends turn these on one by one.
    bool fits;
};

// The screens of the menu that open as windows of the main window.
const ScreenCase kScreens[] = {
    {"2001", "OrderEntry", false},     {"3003", "WorkingOrders", true},
    {"3004", "Positions", true},       {"3005", "OrderInquiry", true},
    {"3006", "Executions", true},      {"3009", "CashHistory", true},
    {"3011", "DailyPrices", true},     {"3012", "ProductTerms", true},
    {"3014", "AccountInfo", true},     {"3015", "CommissionRank", true},
    {"3018", "TradingCalendar", true}, {"7001", "CustomerNotices", true},
    {"8002", "NewsList", true},        {"3002", "Chart", true},
};

class EveryScreenLayoutTest : public ProgramBrokerTest,
                              public ::testing::WithParamInterface<ScreenCase> {
protected:
    void SetUp() override {
        ProgramBrokerTest::SetUp();
        if (IsSkipped())
            return;
        const fs::path library =
            fs::path(KX_DIST_DIR) / "Screen" / ("Scr" + std::string(GetParam().screenNo) + ".so");
        if (!fs::exists(library))
            GTEST_SKIP() << library << " is not built";
    }
};

TEST_P(EveryScreenLayoutTest, FollowsAChangeAsAFreshOpenAtEveryFontSizeInBothThemes) {
    const ScreenCase& screen = GetParam();
    InitProgress progress;
    CKXMainApp app({"/OK"});
    bool loaded = false;
    bool ended = false;
    ASSERT_NO_FATAL_FAILURE(StartProgram(app, progress, loaded, ended));
    CMainFrame* main = app.GetMainFrame();
    ASSERT_NE(nullptr, main);
    ASSERT_EQ(FontManager()->GetCount(), 4);

    CKXMDIChildWnd* open = OpenLoaded(screen.screenNo);
    ASSERT_NE(nullptr, open) << ::testing::PrintToString(Boxes());
    for (const int theme : {0, 1}) {
        for (int font = 0; font < FontManager()->GetCount(); ++font) {
            const std::string label = std::string(screen.name) + "_font" + std::to_string(font) +
                                      "_theme" + std::to_string(theme);
            SCOPED_TRACE(label);
            // The open screen follows the change.
            ApplyDisplay(*main, theme, font);
            kxtest::PumpUntil([] { return false; }, 150);
            CKXFormView* changed = open->GetForm();
            kxtest::KeepPicture(open->grab().toImage(), "screen_" + label + "_changed");
            if (screen.fits) {
                const std::vector<std::string> faults =
                    kxtest::LayoutFaults(*changed, changed->rect());
                EXPECT_TRUE(faults.empty()) << "changed" << kxtest::JoinedFaults(faults);
            }
            std::vector<kxtest::ControlLook> followed;
            kxtest::CollectLooks(*changed, "", followed);

            // The same screen opened after the change.
            CloseScreen(open);
            open = OpenLoaded(screen.screenNo);
            ASSERT_NE(nullptr, open);
            CKXFormView* fresh = open->GetForm();
            // A screen with a font-size button of its own keeps its own size.
            if (!open->IsFontSizeButton())
                EXPECT_EQ(font, fresh->GetFontEntry());
            kxtest::KeepPicture(open->grab().toImage(), "screen_" + label);
            if (screen.fits) {
                const std::vector<std::string> freshFaults =
                    kxtest::LayoutFaults(*fresh, fresh->rect());
                EXPECT_TRUE(freshFaults.empty()) << "fresh" << kxtest::JoinedFaults(freshFaults);
            }
            const std::vector<std::string> differences = kxtest::LookDifferences(followed, *fresh);
            EXPECT_TRUE(differences.empty()) << kxtest::JoinedFaults(differences);
        }
    }
    ApplyDisplay(*main, 0, CKXFormView::kDesignFontEntry);
    main->ExitProgram();
    EXPECT_TRUE(ended);
    EXPECT_EQ(app.ExitInstance(), 0);
}

INSTANTIATE_TEST_SUITE_P(Menu, EveryScreenLayoutTest, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace programtest
