// The start-up against the simulated broker and the chart-data feed: the services a login starts
// run until the program's exit ends them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "FrameBrokerFixture.h"
#include "app/KXMainApp.h"
#include "frame/MainFrame.h"
#include "kxtest/BrokerSession.h"
#include "kxtest/PeerProcess.h"
#include "kxtest/SimBroker.h"
#include "kxtest/TempDir.h"
#include "platform/core/IniFile.h"

namespace {

class AppChartTest : public shelltest::FrameBrokerTest {
protected:
    void SetUp() override {
        FrameBrokerTest::SetUp();
        if (HasFatalFailure())
            return;
        ::setenv("XDG_DATA_HOME", userData.path().c_str(), 1);
        feed = std::make_unique<kxtest::PeerProcess>(
            "chart_feed_server.py",
            std::vector<std::string>{"--record", Record(), "--lifetime", "60"});
        ASSERT_NE(feed->port(), 0);
        // The staging environment names its own chart feed: this one.
        platform::IniFile system(app.file("Config/System.ini"));
        system.WriteString("SYSENV", "TYPE", "0");
        system.WriteString("SYSENV", "ChartRealServer", "127.0.0.1");
        system.WriteString("SYSENV", "ChartRealPort", std::to_string(feed->port()));
    }
    void TearDown() override {
        FrameBrokerTest::TearDown();
        kxtest::EndBrokerSession();
        ::unsetenv("XDG_DATA_HOME");
    }

    std::string Record() const { return userData.file("feed.jsonl"); }
    // The feed's record lines of one event ("msg" with its type, or "closed").
    std::vector<std::string> Events(const std::string& event, const std::string& type = "") const {
        std::vector<std::string> found;
        std::istringstream lines(kxtest::ReadFile(Record()));
        for (std::string line; std::getline(lines, line);) {
            if (kxtest::JsonText(line, "ev") == event &&
                (type.empty() || kxtest::JsonText(line, "type") == type))
                found.push_back(line);
        }
        return found;
    }

    kxtest::TempDir userData;
    std::unique_ptr<kxtest::PeerProcess> feed;
};

// The chart service is started with the login id once the login ends, and at the exit the feed is
// told the session closes before the service stops (it was never started at all once).
TEST_F(AppChartTest, ChartServiceRunsFromTheLoginToTheExit) {
    CKXMainApp app({"/OK"});
    app.prepareStartupLoad = [](CMainFrame& frame) {
        frame.quitApplication = [] {};
        frame.runInitProgress = [] {};
    };
    app.runLogin = [&](CMainFrame&) {
        EXPECT_TRUE(Events("connect").empty()) << "the chart feed is not reached before the login";
        return std::optional<LoginOutcome>(
            LoginOutcome{kxtest::kBrokerLoginId, kxtest::kBrokerPassword, "20261214093000"});
    };
    ASSERT_TRUE(app.InitInstance());
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !Events("msg", "CON").empty(); }, 10000))
        << kxtest::ReadFile(Record());
    // The feed's login: "0128CON" and the login id in 16 characters.
    EXPECT_EQ(kxtest::JsonText(Events("msg", "CON")[0], "data").substr(0, 23),
              "0128CONtr01            ");
    EXPECT_TRUE(Events("msg", "CLS").empty());

    app.GetMainFrame()->ExitProgram();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !Events("closed").empty(); }, 10000))
        << kxtest::ReadFile(Record());
    EXPECT_EQ(Events("msg", "CLS").size(), 1u) << kxtest::ReadFile(Record());
    EXPECT_EQ(app.ExitInstance(), 0);
}

}  // namespace
