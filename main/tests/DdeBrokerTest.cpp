// The rate server against the simulated broker: after the start-up load, a client's first
// conversation loads the latest prices through the gateway and subscribes the pairs, a price the
// broker pushes reaches the advising client (the DDE item names are the notice's field names),
// and the last conversation's end unsubscribes.

#include <QPushButton>
#include <atomic>
#include <cstdlib>
#include <thread>

#include "LoginBrokerFixture.h"
#include "dde/CKXDDEServer.h"
#include "platform/dde/DdeClient.h"
#include "startup/StartupLoad.h"
#include "tradeagent-api/MappedMessage.h"

namespace {

using namespace std::chrono_literals;
using platform::dde::DdeClient;

class DdeBrokerTest : public logintest::LoginBrokerTest {
protected:
    void SetUp() override {
        ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
        LoginBrokerTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(kxtest::RequestLogin("zq100001", "Zentiq2024"));
        kxtest::SetLoggedInAccount("zq100001", "Zentiq2024");
        StartupFrame frame;
        frame.window = mainWindow_.handle();
        ASSERT_EQ(RunStartupLoad(frame), StartupLoadResult::Loaded);
    }
    void TearDown() override {
        server_.reset();
        LoginBrokerTest::TearDown();
    }

    kxtest::TempDir runtime_;
    std::unique_ptr<CKXDDEServer> server_ = std::make_unique<CKXDDEServer>();
};

TEST_F(DdeBrokerTest, LatestPricesThenPushedPricesReachTheAdvisingClient) {
    ASSERT_TRUE(server_->Start()) << server_->GetLastError();
    std::atomic<int> stage{0};
    std::vector<std::string> seen;
    std::thread client([&] {
        DdeClient c;
        if (!c.connect("VarendaDDESvr", "Rate", 10s).ok() ||
            !c.adviseStart("USD/JPY.bidPrice", 10s).ok()) {
            stage = -1;
            return;
        }
        stage = 1;
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < deadline) {
            auto advise = c.nextAdvise(200ms);
            if (advise) {
                seen.push_back(advise->value);
                if (advise->value == "151.000") {
                    break;
                }
            }
        }
        stage = 2;
    });
    // The first conversation's price load answers and every advising client hears the values.
    const bool loaded = kxtest::PumpUntil(
        [&] { return stage != 0 && !server_->GetValue("USD/JPY.bidPrice").empty(); }, 30000);
    EXPECT_TRUE(loaded) << "stage " << stage.load();
    EXPECT_FALSE(server_->GetValue("USD/JPY.askPrice").empty());
    EXPECT_FALSE(server_->HasItem("CNY/JPY.bidPrice"));
    const auto& subscribed = server_->GetSubscribedPairs();
    EXPECT_NE(std::find(subscribed.begin(), subscribed.end(), "USD/JPY"), subscribed.end());

    // A price the broker pushes.
    std::string failure;
    bool pushed = false;
    for (int i = 0; i < 50 && !pushed && stage == 1; ++i) {
        EXPECT_NE(broker_->Admin("price", R"({"product": "USD/JPY", "bid": "151.000"})", &failure),
                  "")
            << failure;
        pushed = kxtest::PumpUntil([&] { return stage == 2; }, 500);
    }
    kxtest::PumpUntil([&] { return stage != 1; }, 30000);
    client.join();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), "151.000");
    EXPECT_EQ(server_->GetValue("USD/JPY.bidPrice"), "151.000");

    // The last conversation's end unsubscribes.
    ASSERT_TRUE(kxtest::PumpUntil([&] { return server_->GetConversationCount() == 0; }, 20000));
    EXPECT_TRUE(server_->GetSubscribedPairs().empty());
}

}  // namespace
