// The start-up window with its real update run against the update server (nginx serving a signed
// release on 127.0.0.1): what it starts after a run, what ends it, the texts of failures that
// never reach the server, and proxy changes and exit while a run is under way.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QLabel>
#include <QRadioButton>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "KXButtonS.h"
#include "KXDodivIdDlg.h"
#include "ProxyDlg.h"
#include "kxtest/TestApp.h"
#include "kxtest/WindowInput.h"
#include "platform/core/ProxySettings.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "update/UpdateFixture.h"

namespace {

using namespace launcher::update::test;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// An upper bound in milliseconds, so a run that hangs becomes a failed assertion; waits end as
// soon as their condition holds.
constexpr int kRunDeadlineMs = 30000;

// The header is also the serial, the version of both files and part of their contents, so
// Release("2") differs from Release("1") in every file. It must be numeric text, because std::stoi
// throws on anything else.
ReleaseSpec Release(const std::string& header) {
    ReleaseSpec spec;
    spec.header = header;
    spec.serial = std::stoi(header);
    spec.files = {
        {"/", "Quorvex Zentiq", "program " + header, header, 0755},
        {"/Data/", "Menu.dat", "menu " + header, header, 0644},
    };
    return spec;
}

// A port on 127.0.0.1 where nothing listens.
int ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroing the address leaves the port at 0, which asks the kernel to pick a free one at bind;
    // getsockname then tells which it was. The socket is closed without ever listening, so
    // connections to that port are refused.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    // The port is stored in network byte order. Port 8080 is held as the bytes 1F 90, which a
    // little-endian machine would read as 36895 without the conversion.
    return ntohs(address.sin_port);
}

// A proxy that takes connections and never answers: a run through it waits until cancelled.
class SilentProxy {
public:
    // The socket listens but accept is never called. The kernel completes the handshake for queued
    // connections, so a client connects, sends its request and then waits for an answer.
    SilentProxy() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 16);
        socklen_t size = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    ~SilentProxy() { ::close(fd_); }
    // A copy would hold the same descriptor, and both destructors would close it.
    SilentProxy(const SilentProxy&) = delete;
    SilentProxy& operator=(const SilentProxy&) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

class LauncherUpdateRunTest : public ::testing::Test {
protected:
    // Publishes and installs the same release, so each test starts from a current install and
    // changes only what it is about. A failed assertion here keeps the test body from running.
    void SetUp() override {
        ASSERT_EQ(world.PublicKey().size(), 64u);
        ASSERT_TRUE(world.Publish(Release("1")));
        ASSERT_GT(world.Port(), 0);
        ASSERT_TRUE(world.MakeInstall(Release("1")));
    }

    // The window of the install, with short pauses and a recording program starter.
    std::unique_ptr<CKXDodivIdDlg> MakeWindow() {
        // The starter below captures this and appends to the fixture's list, so the window must
        // not outlive the fixture; the tests keep it in a local pointer.
        auto dialog = std::make_unique<CKXDodivIdDlg>(world.Install());
        dialog->SetDelayMs(10);
        dialog->SetRetryPause(20ms);
        // A fixed answer keeps the processes of the test machine out of the result.
        dialog->SetProgramRunningCheck([] { return false; });
        dialog->SetProgramStarter([this](const std::string& program,
                                         const std::vector<std::string>& arguments,
                                         const std::string& folder) {
            // Joins one start into a single string, program first, then the arguments, then the
            // folder, as in "<install>/Quorvex Zentiq|/OK|<install>". Tests can then compare a
            // whole start at once.
            std::string line = program;
            for (const std::string& argument : arguments)
                line += "|" + argument;
            started.push_back(line + "|" + folder);
            // Reports a successful start although no process was created.
            return true;
        });
        return dialog;
    }
    // A window that has not been shown yet is invisible too, so a nonzero result is required as
    // well.
    static bool Ended(const CKXDodivIdDlg& dialog) {
        return !dialog.isVisible() && dialog.result() != 0;
    }
    void SetProxy(const platform::ProxySetting& setting) {
        ASSERT_TRUE(platform::WriteProxySetting(platform::InstallCommInfoPath(world.Install()),
                                                setting, platform::CreateFolders::Yes)
                        .ok());
    }
    // The user opens the proxy dialog and confirms the setting.
    void ChooseProxy(CKXDodivIdDlg& dialog, const std::string& server, const std::string& port) {
        // The script has to be queued before the click at the end, since that click opens the
        // dialog the script drives. An empty server picks the no-proxy radio and leaves the server
        // and port fields untouched.
        modals.then([server, port](QDialog& shown) {
            auto& proxy = static_cast<CProxyDlg&>(shown);
            shown.show();
            QWidget* radio = proxy.control(server.empty() ? kIdProxyNoneRadio : kIdProxyUseRadio);
            // Clicks near the left edge, where the indicator is: a radio button wider than its
            // label does not react to clicks in the empty part.
            kxtest::MouseClick(radio, QPoint(6, radio->height() / 2));
            if (!server.empty()) {
                for (const auto& [id, text] :
                     {std::pair{kIdProxyServer, server}, std::pair{kIdProxyPort, port}}) {
                    auto* edit = proxy.control(id);
                    kxtest::MouseClick(edit, edit->rect().center());
                    // Selects and deletes the old text first; otherwise the typed characters would
                    // be added to a value stored earlier.
                    kxtest::KeyClick(edit, Qt::Key_A, Qt::ControlModifier);
                    kxtest::KeyClick(edit, Qt::Key_Backspace);
                    // Sends one key event per character, as a user would. Going from char to QChar
                    // this way suits ASCII, which covers the host addresses and ports used here.
                    for (const char c : text)
                        kxtest::KeyClick(edit, c, Qt::NoModifier, QString(QChar(c)));
                }
            }
            QWidget* ok = proxy.control(platform::ui::kIdOkButton);
            kxtest::MouseClick(ok, ok->rect().center());
            // Read after the OK click, so that the code handed back is the one the dialog itself
            // ended with.
            return proxy.endCode();
        });
        kxtest::MouseClick(dialog.ProxyButton(), dialog.ProxyButton()->rect().center());
    }

    UpdateWorld world;
    std::vector<std::string> started;
    // Each scoped runner refers to the scripted runner declared just before it. Members are
    // destroyed in reverse order, so the scope ends while its runner still exists; keep the pairs
    // in this order.
    platform::ui::ScriptedMessageBoxRunner boxes;
    platform::ui::ScopedMessageBoxRunner useBoxes{boxes};
    platform::ui::ScriptedModalRunner modals;
    platform::ui::ScopedModalRunner useModals{modals};
};

TEST_F(LauncherUpdateRunTest, ACurrentInstallStartsTheProgramWithOk) {
    auto dialog = MakeWindow();
    dialog->show();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return Ended(*dialog); }, kRunDeadlineMs));
    EXPECT_EQ(dialog->result(), platform::ui::kIdOkButton);
    // Comparing with a one-element list also proves that the program was started just once.
    EXPECT_EQ(started,
              std::vector<std::string>{world.Install() + "/Quorvex Zentiq|/OK|" + world.Install()});
    EXPECT_EQ(dialog->StatusLine()->text().toStdString(), kStartingText);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(LauncherUpdateRunTest, AReplacedLauncherStartsTheRestartToolWithOk) {
    ReleaseSpec next = Release("2");
    // Plain text will do as the launcher's content, because the recording starter executes
    // nothing.
    next.files.push_back({"/", "VARENDA DodivId", "launcher 2", "2", 0755});
    ASSERT_TRUE(world.Publish(next));
    auto dialog = MakeWindow();
    dialog->show();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return Ended(*dialog); }, kRunDeadlineMs));
    EXPECT_EQ(dialog->result(), platform::ui::kIdOkButton);
    EXPECT_EQ(started, std::vector<std::string>{world.Install() + "/VARENDA VodazarEv|/OK|" +
                                                world.Install()});
    // The ordinary files of the release were updated in the same run, even though the restart tool
    // was started instead of the program.
    EXPECT_EQ(kxtest::ReadFile(world.Install() + "/Quorvex Zentiq"), "program 2");
}

TEST_F(LauncherUpdateRunTest, AMaintenanceNoticeEndsTheLauncherWithoutStartingTheProgram) {
    // The header equals the installed one, so no update is due and the end can only come from the
    // notice.
    ReleaseSpec next = Release("1");
    next.maintenance = "1本日は休止します。";
    ASSERT_TRUE(world.Publish(next));
    auto dialog = MakeWindow();
    dialog->show();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return Ended(*dialog); }, kRunDeadlineMs));
    EXPECT_EQ(dialog->result(), platform::ui::kIdCancelButton);
    EXPECT_TRUE(started.empty());
    // Accepts the notice either as a message box, whose text is checked, or as a modal dialog,
    // where having been shown is enough. The leading "1" of the published string is not part of
    // the text looked for.
    const bool noticeShown =
        (!boxes.shown().empty() &&
         boxes.shown()[0].request.text.find("本日は休止します。") != std::string::npos) ||
        !modals.titles().empty();
    EXPECT_TRUE(noticeShown) << "the notice was shown before the end";
}

// Runs that never reach the server: the status line says the connection failed, the box gives
// the run's message, and proxy, retry and exit are offered.
TEST_F(LauncherUpdateRunTest, ConnectionFailuresShowTheConnectionText) {
    struct Case {
        const char* what;
        std::string proxyServer;  // empty: none; the URL's port is closed then
        int32_t code;
    };
    const int closed = ClosedPort();
    // The host name ends in .invalid, a top-level domain reserved so that it never resolves.
    for (const Case& c : {Case{"closed port", "", kNetErrorCannotConnect},
                          Case{"unknown proxy host", "proxy.invalid", kNetErrorNameNotResolved}}) {
        // Only the case without a proxy points the install at the closed port. The other keeps the
        // working server address, so its failure has to come from the proxy name.
        if (c.proxyServer.empty())
            world.WriteSystemIni("", "TYPE=\n", closed);
        else
            world.WriteSystemIni();
        SetProxy(c.proxyServer.empty() ? platform::ProxySetting{"0", "", ""}
                                       : platform::ProxySetting{"1", c.proxyServer, "8080"});
        // The box runner is shared by both cases and keeps its history, so each case counts from
        // here.
        const std::size_t before = boxes.shown().size();
        auto dialog = MakeWindow();
        dialog->show();
        ASSERT_TRUE(
            kxtest::PumpUntil([&] { return dialog->RetryButton()->isEnabled(); }, kRunDeadlineMs))
            << c.what;
        EXPECT_EQ(dialog->LastNetworkError(), c.code) << c.what;
        EXPECT_EQ(dialog->StatusLine()->text().toStdString(), kConnectionFailedText) << c.what;
        // Must stay a fatal check: the next line calls back(), which is undefined on an empty
        // list.
        ASSERT_EQ(boxes.shown().size(), before + 1) << c.what;
        EXPECT_FALSE(boxes.shown().back().request.text.empty()) << c.what;
        EXPECT_FALSE(dialog->ProxyButton()->isHidden());
        EXPECT_TRUE(dialog->ExitButton()->isEnabled());
        EXPECT_TRUE(started.empty());
    }
}

// The first run fails through a proxy that is not there; the user names a proxy that never
// answers, and while that run waits changes to no proxy: the waiting run stops and the retry
// succeeds. (A proxy change used to leave the cancel set, so every later run was cancelled.)
TEST_F(LauncherUpdateRunTest, AProxyChangeDuringARunIsFollowedByARetryThatSucceeds) {
    // Declared before the window, so it is destroyed after it and its socket stays open for as
    // long as a run may be waiting on it.
    SilentProxy silent;
    SetProxy({"1", "127.0.0.1", std::to_string(ClosedPort())});
    auto dialog = MakeWindow();
    dialog->show();
    ASSERT_TRUE(
        kxtest::PumpUntil([&] { return dialog->RetryButton()->isEnabled(); }, kRunDeadlineMs));
    EXPECT_TRUE(started.empty());

    // Confirming the dialog is enough to begin a new run; the retry button is not clicked.
    ChooseProxy(*dialog, "127.0.0.1", std::to_string(silent.port()));
    EXPECT_EQ(platform::ReadProxySetting(platform::InstallCommInfoPath(world.Install())).port,
              std::to_string(silent.port()));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return dialog->IsRunning(); }, kRunDeadlineMs));
    // The condition is never true, so this handles events for the full 300 ms. A run that failed
    // quickly would be over by then, and the next assertion would catch it.
    kxtest::PumpUntil([] { return false; }, 300);
    ASSERT_TRUE(dialog->IsRunning()) << "the run waits for the silent proxy";

    ChooseProxy(*dialog, "", "");
    ASSERT_TRUE(kxtest::PumpUntil([&] { return Ended(*dialog); }, kRunDeadlineMs));
    EXPECT_EQ(dialog->result(), platform::ui::kIdOkButton);
    // One start in total: the failed run and the stopped run started nothing.
    EXPECT_EQ(started.size(), 1u);
    const platform::ProxySetting stored =
        platform::ReadProxySetting(platform::InstallCommInfoPath(world.Install()));
    EXPECT_EQ(stored.type, "0");
    EXPECT_EQ(stored.server, "127.0.0.1") << "no proxy keeps the earlier server";
}

// Exit while a download hangs ends the window within two seconds.
TEST_F(LauncherUpdateRunTest, ExitDuringAHangingDownloadEndsWithinTwoSeconds) {
    // The failing first run brings the window to the state where the proxy button can be used to
    // begin the run under test.
    SetProxy({"1", "127.0.0.1", std::to_string(ClosedPort())});
    auto dialog = MakeWindow();
    // Sixty seconds is longer than the 30-second wait limit, so a stall timeout cannot be what
    // ends the window.
    dialog->SetStallTimeout(60000ms);
    dialog->show();
    ASSERT_TRUE(
        kxtest::PumpUntil([&] { return dialog->RetryButton()->isEnabled(); }, kRunDeadlineMs));
    // Written after the first run has failed and before the proxy change, so that only the second
    // run meets the hanging address.
    world.WriteSystemIni("ROOT=/hang\n");
    ChooseProxy(*dialog, "", "");
    ASSERT_TRUE(kxtest::PumpUntil([&] { return dialog->IsRunning(); }, kRunDeadlineMs));
    kxtest::PumpUntil([] { return false; }, 300);
    ASSERT_TRUE(dialog->IsRunning()) << "the download hangs";
    ASSERT_TRUE(dialog->ExitButton()->isEnabled());
    const Clock::time_point clicked = Clock::now();
    kxtest::MouseClick(dialog->ExitButton(), dialog->ExitButton()->rect().center());
    ASSERT_TRUE(kxtest::PumpUntil([&] { return Ended(*dialog); }, kRunDeadlineMs));
    // The wait above allows 30 seconds, so the two-second limit is checked separately, on a steady
    // clock read just before the click.
    EXPECT_LT(Clock::now() - clicked, 2s);
    EXPECT_EQ(dialog->result(), platform::ui::kIdCancelButton);
    EXPECT_TRUE(started.empty());
}

}  // namespace
