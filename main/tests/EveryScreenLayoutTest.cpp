// Every screen of the program's menu, opened in the running program against the simulated broker
// at every font size in both themes: each shown control lies inside its window and overlaps no
// sibling, and each text fits its control in the control's own font (kxtest/LayoutChecks.h, the
// checks of the settings pages). A font and theme change applied through the main window, as the
// display page's Apply sends it, leaves an open screen as a screen opened afterwards: the same
// controls at the same places, the buttons drawn in the same theme.
// With KX_SCREEN_PICTURES set to a folder the screens are kept there as PNG files.

#include "DisplayChangeChecks.h"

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
    {"2001", "OrderEntry", true},      {"3003", "WorkingOrders", true},
    {"3004", "Positions", true},       {"3005", "OrderInquiry", true},
    {"3006", "Executions", true},      {"3009", "CashHistory", true},
    {"3011", "DailyPrices", true},     {"3012", "ProductTerms", true},
    {"3014", "AccountInfo", true},     {"3015", "CommissionRank", true},
    {"3018", "TradingCalendar", true}, {"7001", "CustomerNotices", true},
    {"8002", "NewsList", true},        {"3002", "Chart", true},
};

class EveryScreenLayoutTest : public DisplayChangeTest,
                              public ::testing::WithParamInterface<ScreenCase> {
protected:
    void SetUp() override {
        DisplayChangeTest::SetUp();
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
    TestProgram program;
    ASSERT_NO_FATAL_FAILURE(StartProgram(program));
    CMainFrame* main = program.app.GetMainFrame();
    ASSERT_NE(nullptr, main);
    ASSERT_EQ(FontManager()->GetCount(), 4);

    CKXMDIChildWnd* open = OpenLoaded(screen.screenNo);
    ASSERT_NE(nullptr, open) << ::testing::PrintToString(Boxes());
    DisplayChangeCheck check;
    check.picturePrefix = "screen_";
    check.name = screen.name;
    check.fits = screen.fits;
    check.reopen = [&] { return OpenLoaded(screen.screenNo); };
    // A screen with a font-size button of its own keeps its own size.
    check.checkFresh = [](CKXMDIChildWnd& fresh, int font) {
        if (!fresh.IsFontSizeButton()) {
            EXPECT_EQ(font, fresh.GetForm()->GetFontEntry());
        }
    };
    CheckEveryDisplay(*main, open, check);
    ApplyDisplay(*main, 0, CKXFormView::kDesignFontEntry);
    EndProgram(program);
}

INSTANTIATE_TEST_SUITE_P(Menu, EveryScreenLayoutTest, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace programtest
