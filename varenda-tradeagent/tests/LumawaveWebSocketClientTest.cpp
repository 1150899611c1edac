/*
 * Runs the WebSocket client against scripted TLS servers and a proxy on the local machine. Client
 * callbacks write lines into an EventLog, and the test thread waits for a line by its prefix.
 * Connection tests share one path: prepare a connection, take its handle if it is needed later,
 * then move the connection into open. What reached the server is read back from the record file it
 * writes, so both ends of an exchange can be checked.
 */
#include "push/LumawaveWebSocketClient.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "PushTestPeers.h"

namespace kxl {
namespace {

using namespace std::chrono_literals;
using Client = LumawaveWebSocketClient;

// Collects the client's events; every wait has a deadline.
struct EventLog {
    // Guards events, which client callbacks append to while the test thread reads.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> events;

    void add(std::string e) {
        std::lock_guard<std::mutex> guard(lock);
        events.push_back(std::move(e));
        changed.notify_all();
    }
    // Looks through the whole log, including events from before the call, and nothing is ever
    // removed. A second wait for the same prefix therefore succeeds at once and does not prove a
    // second event.
    bool waitFor(const std::string& prefix, std::chrono::milliseconds deadline = 10s) {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, deadline, [&] {
            for (const std::string& e : events) {
                // rfind with position 0 can match only at the start, so this is a prefix test:
                // "close " matches "close 1000 Normal close/bye".
                if (e.rfind(prefix, 0) == 0) {
                    return true;
                }
            }
            return false;
        });
    }
    // Takes the lock itself, so it must not be called by code that already holds it.
    std::string dump() {
        std::lock_guard<std::mutex> guard(lock);
        std::string out;
        for (const std::string& e : events) {
            out += e + "\n";
        }
        return out;
    }
};

class LumawaveWebSocketClientTest : public ::testing::Test {
protected:
    // The callbacks keep a reference to the log, so the log has to outlive the client. The tests
    // declare it first, which makes it the last to be destroyed. The CA path is captured by value.
    Client::Events eventsFor(EventLog& log, std::string caFile) {
        Client::Events events;
        events.onOpen = [&log](const Client::ConnectionHandle&, const std::string& url) {
            log.add("open " + url);
        };
        events.onFail = [&log](const Client::ConnectionHandle&, const Client::Error& error) {
            log.add("fail " + std::to_string(error.code) + " " + error.text);
        };
        events.onClose = [&log](const Client::ConnectionHandle&, const Client::CloseInfo& info) {
            // The text of the close code and the reason sent by the peer are parted by "/", giving
            // for example "close 1000 Normal close/bye".
            log.add("close " + std::to_string(info.remoteCode) + " " + info.remoteText + "/" +
                    info.remoteReason);
        };
        events.onMessage = [&log](const Client::ConnectionHandle&, std::string_view payload) {
            log.add("message " + std::string(payload));
        };
        // The host given here is the same "localhost" that urlFor puts into the URL.
        events.tlsSettings = [caFile] { return Client::TlsSettings{"localhost", caFile}; };
        return events;
    }

    std::string urlFor(int port) {
        return "wss://localhost:" + std::to_string(port) +
               "/push/socket.io/1/websocket/sid1/?clientType=pc";
    }

    kxtest::TempDir dir;
};

// The server sends "1::", waits for one frame and then closes with 1000, so the client's own send
// is what sets off the close.
TEST_F(LumawaveWebSocketClientTest, OpensSendsReceivesAndSeesTheServerClose) {
    auto server = kxtest::startPushServer(
        R"({"ws":[[["send","1::"],["wait-frames",1],["close",1000]]]})", dir.file("rec"));
    EventLog log;
    Client client(eventsFor(log, kxtest::testCertificates().caFile));
    client.setUserAgent("KxTest/1.0");
    Client::Error error;
    auto connection =
        client.prepare({urlFor(server->port()), "A=1; JSESSIONID=j", "", "", ""}, &error);
    ASSERT_TRUE(connection) << error.text;
    // The handle has to be taken before open, which takes the connection away by move.
    auto handle = Client::handleOf(connection);
    client.open(std::move(connection));
    ASSERT_TRUE(log.waitFor("message 1::")) << log.dump();
    // send returns an error that is true on failure, so false means that the frame was accepted.
    EXPECT_FALSE(client.send(handle, "5:1+::{}"));
    ASSERT_TRUE(log.waitFor("close 1000 Normal close/bye")) << log.dump();
    EXPECT_TRUE(client.send(handle, "x")) << "send after close must fail";

    auto records = kxtest::readRecords(dir.file("rec"));
    auto opens = kxtest::recordsOf(records, "ws-open");
    // Fatal, because the checks below index the first record.
    ASSERT_EQ(opens.size(), 1u);
    // The cookie text is sent as one header, unchanged.
    EXPECT_EQ(opens[0].header("Cookie"), std::vector<std::string>{"A=1; JSESSIONID=j"});
    EXPECT_EQ(opens[0].header("User-Agent"), std::vector<std::string>{"KxTest/1.0"});
    auto frames = kxtest::recordsOf(records, "frame");
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].text, "5:1+::{}");
}

// The host check of the server certificate. Guards the check that fell back to the common name
// of a certificate with DNS names: a certificate for another host whose CN was "localhost" was
// accepted by the push channel while libcurl refused it.
TEST_F(LumawaveWebSocketClientTest, CertificateForAnotherHostFails) {
    struct Case {
        const char* name;
        kxtest::ServerCertificate certificate;
        // Whether the connection is expected to open; otherwise it has to fail.
        bool opens;
    } cases[] = {
        {"DNS name localhost", kxtest::ServerCertificate::Localhost, true},
        {"DNS name of another host", kxtest::ServerCertificate::OtherHost, false},
        {"another host, CN localhost", kxtest::ServerCertificate::OtherHostCnLocalhost, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a server of its own, which presents the certificate under test.
        auto server = kxtest::startPushServer("{}", dir.file("rec"), c.certificate);
        EventLog log;
        Client client(eventsFor(log, kxtest::testCertificates().caFile));
        Client::Error error;
        auto connection = client.prepare({urlFor(server->port()), "", "", "", ""}, &error);
        ASSERT_TRUE(connection);
        client.open(std::move(connection));
        ASSERT_TRUE(log.waitFor(c.opens ? "open" : "fail ")) << log.dump();
        // The opposite outcome must stay away for 200 ms as well. A passing case always spends
        // this time, since the wait ends early only on an unwanted event.
        EXPECT_FALSE(log.waitFor(c.opens ? "fail " : "open", 200ms)) << log.dump();
    }
}

TEST_F(LumawaveWebSocketClientTest, MissingCaFileRefusesTheConnectionWithItsReason) {
    EventLog log;
    Client client(eventsFor(log, dir.file("missing-ca.pem")));
    Client::Error error;
    // The refusal already comes from prepare. open is never called, so port 443 is not contacted
    // and no server is needed.
    auto connection = client.prepare({urlFor(443), "", "", "", ""}, &error);
    EXPECT_FALSE(connection);
    EXPECT_TRUE(error);
    // The reason is in its own optional field, and the check is fatal because the next line reads
    // from it.
    ASSERT_TRUE(error.tlsInit.has_value());
    EXPECT_FALSE(error.tlsInit->empty());
}

TEST_F(LumawaveWebSocketClientTest, ThroughAConnectProxyWithCredentials) {
    auto server = kxtest::startPushServer("{}", dir.file("rec"));
    auto proxy = kxtest::startConnectProxy(dir.file("proxy"), "pu", "pp");
    EventLog log;
    Client client(eventsFor(log, kxtest::testCertificates().caFile));
    Client::Error error;
    // The last three fields are the proxy's URL, user and password; the other tests leave them
    // empty to connect directly.
    auto connection =
        client.prepare({urlFor(server->port()), "",
                        "http://127.0.0.1:" + std::to_string(proxy->port()), "pu", "pp"},
                       &error);
    ASSERT_TRUE(connection) << error.text;
    client.open(std::move(connection));
    ASSERT_TRUE(log.waitFor("message 1::")) << log.dump();
    auto connects = kxtest::readRecords(dir.file("proxy"));
    ASSERT_EQ(connects.size(), 1u);
    // The proxy is asked for the host by name, with the port of the real server.
    EXPECT_EQ(connects[0].target, "localhost:" + std::to_string(server->port()));
    // The user and password given to prepare arrive as HTTP Basic authentication.
    EXPECT_EQ(connects[0].auth, "Basic cHU6cHA=");
}

TEST_F(LumawaveWebSocketClientTest, AbortDropsWithoutClosingHandshake) {
    auto server = kxtest::startPushServer("{}", dir.file("rec"));
    EventLog log;
    Client client(eventsFor(log, kxtest::testCertificates().caFile));
    Client::Error error;
    auto connection = client.prepare({urlFor(server->port()), "", "", "", ""}, &error);
    auto handle = Client::handleOf(connection);
    client.open(std::move(connection));
    // Waiting for the first message makes sure that abort meets an open connection and not one
    // still being set up.
    ASSERT_TRUE(log.waitFor("message 1::")) << log.dump();
    client.abort(handle);
    // The client reports a close for its own abort too.
    ASSERT_TRUE(log.waitFor("close ")) << log.dump();
    // Reads the file anew on each call, because the server writes its record some time after the
    // client has dropped the connection.
    auto closed = [&] {
        return kxtest::recordsOf(kxtest::readRecords(dir.file("rec")), "ws-closed");
    };
    ASSERT_TRUE(kxtest::waitUntil([&] { return !closed().empty(); }, 10s));
    // No close frame reached the server: it sees 1006 (abnormal closure).
    EXPECT_EQ(closed()[0].code, 1006);
}

// Guards the pongs that queued without limit: a server that flooded pings and never read grew
// the client's send buffer by a pong per ping. Past a short buffer pings go unanswered, and the
// connection still works once the server reads again.
TEST_F(LumawaveWebSocketClientTest, PingFloodFromAServerThatDoesNotReadCostsBoundedMemory) {
    // Enough pings to show in the memory peak; where the peak is not measured, fewer take the
    // same path.
    const int pings = kxtest::PeakMemory::meaningful() ? 1000000 : 100000;
    auto server = kxtest::startPushServer(
        R"({"ws":[[["send","1::"],["pause-reading"],["ping-flood",)" + std::to_string(pings) +
            R"(],["resume-reading"],["send","after"],["wait-frames",1],["hold"]]]})",
        dir.file("rec"));
    EventLog log;
    Client client(eventsFor(log, kxtest::testCertificates().caFile));
    Client::Error error;
    auto connection = client.prepare({urlFor(server->port()), "", "", "", ""}, &error);
    ASSERT_TRUE(connection) << error.text;
    auto handle = Client::handleOf(connection);
    // Created before open, so that the growth covers the whole flood.
    kxtest::PeakMemory peak;
    client.open(std::move(connection));
    // The wait is longer than the usual 10 s because up to a million pings come before this
    // message.
    ASSERT_TRUE(log.waitFor("message after", 30s)) << log.dump();
    if (kxtest::PeakMemory::meaningful()) {
        // 40 << 20 is 41,943,040, which leaves about 42 for each of 1,000,000 pings.
        EXPECT_LT(peak.growth(), 40L << 20);
    }
    // This is also the one frame that the server's script waits for.
    EXPECT_FALSE(client.send(handle, "still open"));
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return !kxtest::recordsOf(kxtest::readRecords(dir.file("rec")), "frame").empty(); },
        10s));
    // The first recorded frame is the text just sent, so pongs do not show up among these records.
    EXPECT_EQ(kxtest::recordsOf(kxtest::readRecords(dir.file("rec")), "frame")[0].text,
              "still open");
}

// A server that reads nothing: sends pile up to the send limit, and then the connection fails
// with an error that names the limit instead of holding ever more data.
TEST_F(LumawaveWebSocketClientTest, SendsToAServerThatDoesNotReadStopAtTheSendLimit) {
    // Reading is paused before "1::" is sent, so once the client sees that message nothing it
    // sends will be read.
    auto server = kxtest::startPushServer(R"({"ws":[[["pause-reading"],["send","1::"],["hold"]]]})",
                                          dir.file("rec"));
    EventLog log;
    Client client(eventsFor(log, kxtest::testCertificates().caFile));
    Client::Error error;
    auto connection = client.prepare({urlFor(server->port()), "", "", "", ""}, &error);
    ASSERT_TRUE(connection) << error.text;
    auto handle = Client::handleOf(connection);
    client.open(std::move(connection));
    ASSERT_TRUE(log.waitFor("message 1::")) << log.dump();
    // Sixteen of these make 16 * 65536 = 1048576 bytes, which is exactly the send limit named in
    // the error below.
    const std::string big(64 * 1024, 'x');
    Client::Error failed;
    // Time and number of sends are both bounded, so a client that accepted everything would fail
    // the test instead of hanging it. 4000 sends of 64 KiB are 250 MiB.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    int sends = 0;
    // The kernel's socket buffers take some megabytes before the client's own buffer grows.
    while (!failed && sends < 4000 && std::chrono::steady_clock::now() < deadline) {
        failed = client.send(handle, big);
        ++sends;
        // Pauses after every 4 MiB, so that the buffer fills because the server does not read and
        // not because the I/O thread had no time to write.
        if (sends % 64 == 0) {
            std::this_thread::sleep_for(5ms);  // let the I/O thread write what it can
        }
    }
    ASSERT_TRUE(failed) << sends << " sends of 64 KiB all queued";
    EXPECT_NE(failed.text.find("1048576-byte send limit"), std::string::npos) << failed.text;
    // Going past the limit ends the connection, not just the one send, so a close event has to
    // follow.
    ASSERT_TRUE(log.waitFor("close ")) << log.dump();
    EXPECT_TRUE(client.send(handle, "x")) << "the connection is gone";
}

TEST_F(LumawaveWebSocketClientTest, TimersFireAndCancel) {
    EventLog log;
    // No connection is prepared here, so the empty CA path does not matter.
    Client client(eventsFor(log, ""));
    // The callback's flag tells whether the timer was canceled or ran out.
    client.startTimer(10ms,
                      [&log](bool canceled) { log.add(canceled ? "t1 canceled" : "t1 fired"); });
    auto t2 = client.startTimer(
        5s, [&log](bool canceled) { log.add(canceled ? "t2 canceled" : "t2 fired"); });
    // A canceled timer still gets its callback, with the flag set. Code that frees something in
    // the callback can rely on that here.
    client.cancelTimer(t2);
    EXPECT_TRUE(log.waitFor("t1 fired"));
    // The 10 s wait outlasts the 5 s timer, so a cancel without effect would log "t2 fired" and
    // this check would fail.
    EXPECT_TRUE(log.waitFor("t2 canceled"));
    // Neither a timer that ran out nor a canceled one stops the client.
    EXPECT_FALSE(client.stopped());
}

}  // namespace
}  // namespace kxl
