// The screens within the user's reach in the running program against the simulated broker: the
// main window's screen area has no scroll bars, so every window opens inside it and shows its
// controls whole there, whatever the font size, the tab chosen or the window that opened it.
// With KX_SCREEN_PICTURES set to a folder the windows are kept there as PNG files.

#include "KXCommonLib/controls/CKXTabCtrl.h"
#include "ProgramBrokerFixture.h"
#include "kxtest/LayoutChecks.h"

namespace programtest::reach {
namespace {

// The order entry screen's confirm buttons, by tab (the streaming tab has none).
constexpr int32_t kConfirmButtons[] = {12017, 15270, 12020, 15127};

std::string Text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

class ScreensInReachTest : public ProgramBrokerTest {
protected:
    // Clicks the tab of the order entry screen as the pointer does.
    static void ClickTab(CKXFormView& host, int32_t tab) {
        auto* tabs = host.findChild<CKXTabCtrl*>();
        ASSERT_NE(nullptr, tabs);
        platform::ui::Rect r;
        ASSERT_TRUE(tabs->GetTabRect(tab, r));
        kxtest::MouseClick(tabs, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        kxtest::PumpUntil([] { return false; }, 50);
    }
    // The shown control of the id (another tab's form may have one of the same id).
    static QWidget* ShownControl(QWidget& form, int32_t id) {
        for (QWidget* child : form.findChildren<QWidget*>()) {
            if (platform::ui::ControlIdOf(child) == id && child->isVisible())
                return child;
        }
        return nullptr;
    }
    // The frame lies inside the screen area and every control of its screen is seen whole.
    static void ExpectInReach(CKXMDIChildWnd& frame, platform::ui::MdiClient& client) {
        EXPECT_TRUE(client.rect().contains(frame.geometry()))
            << "frame at " << Text(frame.geometry()) << " in the " << Text(client.rect())
            << " screen area";
        const std::vector<std::string> hidden = kxtest::OutOfSight(*frame.GetForm(), client);
        EXPECT_TRUE(hidden.empty()) << kxtest::JoinedFaults(hidden);
    }
};

// Guards the forms first shown by a tab switch at a font other than the design one: they were
// sized at their design size while their controls stood at the font's, so only the top-left of
// the form showed and 確認 could not be reached.
TEST_F(ScreensInReachTest, TheOrderEntryScreenShowsEachFormWholeThroughEveryTabSwitch) {
    InitProgress progress;
    CKXMainApp app({"/OK"});
    bool loaded = false;
    bool ended = false;
    ASSERT_NO_FATAL_FAILURE(StartProgram(app, progress, loaded, ended));
    CMainFrame* main = app.GetMainFrame();
    platform::ui::MdiClient* client = main->GetMdiClient();
    ASSERT_NE(nullptr, client);
    ASSERT_EQ(FontManager()->GetCount(), 4);
    for (const int theme : {0, 1}) {
        for (int font = 0; font < FontManager()->GetCount(); ++font) {
            ApplyDisplay(*main, theme, font);
            CKXMDIChildWnd* frame = OpenLoaded("2001");
            ASSERT_NE(nullptr, frame);
            CKXFormView* host = frame->GetForm();
            for (const int32_t tab : {1, 0, 2, 3, 4, 0, 3, 1}) {
                const std::string label = "reach_order_font" + std::to_string(font) + "_theme" +
                                          std::to_string(theme) + "_tab" + std::to_string(tab);
                SCOPED_TRACE(label);
                ASSERT_NO_FATAL_FAILURE(ClickTab(*host, tab));
                kxtest::KeepPicture(frame->grab().toImage(), label);
                const std::vector<std::string> faults = kxtest::LayoutFaults(*host, host->rect());
                EXPECT_TRUE(faults.empty()) << kxtest::JoinedFaults(faults);
                ExpectInReach(*frame, *client);
                if (tab < 4) {
                    EXPECT_TRUE(ShownControl(*host, kConfirmButtons[tab]) != nullptr)
                        << "no 確認 shown";
                }
            }
            CloseScreen(frame);
        }
    }
    ApplyDisplay(*main, 0, CKXFormView::kDesignFontEntry);
    main->ExitProgram();
    EXPECT_TRUE(ended);
    EXPECT_EQ(app.ExitInstance(), 0);
}

}  // namespace
}  // namespace programtest::reach
