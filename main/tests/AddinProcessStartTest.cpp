// The program starts the spreadsheet add-in's process after its start-up load only when none of
// the user's listens, and only when the add-in is installed.

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include <QObject>
#include <QTimer>
#include <memory>

#include "app/AddinProcessStart.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "platform/core/AppPath.h"

namespace {

namespace fs = std::filesystem;

// A private IPC folder and a program folder whose RSSZentiq is a stand-in that records its start
// (the path it was run as and its arguments) in a file.
class AddinProcessStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
            savedRuntime_ = runtime;
        }
        ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
        platform::SetAppPathForTesting(app_.path());
    }
    void TearDown() override {
        if (savedRuntime_) {
            ::setenv("XDG_RUNTIME_DIR", savedRuntime_->c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
    }

    void installStandIn() {
        const std::string program = app_.file("RSSZentiq");
        std::ofstream(program) << "#!/bin/sh\necho \"started $0 $#\" > '" << marker_ << ".part'\n"
                               << "mv '" << marker_ << ".part' '" << marker_ << "'\n";
        fs::permissions(program, fs::perms::owner_all);
    }

    bool started() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!fs::exists(marker_)) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    std::string socketPath() const { return runtime_.path() + "/kx-ipc/RSSZentiq.sock"; }

    kxtest::TempDir runtime_;
    kxtest::TempDir app_;
    std::string marker_ = runtime_.path() + "/started";
    std::optional<std::string> savedRuntime_;
};

TEST_F(AddinProcessStartTest, StartsTheProcessWhenNoneListens) {
    installStandIn();
    EXPECT_EQ(StartAddinProcessUnlessRunning(), AddinStart::Started);
    ASSERT_TRUE(started());
    std::ifstream in(marker_);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "started " + app_.file("RSSZentiq") + " 0");  // no arguments, no shell
}

// A process of the user that listens is left alone; a socket file left by a dead one is not a
// listening process.
TEST_F(AddinProcessStartTest, StartsNoSecondProcess) {
    installStandIn();
    ASSERT_EQ(::mkdir((runtime_.path() + "/kx-ipc").c_str(), 0700), 0);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socketPath().c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    EXPECT_TRUE(AddinProcessListens(socketPath()));
    EXPECT_EQ(StartAddinProcessUnlessRunning(), AddinStart::AlreadyListening);
    ::close(listener);  // the socket file stays, as a killed process leaves it
    EXPECT_FALSE(AddinProcessListens(socketPath()));
    EXPECT_EQ(StartAddinProcessUnlessRunning(), AddinStart::Started);
    EXPECT_TRUE(started());
}

TEST_F(AddinProcessStartTest, StartsNothingWithoutTheAddin) {
    EXPECT_EQ(StartAddinProcessUnlessRunning(), AddinStart::NotInstalled);
    EXPECT_FALSE(fs::exists(marker_));
}

// The layout's screens open one per pass of the event loop, as the screen manager opens them;
// the process starts once the last is open, never inside the call that asks for it, and not at
// all when its context (the main frame) is gone first.
TEST(AddinProcessStartOrderTest, StartsOnceTheLayoutsScreensAreOpen) {
    kxtest::TestApp();
    for (const bool contextGoes : {false, true}) {
        SCOPED_TRACE(contextGoes ? "the context goes first" : "the layout opens");
        auto context = std::make_unique<QObject>();
        constexpr int kScreens = 3;
        int opened = 0;
        std::function<void()> openNext = [&] {
            if (++opened < kScreens)
                QTimer::singleShot(0, context.get(), openNext);
        };
        QTimer::singleShot(0, context.get(), openNext);
        std::vector<int> startedAt;
        RunWhenLayoutOpen(
            context.get(), [&] { return opened < kScreens; }, [&] { startedAt.push_back(opened); });
        EXPECT_TRUE(startedAt.empty()) << "started inside the call";
        if (contextGoes)
            context.reset();
        // Then a few more checks' time: it starts once.
        kxtest::PumpUntil([&] { return !startedAt.empty(); }, contextGoes ? 100 : 2000);
        kxtest::PumpUntil([] { return false; }, 5 * kLayoutOpenCheck.count());
        EXPECT_EQ(startedAt, contextGoes ? std::vector<int>{} : std::vector<int>{kScreens});
    }
}

}  // namespace
