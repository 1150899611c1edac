// The gateway agent without servers: configuration, topic names, unsupported operations, the
// event window, session stamping of add-in logins and masked dumps.

#include "varenda-tradeagent/CommonGwVodavoZever.h"

#include <gtest/gtest.h>

#include <fstream>

#include "GatewayAgentHarness.h"
#include "common/VodavoZeverEventInfo.h"
#include "gateway/RequestDump.h"
#include "kxtest/FunctionRef.h"
#include "platform/core/MessageWindow.h"
#include "tradeagent-api/MappedRecordData.h"
#include "tradeagent-api/VodavoZeverConfig.h"
#include "tradeagent-api/VodavoZeverConstants.h"
#include "tradeagent-api/VodavoZeverContainer.h"
#include "transfer/AsyncUrlLoaderImpl.h"
#include "varenda-tradeagent/SimpleWindowsThreadPool.h"
#include "varenda-tradeagent/UserMessageConstants.h"

using namespace std::chrono_literals;

namespace {

using kxl::CommonGwVodavoZever;
using kxl::RefCountedPtr;
using kxtest::GatewayAgentHarness;

const std::string kDefs = std::string(KX_RESOURCES_DIR) + "/Data/gwmessagedef.txt";

// Builds and initializes an agent with the shipped definition file. That default is set before
// props is applied, so a messagedef-file entry in props replaces it. Without an error argument the
// outcome of initialize is dropped, so a test that expects a failure has to pass one.
RefCountedPtr<CommonGwVodavoZever> configured(const std::map<std::string, std::string>& props,
                                              kxl::ErrorInfo* error = nullptr) {
    RefCountedPtr<CommonGwVodavoZever> agent(new CommonGwVodavoZever());
    RefCountedPtr<kxl::VodavoZeverConfig> config(new kxl::VodavoZeverConfig());
    config->setProperty("messagedef-file", kDefs);
    for (const auto& [key, value] : props)
        config->setProperty(key, value);
    kxl::ErrorInfo local;
    agent->initialize(config, error ? error : &local);
    return agent;
}

bool pumpAgent(CommonGwVodavoZever& agent, kxtest::FunctionRef<bool()> done) {
    // The loop is given the agent's window alone and gives up after three seconds, so false means
    // that the condition did not come true in time.
    platform::FilteredLoop loop(platform::MessageQueue::ui(), {agent.getWindow()});
    return loop.runUntil(done, 3s) == platform::LoopEnd::ConditionMet;
}

TEST(CommonGwVodavoZever, SubjectCodes) {
    RefCountedPtr<CommonGwVodavoZever> agent(new CommonGwVodavoZever());
    // The two price types put SPOT_ before the product, the notification type joins its subject
    // directly, and an empty subject gives the bare type without a dot.
    const struct {
        const char *type, *subject, *code;
    } cases[] = {
        {"order", "", "order"},
        {"price", "USD/JPY", "price.SPOT_USD/JPY"},
        {"tradeprice", "EUR/JPY", "tradeprice.SPOT_EUR/JPY"},
        {"tradeprice", "", "tradeprice"},
        {"notification", "X", "notification.X"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.code, agent->createSubjectCode(c.type, c.subject));
}

TEST(CommonGwVodavoZever, ConfigurationDefaultsAndProxyForms) {
    auto agent = configured({{"max-real-service-retry-count", "0"},
                             {"outgoing-heartbeat-interval", "abc"},
                             {"vodavoZever-auto-retry-interval", "-3"},
                             {"request-timeout", "7"}});
    // Zero, a non-number and a negative number each give way to the default (36, 10 and 5), while
    // the usable timeout of 7 is kept.
    EXPECT_EQ(36, agent->getMaxRetryCount());
    EXPECT_EQ(10, agent->getHeartbeatInterval());
    EXPECT_EQ(5, agent->getRetryInterval());
    EXPECT_EQ(7, agent->getTimeout());
    EXPECT_EQ(nullptr, agent->getLogger());
    EXPECT_EQ("VarendaVuzadiFx/1.0", agent->getClientInfo().getUserAgent());

    // Of these forms only the one with host, colon and port becomes a proxy; the other two leave
    // the proxy empty and so mean a direct connection.
    const struct {
        const char *info, *proxy;
    } proxies[] = {{".", ""}, {"proxy.local:8080", "proxy.local:8080"}, {"nocolon", ""}};
    for (const auto& p : proxies)
        EXPECT_EQ(p.proxy, configured({{"proxy-info", p.info}})->getClientInfo().getProxy())
            << p.info;
}

TEST(CommonGwVodavoZever, MissingPriceDefinitionsAreNamed) {
    kxtest::TempDir dir;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before configured reads it. It defines both heads and price, which leaves tradeprice as the
    // definition the error has to name.
    std::ofstream(dir.file("defs.txt")) << "\"commonRequestHead\": {\"loginId\": \"string\"},\n"
                                           "\"commonResponseHead\": {\"status\": \"string\"},\n"
                                           "\"price\": {\"productId\": \"string\"}\n";
    kxl::ErrorInfo error;
    configured({{"messagedef-file", dir.file("defs.txt")}}, &error);
    EXPECT_EQ(kxl::VodavoZeverConstants::ERR_UnexpectedError, error.getErrorCode());
    EXPECT_EQ("required message definition for tradeprice is missing", error.getErrorMessage());
}

TEST(CommonGwVodavoZever, UnsupportedOperationsAndUnconvertibleRequests) {
    auto agent = configured({});
    kxtest::RecordingListener listener;
    agent->addVodavoZeverListener(&listener);

    kxl::ErrorInfo sendError;
    // send reports through its own error argument and not through the listener, so it is not among
    // the three listener errors awaited below.
    EXPECT_FALSE(agent->send(GatewayAgentHarness::message("order"), &sendError));
    EXPECT_EQ(kxl::ErrorInfo::ERR_UNSOPPORTED_FUNCTION, sendError.getErrorCode());
    EXPECT_EQ(1, sendError.getComponentCode());

    agent->asyncLogin();
    agent->logout();
    kxtest::RecordingReplyHandler handler;
    auto operation =
        agent->asyncRequest(GatewayAgentHarness::message("no/SuchRequest"), 5, &handler, nullptr);
    // A request that can't be converted still yields an operation object, but one that is already
    // finished and not counted as pending. Its error goes to the listener, and the reply handler
    // hears nothing.
    EXPECT_FALSE(operation->isPending());
    EXPECT_EQ(0u, agent->getPendingRequestCount());
    // Reported on a later turn of the loop, never at the call.
    EXPECT_TRUE(listener.errors.empty());
    // The three errors belong to asyncLogin, logout and asyncRequest, in the order of the calls.
    // The ASSERT is needed because the lines below index into the list.
    ASSERT_TRUE(pumpAgent(*agent, [&] { return listener.errors.size() == 3; }));
    EXPECT_EQ("unsupported function(CommonGwVodavoZever::asyncLogin)",
              listener.errors[0].getErrorMessage());
    EXPECT_EQ("unsupported function(CommonGwVodavoZever::doLogout)",
              listener.errors[1].getErrorMessage());
    EXPECT_EQ(kxl::ErrorInfo::ERR_UNSOPPORTED_FUNCTION, listener.errors[1].getErrorCode());
    EXPECT_TRUE(listener.errors[2].hasError());
    EXPECT_TRUE(handler.outcomes.empty());
    EXPECT_TRUE(listener.allOnUiThread);
}

// An event record of an unknown kind is freed without any callback (the leak check of the
// sanitizer build watches the freeing).
TEST(CommonGwVodavoZever, UnknownEventKindsAreDropped) {
    auto agent = configured({});
    kxtest::RecordingListener listener;
    agent->addVodavoZeverListener(&listener);
    auto event = std::make_unique<kxl::VodavoZeverEventInfo>();
    event->kind = 7;
    // Both owned members are filled so that dropping the record has nested memory to free, not
    // just the record itself.
    event->error = std::make_unique<kxl::ErrorInfo>(1, "posix", 2, "x");
    event->buffer.reset(new char[4]{'a', 'b', 'c', 0});
    event->length = 3;
    // The post takes over ownership, so event is empty from here on and the receiving side has to
    // free the record.
    platform::PostOwnedRecord(agent->getWindow(), kxl::UserMessageConstants::WM_CLIENT_AGENT_EVENT,
                              7, std::move(event));
    // No callback is expected, so an empty queue is the sign that the message has been taken.
    EXPECT_TRUE(pumpAgent(*agent, [] { return platform::MessageQueue::ui().pendingCount() == 0; }));
    EXPECT_TRUE(listener.events.empty());
}

// Tells a listener which loaders it heard from.
struct LoaderEvents : kxl::AsyncUrlStreamingListener {
    std::vector<std::string> events;
    void onUrlDataReceived(kxl::AsyncUrlLoader*, const std::string&, const char*,
                           std::size_t) override {
        events.push_back("data");
    }
    void onUrlLoadingFinished(kxl::AsyncUrlLoader*, const std::string&) override {
        events.push_back("finished");
    }
    void onUrlLoadingFailed(kxl::AsyncUrlLoader*, const std::string&,
                            const kxl::ErrorInfo*) override {
        events.push_back("failed");
    }
    void onUrlLoadingCanceled(kxl::AsyncUrlLoader*, const std::string&) override {
        events.push_back("canceled");
    }
    void onUrlLoaderDestroyed(kxl::AsyncUrlLoader*, const std::string&) override {
        events.push_back("destroyed");
    }
};

// Guards against the cancel message finding its loader by address: one that outlived its loader
// canceled whichever new loader lived there. The message names the loader by serial as well.
TEST(CommonGwVodavoZever, CancelMessageReachesOnlyTheLoaderOfItsSerial) {
    auto agent = configured({});
    kxl::SimpleWindowsThreadPool idle;  // no threads: the loader stays queued and registered
    idle.initialize(0);
    // The container is shared by the whole process, and idle lives only in this test. The pool is
    // therefore set just around asyncLoad and taken out again before idle can go out of scope.
    kxl::VodavoZeverContainer::instance()->setThreadPool(&idle);
    LoaderEvents listener;
    // The test never deletes the loader. It ends through run and the pumped messages, which is
    // seen below as registeredCount falling to 0 and the "destroyed" event.
    auto* loader = new kxl::AsyncUrlLoaderImpl(nullptr);
    loader->asyncLoad("https://127.0.0.1:9/", &listener);
    kxl::VodavoZeverContainer::instance()->setThreadPool(nullptr);
    // The message is sent and not posted, so it has been handled when the call returns and
    // isCanceled can be read without pumping. WParam carries the serial and LParam the address.
    const auto cancelMessage = [&](uint64_t serial) {
        platform::SendWindowMessage(
            agent->getWindow(), kxl::UserMessageConstants::WM_CANCEL_URL_LOADER,
            static_cast<platform::WParam>(serial), reinterpret_cast<platform::LParam>(loader));
    };
    // The address is right but the serials are one too low and one too high, as if the message had
    // been meant for a former or later loader at the same place. Both have to be ignored.
    cancelMessage(loader->getSerial() - 1);
    cancelMessage(loader->getSerial() + 1);
    EXPECT_FALSE(loader->isCanceled());
    cancelMessage(loader->getSerial());
    EXPECT_TRUE(loader->isCanceled());

    // The worker's part, run here: a canceled loader skips its transfer and reports its end.
    ASSERT_TRUE(idle.removeTask(loader));
    // The pool has given up the loader at this point, so this is its only run and no worker can
    // take it as well.
    loader->run();
    EXPECT_TRUE(pumpAgent(*agent, [] { return kxl::AsyncUrlLoaderImpl::registeredCount() == 0; }));
    // The exact list also rules out "data", "finished" and "failed": a canceled loader reports its
    // cancellation, then its end.
    EXPECT_EQ((std::vector<std::string>{"canceled", "destroyed"}), listener.events);
}

TEST(CommonGwVodavoZever, AddInLoginKeepsItsOwnIdentity) {
    auto agent = configured({});
    auto login = GatewayAgentHarness::message("login/Login", {{"loginId", "addin01"}});
    // The rss field set to "1" marks the message as the add-in's. The agent then gives it a
    // serialNo of its own that starts with "rss" and has at most 40 characters.
    login->header().setFieldValue("rss", "1");
    agent->preprocessOutgoingMessage(*login);
    const std::string serial = kxtest::field(login->header(), "serialNo");
    EXPECT_EQ(0u, serial.rfind("rss", 0)) << serial;
    EXPECT_LE(serial.size(), 40u);

    auto reply = GatewayAgentHarness::message("login/Login", {{"loginId", "addin01"}});
    reply->header().setFieldValue("status", "OK");
    // From this OK reply on, the agent keeps the login's loginId and serialNo, and stamps both on
    // later messages that carry the rss field.
    agent->preprocessReplyMessage(reply, login);

    auto addIn = GatewayAgentHarness::message("price/GetLatestPrice");
    addIn->header().setFieldValue("rss", "1");
    agent->preprocessOutgoingMessage(*addIn);
    EXPECT_EQ("addin01", kxtest::field(addIn->header(), "loginId"));
    EXPECT_EQ(serial, kxtest::field(addIn->header(), "serialNo"));

    // Without the rss field a message must get nothing of the add-in's identity. The agent's own
    // account id stays empty too, since the add-in's login is not the agent's login.
    auto ordinary = GatewayAgentHarness::message("price/GetLatestPrice");
    agent->preprocessOutgoingMessage(*ordinary);
    EXPECT_EQ("", kxtest::field(ordinary->header(), "loginId"));
    EXPECT_EQ(kxl::MESSAGE_REQUEST, ordinary->header().getMessageKind());
    // The value depends on the clock, so only its length is checked.
    EXPECT_EQ(17u, kxtest::field(ordinary->header(), "requestDateTime").size());
    EXPECT_TRUE(agent->getAccountId().empty());

    // A refused login changes no identity.
    auto ng = GatewayAgentHarness::message("login/Login", {{"loginId", "other"}});
    ng->header().setFieldValue("status", "NG");
    agent->preprocessReplyMessage(ng, login);
    agent->preprocessOutgoingMessage(*addIn);
    EXPECT_EQ("addin01", kxtest::field(addIn->header(), "loginId"));
}

TEST(CommonGwVodavoZever, DumpsMaskEveryPasswordField) {
    auto message = GatewayAgentHarness::message(
        "account/ChangePassword",
        {{"password", "old-secret"}, {"newPassword1", "new-secret"}, {"memo", "visible"}});
    // This field differs in case and sits one level down, so masking has to ignore case and also
    // walk into nested records.
    RefCountedPtr<kxl::MappedRecordData> nested(new kxl::MappedRecordData());
    nested->setFieldValue("Password", "nested-secret");
    message->setFieldValue("inner", nested.get());
    const std::string dump = kxl::dumpMessageForLog(*message);
    // All three password values contain "secret", so one search covers them, and "visible" shows
    // that ordinary fields still reach the dump.
    EXPECT_EQ(std::string::npos, dump.find("secret")) << dump;
    EXPECT_NE(std::string::npos, dump.find("visible"));
    EXPECT_NE(std::string::npos, dump.find("****"));
    // Masking may touch only the dumped text. The message has to keep its real values, here read
    // back at the top level and, by the path "inner/Password", in the nested record.
    EXPECT_EQ("old-secret", kxtest::field(*message, "password"));
    EXPECT_EQ("nested-secret", kxtest::field(*message, "inner/Password"));
}

}  // namespace
