#include "push/LumawaveChannel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "LumawaveTestOwner.h"
#include "PushTestPeers.h"
#include "common/FileLogger.h"
#include "kxtest/CpuTime.h"
#include "kxtest/FunctionRef.h"
#include "platform/core/MessageQueue.h"
#include "tradeagent-api/InetClientInfo.h"
#include "tradeagent-api/JsonMessageParser.h"
#include "tradeagent-api/SimpleObjectCache.h"
#include "tradeagent-api/StringData.h"
#include "tradeagent-api/VodavoZeverConstants.h"

namespace kxl {
namespace {

using namespace std::chrono_literals;
using kxtest::recordsOf;

const std::vector<std::string> kPriceFields{"code", "kind", "bid", "ask", "high", "low"};
const std::vector<std::string> kTradePriceFields{"code", "open", "high"};

std::string scenarioFile(const std::string& name) {
    return std::string(KX_SOURCE_DIR) + "/tests/data/push/" + name;
}

std::string field(const RefCountedPtr<MappedMessage>& message, const char* name) {
    auto value = message->getFieldValue(name);
    return value ? value->asString() : "<none>";
}

std::string headerField(const RefCountedPtr<MappedMessage>& message, const char* name) {
    auto value = message->header().getFieldValue(name);
    return value ? value->asString() : "<none>";
}

// A channel against a local push server, owned by a test owner on this (the UI) thread.
class LumawaveChannelTest : public ::testing::Test {
protected:
    void startServer(const std::string& scenario, bool wrongHost = false) {
        server = kxtest::startPushServer(scenario, dir.file("rec"),
                                         wrongHost ? kxtest::ServerCertificate::OtherHost
                                                   : kxtest::ServerCertificate::Localhost);
    }

    // Drops the channel and the server of the previous case and starts a server playing
    // `scenario` with an empty record.
    void restartServer(const std::string& scenario) {
        channel.reset();
        owner.setChannel(nullptr);
        server.reset();
        std::remove(dir.file("rec").c_str());
        startServer(scenario);
    }
    void makeChannel(std::chrono::milliseconds keepAlive = LumawaveChannel::kKeepAliveInterval) {
        channel = std::make_unique<LumawaveChannel>(&owner, keepAlive);
        owner.setChannel(channel.get());
        clientInfo.setCertFile(kxtest::testCertificates().caFile);
        clientInfo.setUserAgent("KxTest/1.0");
        channel->setClientInfo(&clientInfo);
        channel->setRealServiceUrl("https://localhost:" + std::to_string(server->port()) +
                                   "/push/");
        channel->setAccountId("u1");
        channel->setPassword("p&ss w=rd");
        channel->setHttpTimeout(2);
        channel->setRetryInterval(1);
        channel->setTimeUnit(std::chrono::milliseconds(200));  // retries 200 ms apart
        channel->setMaxRetryCount(3);
        channel->setPriceFieldNames(kPriceFields);
        channel->setTradePriceFieldNames(kTradePriceFields);
    }

    std::vector<kxtest::PeerRecord> records() { return kxtest::readRecords(dir.file("rec")); }
    size_t count(const std::string& ev) { return recordsOf(records(), ev).size(); }
    bool waitForRecords(const std::string& ev, size_t n, std::chrono::milliseconds limit = 10s) {
        return owner.runUntil([&] { return count(ev) >= n; }, limit);
    }
    std::string readLog() {
        std::ifstream in(dir.file("channel.log"));
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::string dump() {
        std::ostringstream out;
        for (const auto& r : records()) {
            out << r.ev << " " << r.path << r.text << " " << r.code << "\n";
        }
        return out.str();
    }

    kxtest::TempDir dir;
    std::unique_ptr<kxtest::PushPeer> server;
    kxtest::LumawaveTestOwner owner;
    InetClientInfo clientInfo;
    std::unique_ptr<LumawaveChannel> channel;  // destroyed before the owner and the server
};

TEST_F(LumawaveChannelTest, LogsInConnectsSubscribesAndDeliversNoticesOnTheUiThread) {
    startServer(scenarioFile("connect-and-events.json"));
    makeChannel();
    owner.setTopics({"order", "price.SPOT_USD/JPY"});
    EXPECT_EQ(channel->subscribe("early"), 0u) << "nothing to send before the first start";
    channel->start();
    ASSERT_TRUE(owner.runUntil([&] { return owner.notices().size() >= 3; })) << dump();
    owner.runUntil([] { return false; }, 200ms);  // anything late would show up now

    // Login: the form body is URL-encoded; the handshake carries both login cookies.
    auto logins = recordsOf(records(), "login");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].form["accountId"], "u1");
    EXPECT_EQ(logins[0].form["password"], "p&ss w=rd");
    EXPECT_EQ(logins[0].body, "accountId=u1&password=p%26ss+w%3Drd");
    EXPECT_EQ(logins[0].header("Content-Type"),
              std::vector<std::string>{"application/x-www-form-urlencoded"});
    EXPECT_EQ(logins[0].header("User-Agent"), std::vector<std::string>{"KxTest/1.0"});
    auto handshakes = recordsOf(records(), "handshake");
    ASSERT_EQ(handshakes.size(), 1u);
    EXPECT_EQ(handshakes[0].header("Cookie"),
              (std::vector<std::string>{"JSESSIONID=js1", "LB=node7"}));
    EXPECT_EQ(handshakes[0].path.rfind("/push/socket.io/1/?clientType=pc&t=", 0), 0u);

    // WebSocket: the handshake's cookie, then the login's JSESSIONID only.
    auto opens = recordsOf(records(), "ws-open");
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].path, "/push/socket.io/1/websocket/sid1/?clientType=pc");
    EXPECT_EQ(opens[0].header("Cookie"), std::vector<std::string>{"AWSELB=hs1; JSESSIONID=js1"});
    EXPECT_EQ(opens[0].header("User-Agent"), std::vector<std::string>{"KxTest/1.0"});

    // One connect despite the second "1::"; subscriptions sent from the connect handling.
    EXPECT_EQ(owner.connectedCount(), 1);
    EXPECT_EQ(owner.subscribeIds(), (std::vector<uint32_t>{1, 2}));
    auto frames = recordsOf(records(), "frame");
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[0].text, R"(5:1+::{"name":"subscribe","args":[{"meta":{},"body":"order"}]})");
    EXPECT_EQ(frames[1].text,
              R"(5:2+::{"name":"subscribe","args":[{"meta":{},"body":"price.SPOT_USD/JPY"}]})");

    // Notices: the price list body by field names, the trade price, the record body; the short
    // price list and the record body without NdNotification give none.
    auto notices = owner.notices();
    ASSERT_EQ(notices.size(), 3u);
    for (const auto& n : notices) {
        EXPECT_TRUE(n.onUiThread);
        EXPECT_EQ(n.message->header().getMessageKind(), MESSAGE_NOTICE);
    }
    EXPECT_EQ(notices[0].type, "price");
    EXPECT_EQ(notices[0].key, "USD/JPY");
    EXPECT_EQ(field(notices[0].message, "code"), "SPOT_USD/JPY");
    EXPECT_EQ(field(notices[0].message, "bid"), "150.123");
    EXPECT_EQ(field(notices[0].message, "low"), "150.000");
    EXPECT_EQ(notices[0].message->getFieldCount(), 6);
    EXPECT_EQ(headerField(notices[0].message, "notificationType"), "PRICE");
    EXPECT_EQ(headerField(notices[0].message, "seq"), "7");
    EXPECT_EQ(notices[1].type, "tradeprice");
    EXPECT_EQ(notices[1].key, "GBP/JPY");
    EXPECT_EQ(field(notices[1].message, "high"), "191.5");
    EXPECT_EQ(notices[2].type, "order");
    EXPECT_EQ(notices[2].key, "ORDER_NEW");
    EXPECT_EQ(field(notices[2].message, "orderId"), "A1");
    EXPECT_EQ(field(notices[2].message, "qty"), "10000");
    EXPECT_GT(owner.clears.load(), 0);
}

TEST_F(LumawaveChannelTest, KeepAliveEveryIntervalWithIdsSharedWithSubscriptions) {
    startServer("{}");
    makeChannel(100ms);
    owner.setTopics({"order"});
    channel->setAccountId("u\"1");
    channel->start();
    ASSERT_TRUE(waitForRecords("frame", 3)) << dump();
    auto frames = recordsOf(records(), "frame");
    EXPECT_EQ(frames[0].text, R"(5:1+::{"name":"subscribe","args":[{"meta":{},"body":"order"}]})");
    EXPECT_EQ(frames[1].text,
              R"(5:2+::{"name":"keepAlive","args":[{"meta":{},"body":{"secureKey":"u\"1"}}]})");
    EXPECT_EQ(frames[2].text.substr(0, 6), "5:3+::");
    EXPECT_GE(channel->subscribe("a\"b"), 4u) << "ids continue after the keep-alives";
}

TEST_F(LumawaveChannelTest, StopClosesWithGoingAwayAndNoRetryFollows) {
    startServer("{}");
    makeChannel();
    channel->start();
    ASSERT_TRUE(owner.runUntil([&] { return owner.connectedCount() == 1; })) << dump();
    channel->stop();
    ASSERT_TRUE(waitForRecords("ws-closed", 1)) << dump();
    EXPECT_EQ(recordsOf(records(), "ws-closed")[0].code, 1001);
    ASSERT_EQ(owner.stops().size(), 1u);
    EXPECT_EQ(owner.stops()[0], nullptr);
    EXPECT_EQ(channel->subscribe("order"), 0u);
    owner.runUntil([] { return false; }, 1500ms);  // longer than the retry interval
    EXPECT_EQ(count("login"), 1u);
    channel->stop();
    EXPECT_EQ(owner.stops().size(), 1u) << "a second stop is not reported";
}

// Guards the retry timer that restarted a stopped channel.
TEST_F(LumawaveChannelTest, RetryArmedBeforeAStopDoesNothing) {
    startServer(R"({"login":["500","cookie"]})");
    makeChannel();
    FileLogger logger(dir.file("channel.log"));
    channel->setLogger(&logger);
    channel->setVerboseLevel(1);
    channel->start();  // fails with 500 and arms a retry
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return readLog().find("scheduled retrying timer 1") != std::string::npos; }, 10s))
        << readLog();
    EXPECT_EQ(count("login"), 1u);
    channel->stop();
    owner.runUntil([] { return false; }, 1500ms);
    EXPECT_EQ(count("login"), 1u) << dump();
    EXPECT_EQ(owner.connectedCount(), 0);
}

// Guards the login answered without a cookie, which left the channel running without a session.
TEST_F(LumawaveChannelTest, LoginWithoutCookieIsRetried) {
    startServer(R"({"login":["nocookie","cookie"]})");
    makeChannel();
    channel->start();
    ASSERT_TRUE(owner.runUntil([&] { return owner.connectedCount() == 1; })) << dump();
    EXPECT_EQ(count("login"), 2u);
}

// Guards the server's normal close, which left the channel silent for good.
TEST_F(LumawaveChannelTest, ServerNormalCloseIsRetried) {
    startServer(R"({"ws":[[["send","1::"],["close",1000]],[["send","1::"],["hold"]]]})");
    makeChannel();
    channel->start();
    ASSERT_TRUE(owner.runUntil([&] { return owner.connectedCount() == 2; })) << dump();
    EXPECT_EQ(count("ws-open"), 2u);
    EXPECT_TRUE(owner.stops().empty());
}

TEST_F(LumawaveChannelTest, RetriesRunOutThenStopWithTheLastError) {
    startServer(R"({"handshake":["500","three-parts"]})");
    makeChannel();
    channel->setMaxRetryCount(1);
    channel->start();
    ASSERT_TRUE(owner.runUntil([&] { return !owner.stops().empty(); })) << dump();
    EXPECT_EQ(count("handshake"), 2u);
    auto error = owner.stops()[0];
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getComponentCode(), 2);
    EXPECT_EQ(error->getDomain(), VodavoZeverConstants::ErrorDomain_VodavoZever);
    EXPECT_EQ(error->getErrorCode(), VodavoZeverConstants::ERR_InvalidMessageData);
    EXPECT_EQ(error->getErrorMessage(), "invalid lumawave socket id info");
}

TEST_F(LumawaveChannelTest, AConnectionThatOpensResetsTheRetryCount) {
    // Two failures, an open connection that drops, one failure more: with a limit of 2 the
    // channel still connects in the end.
    startServer(R"({"login":["500","500","cookie","500","cookie"],)"
                R"("ws":[[["send","1::"],["drop"]],[["send","1::"],["hold"]]]})");
    makeChannel();
    channel->setMaxRetryCount(2);
    channel->start();
    ASSERT_TRUE(owner.runUntil([&] { return owner.connectedCount() == 2; }, 15s)) << dump();
    EXPECT_TRUE(owner.stops().empty());
}

// Each failure with no retries left: the error the owner is told.
struct FailureCase {
    const char* name;
    const char* scenario;
    bool wrongHost;
    const char* domain;
    int code;
    const char* message;  // prefix; null: not checked
};

class LumawaveChannelFailureTest : public LumawaveChannelTest,
                                   public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LumawaveChannelFailureTest, StopsWithTheError) {
    const FailureCase& c = GetParam();
    startServer(c.scenario, c.wrongHost);
    makeChannel();
    channel->setMaxRetryCount(0);
    channel->setHttpTimeout(1);
    channel->start();
    ASSERT_TRUE(owner.runUntil([&] { return !owner.stops().empty(); })) << dump();
    auto error = owner.stops()[0];
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getComponentCode(), 2);
    EXPECT_EQ(error->getDomain(), c.domain);
    EXPECT_EQ(error->getErrorCode(), c.code);
    if (c.message) {
        EXPECT_EQ(error->getErrorMessage().rfind(c.message, 0), 0u) << error->getErrorMessage();
    }
    if (std::string(c.domain) == ErrorInfo::ErrorDomain_CURL) {
        auto hint = error->getUserInfo(ErrorInfo::KxKey_ErrorTypeHint);
        ASSERT_TRUE(hint);
        EXPECT_EQ(static_cast<StringData*>(hint.get())->asString(), "0");
    }
    if (c.code == 302) {
        auto location = error->getUserInfo("redirect-location");
        ASSERT_TRUE(location);
        EXPECT_EQ(static_cast<StringData*>(location.get())->asString(),
                  "https://localhost/maintenance.html");
    }
    EXPECT_EQ(owner.stops().size(), 1u);
}

const std::string kVz = "kaxiokit.ErrorDomain.VodavoZever";

INSTANTIATE_TEST_SUITE_P(
    Failures, LumawaveChannelFailureTest,
    ::testing::Values(
        FailureCase{"LoginRedirect", R"({"login":["302"]})", false, "http", 302, nullptr},
        FailureCase{"LoginStatus500", R"({"login":["500"]})", false, "http", 500, nullptr},
        FailureCase{"LoginHangs", R"({"login":["hang"]})", false, "curl", 28, nullptr},
        FailureCase{"LoginWithoutCookie", R"({"login":["nocookie"]})", false, kVz.c_str(), 7000,
                    nullptr},
        FailureCase{"HandshakeThreeParts", R"({"handshake":["three-parts"]})", false, kVz.c_str(),
                    7, "invalid lumawave socket id info"},
        FailureCase{"HandshakeEmpty", R"({"handshake":["empty"]})", false, kVz.c_str(), 7,
                    "invalid lumawave socket id info"},
        // A session id with CR LF would have split the WebSocket request line.
        FailureCase{"HandshakeSessionIdWithLineBreak", R"({"handshake":["crlf-sid"]})", false,
                    kVz.c_str(), 7, "invalid lumawave socket id info"},
        // A valid reply padded to 1 MiB: the reply is cut at its limit, not buffered whole.
        FailureCase{"HandshakeReplyTooLong", R"({"handshake":["long"]})", false, kVz.c_str(), 7,
                    "invalid lumawave socket id info: reply longer than 4096 bytes"},
        FailureCase{"CertificateForAnotherHost", "{}", true, "curl", 60, nullptr},
        FailureCase{"ServerNormalClose", R"({"ws":[[["send","1::"],["close",1000]]]})", false,
                    kVz.c_str(), 1000, "websocket closed (1000: "},
        FailureCase{"ServerGoingAway", R"({"ws":[[["send","1::"],["close",1001]]]})", false,
                    kVz.c_str(), 1000, "websocket closed ("},
        FailureCase{"ServerDrops", R"({"ws":[[["send","1::"],["drop"]]]})", false, kVz.c_str(),
                    1000, "websocket closed ("},
        // A server that went silent left the channel connected, with no error, for ever.
        FailureCase{"ServerSilentAfterTheUpgrade",
                    R"({"handshake":["short-close"],"ws":[[["hold"]]]})", false, kVz.c_str(), 12,
                    "heart beat check failed: nothing received for 1 s"},
        FailureCase{"ServerSilentAfterItsConnect",
                    R"({"handshake":["short-close"],"ws":[[["send","1::"],["hold"]]]})", false,
                    kVz.c_str(), 12, "heart beat check failed: nothing received for 1 s"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// Silence past the handshake's close time-out (1 s here) is a lost connection: retried, and
// counted against the retries until a server speaks again; a quiet server whose heartbeats come
// within the time-out stays connected.
TEST_F(LumawaveChannelTest, SilencePastTheCloseTimeoutIsRetriedUntilTheServerSpeaks) {
    struct Case {
        const char* name;
        const char* connections;  // the "ws" scripts, one per connection
        size_t connects;          // connections that became connected
        bool stops;               // the retries ran out
    };
    const Case cases[] = {
        {"a server that never speaks runs out of retries", R"([[["hold"]]])", 0, true},
        {"a server that comes back stays connected",
         R"([[["send","1::"],["hold"]],[["send","1::"],["heartbeats",300]]])", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartServer(std::string(R"({"handshake":["short-close"],"ws":)") + c.connections + "}");
        const size_t stopsBefore = owner.stops().size();
        const int connectsBefore = owner.connectedCount();
        makeChannel();
        channel->setMaxRetryCount(1);
        channel->start();
        ASSERT_TRUE(owner.runUntil([&] { return count("ws-open") >= 2; })) << dump();
        // Twice the close time-out more: a silence not yet noticed would end the channel now.
        owner.runUntil([&] { return c.stops && owner.stops().size() > stopsBefore; }, 2500ms);
        EXPECT_EQ(count("ws-open"), 2u) << dump();
        EXPECT_EQ(static_cast<size_t>(owner.connectedCount() - connectsBefore), c.connects);
        ASSERT_EQ(owner.stops().size() - stopsBefore, c.stops ? 1u : 0u) << dump();
        if (c.stops) {
            const std::shared_ptr<ErrorInfo> error = owner.stops().back();
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(error->getErrorCode(), VodavoZeverConstants::ERR_HeartbeatFailed);
        }
    }
}

// Guards against prices shown as live while the push channel is silent: nothing told the owner
// until the close time-out (a minute) had passed and the retries had failed. From the moment a
// heartbeat the server owes is overdue, or the connection is lost, the owner hears that the
// events are not current; it hears that they are again with the first payload after that, on the
// same connection or a new one.
TEST_F(LumawaveChannelTest, AnOverdueHeartbeatOrALostConnectionMakesTheEventsNotCurrent) {
    struct Case {
        const char* name;
        const char* connections;  // the "ws" scripts, one per connection
        size_t opens;
    };
    const Case cases[] = {
        {"heartbeats 200 ms apart that pause for 2.5 s",
         R"([[["send","1::"],["heartbeats",200,5],["sleep",2500],["heartbeats",200]]])", 1},
        {"a connection dropped and made again",
         R"([[["send","1::"],["heartbeats",200,3],["drop"]],[["send","1::"],["heartbeats",200]]])",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartServer(std::string(R"({"ws":)") + c.connections + "}");
        const size_t reportsBefore = owner.currentReports().size();
        makeChannel();
        channel->start();
        ASSERT_TRUE(owner.runUntil([&] {
            return owner.currentReports().size() >= reportsBefore + 2;
        })) << dump();
        // Heartbeats keep coming: nothing more is reported.
        owner.runUntil([] { return false; }, 1500ms);
        const std::vector<bool> reports = owner.currentReports();
        EXPECT_EQ(std::vector<bool>(reports.begin() + static_cast<std::ptrdiff_t>(reportsBefore),
                                    reports.end()),
                  (std::vector<bool>{false, true}))
            << dump();
        EXPECT_EQ(count("ws-open"), c.opens) << dump();
        EXPECT_TRUE(owner.stops().empty());
    }
}

// A server that stops speaking: its listeners hear of it when the first retry has failed too,
// not only when every retry has; a retry that reaches a speaking server tells nothing.
TEST_F(LumawaveChannelTest, AFailedFirstRetryReachesTheOwnerBeforeTheRetriesRunOut) {
    struct Case {
        const char* name;
        const char* connections;  // the "ws" scripts, one per connection
        size_t retryFailures;
    };
    const Case cases[] = {
        {"a server whose events stopped for good", R"([[["send","1::"],["hold"]],[["hold"]]])", 1},
        {"a server that comes back at the first retry",
         R"([[["send","1::"],["hold"]],[["send","1::"],["heartbeats",300]]])", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartServer(std::string(R"({"handshake":["short-close"],"ws":)") + c.connections + "}");
        const size_t failuresBefore = owner.retryFailures().size();
        const size_t stopsBefore = owner.stops().size();
        makeChannel();
        channel->setMaxRetryCount(3);
        channel->start();
        if (c.retryFailures) {
            ASSERT_TRUE(owner.runUntil([&] {
                return owner.retryFailures().size() > failuresBefore;
            })) << dump();
            const kxtest::LumawaveTestOwner::RetryFailure failure = owner.retryFailures().back();
            ASSERT_NE(failure.error, nullptr);
            EXPECT_EQ(failure.error->getErrorCode(), VodavoZeverConstants::ERR_HeartbeatFailed);
            EXPECT_EQ(failure.stopsBefore, stopsBefore) << "reported only once the retries ran out";
            EXPECT_EQ(count("ws-open"), 2u) << dump();
            // Told once for the outage, however many retries fail after it.
            ASSERT_TRUE(owner.runUntil([&] { return owner.stops().size() > stopsBefore; }))
                << dump();
        } else {
            ASSERT_TRUE(owner.runUntil([&] { return count("ws-open") >= 2; })) << dump();
            // Twice the close time-out more: a second silence would be reported by now.
            owner.runUntil([] { return false; }, 2500ms);
            EXPECT_EQ(owner.stops().size(), stopsBefore);
        }
        EXPECT_EQ(owner.retryFailures().size() - failuresBefore, c.retryFailures) << dump();
    }
}

// Guards the session id, which the log showed in clear (it is the connection's credential),
// and the payloads written raw and whole: a control character from the server forged log lines
// and a flood of large payloads filled the disk.
TEST_F(LumawaveChannelTest, PasswordCookiesAndSessionIdStayOutOfTheLog) {
    // Scenario JSON that puts a raw CR LF, a line of our log's form, and BEL into the payload.
    const std::string forged = R"(\r\n[2000/01/01 00:00:00.000][thr 1][lumawave]forged\u0007)";
    const std::string big(60000, 'b');
    startServer(R"({"ws":[[["send","1::"],["send","5:::{\"name\":\"n\",\"t\":\")" + forged +
                R"(\"}"],["send","5:::{\"name\":\"n\",\"t\":\")" + big + R"(\"}"],["hold"]]]})");
    makeChannel();
    FileLogger logger(dir.file("channel.log"));
    channel->setLogger(&logger);
    channel->setVerboseLevel(6);
    channel->start();
    ASSERT_TRUE(owner.runUntil([&] { return owner.handledCount() == 2; })) << dump();
    channel->setLogger(nullptr);
    const std::string log = readLog();
    EXPECT_NE(log.find("[lumawave]login process time: "), std::string::npos) << log;
    EXPECT_NE(log.find("[lumawave]acquired lumawave socket id <****>"), std::string::npos);
    EXPECT_NE(log.find("/websocket/****/?clientType=pc"), std::string::npos);
    EXPECT_NE(log.find("[lumawave recvraw]<1::>"), std::string::npos);
    EXPECT_EQ(log.find("p&ss"), std::string::npos);
    EXPECT_EQ(log.find("p%26ss"), std::string::npos);
    EXPECT_EQ(log.find("js1"), std::string::npos) << "session cookie value logged";
    EXPECT_EQ(log.find("hs1"), std::string::npos) << "session cookie value logged";
    EXPECT_EQ(log.find("sid1"), std::string::npos) << "session id logged";

    // Every line is one of ours; the server's CR LF and BEL are shown escaped.
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        EXPECT_EQ(line.rfind("[", 0), 0u) << line;
        EXPECT_NE(line.rfind("[2000/01/01", 0), 0u) << "a forged line: " << line;
        EXPECT_EQ(line.find('\a'), std::string::npos) << line;
    }
    EXPECT_NE(log.find(R"(\r\n[2000/01/01 00:00:00.000][thr 1][lumawave]forged\x07)"),
              std::string::npos);
    // The 60 kB payload is cut, with its length noted.
    EXPECT_NE(log.find("bytes in all)"), std::string::npos);
    EXPECT_EQ(log.find(std::string(5000, 'b')), std::string::npos);
    EXPECT_LT(log.size(), 40000u);
}

TEST_F(LumawaveChannelTest, EverythingGoesThroughTheConfiguredProxy) {
    startServer("{}");
    auto proxy = kxtest::startConnectProxy(dir.file("proxy"), "pu", "pp");
    makeChannel();
    clientInfo.setProxy("127.0.0.1:" + std::to_string(proxy->port()));
    clientInfo.setProxyUser("pu");
    clientInfo.setProxyPassword("pp");
    channel->start();
    ASSERT_TRUE(owner.runUntil([&] { return owner.connectedCount() == 1; })) << dump();
    auto connects = kxtest::readRecords(dir.file("proxy"));
    ASSERT_EQ(connects.size(), 3u);  // login, handshake, WebSocket
    for (const auto& c : connects) {
        EXPECT_EQ(c.target, "localhost:" + std::to_string(server->port()));
        EXPECT_EQ(c.auth, "Basic cHU6cHA=");
    }
}

// Guards the login that kept the push channel thread (and so stop and destruction) waiting for
// the whole transfer time-out.
TEST_F(LumawaveChannelTest, StopAbandonsALoginInProgress) {
    startServer(R"({"login":["500","hang"]})");
    makeChannel();
    channel->setHttpTimeout(30);
    channel->start();  // fails; the retry a second later hangs on the push channel thread
    ASSERT_TRUE(waitForRecords("login", 2)) << dump();
    auto begin = std::chrono::steady_clock::now();
    channel->stop();
    channel.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 3s);
}

// Guards the first start, which ran the login and handshake on the caller's (UI) thread: a
// login that hangs froze the UI thread for the whole transfer time-out. The server never answers
// the login and the time-out is a minute, so a start that waited for the login would return only
// when a watchdog, long after any sound run, ends the server; a sound start returns before that.
TEST_F(LumawaveChannelTest, StartReturnsAtOnceWhileTheLoginHangs) {
    startServer(R"({"login":["hang"]})");
    makeChannel();
    channel->setHttpTimeout(60);
    std::mutex mutex;
    std::condition_variable returnedSignal;
    bool returned = false;
    std::atomic<bool> serverEnded{false};
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (!returnedSignal.wait_for(lock, 20s, [&] { return returned; })) {
            serverEnded = true;
            server.reset();
        }
    });
    channel->start();
    {
        std::lock_guard<std::mutex> lock(mutex);
        returned = true;
    }
    returnedSignal.notify_all();
    watchdog.join();
    EXPECT_FALSE(serverEnded) << "start() waited for the hanging login";
    ASSERT_TRUE(waitForRecords("login", 1)) << dump();
}

// Guards the login reply body, which was buffered whole: a server that never ends it held the
// login until its time-out and grew memory with every byte. Only the headers are read now.
TEST_F(LumawaveChannelTest, TheLoginBodyIsNeverRead) {
    startServer(R"({"login":["endless-body"]})");
    makeChannel();
    channel->setHttpTimeout(5);
    kxtest::PeakMemory peak;
    channel->start();
    ASSERT_TRUE(owner.runUntil([&] { return owner.connectedCount() == 1; }, 4s)) << dump();
    EXPECT_EQ(count("login"), 1u);
    if (kxtest::PeakMemory::meaningful()) {
        EXPECT_LT(peak.growth(), 32L << 20);
    }
}

// The UI thread's side of a flood: dispatches whatever is queued, pass by pass as the program's
// event loop does, until `done` holds; returns the longest pass in the UI thread's processor
// time (the work a pass held the thread for; a loaded machine stretches its wall time).
std::chrono::nanoseconds dispatchUntil(kxtest::FunctionRef<bool()> done,
                                       std::chrono::milliseconds limit) {
    std::chrono::nanoseconds longest{};
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end) {
        longest = std::max(longest, kxtest::ThreadCpuTimeOf(
                                        [] { platform::MessageQueue::ui().dispatchPending(); }));
        std::this_thread::sleep_for(1ms);
    }
    return longest;
}

// Dispatches the UI thread's queue pass by pass until the owner has handled `count` events in
// all; returns the longest pass in this thread's processor time. The work is bounded by the count
// (the events are waiting in the channel already), not by a clock: on a loaded machine the
// passes take as long as the processor allows. Stops early after `maxPasses` passes.
std::chrono::nanoseconds dispatchUntilHandled(const kxtest::LumawaveTestOwner& owner, int count,
                                              int maxPasses) {
    std::chrono::nanoseconds longest{};
    for (int pass = 0; pass < maxPasses && owner.handledCount() < count; ++pass) {
        longest = std::max(longest, kxtest::ThreadCpuTimeOf(
                                        [] { platform::MessageQueue::ui().dispatchPending(); }));
    }
    return longest;
}

// Guards the unbounded hand-off of events to the UI thread: every event of a flood was queued
// as a record of its own (5 million records, 1.8 GB) and the UI thread then spent seconds in one
// dispatch pass while gateway replies waited behind them. While the UI thread is busy, a newer
// price of a subject replaces the one waiting, and the UI thread gets the latest of each.
TEST_F(LumawaveChannelTest, PriceFloodKeepsTheLatestPricePerSubjectInBoundedMemory) {
    // Enough events to show in the memory peak; where the peak is not measured, fewer take the
    // same path.
    const int events = kxtest::PeakMemory::meaningful() ? 500000 : 100000;
    constexpr int kPerMessage = 1000;
    const std::vector<std::string> subjects{"A/B", "C/D", "E/F"};
    startServer(R"({"ws":[[["send","1::"],["flood","price",["A/B","C/D","E/F"],)" +
                std::to_string(events) + "," + std::to_string(kPerMessage) + R"(],["hold"]]]})");
    makeChannel();
    kxtest::PeakMemory peak;
    channel->start();
    // The UI thread is busy elsewhere while the flood arrives: nothing is dispatched. The
    // owner counts payloads on the push channel thread, so this waits for the whole flood.
    const int payloads = 1 + events / kPerMessage;
    ASSERT_TRUE(kxtest::waitUntil([&] { return owner.clears.load() >= payloads; }, 30s))
        << owner.clears.load() << " payloads\n"
        << dump();
    if (kxtest::PeakMemory::meaningful()) {
        EXPECT_LT(peak.growth(), 40L << 20) << "the flood's events were held, not replaced";
    }

    std::map<std::string, std::string> latest;
    auto sawLatest = [&] {
        latest.clear();
        for (const auto& n : owner.notices()) {
            latest[n.key] = field(n.message, "bid");
        }
        for (int i = events - 3; i < events; ++i) {
            if (latest[subjects[i % 3]] != std::to_string(i)) {
                return false;
            }
        }
        return true;
    };
    const auto longestPass = dispatchUntil(sawLatest, 10s);
    ASSERT_TRUE(sawLatest()) << testing::PrintToString(latest);
    EXPECT_LT(longestPass, 250ms) << "one dispatch pass held the UI thread";
    EXPECT_LT(owner.handledCount(), 1000) << "the events the UI thread fell behind on were "
                                             "not replaced by the latest";
}

// Events that are never replaced (orders) stop at a limit: the connection is dropped with an
// error that names the limit, and the channel connects again once the UI thread has caught up.
TEST_F(LumawaveChannelTest, EventFloodPastTheLimitDropsTheConnectionAndRecovers) {
    constexpr int kEvents = 60000;
    startServer(R"({"ws":[[["send","1::"],["flood","order",[],)" + std::to_string(kEvents) +
                R"(,500],["hold"]],)"
                R"([["send","1::"],["send","5:::{\"name\":\"order\",\"args\":[{\"meta\":)"
                R"({\"notificationType\":\"AFTER\"},\"body\":{\"NdNotification\":{}}}]}"],)"
                R"(["hold"]]]})");
    makeChannel();
    channel->setMaxRetryCount(1);
    FileLogger logger(dir.file("channel.log"));
    channel->setLogger(&logger);
    channel->setVerboseLevel(1);
    kxtest::PeakMemory peak;
    channel->start();
    const std::string limitError =
        "push events arrive faster than they are handled: 10000 events (";
    ASSERT_TRUE(
        kxtest::waitUntil([&] { return readLog().find(limitError) != std::string::npos; }, 30s))
        << dump();
    if (kxtest::PeakMemory::meaningful()) {
        EXPECT_LT(peak.growth(), 40L << 20);
    }
    auto after = [&] {
        for (const auto& n : owner.notices()) {
            if (n.key == "AFTER") {
                return true;
            }
        }
        return false;
    };
    // The waiting events go first, however long the UI thread takes for them; only then does
    // the event of the new connection depend on the clock (the retry's connection).
    const auto drainPass = dispatchUntilHandled(owner, 10000, kEvents);
    ASSERT_GE(owner.handledCount(), 10000);
    const auto longestPass = std::max(drainPass, dispatchUntil(after, 15s));
    ASSERT_TRUE(after()) << dump();
    EXPECT_LT(longestPass, 250ms);
    EXPECT_TRUE(owner.stops().empty());
    EXPECT_EQ(count("ws-open"), 2u);
    channel->setLogger(nullptr);
}

// Event records that give no notice, and the shapes that do.
TEST(LumawaveNotice, EventShapes) {
    kxtest::LumawaveTestOwner owner;
    LumawaveChannel channel(&owner);
    channel.setPriceFieldNames({"code", "bid"});
    channel.setTradePriceFieldNames({"code", "open", "high"});
    SimpleObjectCache cache(SimpleObjectCache::defaultRawDataConverter());
    JsonMessageParser parser(&cache);
    struct Case {
        const char* json;
        const char* type;  // null: no notice
        const char* key;
    } cases[] = {
        {R"({"name":"price","args":[{"meta":{"notificationType":"PRICE"},"body":["SPOT_A/B","1"]}]})",
         "price", "A/B"},
        {R"({"name":"x","args":[{"meta":{"notificationType":"PRICE"},"body":["C/D","1","2"]}]})",
         "price", "C/D"},
        {R"({"name":"t","args":[{"meta":{"notificationType":"TRADEPRICE"},"body":["SPOT_E","1"]}]})",
         nullptr, nullptr},
        {R"({"name":"p","args":[{"meta":{"notificationType":"OTHER"},"body":["SPOT_A/B","1"]}]})",
         nullptr, nullptr},
        {R"({"name":"order","args":[{"meta":{"notificationType":"N"},"body":{"NdNotification":{}}}]})",
         "order", "N"},
        {R"({"name":"order","args":[{"meta":{"notificationType":"N"},"body":{"NdNotification":"x"}}]})",
         nullptr, nullptr},
        {R"({"name":"order","args":[{"meta":{"notificationType":"N"},"body":"text"}]})", nullptr,
         nullptr},
        {R"({"name":"order","args":[{"meta":{},"body":{"NdNotification":{}}}]})", nullptr, nullptr},
        {R"({"name":"order","args":[{"body":{"NdNotification":{}}}]})", nullptr, nullptr},
        {R"({"name":"order","args":[]})", nullptr, nullptr},
        {R"({"name":1,"args":[{"meta":{"notificationType":"N"},"body":{"NdNotification":{}}}]})",
         nullptr, nullptr},
        {R"({"args":[{"meta":{"notificationType":"N"},"body":{"NdNotification":{}}}]})", nullptr,
         nullptr},
        // A price whose first element is not text (this one used to abort the program).
        {R"({"name":"","args":[{"meta":{"notificationType":"PRICE"},"body":[[],0,0,0,0,0]}]})",
         nullptr, nullptr},
        {R"({"name":"p","args":[{"meta":{"notificationType":"PRICE"},"body":[{"a":1},"1"]}]})",
         nullptr, nullptr},
        {R"({"name":"p","args":[{"meta":{"notificationType":"PRICE"},"body":[null,"1"]}]})",
         nullptr, nullptr},
        {R"({"name":"p","args":[{"meta":{"notificationType":"PRICE"},"body":[150,"1"]}]})", nullptr,
         nullptr},
        {R"({"name":"t","args":[{"meta":{"notificationType":"TRADEPRICE"},"body":[[1],"2","3"]}]})",
         nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        auto value = parser.parseOneJsonValue(c.json, std::strlen(c.json), 0, nullptr);
        ASSERT_TRUE(value);
        auto notice = channel.toNoticeMessage(value->asRecord());
        if (c.type == nullptr) {
            EXPECT_FALSE(notice);
            continue;
        }
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->header().getMessageTypeId(), c.type);
        EXPECT_EQ(headerField(notice, "<realkey>"), c.key);
    }
}

// The same client against the reference socket.io 0.9 server.
TEST(LumawaveChannelConformance, SubscribesReceivesAndKeepsAliveWithSocketIo09) {
    if (!kxtest::socketIoServerInstalled()) {
        GTEST_SKIP() << "testing/peers/node_modules missing (npm ci)";
    }
    auto server = kxtest::startSocketIoServer();
    kxtest::LumawaveTestOwner owner;
    InetClientInfo clientInfo;
    clientInfo.setCertFile(kxtest::testCertificates().caFile);
    LumawaveChannel channel(&owner, 300ms);
    owner.setChannel(&channel);
    owner.setTopics({"price.SPOT_USD/JPY"});
    channel.setClientInfo(&clientInfo);
    channel.setRealServiceUrl("https://localhost:" + std::to_string(server->port()) + "/push/");
    channel.setAccountId("u1");
    channel.setPassword("pw");
    channel.setPriceFieldNames({"code", "kind", "bid", "ask"});
    channel.start();
    ASSERT_TRUE(owner.runUntil([&] { return owner.notices().size() >= 2; }))
        << testing::PrintToString(server->outputLines());
    auto notices = owner.notices();
    EXPECT_EQ(notices[0].type, "price");
    EXPECT_EQ(notices[0].key, "USD/JPY");
    EXPECT_EQ(field(notices[0].message, "ask"), "150.126");
    EXPECT_EQ(notices[1].type, "notification");
    EXPECT_EQ(field(notices[1].message, "kind"), "keepAliveSeen");
    EXPECT_EQ(field(notices[1].message, "secureKey"), "u1");
}

}  // namespace
}  // namespace kxl
