#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "AddinClientRunner.h"
#include "FrameBrokerFixture.h"
#include "KXBizManager/addin/CCommManager.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "MainFrameTestSupport.h"
#include "frame/ShellMessages.h"
#include "kxtest/BrokerSession.h"
#include "kxtest/SimBroker.h"
#include "kxtest/TempDir.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/QtMessagePump.h"
#include "relogin/Launcher.h"
#include "relogin/OpenDialogs.h"

namespace {

class ReloginTest : public shelltest::FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        frame->closeInitProgress = [this] {
            events.push_back("close-progress:" + std::to_string(exits));
        };
    }
    void Post(platform::WParam wParam, platform::LParam lParam) {
        platform::PostWindowMessage(frame->handle(), WM_KX_RELOGIN, wParam, lParam);
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& shown : boxes.shown())
            texts.push_back(shown.request.text);
        return texts;
    }

    int launches = 0;
    bool launchResult = true;
    ScopedLauncherStarter starter{[this] {
        ++launches;
        return launchResult;
    }};
    std::vector<std::string> events;
};

TEST_F(ReloginTest, TwoRequestsShowOneMessageThenTheLauncherAndTheExit) {
    frame->SetReloginText("別の場所でログインされました。");
    Post(1, 1);
    Post(1, 1);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return exits == 1; }, 5000));
    EXPECT_EQ(Texts(), std::vector<std::string>{"別の場所でログインされました。"});
    EXPECT_EQ(launches, 1);
    EXPECT_TRUE(frame->IsRestartRequested());
    EXPECT_TRUE(frame->IsReloginHandling());
    EXPECT_TRUE(frame->IsTornDown());
}

TEST_F(ReloginTest, DisconnectionTextAndNoLauncherByTheArguments) {
    struct Case {
        platform::WParam wParam;
        platform::LParam lParam;
        const char* text;
        int launches;
    };
    const Case cases[] = {{0, 1, CMainFrame::kDisconnectedText, 1},
                          {1, 0, "メンテナンス中です。", 0}};
    for (const Case& c : cases) {
        MakeFrame();
        launches = 0;
        frame->SetReloginText("メンテナンス中です。");
        frame->OnRelogin(c.wParam, c.lParam);
        ASSERT_TRUE(kxtest::PumpUntil([&] { return exits == 1; }, 5000)) << c.text;
        ASSERT_FALSE(boxes.shown().empty());
        EXPECT_EQ(boxes.shown().back().request.text, c.text);
        EXPECT_EQ(launches, c.launches) << c.text;
    }
}

// The agent's re-login request while logged in, twice: one message, one launcher start.
TEST_F(ReloginTest, LossOfTheAgentStartsTheReloginOnce) {
    EXPECT_EQ(frame->ReloginWindow(), frame->handle());
    frame->SetLoggedIn(true);
    frame->onReloginRequired(nullptr, kxl::ErrorInfo());
    frame->onReloginRequired(nullptr, kxl::ErrorInfo());
    ASSERT_TRUE(kxtest::PumpUntil([&] { return exits == 1; }, 5000));
    EXPECT_EQ(Texts(), std::vector<std::string>{CMainFrame::kDisconnectedText});
    EXPECT_EQ(launches, 1);
}

TEST_F(ReloginTest, WaitsForOpenDialogsThenClosesTheProgressAndExits) {
    QDialog open;
    open.setModal(true);
    open.show();
    ASSERT_TRUE(IsAnyDialogVisible());
    frame->OnRelogin(0, 1);
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(launches, 0);
    // Still waiting after a check or two.
    kxtest::PumpUntil([] { return false; }, 1500);
    EXPECT_EQ(exits, 0);
    EXPECT_TRUE(events.empty());

    open.hide();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return exits == 1; }, 5000));
    EXPECT_EQ(launches, 1);
    EXPECT_EQ(events, std::vector<std::string>{"close-progress:0"});
}

// A login lost during the start-up load: the progress dialog does not hold the exit, it is
// closed first.
TEST_F(ReloginTest, StartupProgressIsClosedNotWaitedFor) {
    QDialog progress;
    progress.show();
    frame->isStartupProgress = [&](const QDialog* dialog) { return dialog == &progress; };
    frame->closeInitProgress = [&] {
        events.push_back("close-progress:" + std::to_string(exits));
        progress.hide();
    };
    frame->OnRelogin(0, 0);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return exits == 1; }, 5000));
    EXPECT_EQ(events, std::vector<std::string>{"close-progress:0"});
    EXPECT_EQ(launches, 0);
}

TEST_F(ReloginTest, LauncherThatCannotStartIsReportedAndTheProgramStillEnds) {
    launchResult = false;
    frame->OnRelogin(0, 1);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return exits == 1; }, 5000));
    EXPECT_EQ(Texts(), (std::vector<std::string>{CMainFrame::kDisconnectedText,
                                                 kLauncherRestartFailedText}));
}

// The launcher is started by its path and an argument vector: no shell splits the blank in its
// name, and it gets no arguments.
TEST(LauncherTest, StartedWithAnArgumentVectorInTheInstallFolder) {
    namespace fs = std::filesystem;
    kxtest::TempDir dir;
    const fs::path folder = fs::path(dir.path()) / "install folder";
    fs::create_directories(folder);
    const fs::path report = folder / "report.txt";
    const fs::path launcher = folder / kLauncherFileName;
    std::ofstream(launcher)
        << "#!/bin/sh\necho \"$# $(pwd)\" > report.tmp && mv report.tmp report.txt\n";
    fs::permissions(launcher, fs::perms::owner_all);
    platform::SetAppPathForTesting(folder.string());
    ASSERT_TRUE(StartLauncherProcess());
    ASSERT_TRUE(kxtest::PumpUntil([&] { return fs::exists(report); }, 10000));
    std::string line;
    std::getline(std::ifstream(report), line);
    EXPECT_EQ(line, "0 " + folder.string());

    platform::SetAppPathForTesting((fs::path(dir.path()) / "nowhere").string());
    EXPECT_FALSE(StartLauncherProcess());
}

}  // namespace

namespace {

// Against the simulated broker: the frame brings communication up, its business-date request
// leaves through the bridge, and the loss of the login stops communication, tells the user
// once, starts the launcher and ends; the teardown releases the stack.
class ReloginBrokerTest : public shelltest::FrameBrokerTest {};

TEST_F(ReloginBrokerTest, CommunicationUpThenTheLossOfTheLoginEndsTheProgram) {
    frame = std::make_unique<CMainFrame>();
    frame->quitApplication = [this] { ++exits; };
    ASSERT_TRUE(frame->Create(true));
    ASSERT_TRUE(VodavoZeverWnd()->IsCommInitialized());

    frame->StartBusinessDateTimer();
    ASSERT_TRUE(frame->BusinessDateTimer().isRunning());
    // One tick of the timer, as the message queue delivers it.
    platform::SendWindowMessage(frame->handle(), platform::kTimerMessage,
                                frame->BusinessDateTimer().id(), 0);
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] { return !broker->Requests("util/GetCurrentFrontDate").empty(); }, 10000));

    frame->SetLoggedIn(true);
    frame->onReloginRequired(nullptr, kxl::ErrorInfo());
    ASSERT_TRUE(kxtest::PumpUntil([&] { return exits == 1; }, 10000));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].request.text, CMainFrame::kDisconnectedText);
    EXPECT_EQ(launches, 1);
    EXPECT_FALSE(VodavoZeverWnd()->IsCommInitialized());
    EXPECT_FALSE(frame->BusinessDateTimer().isRunning()) << "the re-login stops the timer";
}

// The order-message pop-up a notice opened is a modeless window: when the broker ends the
// session it does not hold the exit, the launcher starts at once and the pop-up closes with the
// frame.
TEST_F(ReloginBrokerTest, OrderMessagePopupNeitherHoldsTheExitNorOutlivesTheFrame) {
    namespace fs = std::filesystem;
    fs::create_symlink(fs::path(KX_DIST_DIR) / CMainFrame::kBusinessLibraryFile,
                       fs::path(platform::GetAppPath()) / CMainFrame::kBusinessLibraryFile);
    frame = std::make_unique<CMainFrame>();
    frame->quitApplication = [this] { ++exits; };
    ASSERT_TRUE(frame->Create(true));
    ASSERT_NO_FATAL_FAILURE(kxtest::LogIn());
    frame->SetLoggedIn(true);
    frame->OnPostStartupSetup();
    ASSERT_TRUE(frame->HasBusinessLibrary());

    // With the order-acceptance screens off, an order notice shows the pop-up. The push channel
    // comes up a while after the login, so the notice is sent until it arrives.
    LoginInfoManager()->SetOrderAcceptNotUse(true);
    const auto popupShown = [] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(window) && window->isVisible())
                return true;
        return false;
    };
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] {
            if (popupShown())
                return true;
            EXPECT_NE("", broker->Admin("notify", R"({"loginId": "tr01", "name": "order",
                "notificationType": "ORDER_CREATED", "body": {"orderId": "4711",
                "productId": "SPOT_USD/JPY", "buySellType": "3",
                "timestamp": "2026/12/14 09:30:00"}})"));
            return kxtest::PumpUntil(popupShown, 200);
        },
        20000));

    std::string failure;
    ASSERT_NE("", broker->Admin("drop-session", R"({"loginId": "tr01"})", &failure)) << failure;
    ASSERT_TRUE(kxtest::PumpUntil([&] { return exits > 0; }, 3000));
    EXPECT_EQ(1, launches);
    EXPECT_EQ(1, exits);
    EXPECT_FALSE(popupShown());
}

// The add-in broker beside the frame: its channel in a private IPC folder, the add-in's side run
// as a process of its own, and no manager left for the next test.
class ReloginAddinTest : public shelltest::FrameBrokerTest {
protected:
    void SetUp() override {
        if (const char* value = std::getenv("XDG_RUNTIME_DIR"))
            runtime = value;
        ::setenv("XDG_RUNTIME_DIR", ipc.path().c_str(), 1);
        FrameBrokerTest::SetUp();
    }
    void TearDown() override {
        FrameBrokerTest::TearDown();
        kxtest::EndBrokerSession();
        if (runtime)
            ::setenv("XDG_RUNTIME_DIR", runtime->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }

    kxtest::TempDir ipc;
    std::optional<std::string> runtime;
};

// The add-in broker's own session is not kept alive once the login is lost: its keep-alive timer
// stops with the frame's (it once ran on while the program waited for the user's dialogs).
TEST_F(ReloginAddinTest, AddinBrokersKeepAliveStopsWithTheLogin) {
    frame = std::make_unique<CMainFrame>();
    frame->quitApplication = [this] { ++exits; };
    ASSERT_TRUE(frame->Create(true));
    ASSERT_NO_FATAL_FAILURE(kxtest::LogIn());
    frame->SetLoggedIn(true);
    CCommManager* addinBroker = CommManager();
    ASSERT_TRUE(addinBroker->IsServing());

    // The add-in registers: the broker logs its own session in and keeps it alive from then on.
    const std::string client = shelltest::RunAddinClient("register\nwait replies=1\n", ipc.path());
    ASSERT_NE(client.find("REPLY seq=1 status=OK"), std::string::npos) << client;
    ASSERT_TRUE(addinBroker->IsKeepingAlive());

    QDialog open;
    open.show();
    frame->onReloginRequired(nullptr, kxl::ErrorInfo());
    EXPECT_EQ(exits, 0) << "the exit waits for the open dialog";
    EXPECT_FALSE(addinBroker->IsKeepingAlive()) << "the add-in broker's keep-alive still runs";
    open.hide();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return exits == 1; }, 10000));
}

}  // namespace
