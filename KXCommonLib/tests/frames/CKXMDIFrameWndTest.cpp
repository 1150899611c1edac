/*
 * Checks how the main frame opens, places, reuses and refuses numbered screens and dialogs, and
 * what it publishes while it lives. A table first runs the placement rule on bare flags; the
 * fixture tests then drive a real CKXMDIFrameWnd and read the outcome from the child frame, the
 * screen manager and the calls the form recorded. Message boxes and modal dialogs go to scripted
 * runners that the tests inspect afterwards. The screen manager and the link store are reached
 * through global functions, so SetUp clears saved settings and TearDown deletes the frames still
 * open.
 */
#include "KXCommonLib/frames/CKXMDIFrameWnd.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "KXCommonLib/frames/CKXDialogWnd.h"
#include "KXCommonLib/frames/CKXMDIChildWnd.h"
#include "KXCommonLib/link/CDataLinkManager.h"
#include "KXCommonLib/screens/CScreenManager.h"
#include "forms/CKXFormViewTestSupport.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MdiClient.h"
#include "platform/ui/MessageBox.h"

using formtest::CallsOf;

namespace {

TEST(ScreenPlacementTest, InsideOrOutsideByTheRule) {
    struct Case {
        bool floatable, outbound, wasOutside, fromLayout, layoutOutside;
        ScreenPlacement expected;
        const char* why;
    };
    const ScreenPlacement inside{};
    // Differs from the floated result {true, true, false} in the last value alone, so a floatable
    // screen that comes inside is told from a floating one by that value.
    const ScreenPlacement insideViaDesktop{true, true, true};
    // The rows fix the precedence: the outbound flag beats the layout, and the layout beats the
    // remembered position. For example, floatable with wasOutside gives {true, true, false}, but
    // adding fromLayout with layoutOutside false brings it back inside.
    const Case cases[] = {
        {false, false, false, false, false, inside, "plain screen"},
        {false, false, true, false, false, inside, "ISOUT alone does not float a plain screen"},
        {true, false, false, false, false, insideViaDesktop, "a floatable screen keeps its button"},
        {true, false, true, false, false, {true, true, false}, "floated last time"},
        {true, false, true, true, false, insideViaDesktop, "the layout says inside"},
        {true, false, true, true, true, {true, true, false}, "the layout says outside"},
        {false, false, false, true, true, {true, true, false}, "a plain screen a layout floats"},
        {false, false, false, true, false, inside, "a plain screen a layout keeps inside"},
        {false, true, false, false, false, {true, false, false}, "outbound flag, plain screen"},
        {true, true, false, false, false, {true, true, false}, "outbound flag, floatable screen"},
        {true, true, true, true, false, {true, true, false}, "the outbound flag wins"},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the streamed
    // text names the row that failed.
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseScreenPlacement(c.floatable, c.outbound, c.wasOutside, c.fromLayout,
                                        c.layoutOutside),
                  c.expected)
            << c.why;
    }
}

class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test starts without the per-screen settings earlier screens saved.
        const std::filesystem::path user =
            std::filesystem::path(formtest::UseTestInstall().path()) / "User" / "tester";
        // Without this, an ISOUT value written by one test would decide where a later test's
        // screen opens.
        std::filesystem::remove_all(user);
        std::filesystem::create_directories(user);
        // The user name is given here, before the frame exists; the rest of the fixture calls
        // ScreenManager() without one. It matches the directory cleared above.
        ScreenManager("tester");
        frame = std::make_unique<CKXMDIFrameWnd>();
        frame->resize(1000, 700);
        frame->show();
    }

    void TearDown() override {
        // Floating frames have no parent to take them along.
        const std::vector<CKXMDIChildWnd*> open = ScreenManager()->GetOpenFrames();
        // Walks a local copy of the list, so the loop stays valid even if a child leaves the
        // manager's list while it is deleted.
        for (CKXMDIChildWnd* child : open)
            delete child;
        // The main frame goes after its children and while the pump and the scripted runners are
        // still alive. After a test that already reset it, this does nothing.
        frame.reset();
    }

    // Asks for index 0, 1, 2 and so on until the manager returns null, so the first free index is
    // the count: with two frames open, 0 and 1 answer and 2 ends the loop.
    int OpenFramesOf(const std::string& screenNo) {
        int count = 0;
        while (ScreenManager()->GetChildFrm(screenNo, count))
            ++count;
        return count;
    }

    // Declaration order matters: members are destroyed in reverse, so the pump outlives the others
    // and each scoped runner ends before the scripted one it refers to.
    platform::QtMessagePump pump;
    platform::ui::ScriptedMessageBoxRunner boxes;
    platform::ui::ScopedMessageBoxRunner useBoxes{boxes};
    platform::ui::ScriptedModalRunner runner;
    platform::ui::ScopedModalRunner useRunner{runner};
    std::unique_ptr<CKXMDIFrameWnd> frame;
};

TEST_F(MainFrameTest, ScreenOpensInsideRegisteredAndTold) {
    CKXMDIChildWnd* child = frame->CreateScreen("9914", "");
    ASSERT_NE(child, nullptr);
    EXPECT_FALSE(child->isFloating());
    EXPECT_EQ(child->mdiClient(), frame->GetMdiClient());
    EXPECT_TRUE(child->isVisible());
    EXPECT_EQ(ScreenManager()->FindOnlyOneScreen("9914"), child);
    ASSERT_NE(child->GetForm(), nullptr);
    EXPECT_TRUE(child->GetForm()->IsOpened());
    EXPECT_TRUE(CallsOf(child->GetForm()).contains("OnOpenScreenAfter"));
    // A screen that is not single-instance opens again.
    EXPECT_NE(frame->CreateScreen("9914", ""), child);
    EXPECT_EQ(OpenFramesOf("9914"), 2);
}

TEST_F(MainFrameTest, SingleInstanceScreenPassesItsParameterOn) {
    CKXMDIChildWnd* child = frame->CreateScreen("9911", "");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(frame->CreateScreen("9911", "LINK_AGAIN"), child);
    // An empty parameter still finds the open screen but must leave no link event, which the exact
    // list at the end of the test proves.
    EXPECT_EQ(frame->CreateScreen("9911", ""), child);
    const std::string number = "9911";
    const std::string parameter = "LINK_ACTIVE";
    // The message carries bare character pointers, so the strings are named locals that outlive
    // the call. The checks right after it need the handler to have finished when the send returns.
    platform::SendWindowMessage(frame->handle(), kActiveScreenMessage,
                                reinterpret_cast<platform::WParam>(number.c_str()),
                                reinterpret_cast<platform::LParam>(parameter.c_str()));
    EXPECT_EQ(OpenFramesOf("9911"), 1);
    const QStringList calls = CallsOf(child->GetForm());
    EXPECT_EQ(calls.filter("OnLinkDataEvent"),
              (QStringList{"OnLinkDataEvent:LINK_AGAIN", "OnLinkDataEvent:LINK_ACTIVE"}));
}

TEST_F(MainFrameTest, ActivatingAScreenThatIsNotOpenOpensIt) {
    frame->OnActiveScreen("9914", "");
    EXPECT_EQ(OpenFramesOf("9914"), 1);
}

TEST_F(MainFrameTest, BackgroundScreenStaysHiddenAndUnregistered) {
    // The test owns this frame because it is not registered: TearDown deletes only what
    // GetOpenFrames lists.
    std::unique_ptr<CKXMDIChildWnd> child(frame->CreateScreen("9913", ""));
    ASSERT_NE(child, nullptr);
    EXPECT_FALSE(child->isVisible());
    EXPECT_EQ(ScreenManager()->FindOnlyOneScreen("9913"), nullptr);
    ASSERT_NE(child->GetForm(), nullptr);
    EXPECT_FALSE(CallsOf(child->GetForm()).contains("OnOpenScreenAfter"));
}

TEST_F(MainFrameTest, OutboundFlagOpensTheNextScreenOutsideOnce) {
    // The flag sits in the link store, not in the call. The first CreateScreen uses it up, which
    // is why the second one below, with the same arguments, comes inside.
    DataLinkManager()->SetLinkDataItem(0, "OUTBOUND_FLAG", "1", 1, 0);
    CKXMDIChildWnd* outside = frame->CreateScreen("9914", "");
    ASSERT_NE(outside, nullptr);
    EXPECT_TRUE(outside->isFloating());
    EXPECT_TRUE(outside->IsDesktopMode());
    EXPECT_FALSE(outside->IsDesktopButton());
    CKXMDIChildWnd* inside = frame->CreateScreen("9914", "");
    ASSERT_NE(inside, nullptr);
    EXPECT_FALSE(inside->isFloating());
    EXPECT_FALSE(inside->IsDesktopMode());
}

TEST_F(MainFrameTest, FloatableScreenComesInsideWithItsDesktopButton) {
    CKXMDIChildWnd* child = frame->CreateScreen("9912", "");
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->IsDesktopButton());
    EXPECT_FALSE(child->IsDesktopMode());
    EXPECT_FALSE(child->isFloating());
}

TEST_F(MainFrameTest, FloatableScreenThatWasOutsideOpensOutsideUnlessItsLayoutSaysInside) {
    // Must be written before the screen is created, since the saved position is what sends this
    // one outside.
    platform::IniFile(CKXMDIChildWnd::ScreenIniPath("tester", "9912"))
        .WriteString("POS", "ISOUT", "1");
    CKXMDIChildWnd* outside = frame->CreateScreen("9912", "");
    ASSERT_NE(outside, nullptr);
    EXPECT_TRUE(outside->isFloating());
    EXPECT_TRUE(outside->IsDesktopMode());
    EXPECT_TRUE(outside->IsDesktopButton());

    tagSCREENINFOITEM item;
    item.key = "01";
    item.screenNo = "9912";
    item.rect = {10, 10, 210, 110};
    item.status = 1;
    item.active = 1;
    item.outside = 0;
    item.iniPath = formtest::UseTestInstall().path() + "/layout.ini";
    // ISOUT is still 1 here, so only the layout item's outside = 0 can bring this second frame
    // inside.
    CKXMDIChildWnd* inside = frame->CreateScreen("9912", "", true, &item);
    ASSERT_NE(inside, nullptr);
    EXPECT_FALSE(inside->isFloating());
    EXPECT_FALSE(inside->IsDesktopMode());
}

TEST_F(MainFrameTest, UnknownOrBrokenScreensOpenNothing) {
    EXPECT_EQ(frame->CreateScreen("0001", ""), nullptr);
    // An unknown number fails silently, while 9998 below fails with one box naming its library.
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(frame->CreateScreen("9998", ""), nullptr);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.shown()[0].request.text.find("Scr9998.so"), std::string::npos);
    ASSERT_NE(boxes.shown()[0].request.owner.data(), nullptr);
    // Comparing the owner's top-level window accepts any widget within the main frame as owner.
    EXPECT_EQ(boxes.shown()[0].request.owner->window(), frame.get());
    EXPECT_TRUE(ScreenManager()->GetOpenFrames().empty());
}

// A screen opening outside the main window whose library is missing: the box is centred over
// the main window, not over the new frame that was never placed (it stood at the screen's
// top-left corner).
TEST_F(MainFrameTest, AMissingLibraryOfAFloatingScreenIsReportedOverTheMainWindow) {
    DataLinkManager()->SetLinkDataItem(0, "OUTBOUND_FLAG", "1", 1, 0);
    EXPECT_EQ(frame->CreateScreen("9998", ""), nullptr);
    ASSERT_EQ(boxes.shown().size(), 1u);
    ASSERT_NE(boxes.shown()[0].request.owner.data(), nullptr);
    EXPECT_EQ(boxes.shown()[0].request.owner->window(), frame.get());
}

TEST_F(MainFrameTest, DialogScreenByNumberIsCentredModalWithTheFrameAsParent) {
    QWidget* parent = nullptr;
    bool plain = false;
    // Runs in place of the modal loop and notes what it needs while the dialog exists. The
    // starting values null and false make the test fail if no dialog is run.
    runner.then([&](QDialog& dialog) {
        parent = dialog.parentWidget();
        plain = dynamic_cast<CKXDialogWndEx*>(&dialog) == nullptr;
        return 1;
    });
    const std::string number = "9906";
    const std::string parameter = "x";
    platform::SendWindowMessage(frame->handle(), kOpenDialogMessage,
                                reinterpret_cast<platform::WParam>(number.c_str()),
                                reinterpret_cast<platform::LParam>(parameter.c_str()));
    EXPECT_EQ(runner.titles(), std::vector<std::string>{"Dialog"});
    EXPECT_EQ(parent, frame.get());
    EXPECT_TRUE(plain);
    // Unknown numbers open nothing.
    frame->OpenDialog("0001", "");
    EXPECT_EQ(runner.titles().size(), 1u);
}

TEST_F(MainFrameTest, RecoveryNoticeShowsOnceAndNotDuringARelogin) {
    int shown = 0;
    runner.then([&](QDialog& dialog) {
        ++shown;
        EXPECT_EQ(frame->GetCommErrorDlg(), &dialog);
        // A second stop while it is shown does nothing.
        platform::SendWindowMessage(frame->handle(), kRealServiceStopMessage, 0, 0);
        frame->EndCommErrorDlg();
        return 1;
    });
    platform::SendWindowMessage(frame->handle(), kRealServiceStopMessage, 0, 0);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(frame->GetCommErrorDlg(), nullptr);

    frame->SetReloginInProgress(true);
    frame->OnRealServiceStop();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(runner.titles().size(), 1u);
}

TEST_F(MainFrameTest, FrameIsTheBridgesMainFrameWhileItLives) {
    EXPECT_EQ(CVodavoZeverWnd::GetMainFrame().window, frame->handle());
    // Compares addresses: the bridge must point at the frame's own price table, not at a copy.
    EXPECT_EQ(CVodavoZeverWnd::GetMainFrame().priceTable, &frame->GetPriceInfoTable());
    frame->SetReloginMessage("x");
    EXPECT_EQ(*CVodavoZeverWnd::GetMainFrame().reloginText, "x");
    EXPECT_EQ(KXMainFrame(), frame.get());
    // Destroyed early, so the checks below see what the frame's destruction leaves behind: a zero
    // window handle and no main frame.
    frame.reset();
    EXPECT_EQ(CVodavoZeverWnd::GetMainFrame().window, 0u);
    EXPECT_EQ(KXMainFrame(), nullptr);
}

}  // namespace
