// The gateway agent's push side against a misbehaving push peer: events of the wrong shape, event
// floods, and what reaches the log.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "GatewayAgentHarness.h"
#include "kxtest/CpuTime.h"
#include "platform/core/MessageQueue.h"
#include "tradeagent-api/VodavoZeverConstants.h"

using namespace std::chrono_literals;

namespace {

using kxtest::field;
using kxtest::GatewayAgentHarness;
using kxtest::HarnessOptions;
using kxtest::RecordingNoticeHandler;
using kxtest::RecordingReplyHandler;

// A price event of the push service as a socket.io event frame, quoted for a JSON scenario.
std::string priceFrame(const std::string& pair, const std::string& bid) {
    return R"(5:::{\"name\":\"price\",\"args\":[{\"meta\":{\"notificationType\":\"PRICE\"},)"
           R"(\"body\":[\"SPOT_)" +
           pair + R"(\",\"1\",\")" + bid + R"(\",\"150.2\",\"1\",\"1\"]}]})";
}

// Logs in through the test gateway, which starts the push channel.
void logIn(GatewayAgentHarness& h) {
    RecordingReplyHandler login;
    h.agent().asyncRequest(
        GatewayAgentHarness::message("login/Login", {{"loginId", "tr07"}, {"password", "pw"}}),
        &login, nullptr);
    ASSERT_TRUE(h.pump([&] { return !login.outcomes.empty(); }, 10s));
}

// Guards the price event whose first body element was a list: turning it into a notice threw on
// the UI thread and the program aborted. It is dropped; the events after it still arrive.
TEST(GatewayAgentPush, EventsOfTheWrongShapeAreDroppedAndLaterOnesArrive) {
    const std::string bad[] = {
        R"(5:::{name:\"\",args:[{meta:{notificationType:\"PRICE\"},body:[[],0,0,0,0,0]}]})",
        R"(5:::{name:\"p\",args:[{meta:{notificationType:\"PRICE\"},body:[{},\"1\"]}]})",
        R"(5:::{name:\"p\",args:[{meta:{notificationType:\"TRADEPRICE\"},body:[[\"x\"],1]}]})",
        R"(5:::{name:\"p\",args:[{meta:{notificationType:\"PRICE\"},body:[null,1,2,3,4,5]}]})",
    };
    std::string script = R"({"ws": [[["send", "1::"], ["wait-frames", 5])";
    for (const std::string& frame : bad)
        script += R"(, ["send", ")" + frame + R"("])";
    script += R"(, ["send", ")" + priceFrame("USD/JPY", "150.1") + R"("], ["hold"]]]})";
    HarnessOptions options;
    options.pushScenario = script;
    GatewayAgentHarness h(options);
    ASSERT_TRUE(h.ready());
    // The dispatch boundary would catch a throwing handler: none may throw to begin with.
    std::vector<std::string> queueLog;
    platform::MessageQueue::ui().setLogSink(
        [&queueLog](std::string_view line) { queueLog.emplace_back(line); });
    struct RestoreSink {
        ~RestoreSink() { platform::MessageQueue::ui().setLogSink(nullptr); }
    } restoreSink;
    RecordingNoticeHandler usdJpy, everything;
    h.agent().addMessageHandler("price", "USD/JPY", &usdJpy);
    h.agent().addMessageHandler("*", "*", &everything);
    h.agent().subscribe("price", "USD/JPY");
    logIn(h);
    ASSERT_TRUE(h.pump([&] { return !usdJpy.notices.empty(); }, 15s));
    EXPECT_EQ("150.1", field(*usdJpy.notices[0], "bidPrice"));
    EXPECT_EQ(1u, everything.notices.size()) << "a malformed event became a notice";
    for (const std::string& line : queueLog)
        EXPECT_EQ(std::string::npos, line.find("threw")) << line;
}

// Guards the unbounded hand-off of push events: every event of a flood became a record of its
// own in the UI thread's queue, and a gateway reply posted after them waited until all were
// handled. Now at most a few events are ahead of it, and the latest price still arrives.
TEST(GatewayAgentPush, GatewayRepliesDoNotWaitBehindAnEventFlood) {
    constexpr int kEvents = 200000;
    HarnessOptions options;
    options.pushScenario = R"({"ws": [[["send", "1::"], ["wait-frames", 5],
        ["flood", "price", ["USD/JPY", "EUR/JPY"], )" +
                           std::to_string(kEvents) + R"(, 1000], ["confirm-read"], ["hold"]]]})";
    GatewayAgentHarness h(options);
    ASSERT_TRUE(h.ready());
    RecordingNoticeHandler usdJpy, everything;
    h.agent().addMessageHandler("price", "USD/JPY", &usdJpy);
    h.agent().addMessageHandler("*", "*", &everything);
    h.agent().subscribe("price", "USD/JPY");
    logIn(h);
    // The subscriptions go out from the UI thread; the flood begins after them.
    auto frameCount = [&] {
        size_t n = 0;
        for (const auto& r : h.pushRecords())
            n += field(*r, "ev") == "frame";
        return n;
    };
    ASSERT_TRUE(h.pump([&] { return frameCount() >= 5; }, 15s));

    // The UI thread is busy elsewhere while the flood arrives, until the pong to the peer's ping
    // after the flood shows that the agent has read all of it (the request must not race the
    // flood's last messages). Reading is this process's work: the wait is bounded by the
    // processor time the process spends, which a loaded machine does not stretch; the clock
    // only ends a wait on an agent that stopped reading.
    auto readConfirmed = [&] {
        for (const auto& r : h.pushRecords())
            if (field(*r, "ev") == "read-confirmed")
                return true;
        return false;
    };
    const std::chrono::nanoseconds cpuBefore = kxtest::ProcessCpuTime();
    const auto giveUp = std::chrono::steady_clock::now() + 120s;
    while (!readConfirmed() && kxtest::ProcessCpuTime() - cpuBefore < 30s &&
           std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(readConfirmed());

    RecordingReplyHandler info;
    const size_t noticesBefore = everything.notices.size();
    h.agent().asyncRequest(GatewayAgentHarness::message("account/GetAccountInfo"), &info, nullptr);
    ASSERT_TRUE(h.pump([&] { return !info.outcomes.empty(); }, 20s));
    const size_t noticesBeforeReply = everything.notices.size() - noticesBefore;
    EXPECT_EQ("reply", info.kinds());
    EXPECT_LT(noticesBeforeReply, 200u) << "the reply waited behind the flood";

    // The latest price of USD/JPY (events alternate, so the last even index) arrives.
    const std::string last = std::to_string(kEvents - 2);
    ASSERT_TRUE(h.pump(
        [&] {
            return !usdJpy.notices.empty() && field(*usdJpy.notices.back(), "bidPrice") == last;
        },
        10s));
}

// A push server whose events stop: the listeners get the heartbeat error once the first retry
// has failed as well, while the channel still retries, not only when the last retry failed.
TEST(GatewayAgentPush, ListenersHearOfASilentServerAtTheFirstFailedRetry) {
    HarnessOptions options;
    options.pushScenario =
        R"({"handshake": ["short-close"], "ws": [[["send", "1::"], ["hold"]], [["hold"]]]})";
    GatewayAgentHarness h(options);
    ASSERT_TRUE(h.ready());
    kxtest::RecordingListener listener;
    h.agent().addVodavoZeverListener(&listener);
    logIn(h);
    ASSERT_TRUE(h.pump([&] { return !listener.errors.empty(); }, 20s)) << h.logText();
    EXPECT_EQ(listener.errors[0].getErrorCode(), kxl::VodavoZeverConstants::ERR_HeartbeatFailed);
    EXPECT_NE(listener.errors[0].getErrorMessage().find("heart beat check failed"),
              std::string::npos)
        << listener.errors[0].getErrorMessage();
    for (const std::string& event : listener.events)
        EXPECT_EQ(event.find("stopped"), std::string::npos) << "told only when the retries ran out";
    h.agent().removeVodavoZeverListener(&listener);
}

}  // namespace
