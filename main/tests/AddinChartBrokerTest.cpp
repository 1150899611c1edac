// The add-in's chart request (kind 29) answered by the program running against the simulated
// broker: the chart service fetches the broker's history files, and the add-in's side of the
// channel (testing/addin-client) reads the rows back with the independent layout decoder.

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <sstream>

#include "AddinClientRunner.h"
#include "BrokerHistoryFile.h"
#include "FrameBrokerFixture.h"
#include "KXBizManager/addin/CCommManager.h"
#include "MainFrameTestSupport.h"
#include "kxtest/BrokerSession.h"
#include "kxtest/PythonRunner.h"
#include "kxtest/SimBroker.h"
#include "kxtest/TempDir.h"
#include "startup/StartupLoad.h"

namespace {

// The 43-byte kind 29 payload as the client's hex.
std::string ChartPayload(const std::string& pair, const char* rateKind, const char* period) {
    std::string bytes(43, '\0');
    bytes.replace(0, pair.size(), pair);
    bytes[8] = rateKind[0];
    bytes.replace(10, 2, period);
    std::string hex;
    for (const unsigned char c : bytes) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", c);
        hex += two;
    }
    return hex;
}

using brokertest::LastBar;

class AddinChartBrokerTest : public shelltest::FrameBrokerTest {
protected:
    void SetUp() override {
        if (const char* value = std::getenv("XDG_RUNTIME_DIR"))
            runtime = value;
        ::setenv("XDG_RUNTIME_DIR", ipc.path().c_str(), 1);
        FrameBrokerTest::SetUp();
        // The chart service's table of request codes, as the install ships it.
        kxtest::WriteFile(
            app.file("Data/ChartProduct.ini"),
            kxtest::ReadFile(std::string(KX_RESOURCES_DIR) + "/Data/ChartProduct.ini"));
    }
    void TearDown() override {
        FrameBrokerTest::TearDown();
        kxtest::EndBrokerSession();
        if (runtime)
            ::setenv("XDG_RUNTIME_DIR", runtime->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }

    LastBar Served(const std::string& file) {
        return brokertest::ServedLastBar(broker->port(), app.file("Data/g-cacert.pem"), file);
    }

    kxtest::TempDir ipc;
    std::optional<std::string> runtime;
};

TEST_F(AddinChartBrokerTest, ChartRequestsAreAnsweredWithTheBrokersDailyAndMinuteBars) {
    frame = std::make_unique<CMainFrame>();
    frame->quitApplication = [this] { ++exits; };
    ASSERT_TRUE(frame->Create(true));
    ASSERT_NO_FATAL_FAILURE(kxtest::LogIn());
    frame->SetLoggedIn(true);
    // The start-up load brings the product master: the pairs' decimals place the points.
    StartupFrame startup;
    startup.window = frame->handle();
    ASSERT_EQ(RunStartupLoad(startup), StartupLoadResult::Loaded);
    ASSERT_TRUE(CommManager()->IsServing());

    // Trade prices by day, then bids by the minute (four spans of the one-minute chart).
    const std::string client = shelltest::RunAddinClient(
        "register\nwait replies=1\nreq 29 hex=" + ChartPayload("USD/JPY", "1", "DY") +
            "\nwait replies=2\nreq 29 hex=" + ChartPayload("USD/JPY", "0", "01") +
            "\nwait replies=3\n",
        ipc.path());
    ASSERT_NE(std::string::npos, client.find("exit 0")) << client;

    const LastBar day = Served("QJ0101_DY.dat");
    auto rows = shelltest::DecodeAddinReply("29", shelltest::AddinReplyFile(client, 2));
    ASSERT_EQ("", rows["error"]) << client;
    EXPECT_EQ("OK", rows["status"]);
    EXPECT_EQ(std::to_string(day.records - 1), rows["count"]) << "every bar, not the marker";
    EXPECT_EQ(day.date.substr(0, 4) + "/" + day.date.substr(4, 2) + "/" + day.date.substr(6, 2),
              rows["last.time"]);
    EXPECT_EQ(day.close, rows["last.close"]);
    EXPECT_FALSE(rows["last.volume"].empty());

    const LastBar minute = Served("QJ0201_011.dat");
    rows = shelltest::DecodeAddinReply("29", shelltest::AddinReplyFile(client, 3));
    ASSERT_EQ("", rows["error"]) << client;
    EXPECT_EQ("OK", rows["status"]);
    // Four pages of bars; page "1" leads with its marker.
    EXPECT_EQ(std::to_string(4 * (minute.records - 1)), rows["count"]);
    EXPECT_EQ(day.date.substr(0, 4) + "/", rows["last.time"].substr(0, 5));
    EXPECT_EQ(minute.date.substr(0, 4) + "/" + minute.date.substr(4, 2) + "/" +
                  minute.date.substr(6, 2) + " " + minute.time.substr(0, 2) + ":" +
                  minute.time.substr(2, 2) + ":" + minute.time.substr(4, 2),
              rows["last.time"]);
    EXPECT_EQ(minute.close, rows["last.close"]);
    EXPECT_EQ("", rows["last.volume"]) << "quote prices carry no volume";
}

}  // namespace
