// The gateway agent against the test gateway and the push peer, headless.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "GatewayAgentHarness.h"
#include "gateway/AsyncRequestOperationImpl.h"
#include "kxtest/CpuTime.h"
#include "kxtest/FunctionRef.h"
#include "platform/core/AppPath.h"
#include "platform/core/MessageWindow.h"
#include "push/LumawaveChannel.h"
#include "tradeagent-api/VodavoZeverConstants.h"
#include "tradeagent-api/VodavoZeverContainer.h"
#include "transfer/AsyncUrlLoaderImpl.h"
#include "varenda-tradeagent/UserMessageConstants.h"

using namespace std::chrono_literals;

namespace {

using kxtest::field;
using kxtest::GatewayAgentHarness;
using kxtest::HarnessOptions;
using kxtest::RecordingListener;
using kxtest::RecordingNoticeHandler;
using kxtest::RecordingReplyHandler;

std::string userInfoText(const kxl::ErrorInfo& error, const std::string& key) {
    auto value = error.getUserInfo(key);
    auto* text = dynamic_cast<kxl::FieldValue*>(value.get());
    return text ? text->toString() : std::string("<none>");
}

int countOf(const std::vector<std::string>& texts, const std::string& part) {
    int n = 0;
    for (const std::string& t : texts)
        n += t.find(part) != std::string::npos;
    return n;
}

// A value of this process's /proc status in kB ("VmRSS", "VmHWM"); -1 when unreadable.
long statusKb(const std::string& name) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(name + ":", 0) == 0)
            return std::stol(line.substr(name.size() + 1));
    return -1;
}

// Pumps the agent's window until done() holds or the deadline passes, and measures the most
// processor time the thread spent away from its loop: a 10 ms probe timer ticks between the
// agent's messages, as the program's timers and paint events would.
struct PumpResult {
    bool met = false;
    std::chrono::steady_clock::duration longestStall{};
};
// A stall is counted in the UI thread's own processor time: work the UI thread did without getting
// back to its loop, which wall time cannot tell apart from the thread waiting for a processor on
// a loaded machine.
PumpResult pumpMeasuringStalls(GatewayAgentHarness& h, kxtest::FunctionRef<bool()> done,
                               std::chrono::milliseconds deadline) {
    PumpResult result;
    std::chrono::nanoseconds last = kxtest::ThreadCpuTime();
    const auto tick = [&] {
        const std::chrono::nanoseconds now = kxtest::ThreadCpuTime();
        result.longestStall =
            std::max<std::chrono::steady_clock::duration>(result.longestStall, now - last);
        last = now;
    };
    platform::MessageWindow probe([&](platform::Message& m) {
        if (m.message == platform::kTimerMessage)
            tick();
        return 0;
    });
    platform::SetWindowTimer(probe.handle(), 1, 10ms);
    platform::FilteredLoop loop(platform::MessageQueue::ui(),
                                {h.agent().getWindow(), probe.handle()});
    result.met = loop.runUntil(done, deadline) == platform::LoopEnd::ConditionMet;
    tick();
    return result;
}

// Logs in, sends a request, and checks the session stamping, the push channel's start with the
// fixed topics, and that the password reaches neither the log nor any dump.
TEST(GatewayAgentEndToEnd, LoginStampsTheSessionAndBringsThePushChannelUp) {
    HarnessOptions options;
    options.pushScenario = R"({"ws": [[["send", "1::"], ["hold"]]]})";
    options.verbose = 6;
    GatewayAgentHarness h(options);
    ASSERT_TRUE(h.ready());
    RecordingListener listener;
    h.agent().addVodavoZeverListener(&listener);

    RecordingReplyHandler login;
    h.agent().asyncRequest(
        GatewayAgentHarness::message("login/Login",
                                     {{"loginId", "tr01"}, {"password", kxtest::kTestPassword}}),
        &login, nullptr);
    ASSERT_TRUE(h.pump([&] { return !login.outcomes.empty() && listener.connected == 1; }))
        << login.kinds() << " connected " << listener.connected << "\n"
        << h.logText();
    ASSERT_EQ("reply", login.kinds());
    EXPECT_TRUE(login.outcomes[0].onUiThread);
    EXPECT_EQ("ACC-tr01", h.agent().getAccountId());
    EXPECT_EQ("tr01", h.agent().getLoginId());
    EXPECT_TRUE(listener.allOnUiThread);

    RecordingReplyHandler prices;
    h.agent().asyncRequest(GatewayAgentHarness::message("price/GetLatestPrice"), &prices, nullptr);
    ASSERT_TRUE(h.pump([&] { return !prices.outcomes.empty(); }));
    EXPECT_EQ("reply", prices.kinds());

    auto loginRecord = h.lastGatewayRequest("login/Login");
    auto priceRecord = h.lastGatewayRequest("price/GetLatestPrice");
    ASSERT_TRUE(loginRecord && priceRecord);
    EXPECT_EQ(kxtest::kTestPassword, field(*loginRecord, "body/password"));
    const std::string serial = field(*loginRecord, "head/serialNo");
    EXPECT_FALSE(serial.empty());
    EXPECT_EQ("tr01", field(*priceRecord, "head/loginId"));
    EXPECT_EQ(serial, field(*priceRecord, "head/serialNo"));
    EXPECT_EQ("ACC-tr01", field(*priceRecord, "head/accountId"));
    EXPECT_EQ("ACC-tr01", field(*priceRecord, "head/fxAccountId"));
    EXPECT_EQ(17u, field(*priceRecord, "head/requestDateTime").size());

    // The push login used the login request's credentials; then the fixed topics, in order.
    ASSERT_TRUE(h.pump([&] { return h.pushFrames().size() >= 4; }, 5s));
    bool pushLogin = false;
    for (const auto& r : h.pushRecords())
        pushLogin |= field(*r, "ev") == "login" && field(*r, "form/accountId") == "tr01" &&
                     field(*r, "form/password") == kxtest::kTestPassword;
    EXPECT_TRUE(pushLogin);
    const auto sent = h.pushFrames();
    const char* topics[] = {"\"order\"", "\"execution\"", "\"notification\"", "\"reloadContract\""};
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(std::string::npos, sent[i].find(topics[i])) << sent[i];

    const std::string log = h.logText();
    EXPECT_NE(std::string::npos, log.find("login/Login"));
    EXPECT_EQ(std::string::npos, log.find("s3cret")) << "a password reached the log";
    // The session's serialNo is its credential: masked in dumps, never in raw bodies either.
    EXPECT_EQ(std::string::npos, log.find(serial)) << "the serialNo reached the log";
}

// Each outcome reaches its own handler exactly once, on the UI thread, whatever the gateway
// does; nothing arrives late after a time-out or a cancel.
TEST(GatewayAgentEndToEnd, EveryOutcomeArrivesOnceAtItsHandler) {
    HarnessOptions options;
    options.gatewayScript = R"({"replies": {
        "asset/GetWithdrawalLimit": [{"http": 500}],
        "asset/GetCashSummaryList": [{"http": 204}],
        "reference/GetAccountMargin": [{"redirect": "/maintenance.html"}],
        "reference/GetPositionNetInfoList": [{"raw": "nothing"}],
        "info/GetCustInformation": [{"raw": "responseParameter="}],
        "account/GetAccountInfo": [{"status": "NG", "errors": [{"errorLevelType": "E",
            "errorCode": "E001", "errorMessage": "refused"}]}],
        "reference/GetFxEAcctCommGrpHistList": [{"delay_ms": 1500}],
        "reference/CheckExceptCommRankUp": [{"delay_ms": 1500}]}})";
    GatewayAgentHarness h(options);
    ASSERT_TRUE(h.ready());
    h.agent().setTimeoutUnit(100ms);

    struct Case {
        const char* type;
        int timeout;
        const char* kind;
        std::string domain;
        int code;
        bool cancel = false;
    } cases[] = {
        {"asset/GetWithdrawalLimit", 50, "error", "http", 500},
        {"asset/GetCashSummaryList", 50, "error", "http", 204},
        {"reference/GetAccountMargin", 50, "error", "http", 302},
        {"reference/GetPositionNetInfoList", 50, "error",
         kxl::VodavoZeverConstants::ErrorDomain_VodavoZever, 7},
        {"info/GetCustInformation", 50, "reply", "", 0},
        {"account/GetAccountInfo", 50, "reply", "", 0},
        {"reference/GetFxEAcctCommGrpHistList", 3, "timeout", "", 0},
        {"reference/CheckExceptCommRankUp", 50, "canceled", "", 0, true},
    };
    std::vector<RecordingReplyHandler> handlers(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto op = h.agent().asyncRequest(GatewayAgentHarness::message(cases[i].type),
                                         cases[i].timeout, &handlers[i], nullptr);
        if (cases[i].cancel)
            op->cancel();
    }
    // Until every transfer has ended, so that a late second outcome would show.
    ASSERT_TRUE(h.pump([&] { return h.agent().getPendingRequestCount() == 0; }, 20s));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        ASSERT_EQ(c.kind, handlers[i].kinds()) << c.type;
        const auto& o = handlers[i].outcomes[0];
        EXPECT_TRUE(o.onUiThread) << c.type;
        if (std::string(c.kind) == "error") {
            EXPECT_EQ(c.domain, o.error.getDomain()) << c.type;
            EXPECT_EQ(c.code, o.error.getErrorCode()) << c.type;
            EXPECT_EQ(1, o.error.getComponentCode()) << c.type;
        }
    }
    // Redirects carry their target and count as system errors.
    const kxl::ErrorInfo& redirect = handlers[2].outcomes[0].error;
    EXPECT_NE(std::string::npos,
              userInfoText(redirect, "redirect-location").find("/maintenance.html"));
    EXPECT_EQ("1", userInfoText(redirect, kxl::ErrorInfo::KxKey_ErrorTypeHint));
    EXPECT_EQ(0, handlers[4].outcomes[0].reply->getFieldCount());
    EXPECT_EQ("NG", field(handlers[5].outcomes[0].reply->header(), "status"));
}

// The synchronous request returns its reply while another window's message waits; a time-out
// comes back as code 9; a loop that ends early leaves nothing behind.
TEST(GatewayAgentEndToEnd, SynchronousRequestKeepsOtherWindowsWaiting) {
    HarnessOptions options;
    options.gatewayScript = R"({"replies": {
        "reference/GetFxEAcctCommGrpHistList": [{"delay_ms": 1200}],
        "reference/CheckExceptCommRankUp": [{"delay_ms": 1200}]}})";
    GatewayAgentHarness h(options);
    ASSERT_TRUE(h.ready());
    h.agent().setTimeoutUnit(100ms);

    int otherCalls = 0;
    platform::MessageWindow other([&](platform::Message&) {
        ++otherCalls;
        return 0;
    });
    platform::PostWindowMessage(other.handle(), platform::kUserMessage + 7, 0, 0);

    kxl::ErrorInfo error;
    auto reply =
        h.agent().request(GatewayAgentHarness::message("account/GetAccountInfo"), 50, &error);
    ASSERT_TRUE(reply) << error.toString();
    EXPECT_EQ("OK", field(reply->header(), "status"));
    EXPECT_EQ(0, otherCalls);

    kxl::ErrorInfo timedOut;
    EXPECT_FALSE(h.agent().request(
        GatewayAgentHarness::message("reference/GetFxEAcctCommGrpHistList"), 3, &timedOut));
    EXPECT_EQ(kxl::VodavoZeverConstants::ERR_RequestTimeOut, timedOut.getErrorCode());
    EXPECT_EQ("0", userInfoText(timedOut, kxl::ErrorInfo::KxKey_ErrorTypeHint));
    EXPECT_EQ("request timed out: no reply within 3 s", timedOut.getErrorMessage());

    // Regression: a loop that ends before an outcome must not leave the operation pointing at
    // the returned request's handler.
    h.agent().setSyncRequestTimeLimit(200ms);
    kxl::ErrorInfo cut;
    EXPECT_FALSE(h.agent().request(GatewayAgentHarness::message("reference/CheckExceptCommRankUp"),
                                   50, &cut));
    EXPECT_EQ(kxl::VodavoZeverConstants::ERR_RequestCanceled, cut.getErrorCode());
    ASSERT_TRUE(h.pump([&] { return h.agent().getPendingRequestCount() == 0; }, 10s));

    platform::FilteredLoop loop(platform::MessageQueue::ui(), {other.handle()});
    loop.runUntil([&] { return otherCalls == 1; }, 2s);
    EXPECT_EQ(1, otherCalls);
}

// Notices reach handlers by type and subject; a dropped push connection comes back and
// subscribes the fixed topics and the counted entries again.
TEST(GatewayAgentEndToEnd, NoticesByTypeAndSubjectAndRecoveryAfterADrop) {
    const std::string price =
        R"(5:::{\"name\":\"price\",\"args\":[{\"meta\":{\"notificationType\":\"PRICE\"},)"
        R"(\"body\":[\"SPOT_USD/JPY\",\"1\",\"150.1\",\"150.2\",\"1\",\"1\"]}]})";
    const std::string notification =
        R"(5:::{\"name\":\"notification\",\"args\":[{\"meta\":{\"notificationType\":\"INFO\"},)"
        R"(\"body\":{\"NdNotification\":{\"text\":\"hello\"}}}]})";
    HarnessOptions options;
    options.pushScenario = R"({"ws": [
        [["send", "1::"], ["wait-frames", 5], ["send", ")" +
                           price + R"("], ["send", ")" + notification +
                           R"("], ["sleep", 300], ["drop"]],
        [["send", "1::"], ["wait-frames", 5], ["send", ")" +
                           price + R"("], ["hold"]]]})";
    GatewayAgentHarness h(options);
    ASSERT_TRUE(h.ready());
    RecordingListener listener;
    h.agent().addVodavoZeverListener(&listener);

    RecordingNoticeHandler usdJpy, anyPrice, info, everything, other;
    h.agent().addMessageHandler("price", "USD/JPY", &usdJpy);
    h.agent().addMessageHandler("price", "*", &anyPrice);
    h.agent().addMessageHandler("notification", "INFO", &info);
    h.agent().addMessageHandler("*", "*", &everything);
    h.agent().addMessageHandler("price", "EUR/JPY", &other);
    EXPECT_EQ(1, h.agent().subscribe("price", "USD/JPY"));
    EXPECT_EQ(2, h.agent().subscribe("price", "USD/JPY"));
    EXPECT_EQ(1, h.agent().unsubscribe("price", "USD/JPY"));
    h.agent().subscribe("price", "EUR/JPY");
    h.agent().unsubscribe("price", "EUR/JPY");

    RecordingReplyHandler login;
    h.agent().asyncRequest(
        GatewayAgentHarness::message("login/Login", {{"loginId", "tr02"}, {"password", "pw"}}),
        &login, nullptr);
    ASSERT_TRUE(h.pump([&] { return usdJpy.notices.size() == 2 && listener.connected == 2; }, 20s))
        << "notices " << usdJpy.notices.size() << " connected " << listener.connected;
    EXPECT_EQ(2u, anyPrice.notices.size());
    EXPECT_EQ(1u, info.notices.size());
    EXPECT_EQ(3u, everything.notices.size());
    EXPECT_TRUE(other.notices.empty());
    EXPECT_TRUE(usdJpy.allOnUiThread && info.allOnUiThread && listener.allOnUiThread);
    EXPECT_EQ("150.1", field(*usdJpy.notices[0], "bidPrice"));
    EXPECT_EQ("hello", field(*info.notices[0], "text"));

    // Both connections: the fixed topics, then the counted entry once; never the dropped one.
    const auto sent = h.pushFrames();
    EXPECT_EQ(2, countOf(sent, "\"price.SPOT_USD/JPY\""));
    EXPECT_EQ(0, countOf(sent, "EUR/JPY"));
    EXPECT_EQ(2, countOf(sent, "\"reloadContract\""));
    EXPECT_EQ(listener.events, (std::vector<std::string>{"connected", "connected"}));
}

// Guards against gateway replies that froze the UI and took gigabytes: the reply buffer grew by
// exactly each chunk (a sound 40 MB reply took 25 s of copying), and the size limit was checked
// on the UI thread only, after the worker had queued every chunk of a huge, endless or
// compressed body. Each hostile reply now ends in a clear error, fast and within bounded memory,
// and the agent carries on. "Fast" is the processor time of this process (the transfer's worker
// and the UI thread; the peer is another process): the wall time of a 40 MB reply also counts
// every wait for a processor, and a loaded machine stretches it past any bound. Wall time only
// gives up on a case, far above a sound run.
TEST(GatewayAgentEndToEnd, HostileRepliesEndInAnErrorAndTheAgentRecovers) {
    GatewayAgentHarness h(HarnessOptions{});
    ASSERT_TRUE(h.ready());
    kxtest::PeerProcess hostile("https_server.py",
                                {"--cert", h.dir().file("localhost.pem"), "--key",
                                 h.dir().file("localhost.key"), "--lifetime", "600"});
    ASSERT_NE(hostile.port(), 0);
    const std::string gatewayBase = h.agent().getServiceBaseUrl();
    const auto useBase = [&](const std::string& base) {
        h.agent().setProperty("service-base-url", base);
        h.agent().fireConfigChanged();
        ASSERT_EQ(base, h.agent().getServiceBaseUrl());
    };
    const std::string limit = std::to_string(kxl::AsyncRequestOperationImpl::MAX_REPLY_BODY_SIZE);
    struct Case {
        const char* mount;
        const char* kind;
        std::string domain;
        int code;
        std::string text;
    };
#if defined(NDEBUG) && !defined(KX_SANITIZED)
    constexpr bool kOptimisedBuild = true;
#else
    constexpr bool kOptimisedBuild = false;
#endif
    const Case cases[] = {
        {"huge/1073741824", "error", kxl::VodavoZeverConstants::ErrorDomain_VodavoZever, 7,
         "reply too large: 1073741824 bytes, the limit is " + limit + " bytes"},
        {"endless", "error", kxl::VodavoZeverConstants::ErrorDomain_VodavoZever, 7,
         "reply too large: at least "},
        {"gzipbomb/268435456", "error", "curl", 61,
         "reply refused: transfer coding \"gzip\" was not asked for"},
        {"gwreply/40000000", "reply", "", 0, ""},  // sound, and near the limit
    };
    for (const Case& c : cases) {
        useBase("https://localhost:" + std::to_string(hostile.port()) + "/" + c.mount + "/");
        RecordingReplyHandler handler;
        std::ofstream("/proc/self/clear_refs") << "5";  // restarts the peak-memory count
        const long residentBefore = statusKb("VmRSS");
        const std::chrono::nanoseconds started = kxtest::ProcessCpuTime();
        h.agent().asyncRequest(GatewayAgentHarness::message("info/GetCustInformation"), 120,
                               &handler, nullptr);
        const PumpResult pumped = pumpMeasuringStalls(
            h, [&] { return !handler.outcomes.empty(); }, 120s);
        const std::chrono::nanoseconds took = kxtest::ProcessCpuTime() - started;
        ASSERT_TRUE(pumped.met) << c.mount;
        ASSERT_EQ(c.kind, handler.kinds())
            << c.mount << " " << handler.outcomes[0].error.toString();
        const kxl::ErrorInfo& error = handler.outcomes[0].error;
        if (std::string(c.kind) == "error") {
            EXPECT_EQ(c.domain, error.getDomain()) << c.mount;
            EXPECT_EQ(c.code, error.getErrorCode()) << c.mount;
            EXPECT_EQ(1, error.getComponentCode()) << c.mount;
            EXPECT_NE(std::string::npos, error.getErrorMessage().find(c.text))
                << c.mount << " " << error.getErrorMessage();
            EXPECT_EQ("1", userInfoText(error, kxl::ErrorInfo::KxKey_ErrorTypeHint)) << c.mount;
        } else {
            EXPECT_EQ("OK", field(handler.outcomes[0].reply->header(), "status"));
        }
        // A hostile reply must end quickly in every build. The sound 40 MB reply is decoded in
        // a few hundred ms of processor time in an optimised build; the sanitizer's slowdown
        // alone takes it to seconds, so its cost is bounded in the optimised build only.
        if (kOptimisedBuild || std::string(c.kind) == "error") {
            EXPECT_LT(took, 10s) << c.mount << ": " << took.count() / 1000000
                                 << " ms of processor time";
        }
        // Bounds far above what a sound client needs (a few hundred ms and tens of MB in an
        // optimised build), far below what the faults cost (tens of seconds and gigabytes). An
        // unoptimised or sanitizer build is slower, and its quarantine keeps freed memory.
#if defined(NDEBUG) && !defined(KX_SANITIZED)
        EXPECT_LT(pumped.longestStall, 2s) << c.mount << ": the UI thread stalled";
        const long grownKb = statusKb("VmHWM") - residentBefore;
        EXPECT_LT(grownKb, 300 * 1024) << c.mount << ": peak memory grew by " << grownKb << " kB";
#else
        static_cast<void>(residentBefore);
#endif
    }
    useBase(gatewayBase);
    RecordingReplyHandler after;
    h.agent().asyncRequest(GatewayAgentHarness::message("account/GetAccountInfo"), 20, &after,
                           nullptr);
    ASSERT_TRUE(h.pump([&] { return h.agent().getPendingRequestCount() == 0; }));
    EXPECT_EQ("reply", after.kinds());
}

// Guards against a destroyed agent being used by its requests: a request still waiting for a
// worker read the freed agent's proxy and CA settings when it started, and a request in flight
// could reach the freed agent. Run it in the sanitizer build.
TEST(GatewayAgentEndToEnd, DestroyingTheAgentCutsItsRequestsLoose) {
    HarnessOptions options;
    options.gatewayScript =
        R"({"replies": {"reference/CheckExceptCommRankUp": [{"delay_ms": 400}]}})";
    GatewayAgentHarness h(options);
    ASSERT_TRUE(h.ready());
    kxl::SimpleWindowsThreadPool idle;  // keeps one request queued until the agent is gone
    idle.initialize(0);
    kxl::VodavoZeverContainer::instance()->setThreadPool(&idle);
    RecordingReplyHandler queuedHandler;
    auto queued = h.agent().asyncRequest(GatewayAgentHarness::message("account/GetAccountInfo"), 50,
                                         &queuedHandler, nullptr);
    kxl::VodavoZeverContainer::instance()->setThreadPool(&h.pool());
    RecordingReplyHandler runningHandler;
    auto running =
        h.agent().asyncRequest(GatewayAgentHarness::message("reference/CheckExceptCommRankUp"), 50,
                               &runningHandler, nullptr);
    auto* queuedLoader = static_cast<kxl::AsyncUrlLoaderImpl*>(
        static_cast<kxl::AsyncRequestOperationImpl*>(queued.get())->getLoader());
    ASSERT_NE(nullptr, queuedLoader);

    h.destroyAgent();
    ASSERT_TRUE(idle.removeTask(queuedLoader));
    ASSERT_TRUE(h.pool().submitTask(queuedLoader));
    h.pool().shutdown();  // waits for both transfers to return
    queued->cancel();     // the handles outlive the agent: harmless
    running->cancel();
    EXPECT_EQ("", queuedHandler.kinds());
    EXPECT_EQ("", runningHandler.kinds());
}

// The agreement document becomes User/<id>.pdf; an id that is not a plain name is refused.
TEST(GatewayAgentEndToEnd, AgreementDocumentIsWrittenOnlyUnderAPlainName) {
    GatewayAgentHarness h(HarnessOptions{});
    ASSERT_TRUE(h.ready());
    const std::string app = h.dir().file("app");
    ::mkdir(app.c_str(), 0700);
    ::mkdir((app + "/User").c_str(), 0700);
    platform::SetAppPathForTesting(app);

    struct Case {
        const char* id;
        const char* kind;
        const char* file;
    } cases[] = {
        {"doc-01", "reply", "/User/doc-01.pdf"},
        {"../escape", "error", nullptr},
        {"a/b", "error", nullptr},
        {"..", "error", nullptr},
        {"", "error", nullptr},
    };
    std::vector<RecordingReplyHandler> handlers(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        handlers[i].readUserAsText = true;
        h.agent().asyncRequest(GatewayAgentHarness::message("login/GetAgreementDocumentPdf",
                                                            {{"agreementDocumentId", cases[i].id}}),
                               &handlers[i], nullptr);
    }
    ASSERT_TRUE(h.pump([&] { return h.agent().getPendingRequestCount() == 0; }));
    for (size_t i = 0; i < std::size(cases); ++i) {
        ASSERT_EQ(cases[i].kind, handlers[i].kinds()) << cases[i].id;
        if (cases[i].file) {
            EXPECT_EQ(app + cases[i].file, handlers[i].outcomes[0].userText);
            EXPECT_EQ("OK", field(handlers[i].outcomes[0].reply->header(), "status"));
            EXPECT_EQ(0u, kxtest::ReadFile(app + cases[i].file).rfind("%PDF-", 0));
        } else {
            EXPECT_EQ(7, handlers[i].outcomes[0].error.getErrorCode()) << cases[i].id;
        }
    }
    struct stat st;
    EXPECT_NE(0, ::stat((h.dir().path() + "/escape.pdf").c_str(), &st));
    platform::SetAppPathForTesting("");
}

}  // namespace
