// The start-up window with the user's input and the run's reports as they arrive from the worker:
// the drag band, the picture buttons, the run's reports, retries and proxy changes during a run,
// exit during a run, and real update runs that cannot reach their server.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QProgressBar>
#include <QRadioButton>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "KXButtonS.h"
#include "KXDodivIdDlg.h"
#include "ProxyDlg.h"
#include "kxtest/FunctionRef.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "kxtest/WindowInput.h"
#include "platform/core/ProxySettings.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"

namespace {

constexpr int kWindowDeadlineMs = 15000;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A run that takes its time like a slow download: it reports progress and returns once a cancel
// is requested (false) or after the given number of steps (the result).
bool SlowRun(CKXDodivIdDlg& dialog, int steps, bool result) {
    dialog.OnInternetStatus(kStatusConnecting);
    for (int step = 0; step < steps; ++step) {
        if (dialog.IsCancelRequested())
            return false;
        dialog.OnProgress(static_cast<uint64_t>(step), true, 1000);
        std::this_thread::sleep_for(milliseconds(5));
    }
    return result;
}

// A message box runner that hands each box to the test while it is up.
class CallbackBoxRunner final : public platform::ui::MessageBoxRunner {
public:
    std::function<int32_t(const platform::ui::MessageBoxRequest&)> onShow;
    int32_t run(const platform::ui::MessageBoxRequest& request) override {
        return onShow ? onShow(request) : platform::ui::kIdOkButton;
    }
};

int Count(const std::vector<std::string>& texts, const std::string& text) {
    return static_cast<int>(std::count(texts.begin(), texts.end(), text));
}

class LauncherWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        kxtest::WriteFile(install.file("Config/System.ini"), "[VERSION]\nDOWNLOAD=1\n");
        dialog.SetDelayMs(10);
        dialog.SetProgramStarter([this](const std::string& program,
                                        const std::vector<std::string>& arguments,
                                        const std::string& folder) {
            started.push_back(program + "|" + arguments.at(0) + "|" + folder);
            return true;
        });
    }

    bool Ended() const { return !dialog.isVisible() && dialog.result() != 0; }
    void ShowAndWaitFor(kxtest::FunctionRef<bool()> done) {
        dialog.show();
        ASSERT_TRUE(kxtest::PumpUntil(done, kWindowDeadlineMs));
    }
    void Click(QWidget* button) { kxtest::MouseClick(button, button->rect().center()); }

    kxtest::TempDir install;
    platform::ui::ScriptedMessageBoxRunner boxes;
    platform::ui::ScopedMessageBoxRunner useBoxes{boxes};
    platform::ui::ScriptedModalRunner modals;
    platform::ui::ScopedModalRunner useModals{modals};
    std::vector<std::string> started;
    CKXDodivIdDlg dialog{install.path()};
};

TEST(LauncherProgressTest, PercentagesStayWithinTheBar) {
    struct Case {
        uint64_t received, total;
        int percent;
    };
    // A total of 0 used to divide by zero.
    for (const Case& c :
         {Case{0, 0, 0}, Case{500, 0, 0}, Case{0, 1000, 0}, Case{999, 1000, 99},
          Case{1000, 1000, 100}, Case{5000, 1000, 100}, Case{UINT64_MAX - 1, UINT64_MAX, 99},
          Case{UINT64_MAX / 2, UINT64_MAX, 49}})
        EXPECT_EQ(ProgressPercent(c.received, c.total), c.percent)
            << c.received << " of " << c.total;
}

// The connection text is for these codes only; the real runs of LauncherUpdateRunTest produce
// 12007 and 12029, the connect step's own failure (1) cannot be provoked from outside.
TEST(LauncherStatusTest, ConnectionFailureCodes) {
    for (int32_t code : {kNetErrorNameNotResolved, kNetErrorCannotConnect, kNetErrorConnectStep})
        EXPECT_TRUE(IsConnectionFailure(code)) << code;
    for (int32_t code :
         {0, kNetErrorTimeout, kNetErrorConnectionAborted, kNetErrorInvalidCertificate, 404, 2})
        EXPECT_FALSE(IsConnectionFailure(code)) << code;
}

TEST_F(LauncherWindowTest, TheWindowIsTheTemplatesAndItsPicturesAreLoaded) {
    EXPECT_EQ(dialog.size(), QSize(398, 180));
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(dialog.windowTitle(), "VARENDA DodivId");
    EXPECT_FALSE(dialog.windowIcon().isNull());
    EXPECT_EQ(dialog.BackgroundButton()->geometry(), QRect(0, 0, 398, 180));
    for (CKXButtonS* button : {dialog.ProxyButton(), dialog.RetryButton(), dialog.ExitButton()})
        EXPECT_EQ(button->size(), QSize(86, 20));
    EXPECT_TRUE(dialog.ProxyButton()->isHidden());
    EXPECT_FALSE(dialog.RetryButton()->isEnabled());
    EXPECT_FALSE(dialog.ExitButton()->isEnabled());
    // Every picture of the launcher is in the program.
    for (int id : {128, 130, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 148})
        EXPECT_FALSE(QImage(LauncherBitmapPath(id)).isNull()) << id;
}

// A press in the top 26 pixels moves the window, on any of its controls; a press below reaches
// the control under it.
TEST_F(LauncherWindowTest, OnlyTheTop26PixelsDragTheWindow) {
    int moves = 0;
    dialog.SetWindowMover([&moves](QWindow*) {
        ++moves;
        return true;
    });
    dialog.SetVersionRun([](CKXDodivIdDlg&) { return false; });
    ShowAndWaitFor([&] { return dialog.RetryButton()->isEnabled(); });
    for (int y : {0, 12, 25}) {
        kxtest::MousePress(&dialog, QPoint(200, y));
        kxtest::MouseRelease(&dialog, QPoint(200, y));
    }
    EXPECT_EQ(moves, 3);
    for (int y : {26, 40, 170}) {
        kxtest::MousePress(&dialog, QPoint(380, y));
        kxtest::MouseRelease(&dialog, QPoint(380, y));
    }
    EXPECT_EQ(moves, 3) << "presses below the band do not drag";
    // The exit button below the band takes its click.
    Click(dialog.ExitButton());
    EXPECT_EQ(moves, 3);
    EXPECT_TRUE(Ended());
    EXPECT_EQ(dialog.result(), platform::ui::kIdCancelButton);
}

TEST_F(LauncherWindowTest, EnterEscapeAndCloseDoNothingWhileARunWaits) {
    dialog.SetVersionRun([](CKXDodivIdDlg& d) { return SlowRun(d, 100000, false); });
    ShowAndWaitFor([&] { return dialog.IsRunning(); });
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
        kxtest::KeyClick(&dialog, key);
    dialog.close();
    kxtest::PumpUntil([] { return false; }, 50);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(started.empty());
}

// The worker's reports reach the window in order; a failed run with a report shows its message
// in a box and offers proxy, retry and exit. The connecting text shows once in the window's life,
// not again on a retry.
TEST_F(LauncherWindowTest, AReportedFailureIsShownAndTheConnectingTextShowsOnce) {
    std::atomic<int> runs{0};
    dialog.SetVersionRun([&runs](CKXDodivIdDlg& d) {
        ++runs;
        d.OnInternetStatus(kStatusConnecting);
        d.OnInternetStatus(kStatusConnected);
        d.ReportError(kMsgRequestFailed, 404);
        return false;
    });
    ShowAndWaitFor([&] { return dialog.RetryButton()->isEnabled(); });
    EXPECT_FALSE(dialog.ProxyButton()->isHidden());
    EXPECT_TRUE(dialog.ExitButton()->isEnabled());
    EXPECT_EQ(dialog.StatusLine()->text().toStdString(), kRunFailedText);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].request.text, VersionMessageText(kMsgRequestFailed));

    Click(dialog.RetryButton());
    EXPECT_FALSE(dialog.RetryButton()->isEnabled());
    ASSERT_TRUE(kxtest::PumpUntil([&] { return runs == 2 && dialog.RetryButton()->isEnabled(); },
                                  kWindowDeadlineMs));
    const std::vector<std::string>& history = dialog.StatusHistory();
    EXPECT_EQ(Count(history, VersionMessageText(kMsgConnecting)), 1);
    EXPECT_EQ(Count(history, VersionMessageText(kMsgConnected)), 0)
        << "only the first connection status of the window's life shows";
    EXPECT_EQ(Count(history, kRetryText), 1);
    EXPECT_EQ(boxes.shown().size(), 2u);
}

// A run that fails without a report after one that reported shows no stale message.
TEST_F(LauncherWindowTest, AnEarlierRunsReportIsNotShownAgain) {
    std::atomic<int> runs{0};
    dialog.SetVersionRun([&runs](CKXDodivIdDlg& d) {
        if (++runs == 1)
            d.ReportError(kMsgConnectFailed, 12029);
        return false;
    });
    ShowAndWaitFor([&] { return dialog.RetryButton()->isEnabled(); });
    Click(dialog.RetryButton());
    ASSERT_TRUE(kxtest::PumpUntil([&] { return runs == 2 && dialog.RetryButton()->isEnabled(); },
                                  kWindowDeadlineMs));
    EXPECT_EQ(boxes.shown().size(), 1u);
}

// Exit during a slow run asks the run to stop; the window ends within two seconds.
TEST_F(LauncherWindowTest, ExitDuringASlowRunEndsTheWindowWithinTwoSeconds) {
    std::atomic<int> runs{0};
    dialog.SetVersionRun(
        [&runs](CKXDodivIdDlg& d) { return ++runs == 1 ? false : SlowRun(d, 100000, true); });
    ShowAndWaitFor([&] { return dialog.RetryButton()->isEnabled(); });
    // A proxy change starts a run that leaves exit usable.
    modals.then([](QDialog& proxy) {
        static_cast<CProxyDlg&>(proxy).endDialog(platform::ui::kIdOkButton);
        return platform::ui::kIdOkButton;
    });
    Click(dialog.ProxyButton());
    ASSERT_TRUE(kxtest::PumpUntil([&] { return runs == 2; }, kWindowDeadlineMs));
    ASSERT_TRUE(dialog.ExitButton()->isEnabled());
    const Clock::time_point clicked = Clock::now();
    Click(dialog.ExitButton());
    ASSERT_TRUE(kxtest::PumpUntil([&] { return Ended(); }, kWindowDeadlineMs));
    EXPECT_LT(Clock::now() - clicked, milliseconds(2000));
    EXPECT_EQ(dialog.result(), platform::ui::kIdCancelButton);
    EXPECT_EQ(dialog.StatusLine()->text().toStdString(), VersionMessageText(kMsgCancelled));
    EXPECT_TRUE(started.empty());
}

// While the worker waits for a notice to be closed, the window takes the user's input; a proxy
// change then cancels the run and the next run starts after its report. (The window used to
// wait for the worker while the worker waited for the window.)
TEST_F(LauncherWindowTest, TheWindowNeverWaitsForAWaitingWorker) {
    std::atomic<int> runs{0};
    std::atomic<bool> noticeClosed{false};
    dialog.SetVersionRun([&](CKXDodivIdDlg& d) {
        const int run = ++runs;
        if (run == 1)
            return false;
        if (run == 2) {
            d.ShowNotice(NoticeKind::ProgramRunning, "", std::string(kProgramRunningText));
            noticeClosed = true;
            return SlowRun(d, 100000, true);
        }
        return true;
    });
    ShowAndWaitFor([&] { return dialog.RetryButton()->isEnabled(); });
    // The notice's box: while it is up the user changes the proxy, which posts a retry; the box
    // is closed only after that.
    bool proxyChangedWhileNoticeUp = false;
    CallbackBoxRunner noticeBoxes;
    platform::ui::ScopedMessageBoxRunner useNoticeBoxes(noticeBoxes);
    noticeBoxes.onShow = [&](const platform::ui::MessageBoxRequest& request) {
        EXPECT_EQ(request.text, kProgramRunningText);
        modals.then([](QDialog& proxy) {
            auto& dlg = static_cast<CProxyDlg&>(proxy);
            dlg.control(kIdProxyUseRadio)->setFocus();
            static_cast<QRadioButton*>(dlg.control(kIdProxyNoneRadio))->setChecked(true);
            dlg.endDialog(platform::ui::kIdOkButton);
            return platform::ui::kIdOkButton;
        });
        Click(dialog.ProxyButton());
        proxyChangedWhileNoticeUp = true;
        return platform::ui::kIdOkButton;
    };
    Click(dialog.RetryButton());
    ASSERT_TRUE(kxtest::PumpUntil([&] { return Ended(); }, kWindowDeadlineMs));
    EXPECT_TRUE(proxyChangedWhileNoticeUp);
    EXPECT_TRUE(noticeClosed);
    EXPECT_EQ(runs.load(), 3) << "the cancelled run is followed by the retry";
    EXPECT_EQ(dialog.result(), platform::ui::kIdOkButton);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], install.file("Quorvex Zentiq") + "|/OK|" + install.path());
}

// The run's progress reaches the bar; a total of 0 leaves it at 0.
TEST_F(LauncherWindowTest, ProgressReachesTheBar) {
    std::atomic<bool> release{false};
    dialog.SetVersionRun([&release](CKXDodivIdDlg& d) {
        d.OnProgress(10, true, 0);
        d.OnProgress(420, true, 1000);
        d.OnProgress(430, false, 1000);  // not shown
        while (!release && !d.IsCancelRequested())
            std::this_thread::sleep_for(milliseconds(2));
        return false;
    });
    ShowAndWaitFor([&] { return dialog.ProgressBar()->value() == 42; });
    kxtest::PumpUntil([] { return false; }, 30);
    EXPECT_EQ(dialog.ProgressBar()->value(), 42);
    release = true;
}

}  // namespace
