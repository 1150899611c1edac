// The gateway agent against the simulated broker (testing/peers/sim_broker.py), headless: one
// broker state behind the gateway and the push channel, so the replies and notices that reach
// the agent are the ones its own requests caused.

#include <gtest/gtest.h>

#include "GatewayAgentHarness.h"
#include "tradeagent-api/ListData.h"

using namespace std::chrono_literals;

namespace {

using kxtest::field;
using kxtest::GatewayAgentHarness;
using kxtest::HarnessOptions;
using kxtest::RecordingListener;
using kxtest::RecordingNoticeHandler;
using kxtest::RecordingReplyHandler;

int32_t listSize(const kxl::VodavoZeverMessage& reply, const std::string& name) {
    kxl::RefCountedPtr<kxl::FieldValue> list = reply.getFieldValue(name);
    return list && list->getFieldType() == kxl::FIELD_LIST ? list->asList().getCount() : -1;
}

// Sends one request and waits for its one outcome; the reply, or null after a failure.
kxl::RefCountedPtr<kxl::VodavoZeverMessage> ask(
    GatewayAgentHarness& h, const std::string& type,
    const std::map<std::string, std::string>& body = {}) {
    RecordingReplyHandler handler;
    h.agent().asyncRequest(GatewayAgentHarness::message(type, body), &handler, nullptr);
    if (!h.pump([&] { return !handler.outcomes.empty(); }))
        ADD_FAILURE() << type << ": no outcome\n" << h.logText();
    else if (handler.kinds() != "reply")
        ADD_FAILURE() << type << ": " << handler.kinds() << " "
                      << handler.outcomes[0].error.toString();
    return handler.outcomes.empty() ? nullptr : handler.outcomes[0].reply;
}

// Logs in, stamps the session on every request and brings the push channel up with the fixed
// topics (as the scripted peers' test does), then trades: the order's reply, its "order" and
// "execution" notices, the position it opened and the prices of the subscribed pair all come
// from the one broker.
TEST(BrokerEndToEnd, LoginRequestsAndNoticesOfOneBroker) {
    HarnessOptions options;
    options.brokerScenario = R"({"prices": {"USD/JPY": "150.000"}, "lossCut": false})";
    options.brokerArguments = {"--tick-ms", "100"};
    options.verbose = 6;
    GatewayAgentHarness h(options);
    ASSERT_TRUE(h.ready());
    RecordingListener listener;
    h.agent().addVodavoZeverListener(&listener);
    RecordingNoticeHandler prices, orders, executions;
    h.agent().addMessageHandler("price", "USD/JPY", &prices);
    h.agent().addMessageHandler("order", "*", &orders);
    h.agent().addMessageHandler("execution", "*", &executions);
    h.agent().subscribe("price", "USD/JPY");

    auto refused = ask(h, "login/Login", {{"loginId", "tr01"}, {"password", "wrong"}});
    ASSERT_TRUE(refused);
    EXPECT_EQ("NG", field(refused->header(), "status"));
    EXPECT_EQ("NH-04001", field(refused->header(), "errorInfoList[0]/errorCode"));

    RecordingReplyHandler login;
    h.agent().asyncRequest(
        GatewayAgentHarness::message("login/Login",
                                     {{"loginId", "tr01"}, {"password", kxtest::kTestPassword}}),
        &login, nullptr);
    ASSERT_TRUE(h.pump([&] { return !login.outcomes.empty() && listener.connected == 1; }, 20s))
        << login.kinds() << " connected " << listener.connected << "\n"
        << h.logText();
    ASSERT_EQ("reply", login.kinds());
    EXPECT_EQ("OK", field(login.outcomes[0].reply->header(), "status"));
    EXPECT_EQ("ACC-tr01", h.agent().getAccountId());
    EXPECT_EQ("tr01", h.agent().getLoginId());

    auto latest = ask(h, "price/GetLatestPrice");
    ASSERT_TRUE(latest);
    // One price for every product of the broker's master (testing/peers/broker/data/products.json).
    EXPECT_EQ(20, listSize(*latest, "priceList"));
    auto record = h.lastGatewayRequest("price/GetLatestPrice");
    auto loginRecord = h.lastGatewayRequest("login/Login");
    ASSERT_TRUE(record && loginRecord);
    EXPECT_EQ("tr01", field(*record, "head/loginId"));
    EXPECT_EQ(field(*loginRecord, "head/serialNo"), field(*record, "head/serialNo"));
    EXPECT_EQ("ACC-tr01", field(*record, "head/accountId"));

    // Trade only once the broker has taken the subscriptions: notices of topics it has not yet
    // seen are not sent.
    ASSERT_TRUE(h.pump([&] { return h.pushFrames().size() >= 5; }, 10s)) << h.pushFrames().size();
    auto placed = ask(h, "order/neworder/NewOrderSingle",
                      {{"productId", "SPOT_USD/JPY"},
                       {"buySellType", "3"},
                       {"orderType", "2"},
                       {"orderAmount", "20000"}});
    ASSERT_TRUE(placed);
    ASSERT_EQ("OK", field(placed->header(), "status"))
        << field(placed->header(), "errorInfoList[0]/errorMessage");
    const std::string orderId = field(*placed, "cOrderId");
    EXPECT_FALSE(orderId.empty());

    ASSERT_TRUE(h.pump(
        [&] {
            return !orders.notices.empty() && !executions.notices.empty() &&
                   prices.notices.size() >= 2;
        },
        20s))
        << "orders " << orders.notices.size() << " executions " << executions.notices.size()
        << " prices " << prices.notices.size() << "\n"
        << h.logText();
    EXPECT_EQ("ORDER_CREATED", field(orders.notices[0]->header(), "notificationType"));
    EXPECT_EQ(orderId, field(*orders.notices[0], "orderId"));
    EXPECT_EQ(orderId, field(*executions.notices[0], "orderId"));
    EXPECT_EQ("20000", field(*executions.notices[0], "executionAmount"));
    EXPECT_EQ("USD/JPY", field(*prices.notices[0], "symbolCode"));
    EXPECT_FALSE(field(*prices.notices[0], "bidPrice").empty());
    EXPECT_TRUE(prices.allOnUiThread && orders.allOnUiThread && executions.allOnUiThread);

    auto positions = ask(h, "reference/GetOpenContractList",
                         {{"pageSize", "10"}, {"pageNo", "0"}, {"productId", "SPOT_USD/JPY"}});
    ASSERT_TRUE(positions);
    ASSERT_EQ(1, listSize(*positions, "openContractList"));
    EXPECT_EQ(orderId, field(*positions, "openContractList[0]/cOrderId"));
    EXPECT_EQ("20000", field(*positions, "openContractList[0]/noSettledAmount"));
    EXPECT_EQ("1", field(*positions, "totalCount"));

    // The push login used the login request's credentials; the fixed topics came first.
    bool pushLogin = false;
    for (const auto& r : h.pushRecords())
        pushLogin |= field(*r, "ev") == "login" && field(*r, "form/accountId") == "tr01" &&
                     field(*r, "form/password") == kxtest::kTestPassword;
    EXPECT_TRUE(pushLogin);
    const auto sent = h.pushFrames();
    ASSERT_GE(sent.size(), 5u);
    const char* topics[] = {"\"order\"", "\"execution\"", "\"notification\"", "\"reloadContract\"",
                            "\"price.SPOT_USD/JPY\""};
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(std::string::npos, sent[i].find(topics[i])) << sent[i];
    EXPECT_EQ(std::string::npos, h.logText().find("s3cret")) << "a password reached the log";
}

}  // namespace
