// List requests ("[]"): the agent sends the sub-messages one after the other, each as its own
// request, and answers the handler once: a list reply with the sub-replies in order, or the
// time-out, error or cancel of the sub-request that ended the list.

#include <gtest/gtest.h>

#include "GatewayAgentHarness.h"
#include "tradeagent-api/MappedMessage.h"

using namespace std::chrono_literals;

namespace {

using kxtest::field;
using kxtest::GatewayAgentHarness;
using kxtest::HarnessOptions;
using kxtest::RecordingReplyHandler;

constexpr const char* kType = "SubmitRegisterPositionNettingRequest";

// A list of n sub-requests whose "KokyakuCD" numbers them.
kxl::RefCountedPtr<kxl::VodavoZeverMessage> List(int n) {
    kxl::RefCountedPtr<kxl::MappedMessage> list = kxl::MappedMessage::createListMessage(n);
    for (int i = 0; i < n; ++i)
        list->addSubMessage(
            GatewayAgentHarness::message(kType, {{"KokyakuCD", "C" + std::to_string(i)}}).get());
    return kxl::RefCountedPtr<kxl::VodavoZeverMessage>(list.get());
}

// The sub-requests the gateway received, by their number.
std::string Received(const GatewayAgentHarness& h) {
    std::string out;
    for (const auto& r : h.gatewayRecords())
        if (field(*r, "type") == kType)
            out += field(*r, "body/KokyakuCD") + " ";
    return out;
}

TEST(ListRequest, SubRepliesComeBackInOrderInOneListReply) {
    HarnessOptions options;
    options.gatewayScript = std::string(R"({"replies": {")") + kType + R"(": [
        {"body": {"n": "{req:KokyakuCD}"}, "delay_ms": 300},
        {"status": "NG", "errors": [{"errorLevelType": "2", "errorCode": "OR-0001018",
            "errorMessage": "refused"}], "body": {"n": "{req:KokyakuCD}"}},
        {"body": {"n": "{req:KokyakuCD}"}}]}})";
    GatewayAgentHarness h(options);
    ASSERT_TRUE(h.ready());
    RecordingReplyHandler handler;
    int user = 0;
    h.agent().asyncRequest(List(3), 10, &handler, &user);
    ASSERT_TRUE(h.pump([&] { return !handler.outcomes.empty(); }, 20s)) << h.logText();
    ASSERT_TRUE(h.pump([&] { return h.agent().getPendingRequestCount() == 0; }, 5s));
    ASSERT_EQ("reply", handler.kinds());
    const auto& reply = handler.outcomes[0].reply;
    EXPECT_EQ("[]", reply->header().getMessageTypeId());
    ASSERT_EQ(3, reply->getSubMessageCount());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ("C" + std::to_string(i), field(*reply->getSubMessage(i), "n"));
    // An NG sub-reply does not stop the list; the list's status is the first that is not OK.
    EXPECT_EQ("NG", field(reply->header(), "status"));
    EXPECT_EQ("OR-0001018", field(reply->header(), "errorInfoList[0]/errorCode"));
    EXPECT_EQ("C0 C1 C2 ", Received(h)) << "one request each, in order, the next after a reply";
}

TEST(ListRequest, TimeOutOrErrorOfASubRequestIsTheListsOutcome) {
    HarnessOptions options;
    options.gatewayScript = std::string(R"({"replies": {")") + kType + R"(": [
        {}, {"http": 500}, {}, {"delay_ms": 1500}, {}]}})";
    GatewayAgentHarness h(options);
    ASSERT_TRUE(h.ready());
    h.agent().setTimeoutUnit(100ms);

    RecordingReplyHandler failed;
    h.agent().asyncRequest(List(3), 10, &failed, nullptr);
    ASSERT_TRUE(h.pump([&] { return !failed.outcomes.empty(); }, 20s)) << h.logText();
    ASSERT_TRUE(h.pump([&] { return h.agent().getPendingRequestCount() == 0; }, 5s));
    EXPECT_EQ("error", failed.kinds());
    EXPECT_EQ(500, failed.outcomes[0].error.getErrorCode());
    EXPECT_EQ("C0 C1 ", Received(h)) << "nothing after the failed sub-request";

    RecordingReplyHandler timedOut;
    h.agent().asyncRequest(List(3), 5, &timedOut, nullptr);  // the second waits 1.5 s
    ASSERT_TRUE(h.pump([&] { return !timedOut.outcomes.empty(); }, 20s)) << h.logText();
    ASSERT_TRUE(h.pump([&] { return h.agent().getPendingRequestCount() == 0; }, 5s));
    EXPECT_EQ("timeout", timedOut.kinds());
    EXPECT_EQ("C0 C1 C0 C1 ", Received(h));
}

TEST(ListRequest, CancelByHandlerReachesTheListOnce) {
    HarnessOptions options;
    options.gatewayScript =
        std::string(R"({"replies": {")") + kType + R"(": [{"delay_ms": 800}]}})";
    GatewayAgentHarness h(options);
    ASSERT_TRUE(h.ready());
    RecordingReplyHandler handler;
    h.agent().asyncRequest(List(2), 10, &handler, nullptr);
    h.agent().cancelAsyncRequestsByHandler(&handler, "[]");
    EXPECT_EQ("canceled", handler.kinds());
    // Until the cancelled transfer is gone, so that a late outcome would show.
    h.pump([] { return false; }, 1500ms);
    EXPECT_EQ("canceled", handler.kinds());
    EXPECT_EQ(0u, h.agent().getPendingRequestCount());

    // A blocking list request is answered the same way.
    kxl::ErrorInfo error;
    const auto reply = h.agent().request(List(2), 10, &error);
    ASSERT_TRUE(reply) << error.toString();
    EXPECT_EQ(2, reply->getSubMessageCount());
    EXPECT_EQ("OK", field(reply->header(), "status"));
}

}  // namespace
