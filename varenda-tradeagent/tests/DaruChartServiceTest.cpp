// The chart service against the scripted feed server: login, heartbeats, session messages,
// subscriptions, framing of split and coalesced input, faults of the feed and the proxy tunnel.

#include "varenda-tradeagent/DaruChartService.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "ChartFeedTestSupport.h"
#include "platform/core/MessageWindow.h"
#include "tradeagent-api/SimplePropertySet.h"

using namespace std::chrono_literals;

namespace {

using kxtest::RecordingChartListener;

// A port on 127.0.0.1 where nobody listens.
int refusedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// The service with its timing settings counted in a shorter unit than the second.
class TimedChartService : public kxl::DaruChartService {
public:
    explicit TimedChartService(std::chrono::milliseconds unit) { setTimeUnit(unit); }
};

class ChartServiceTest : public ::testing::Test {
protected:
    ~ChartServiceTest() override {
        if (service) {
            service->removeAllChartListeners();
            service->removeAllChartNoticeListeners();
            service->stop();
        }
        service = nullptr;
    }

    std::string recordPath() const { return dir.file("feed.jsonl"); }

    void startFeed(const std::string& scenario) {
        feed = std::make_unique<kxtest::PeerProcess>(
            "chart_feed_server.py", std::vector<std::string>{"--scenario", scenario, "--record",
                                                             recordPath(), "--lifetime", "30"});
        ASSERT_NE(feed->port(), 0);
    }

    // A service on the feed server (or the given port), listened to by `listener` for every
    // chart event and every notice ("*").
    void makeService(int port,
                     std::initializer_list<std::pair<const char*, const char*>> extra = {}) {
        kxl::RefCountedPtr<kxl::SimplePropertySet> properties(new kxl::SimplePropertySet());
        properties->setProperty("chart_real_server", "127.0.0.1");
        properties->setProperty("chart_real_port", std::to_string(port));
        properties->setProperty("chart_request_timeout", "5");
        properties->setProperty("chart_retry_interval", "1");
        properties->setProperty("chart_real_timeout", "5");
        for (const auto& [name, value] : extra) {
            properties->setProperty(name, value);
        }
        service = new TimedChartService(timeUnit);
        service->setChartProductFilePath(std::string(KX_RESOURCES_DIR) + "/Data/ChartProduct.ini");
        service->initialize(kxl::RefCountedPtr<kxl::PropertySet>(properties.get()));
        service->addChartListener(&listener);
        service->addChartNoticeListener(&listener, "*", "");
    }

    void startAndWaitUp() {
        service->start("demo0001");
        ASSERT_TRUE(loop.runUntil([&] { return service->connected(); })) << listener.dump();
    }

    bool waitFor(const std::string& prefix, int count = 1, std::chrono::milliseconds limit = 10s) {
        return loop.runUntil([&] { return listener.count(prefix) >= count; }, limit);
    }

    // The length of one second of the timing settings.
    std::chrono::milliseconds timeUnit = 1s;
    kxtest::QtLoop loop;
    kxtest::TempDir dir;
    std::unique_ptr<kxtest::PeerProcess> feed;
    RecordingChartListener listener;
    kxl::RefCountedPtr<kxl::DaruChartService> service;
};

TEST_F(ChartServiceTest, LoginHeartbeatCloseAndTerminate) {
    startFeed(R"({"CON": [["send", "ACP", {"userId": "demo0001"}],
                          ["send", "HEL", {"filler": "beat"}],
                          ["raw", "0013HELshort\n"],
                          ["send", "CLS", {"userId": "srvuser", "filler": "bye"}]],
                  "TRM": [["send", "TRM"]]})");
    makeService(feed->port());
    service->start("demo0001");
    service->start("other");  // already running: changes nothing
    EXPECT_FALSE(service->connected());
    ASSERT_TRUE(waitFor("L stopped")) << listener.dump();
    EXPECT_FALSE(service->running());
    EXPECT_FALSE(service->connected());
    const std::vector<std::string> expected = {"L notice ACP", "L started ACP", "L notice CLS",
                                               "L notice TRM", "L stopped normal"};
    EXPECT_EQ(listener.events, expected) << listener.dump();

    const auto records = kxtest::ReadFeedRecords(recordPath());
    ASSERT_GE(records.size(), 5u);
    EXPECT_EQ(records[1].type, "CON");  // the login is the first thing the client sends
    EXPECT_EQ(records[1].data.substr(0, 23), "0128CONdemo0001        ");
    const auto echoes = kxtest::ReceivedOfType(recordPath(), "HEL");
    ASSERT_EQ(echoes.size(), 2u);
    EXPECT_EQ(echoes[0], "0128HEL" + std::string(16, ' ') + "beat" + std::string(100, ' ') + "\n");
    EXPECT_EQ(echoes[1], "0013HELshort\n");  // any size is echoed byte for byte
    const auto terminate = kxtest::ReceivedOfType(recordPath(), "TRM");
    ASSERT_EQ(terminate.size(), 1u);
    EXPECT_EQ(terminate[0], "0128TRMsrvuser         bye" + std::string(101, ' ') + "\n");
}

TEST_F(ChartServiceTest, RealDataReachesListenersBySubjectInOrder) {
    // Each REQ gets a 231 of its period, a 231 of period 05 and a 211 of period 05.
    startFeed(R"({"CON": [["send", "ACP"]],
                  "REQ": [["notice", "231", {}], ["notice", "231", {"period": "05"}],
                          ["notice", "211", {"period": "05"}]]})");
    makeService(feed->port());
    RecordingChartListener typed("T"), codeWide("C");
    const std::string code = service->getRequestCode("USD/JPY", static_cast<kxl::PriceKindEnum>(0));
    service->addChartNoticeListener(&typed, "231", code);
    service->addChartNoticeListener(&codeWide, "*", code);
    startAndWaitUp();
    listener.events.clear();

    ASSERT_TRUE(service->requestRealData(code, "01", "20240105", "093000"));
    ASSERT_TRUE(waitFor("L data", 2)) << listener.dump();
    loop.runFor(200ms);
    // 231 of period 05 is not subscribed; 211 matches any period of the code.
    EXPECT_EQ(listener.events,
              (std::vector<std::string>{"L data 231 " + code, "L data 211 " + code}));
    EXPECT_EQ(typed.events, (std::vector<std::string>{"T data 231 " + code}));
    EXPECT_EQ(codeWide.count("C data"), 2);

    // Order of the groups: type-code, *-code, *.
    std::vector<std::string> order;
    typed.onData = [&] { order.push_back("T"); };
    codeWide.onData = [&] { order.push_back("C"); };
    listener.onData = [&] { order.push_back("L"); };
    ASSERT_TRUE(service->requestRealData(code, "01", "", ""));  // again: one more REQ
    ASSERT_TRUE(waitFor("L data", 4));
    EXPECT_EQ(order, (std::vector<std::string>{"T", "C", "L", "C", "L"}));
    EXPECT_EQ(kxtest::ReceivedOfType(recordPath(), "REQ").size(), 2u);

    // Two subscriptions of the pair: the first stop sends nothing, the second sends DEL.
    service->stopRealDataFor(code, "01");
    service->stopRealDataFor(code, "01");
    ASSERT_TRUE(
        loop.runUntil([&] { return kxtest::ReceivedOfType(recordPath(), "DEL").size() == 1; }));
    loop.runFor(100ms);
    const auto del = kxtest::ReceivedOfType(recordPath(), "DEL");
    ASSERT_EQ(del.size(), 1u);
    EXPECT_EQ(del[0].substr(0, 35), "0128DELdemo0001        " + code + "NNNNNN");
}

TEST_F(ChartServiceTest, TenCodeLimitAndPeriodsOfOneCode) {
    makeService(refusedPort());  // never started: requests wait in the queue
    for (int i = 1; i <= 10; ++i) {
        char code[8];
        std::snprintf(code, sizeof code, "QJ01%02d", i);
        EXPECT_TRUE(service->requestRealData(code, "01", "", "")) << code;
    }
    EXPECT_FALSE(service->requestRealData("QJ0111", "01", "", ""));  // an eleventh code
    EXPECT_FALSE(service->requestRealData("QJ0101", "05", "", ""));  // a new period of one of ten
    EXPECT_TRUE(service->requestRealData("QJ0101", "01", "", ""));   // a repeat is fine
    service->stopRealDataFor("QJ0102");
    EXPECT_TRUE(service->requestRealData("QJ0101", "05", "", ""));  // nine codes now
    EXPECT_TRUE(service->requestRealData("QJ0111", "01", "", ""));
    EXPECT_FALSE(service->requestRealData("QJ0112", "01", "", ""));
}

TEST_F(ChartServiceTest, SplitAndCoalescedFeedsDeliverTheSameNotices) {
    const char* scenarios[] = {
        R"({"CON": [["send", "ACP"]], "REQ": [["notice", "211", {"count": 20}]]})",
        R"({"CON": [["send", "ACP"]], "REQ": [["split", 7], ["notice", "211", {"count": 20}]]})",
        R"({"CON": [["send", "ACP"]], "REQ": [["split", 100], ["notice", "211", {"count": 20}]]})",
        R"({"CON": [["send", "ACP"]], "REQ": [["batch", [["notice", "211", {"count": 20}]]]]})",
    };
    std::vector<std::string> expected;
    for (int i = 0; i < 20; ++i) {
        char price[16];
        std::snprintf(price, sizeof price, "%.5f ", 1 + i / 100000.0);  // 8 characters wide
        expected.push_back(price);
    }
    for (const char* scenario : scenarios) {
        listener.closePrices.clear();
        listener.events.clear();
        startFeed(scenario);
        makeService(feed->port());
        startAndWaitUp();
        ASSERT_TRUE(service->requestRealData("QJ0101", "01", "", ""));
        EXPECT_TRUE(waitFor("L data", 20)) << scenario;
        EXPECT_EQ(listener.closePrices, expected) << scenario;
        service->stop();
        service = nullptr;
    }
}

TEST_F(ChartServiceTest, GarbageFromTheFeedEndsTheSessionWithAnError) {
    struct Case {
        const char* name;
        const char* scenario;
        int errorCode;  // onChartError before the stop; 0: none
        const char* message;
        int stopCode;
        bool acceptedFirst;
    };
    const Case cases[] = {
        {"length below 7", R"({"CON": [["send", "ACP"], ["raw", "0006XYZ\n"]]})", 2,
         "invalid message size 6", 2, true},
        {"length not digits", R"({"CON": [["send", "ACP"], ["raw", "abcdefgh\n"]]})", 2,
         "invalid message size -1", 2, true},
        {"short session message", R"({"CON": [["raw", "0010ACPxx\n"]]})", 2,
         "message size in generic message is invalid: 10", 2, false},
        {"short notice", R"({"CON": [["send", "ACP"]], "REQ": [["raw", "0020211QJ0101NNNNNN\n"]]})",
         2, "message size in real data notice is invalid: 20", 2, true},
        {"peer closes", R"({"CON": [["send", "ACP"], ["close"]]})", 0, "", 10, true},
        {"peer closes inside a message",
         R"({"CON": [["send", "ACP"], ["raw", "9999HEL"], ["close"]]})", 0, "", 10, true},
    };
    for (const auto& c : cases) {
        listener.events.clear();
        listener.errors.clear();
        listener.stops.clear();
        startFeed(c.scenario);
        makeService(feed->port());
        service->start("demo0001");
        if (std::string(c.name) == "short notice") {
            ASSERT_TRUE(loop.runUntil([&] { return service->connected(); })) << c.name;
            service->requestRealData("QJ0101", "01", "", "");
        }
        const auto begin = std::chrono::steady_clock::now();
        ASSERT_TRUE(waitFor("L stopped", 1, 5s)) << c.name << "\n" << listener.dump();
        EXPECT_LT(std::chrono::steady_clock::now() - begin, 3s) << c.name;  // not by the heartbeat
        ASSERT_EQ(listener.stops.size(), 1u) << c.name;
        EXPECT_EQ(listener.stops[0].getErrorCode(), c.stopCode) << c.name;
        EXPECT_EQ(listener.stops[0].getComponentCode(), 7) << c.name;
        if (c.errorCode != 0) {
            ASSERT_EQ(listener.errors.size(), 1u) << c.name;
            EXPECT_EQ(listener.errors[0].getErrorCode(), c.errorCode) << c.name;
            EXPECT_EQ(listener.errors[0].getErrorMessage(), c.message) << c.name;
        }
        EXPECT_EQ(listener.has("L started"), c.acceptedFirst) << c.name;
        EXPECT_TRUE(service->running()) << c.name;  // a retry follows
        service->stop();
        service = nullptr;
    }
}

// Guards against calling a listener that an earlier listener removed (and freed) in the same
// dispatch.
TEST_F(ChartServiceTest, ListenerRemovedDuringDispatchIsNotCalled) {
    startFeed(R"({"CON": [["send", "ACP"]], "REQ": [["notice", "211", {"count": 2}]]})");
    makeService(feed->port());
    std::vector<std::string> calls;
    auto second = std::make_unique<RecordingChartListener>("S");
    second->onData = [&] { calls.push_back("second"); };
    RecordingChartListener first("F");
    first.onData = [&] {
        calls.push_back("first");
        if (second) {
            service->removeChartNoticeListener(second.get(), "*", "");
            service->removeChartListener(second.get());
            second.reset();
        }
    };
    service->removeAllChartNoticeListeners();
    service->addChartNoticeListener(&first, "*", "");
    service->addChartNoticeListener(second.get(), "*", "");
    service->addChartNoticeListener(&listener, "*", "");
    startAndWaitUp();
    ASSERT_TRUE(service->requestRealData("QJ0101", "01", "", ""));
    ASSERT_TRUE(waitFor("L data", 2));
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "first"}));

    // The same for chart listeners: one removed by another while the stop is reported.
    RecordingChartListener removed("R");
    // "P" removes "R" when the stop arrives.
    struct Remover : RecordingChartListener {
        using RecordingChartListener::RecordingChartListener;
        void onChartServiceStopped(kxl::ChartService* s, const kxl::ErrorInfo& e) override {
            RecordingChartListener::onChartServiceStopped(s, e);
            s->removeChartListener(victim);
        }
        kxl::ChartListener* victim = nullptr;
    } stopper("P");
    stopper.victim = &removed;
    service->removeAllChartListeners();
    service->addChartListener(&stopper);
    service->addChartListener(&removed);
    service->stop();
    EXPECT_TRUE(stopper.has("P stopped"));
    EXPECT_FALSE(removed.has("R stopped"));
}

// Guards the notice lists against a walk that goes on over a list emptied and erased under it:
// listeners removed with their whole subject are not called, and ones added meanwhile wait for the
// next notice, also when the subject's list is built again during the walk.
TEST_F(ChartServiceTest, NoticeListEmptiedAndRebuiltDuringDispatch) {
    startFeed(R"({"CON": [["send", "ACP"]], "REQ": [["notice", "211", {"count": 2}]]})");
    makeService(feed->port());
    std::vector<std::string> calls;
    RecordingChartListener second("S"), late("N");
    second.onData = [&] { calls.push_back("second"); };
    late.onData = [&] { calls.push_back("late"); };
    RecordingChartListener first("F");
    first.onData = [&] {
        calls.push_back("first");
        if (!service->hasChartNoticeListenerForMessage(&late, "*", "")) {
            service->removeAllChartNoticeListenersForMessage("*", "");
            service->addChartNoticeListener(&late, "*", "");
            service->addChartNoticeListener(&listener, "*", "");
        }
    };
    service->removeAllChartNoticeListeners();
    service->addChartNoticeListener(&first, "*", "");
    service->addChartNoticeListener(&second, "*", "");
    startAndWaitUp();
    ASSERT_TRUE(service->requestRealData("QJ0101", "01", "", ""));
    ASSERT_TRUE(waitFor("L data", 1)) << listener.dump();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "late"}));
    EXPECT_EQ(service->getChartNoticeListenersForMessage("*", ""),
              (std::vector<kxl::ChartNoticeMessageListener*>{&late, &listener}));

    // Chart listeners: one added while the stop is reported hears the next report only.
    struct Adder : RecordingChartListener {
        using RecordingChartListener::RecordingChartListener;
        void onChartServiceStopped(kxl::ChartService* s, const kxl::ErrorInfo& e) override {
            RecordingChartListener::onChartServiceStopped(s, e);
            if (!s->hasChartListener(added)) {
                s->addChartListener(added);
            }
        }
        kxl::ChartListener* added = nullptr;
    } adder("A");
    RecordingChartListener joined("J");
    adder.added = &joined;
    service->removeAllChartListeners();
    service->addChartListener(&adder);
    service->stop();
    EXPECT_TRUE(adder.has("A stopped"));
    EXPECT_FALSE(joined.has("J stopped"));
    service->start("demo0001");
    service->stop();
    EXPECT_EQ(adder.count("A stopped"), 2);
    EXPECT_EQ(joined.count("J stopped"), 1);
}

TEST_F(ChartServiceTest, ListenerExceptionIsReportedAndTheSessionGoesOn) {
    startFeed(R"({"CON": [["send", "ACP"]], "REQ": [["notice", "211"]]})");
    makeService(feed->port());
    RecordingChartListener thrower("X");
    thrower.onNotice = [] { throw std::runtime_error("listener failed"); };
    service->removeAllChartNoticeListeners();
    service->addChartNoticeListener(&thrower, "ACP", "");
    service->addChartNoticeListener(&listener, "*", "");
    service->start("demo0001");
    ASSERT_TRUE(waitFor("L error")) << listener.dump();
    EXPECT_EQ(listener.errors[0].getErrorCode(), 7);
    EXPECT_EQ(listener.errors[0].getErrorMessage(), "unexpected error occurred");
    EXPECT_TRUE(service->connected());        // accepted was set before the throw
    EXPECT_FALSE(listener.has("L started"));  // the rest of the ACP was skipped
    ASSERT_TRUE(service->requestRealData("QJ0101", "01", "", ""));
    EXPECT_TRUE(waitFor("L data"));
}

TEST_F(ChartServiceTest, DuplicatedLoginStopsWithoutRetry) {
    startFeed(R"({"CON": [["send", "ACP"], ["send", "ERR", {"infoNum": "ERR00104"}]]})");
    makeService(feed->port());
    service->start("demo0001");
    ASSERT_TRUE(waitFor("L error")) << listener.dump();
    const std::vector<std::string> expected = {
        "L notice ACP", "L started ACP", "L notice ERR", "L stopped normal",
        "L error 7:11 duplicated login with the same userId"};
    EXPECT_EQ(listener.events, expected) << listener.dump();
    EXPECT_FALSE(service->running());
    loop.runFor(1500ms);  // longer than the retry interval: nothing more happens
    EXPECT_EQ(listener.events.size(), expected.size());
}

TEST_F(ChartServiceTest, HeartbeatSilenceStopsAndRetries) {
    // The second connection is accepted and then stays silent as well.
    startFeed(R"({"CON": [["send", "ACP"]]})");
    makeService(feed->port(), {{"chart_real_heartbeat_interval", "1"}});
    startAndWaitUp();
    ASSERT_TRUE(waitFor("L stopped", 1, 5s)) << listener.dump();
    EXPECT_EQ(listener.stops[0].getErrorCode(), 12);
    EXPECT_EQ(listener.stops[0].getErrorMessage(), "heart beat check failed");
    ASSERT_TRUE(waitFor("L started", 2, 5s)) << listener.dump();  // the retry logged in again
}

TEST_F(ChartServiceTest, RetryLimitEndsInRetryOut) {
    makeService(refusedPort());
    service->start("demo0001");
    ASSERT_TRUE(loop.runUntil(
        [&] { return !listener.stops.empty() && listener.stops.back().getErrorCode() == 21; }, 15s))
        << listener.dump();
    ASSERT_EQ(listener.stops.size(), 7u) << listener.dump();  // 1 + 5 attempts, then retry out
    EXPECT_EQ(listener.stops.back().getErrorMessage(),
              "forced relogin due to connecting retry out(retried 5 times)");
    loop.runFor(1500ms);
    EXPECT_EQ(listener.stops.size(), 7u);  // broken: no more attempts
    EXPECT_TRUE(service->running());
}

TEST_F(ChartServiceTest, MessagesQueuedBeforeTheConnectionGoOutFirst) {
    startFeed(R"({"CON": [["send", "ACP"]]})");
    makeService(feed->port());
    service->SendCLS();
    ASSERT_TRUE(service->requestRealData("QJ0101", "01", "", ""));
    startAndWaitUp();
    ASSERT_TRUE(loop.runUntil([&] { return kxtest::ReadFeedRecords(recordPath()).size() >= 4; }));
    const auto records = kxtest::ReadFeedRecords(recordPath());
    EXPECT_EQ(records[1].type, "CLS");
    EXPECT_EQ(records[2].type, "REQ");
    EXPECT_EQ(records[3].type, "CON");
}

class ChartProxyTest : public ChartServiceTest {
protected:
    void startProxy(const char* version, bool silent = false) {
        std::vector<std::string> args{"--reply-version",       version,      "--record",
                                      dir.file("proxy.jsonl"), "--lifetime", "30"};
        if (silent) {
            args.push_back("--silent");
        }
        proxy = std::make_unique<kxtest::PeerProcess>("connect_proxy.py", args);
        ASSERT_NE(proxy->port(), 0);
    }
    std::unique_ptr<kxtest::PeerProcess> proxy;
};

TEST_F(ChartProxyTest, TunnelCarriesSplitFeedData) {
    startFeed(
        R"({"CON": [["send", "ACP"]], "REQ": [["split", 50], ["notice", "211", {"count": 5}]]})");
    startProxy("1.0");
    makeService(feed->port(),
                {{"proxy-info", ("127.0.0.1:" + std::to_string(proxy->port())).c_str()}});
    // Queued before the tunnel stands: must go out behind the CONNECT request, inside the tunnel.
    ASSERT_TRUE(service->requestRealData("QJ0101", "01", "", ""));
    service->start("demo0001");
    ASSERT_TRUE(waitFor("L data", 5)) << listener.dump();
    loop.runFor(100ms);
    EXPECT_EQ(listener.closePrices.size(), 5u);
    EXPECT_TRUE(service->connected());
    const std::string proxyLog = kxtest::ReadFile(dir.file("proxy.jsonl"));
    EXPECT_NE(proxyLog.find("\"target\": \"127.0.0.1:" + std::to_string(feed->port())),
              std::string::npos);
}

TEST_F(ChartProxyTest, Http11ReplyIsNotATunnel) {
    startFeed(R"({"CON": [["send", "ACP"]]})");
    startProxy("1.1");
    makeService(feed->port(),
                {{"proxy-info", ("127.0.0.1:" + std::to_string(proxy->port())).c_str()},
                 {"chart_request_timeout", "1"}});
    service->start("demo0001");
    ASSERT_TRUE(waitFor("L stopped", 1, 5s)) << listener.dump();
    EXPECT_EQ(listener.stops[0].getErrorCode(), 1);
    EXPECT_EQ(listener.stops[0].getDomain(), "kaxiokit.ErrorDomain.VodavoZever");
    EXPECT_FALSE(listener.has("L started"));
    EXPECT_TRUE(kxtest::ReceivedOfType(recordPath(), "CON").empty());
}

// A proxy that takes the CONNECT request and never answers holds nobody up: start() returns at
// once, the program's other messages are served meanwhile, and the handshake ends as a failed
// connection when the connect time runs out.
TEST_F(ChartProxyTest, SilentProxyNeitherBlocksTheCallerNorLooksConnected) {
    startFeed(R"({"CON": [["send", "ACP"]]})");
    startProxy("1.0", true);
    makeService(feed->port(),
                {{"proxy-info", ("127.0.0.1:" + std::to_string(proxy->port())).c_str()},
                 {"chart_request_timeout", "2"}});
    const auto before = std::chrono::steady_clock::now();
    service->start("demo0001");
    EXPECT_LT(std::chrono::steady_clock::now() - before, 500ms);

    bool served = false;
    platform::MessageWindow other([&](platform::Message&) -> platform::MessageResult {
        served = true;
        return 0;
    });
    platform::PostWindowMessage(other.handle(), 0x8001, 0, 0);
    ASSERT_TRUE(loop.runUntil([&] { return served; }, 1s));
    EXPECT_FALSE(service->connected());
    EXPECT_TRUE(listener.stops.empty()) << listener.dump();

    ASSERT_TRUE(waitFor("L stopped", 1, 5s)) << listener.dump();
    EXPECT_EQ(listener.stops[0].getErrorCode(), 1);
    EXPECT_FALSE(listener.has("L started"));
    EXPECT_TRUE(kxtest::ReceivedOfType(recordPath(), "CON").empty());
}

}  // namespace

namespace {

// The retry runs the tunnel handshake from inside the retry timer's handler.
TEST_F(ChartProxyTest, RetryBuildsTheTunnelAgain) {
    startFeed(R"({"CON": {"each": [[["send", "ACP"], ["close"]], [["send", "ACP"]]]}})");
    startProxy("1.0");
    makeService(feed->port(),
                {{"proxy-info", ("127.0.0.1:" + std::to_string(proxy->port())).c_str()}});
    service->start("demo0001");
    ASSERT_TRUE(waitFor("L started", 2, 10s)) << listener.dump();
    ASSERT_EQ(listener.stops.size(), 1u) << listener.dump();
    EXPECT_EQ(listener.stops[0].getErrorCode(), 10);
    EXPECT_TRUE(service->connected());
    EXPECT_EQ(kxtest::ReceivedOfType(recordPath(), "CON").size(), 2u);
}

}  // namespace

namespace {

TEST_F(ChartServiceTest, QueuedMessageThatCannotGoOutTimesOut) {
    makeService(refusedPort(), {{"chart_retry_interval", "10"}, {"chart_real_timeout", "1"}});
    service->start("demo0001");
    ASSERT_TRUE(waitFor("L stopped", 1, 5s)) << listener.dump();    // the refused connect
    ASSERT_TRUE(service->requestRealData("QJ0101", "01", "", ""));  // waits in the queue
    ASSERT_TRUE(waitFor("L stopped", 2, 5s)) << listener.dump();
    EXPECT_EQ(listener.stops[1].getErrorCode(), 9);
    EXPECT_EQ(listener.stops[1].getErrorMessage(), "failed to send outgoing data on time");
}

}  // namespace

namespace {

TEST_F(ChartServiceTest, VerboseLogNamesWhatHappened) {
    startFeed(R"({"CON": [["send", "ACP"], ["send", "HEL"], ["send", "CHR"], ["send", "TRM"]]})");
    const std::string log = dir.file("chart.log");
    makeService(feed->port(), {{"chart_service_verbose", "6"}, {"chart_log", log.c_str()}});
    service->start("demo0001");
    ASSERT_TRUE(waitFor("L stopped")) << listener.dump();
    const std::string text = kxtest::ReadFile(log);
    for (const char* line : {"starting chart service\r\n",
                             "connecting to 127.0.0.1:", "[sendraw 128B]<0128CONdemo0001",
                             "created heartbeat timer\r\n", "got heartbeat\r\n",
                             "ignored unknown notice from real server: 0128CHR", "[partraw ",
                             "[sentraw 128 B]<0128HEL", "normal stopped\r\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
}

}  // namespace

namespace {

// Guards against a flooding peer multiplying the send time-outs: every echo (or answer to CLS)
// used to wait with its own timer, and each of those timers stopped the service again, also
// after the retry had built a sound connection. The peer floods more than the socket buffers
// take (its own receive buffer is kept small) and then reads nothing; its second connection
// behaves.
TEST_F(ChartServiceTest, FloodingPeerStopsTheSessionOnceAndTheRetryHolds) {
#ifdef KX_SANITIZED
    // The client must answer tens of thousands of flood messages before its socket's send buffer
    // fills and the send time-out can fire; under the sanitizer that alone takes longer than the
    // 600 ms windows this test measures, so it runs in the optimised build only.
    GTEST_SKIP() << "timing-bound flood test: optimised build only";
#endif
    for (const std::string type : {"HEL", "CLS"}) {
        SCOPED_TRACE(type);
        listener.events.clear();
        listener.stops.clear();
        std::filesystem::remove(recordPath());
        const std::string flood =
            R"([["send", "ACP"], ["flood", ")" + type + R"(", 160000], ["sleep", 30000]])";
        startFeed(R"({"connect": [["rcvbuf", 65536]], "CON": {"each": [)" + flood +
                  R"(, [["send", "ACP"]]]}})");
        timeUnit = 50ms;  // a send time-out of 200 ms, retry at once, no heartbeat check
        makeService(feed->port(), {{"chart_real_timeout", "4"},
                                   {"chart_retry_interval", "0"},
                                   {"chart_real_heartbeat_interval", "0"},
                                   {"chart_request_timeout", "40"}});
        service->start("demo0001");
        ASSERT_TRUE(waitFor("L started", 2, 10s)) << listener.stops.size() << " stops";
        loop.runFor(600ms);  // three send time-outs: a stale timer would have fired by now
        ASSERT_EQ(listener.stops.size(), 1u) << listener.stops.size() << " stops";
        EXPECT_EQ(listener.stops[0].getErrorCode(), 9);
        EXPECT_EQ(listener.stops[0].getErrorMessage(), "failed to send outgoing data on time");
        EXPECT_TRUE(service->connected());
        EXPECT_EQ(listener.count("L started"), 2);

        // The answers belonged to the flooding connection: none went out on the second one.
        loop.runFor(100ms);
        std::vector<std::string> second;
        for (const auto& r : kxtest::ReadFeedRecords(recordPath())) {
            if (r.conn == "2" && r.ev == "msg") {
                second.push_back(r.type);
            }
        }
        EXPECT_EQ(second, std::vector<std::string>{"CON"});
        service->stop();
        service = nullptr;
    }
}

TEST_F(ChartServiceTest, FullOutgoingQueueRefusesWithAnError) {
    makeService(refusedPort());  // never started: everything waits in the queue
    for (std::size_t i = 0; i < kxl::DaruChartService::MAX_OUTGOING_MESSAGES; ++i) {
        ASSERT_TRUE(service->requestRealData("QJ0101", "01", "", "")) << i;
    }
    EXPECT_TRUE(listener.errors.empty()) << listener.dump();
    EXPECT_FALSE(service->requestRealData("QJ0102", "01", "", ""));
    service->SendCLS();
    ASSERT_EQ(listener.errors.size(), 2u) << listener.dump();
    EXPECT_EQ(listener.errors[0].getErrorCode(), 9);
    EXPECT_EQ(listener.errors[0].getErrorMessage(),
              "failed to queue outgoing data: 1024 messages wait to be sent, the limit is 1024");
    EXPECT_EQ(listener.errors[1].getErrorMessage(), listener.errors[0].getErrorMessage());

    // The refused request subscribed nothing: with the queue emptied, nine more codes fit.
    service->cancelAllOutgoingData(nullptr);
    for (int i = 3; i <= 11; ++i) {
        char code[8];
        std::snprintf(code, sizeof code, "QJ01%02d", i);
        EXPECT_TRUE(service->requestRealData(code, "01", "", "")) << code;
    }
    EXPECT_FALSE(service->requestRealData("QJ0112", "01", "", ""));  // the eleventh code
    EXPECT_EQ(listener.errors.size(), 2u) << listener.dump();
}

}  // namespace
