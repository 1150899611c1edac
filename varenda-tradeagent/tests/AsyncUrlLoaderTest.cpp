/*
 * Runs the asynchronous HTTPS loader against local peer processes and checks which events its
 * listener gets, in which order and with which error. Transfers run as tasks of a thread pool;
 * their events travel through a window's message loop, which the test itself pumps while it waits.
 * Loaders delete themselves with their destroy event, so tests hold on to an integer tag and read
 * the recorded trace by it afterwards. The thread pool and the event window are process-wide
 * settings: a test that installs a pool of its own puts the fixture's pool back before that local
 * pool goes out of scope.
 */
#include "transfer/AsyncUrlLoaderImpl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/FileLogger.h"
#include "kxtest/CpuTime.h"
#include "kxtest/TestSupport.h"
#include "platform/core/MessageWindow.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/InetClientInfo.h"
#include "tradeagent-api/StringData.h"
#include "tradeagent-api/VodavoZeverContainer.h"
#include "transfer/UrlLoadingEvent.h"
#include "varenda-tradeagent/SimpleWindowsThreadPool.h"
#include "varenda-tradeagent/UserMessageConstants.h"

using namespace std::chrono_literals;

namespace {

// What one loader told its listener, in order.
struct Trace {
    // Consecutive chunks count as one "data" entry, so a body that arrives in three pieces still
    // gives data, finished, destroyed.
    std::vector<std::string> events;
    std::string body;
    // Counts each chunk callback, which the collapsed "data" entry hides.
    int chunks = 0;
    // A copy of the error, readable after the loader is gone; stays null unless the load failed.
    std::unique_ptr<kxl::ErrorInfo> error;
    bool destroyed = false;
};

// Records callbacks per loader and lets a test act from inside one, for example to cancel a loader
// while its chunk is being delivered.
class RecordingStreamingListener : public kxl::AsyncUrlStreamingListener {
public:
    void onUrlDataReceived(kxl::AsyncUrlLoader* loader, const std::string&, const char* data,
                           std::size_t size) override {
        Trace& t = traces[loader->getUserData()];
        // How a body is split depends on timing and buffering, so recording each chunk would make
        // exact comparisons of the event list unstable.
        if (t.events.empty() || t.events.back() != "data") {
            t.events.push_back("data");
        }
        t.body.append(data, size);
        ++t.chunks;
        // The hook runs after the chunk is recorded, so a cancel made in it still leaves this
        // chunk in the trace.
        if (onData) {
            onData(loader);
        }
    }
    void onUrlLoadingFinished(kxl::AsyncUrlLoader* loader, const std::string&) override {
        traces[loader->getUserData()].events.push_back("finished");
        if (onFinished) {
            onFinished(loader);
        }
    }
    void onUrlLoadingFailed(kxl::AsyncUrlLoader* loader, const std::string&,
                            const kxl::ErrorInfo* error) override {
        traces[loader->getUserData()].events.push_back("failed");
        traces[loader->getUserData()].error = std::make_unique<kxl::ErrorInfo>(*error);
    }
    void onUrlLoadingCanceled(kxl::AsyncUrlLoader* loader, const std::string&) override {
        traces[loader->getUserData()].events.push_back("canceled");
    }
    void onUrlLoaderDestroyed(kxl::AsyncUrlLoader* loader, const std::string&) override {
        // The tag is read from the loader itself, so the object must still exist during this last
        // callback.
        traces[loader->getUserData()].events.push_back("destroyed");
        traces[loader->getUserData()].destroyed = true;
        ++destroyedCount;
    }

    // Keyed by the loader's tag: loader addresses are reused once a loader is deleted.
    std::map<int32_t, Trace> traces;
    // Total over all loaders of one test; gtest builds a new fixture, and so a new listener, for
    // each test.
    int destroyedCount = 0;
    // Optional hooks; an empty one is skipped.
    std::function<void(kxl::AsyncUrlLoader*)> onData;
    std::function<void(kxl::AsyncUrlLoader*)> onFinished;
};

// One HTTPS server with a generated certificate, a 40-worker pool in the container and the
// event window, as the agent sets them up.
class AsyncUrlLoaderTest : public ::testing::Test {
protected:
    // Runs once for the whole suite. The certificates have to exist before the server starts,
    // because its arguments name the files.
    static void SetUpTestSuite() {
        certs = new kxtest::TempDir();
        ASSERT_TRUE(kxtest::MakeTestCertificates(certs->path()));
        server = new kxtest::PeerProcess("https_server.py",
                                         {"--cert", certs->file("localhost.pem"), "--key",
                                          certs->file("localhost.key"), "--lifetime", "60"});
        ASSERT_NE(server->port(), 0);
        kxl::AsyncUrlLoaderImpl::initializeProcessState();
    }
    static void TearDownTestSuite() {
        // Reverse order of creation: the server was started with files from the certificate
        // directory.
        delete server;
        delete certs;
    }

    // The window passes its messages on to the loader class, which turns them into listener calls.
    // Each new loader relies on the container's pool and on the window handle, so both are set
    // before a test body runs.
    AsyncUrlLoaderTest()
        : window_([](platform::Message& m) {
              kxl::AsyncUrlLoaderImpl::handleUrlLoadingMessage(m);
              return 0;
          }) {
        pool_.initialize(40);
        kxl::VodavoZeverContainer::instance()->setThreadPool(&pool_);
        kxl::AsyncUrlLoaderImpl::setUrlLoadingEventWindow(window_.handle());
        // The server's certificate is a generated one, so the client has to be given the matching
        // authority file.
        clientInfo_.setCertFile(certs->file("ca.pem"));
    }
    ~AsyncUrlLoaderTest() override {
        // The pool goes first, so that the process state, the container entry and the window
        // handle are withdrawn only after the tasks that use them have been stopped. A test may
        // have shut the pool down already, so a second shutdown has to be harmless.
        pool_.shutdown();
        kxl::AsyncUrlLoaderImpl::cleanupProcessState();
        kxl::VodavoZeverContainer::instance()->setThreadPool(nullptr);
        kxl::AsyncUrlLoaderImpl::setUrlLoadingEventWindow(0);
    }

    std::string url(const std::string& path) const {
        return "https://localhost:" + std::to_string(server->port()) + path;
    }
    // Null means the fixture's own client info. The caller must not delete the result: the destroy
    // event does that. Tags count up from 1 within a test, so no two of its loaders share a trace.
    kxl::AsyncUrlLoaderImpl* newLoader(const kxl::InetClientInfo* info = nullptr) {
        auto* loader = new kxl::AsyncUrlLoaderImpl(info != nullptr ? info : &clientInfo_);
        loader->setUserData(++lastTag_);
        return loader;
    }
    // Runs the event window's loop until n loaders were destroyed (deadline 15 s).
    bool runUntilDestroyed(int n) {
        platform::FilteredLoop loop(platform::MessageQueue::ui(), {window_.handle()});
        // The count runs from the start of the test, not from this call: after two finished loads,
        // waiting for one more means passing 3. False means the deadline passed first.
        return loop.runUntil([&] { return listener_.destroyedCount >= n; }, 15s) ==
               platform::LoopEnd::ConditionMet;
    }
    // Starts the loader and waits for its destroy event; the loader is gone afterwards.
    Trace& load(kxl::AsyncUrlLoaderImpl* loader, const std::string& target) {
        // Read before the start, since the loader no longer exists once the wait returns.
        const int32_t tag = loader->getUserData();
        loader->asyncLoad(target, &listener_);
        EXPECT_TRUE(runUntilDestroyed(listener_.destroyedCount + 1)) << target;
        // References into a std::map survive later insertions, so a trace stays usable while
        // further loads add theirs. After a missed deadline the trace may be incomplete or empty.
        return listener_.traces[tag];
    }

    static kxtest::TempDir* certs;
    static kxtest::PeerProcess* server;
    kxl::SimpleWindowsThreadPool pool_;
    platform::MessageWindow window_;
    kxl::InetClientInfo clientInfo_;
    RecordingStreamingListener listener_;
    int32_t lastTag_ = 0;
};

kxtest::TempDir* AsyncUrlLoaderTest::certs = nullptr;
kxtest::PeerProcess* AsyncUrlLoaderTest::server = nullptr;

std::string Dump(const Trace& t) {
    std::string text;
    for (const auto& e : t.events) {
        text += e + " ";
    }
    if (t.error) {
        text += t.error->toString();
    }
    return text;
}

// Of these statuses just 200 ends in finished; the others fail with domain "http" and the status
// as the code. A body sent with an error status is still delivered before the failure, while 204
// has none and so shows no "data".
TEST_F(AsyncUrlLoaderTest, StatusesBecomeFinishedOrTheRightFailure) {
    struct Case {
        const char* path;
        std::vector<std::string> events;
        const char* domain;
        // Zero marks the case that is expected to succeed.
        int code;
    };
    const Case cases[] = {
        {"/status/200", {"data", "finished", "destroyed"}, "", 0},
        {"/status/204", {"failed", "destroyed"}, "http", 204},
        {"/status/302", {"data", "failed", "destroyed"}, "http", 302},
        {"/status/404", {"data", "failed", "destroyed"}, "http", 404},
        {"/status/500", {"data", "failed", "destroyed"}, "http", 500},
    };
    for (const auto& c : cases) {
        auto* loader = newLoader();
        const Trace& t = load(loader, url(c.path));
        EXPECT_EQ(t.events, c.events) << c.path << ": " << Dump(t);
        if (c.code == 0) {
            EXPECT_EQ(t.body, "status 200\n");
            continue;
        }
        ASSERT_TRUE(t.error) << c.path;
        EXPECT_EQ(t.error->getDomain(), c.domain);
        EXPECT_EQ(t.error->getErrorCode(), c.code);
        EXPECT_EQ(t.error->getComponentCode(), 0);
        // Only the redirect carries extra information: the target as an absolute URL. The other
        // failures must have no user info keys at all.
        const auto location = t.error->getUserInfo("redirect-location");
        if (c.code == 302) {
            ASSERT_TRUE(location);
            EXPECT_EQ(static_cast<kxl::StringData*>(location.get())->asString(), url("/moved"));
        } else {
            EXPECT_TRUE(t.error->getAllUserInfoKeys().empty()) << c.path;
        }
    }
    // Each destroyed loader must also have left the registry, or its entry would point to a
    // deleted object.
    EXPECT_EQ(kxl::AsyncUrlLoaderImpl::registeredCount(), 0u);
}

TEST_F(AsyncUrlLoaderTest, PostSendsSortedHeadersContentLengthAndTheBody) {
    auto* loader = newLoader();
    loader->setMethod("POST");
    loader->setHeader("Content-Type", "application/x-www-form-urlencoded");
    loader->setHeader("Connection", "Keep-Alive");
    loader->setHeader("Cache-Control", "no-cache");
    // The second call must replace these five bytes, not append to them; the check on getPostData
    // below would show a leftover.
    loader->setPostData("first", 5);
    const std::string body = "requestParameter=loginId%09u01";
    loader->setPostData(body.data(), body.size());
    EXPECT_EQ(loader->getPostData(), body);
    const Trace& t = load(loader, url("/echo"));
    ASSERT_EQ(t.events.back(), "destroyed") << Dump(t);
    ASSERT_EQ(t.events.front(), "data") << Dump(t);
    // The echo lists the headers in the order received.
    const auto at = [&](const char* name) { return t.body.find(name); };
    // The headers were set in the order Content-Type, Connection, Cache-Control, so this order can
    // only come from sorting by name. Content-Length is added behind them; its 30 is 17 for
    // "requestParameter=", 7 for "loginId", 3 for "%09" and 3 for "u01".
    EXPECT_LT(at("\"Cache-Control\""), at("\"Connection\""));
    EXPECT_LT(at("\"Connection\""), at("\"Content-Type\""));
    EXPECT_LT(at("\"Content-Type\""), at("\"Content-Length\", \"30\""));
    EXPECT_NE(t.body.find("\"body\": \"" + body + "\""), std::string::npos) << t.body;
    EXPECT_NE(t.body.find("\"method\": \"POST\""), std::string::npos);

    // A GET on a pooled handle that carried a POST before stays a GET without a body.
    for (int i = 0; i < 3; ++i) {
        const Trace& g = load(newLoader(), url("/echo"));
        EXPECT_NE(g.body.find("\"method\": \"GET\""), std::string::npos) << g.body;
        EXPECT_EQ(g.body.find("Content-Length"), std::string::npos) << g.body;
    }
}

// A server may take a POST on a kept connection and go down before it answers. The request
// may have been carried out (an order placed), so the body is never sent a second time on a new
// connection: the transfer fails, and only the user of the loader can decide to ask again.
TEST_F(AsyncUrlLoaderTest, APostWhoseKeptConnectionDiesUnansweredIsNotSentAgain) {
    kxtest::TempDir dir;
    // A server of its own, so that the record holds nothing but this test's requests.
    kxtest::PeerProcess recorded(
        "https_server.py",
        {"--cert", certs->file("localhost.pem"), "--key", certs->file("localhost.key"), "--record",
         dir.file("requests.jsonl"), "--lifetime", "30"});
    ASSERT_NE(recorded.port(), 0);
    const std::string base = "https://localhost:" + std::to_string(recorded.port());
    const std::string body = "requestParameter=orderNo%0912345";
    for (const bool kept : {true, false}) {
        SCOPED_TRACE(kept ? "on a kept connection" : "on a new connection");
        if (kept) {
            // Opens the connection that the POST then takes over on the same pooled handle.
            const Trace& first = load(newLoader(), base + "/status/200");
            ASSERT_EQ(first.events.front(), "data") << Dump(first);
        }
        auto* post = newLoader();
        post->setMethod("POST");
        post->setPostData(body.data(), body.size());
        // Each round uses its own path, so the two POSTs can be counted apart in the record.
        const Trace& t = load(post, base + (kept ? "/drop/kept" : "/drop/new"));
        EXPECT_EQ(t.events, (std::vector<std::string>{"failed", "destroyed"})) << Dump(t);
        ASSERT_TRUE(t.error);
        EXPECT_EQ(t.error->getDomain(), "curl") << t.error->toString();
        // Not sent again (CURLE_SEND_FAIL_REWIND); no answer at all (CURLE_GOT_NOTHING).
        EXPECT_EQ(t.error->getErrorCode(), kept ? 65 : 52) << t.error->toString();
        // The hint "0" is also what refused connections and time-outs carry; replies that the
        // worker itself refuses carry "1".
        const auto hint = t.error->getUserInfo(kxl::ErrorInfo::KxKey_ErrorTypeHint);
        ASSERT_TRUE(hint);
        EXPECT_EQ(static_cast<kxl::StringData*>(hint.get())->asString(), "0");
    }
    const std::string record = kxtest::ReadFile(dir.file("requests.jsonl"));
    // Counts occurrences of the quoted path. A result of 1 shows that the request did reach the
    // server and that it was not repeated.
    const auto count = [&](const std::string& path) {
        std::size_t n = 0;
        for (auto at = record.find(path); at != std::string::npos; at = record.find(path, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("\"/drop/kept\""), 1u) << record;
    EXPECT_EQ(count("\"/drop/new\""), 1u) << record;
}

TEST_F(AsyncUrlLoaderTest, NetworkFailuresAreCurlErrorsHintedAsNetworkFailure) {
    kxtest::TempDir otherCa;
    ASSERT_TRUE(kxtest::MakeTestCertificates(otherCa.path()));
    kxl::InetClientInfo wrongCa;
    wrongCa.setCertFile(otherCa.file("ca.pem"));
    // Learned from a server that is destroyed again at the end of the block, so the connection
    // attempt below finds nobody listening.
    int closedPort = 0;
    {
        kxtest::PeerProcess gone("https_server.py", {"--plain", "--lifetime", "5"});
        closedPort = gone.port();
    }
    struct Case {
        const char* name;
        std::string target;
        const kxl::InetClientInfo* info;
        int timeout;
        int code;
    };
    // The codes are libcurl's: 7 could not connect, 28 timed out, 60 peer certificate not
    // verified. The time-out case waits one second; the other two get 30 so that the limit does
    // not decide their result.
    const Case cases[] = {
        {"refused", "https://localhost:" + std::to_string(closedPort) + "/", nullptr, 30, 7},
        {"hangs past the time-out", url("/hang"), nullptr, 1, 28},
        {"certificate of another authority", url("/status/200"), &wrongCa, 30, 60},
    };
    for (const auto& c : cases) {
        auto* loader = newLoader(c.info);
        loader->setTimeout(c.timeout);
        const Trace& t = load(loader, c.target);
        EXPECT_EQ(t.events, (std::vector<std::string>{"failed", "destroyed"})) << c.name << Dump(t);
        ASSERT_TRUE(t.error) << c.name;
        EXPECT_EQ(t.error->getDomain(), "curl") << c.name;
        EXPECT_EQ(t.error->getErrorCode(), c.code) << c.name << " " << t.error->toString();
        EXPECT_FALSE(t.error->getErrorMessage().empty()) << c.name;
        const auto hint = t.error->getUserInfo(kxl::ErrorInfo::KxKey_ErrorTypeHint);
        ASSERT_TRUE(hint) << c.name;
        EXPECT_EQ(static_cast<kxl::StringData*>(hint.get())->asString(), "0");
    }
}

TEST_F(AsyncUrlLoaderTest, SlowAndLargeBodiesArriveInChunksBeforeFinished) {
    auto* slow = newLoader();
    // Four chunks of five bytes with pauses between them make the 20 bytes expected below.
    const Trace& s = load(slow, url("/slow?chunks=4&delay=80&size=5"));
    EXPECT_EQ(s.events, (std::vector<std::string>{"data", "finished", "destroyed"})) << Dump(s);
    EXPECT_EQ(s.body, "aaaaabbbbbcccccddddd");
    // Not exactly 4, because neighbouring chunks may be joined on the way; two are enough to show
    // that the body was not held back until the end.
    EXPECT_GE(s.chunks, 2);

    auto* big = newLoader();
    const Trace& b = load(big, url("/big?size=3000000"));
    ASSERT_EQ(b.body.size(), 3000000u);
    EXPECT_GT(b.chunks, 10);
    // Byte i of the body is i modulo 256. A step of 4099 is 3 more than a multiple of 256, so the
    // samples expect 0, 3, 6 and so on and pass through all byte values. Pieces swapped or shifted
    // by an amount that is not a multiple of 256 show up as a mismatch.
    for (size_t i = 0; i < b.body.size(); i += 4099) {
        ASSERT_EQ(static_cast<unsigned char>(b.body[i]), i % 256) << i;
    }
}

TEST_F(AsyncUrlLoaderTest, GoesThroughAConnectProxy) {
    kxtest::TempDir dir;
    kxtest::PeerProcess proxy("connect_proxy.py", {"--record", dir.file("proxy.log"), "--user",
                                                   "pu", "--password", "pp", "--lifetime", "30"});
    ASSERT_NE(proxy.port(), 0);
    // Copied from the fixture's info to keep the authority file; the server's certificate is still
    // checked through the tunnel.
    kxl::InetClientInfo viaProxy = clientInfo_;
    viaProxy.setProxy("127.0.0.1:" + std::to_string(proxy.port()));
    viaProxy.setProxyUser("pu");
    viaProxy.setProxyPassword("pp");
    const Trace& t = load(newLoader(&viaProxy), url("/status/200"));
    EXPECT_EQ(t.events, (std::vector<std::string>{"data", "finished", "destroyed"})) << Dump(t);
    const std::string record = kxtest::ReadFile(dir.file("proxy.log"));
    // A direct connection would also have given the right events, so the proxy's own record has to
    // prove that the tunnel was used.
    EXPECT_NE(record.find("\"target\": \"localhost:" + std::to_string(server->port())),
              std::string::npos)
        << record;
}

TEST_F(AsyncUrlLoaderTest, CancelBeforeStartDuringTransferTwiceAndAfterFinish) {
    // Before the task runs: every worker is busy, so the loader is still queued.
    {
        kxl::SimpleWindowsThreadPool one;
        // No worker threads at all, so the task cannot start before the cancels below.
        one.initialize(0);
        kxl::VodavoZeverContainer::instance()->setThreadPool(&one);
        auto* queued = newLoader();
        const int32_t queuedTag = queued->getUserData();
        queued->asyncLoad(url("/status/200"), &listener_);
        queued->cancel();
        queued->cancel();
        kxl::VodavoZeverContainer::instance()->setThreadPool(&pool_);
        // Success proves that the loader was still queued. It is then handed to the working pool,
        // where a worker finds it canceled already: no data arrives, and the two cancels give a
        // single event.
        EXPECT_TRUE(one.removeTask(queued));
        pool_.submitTask(queued);
        ASSERT_TRUE(runUntilDestroyed(1));
        EXPECT_EQ(listener_.traces[queuedTag].events,
                  (std::vector<std::string>{"canceled", "destroyed"}));
        one.shutdown();
    }
    // During the transfer: after the first chunk.
    auto* running = newLoader();
    listener_.onData = [&](kxl::AsyncUrlLoader* l) {
        if (l == running) {
            l->cancel();
        }
    };
    // Twenty chunks at 50 ms take about a second, so the transfer is still under way when the
    // first chunk triggers the cancel. Chunks that the worker has already queued by then must not
    // reach the listener, hence the count of exactly 1.
    const Trace& r = load(running, url("/slow?chunks=20&delay=50&size=3"));
    EXPECT_EQ(r.events, (std::vector<std::string>{"data", "canceled", "destroyed"})) << Dump(r);
    EXPECT_EQ(r.chunks, 1);

    // After the transfer has finished (its destroy event still to come): harmless.
    listener_.onData = nullptr;
    // The finished event has been delivered at this point, so the cancel must not add a canceled
    // event behind it.
    listener_.onFinished = [](kxl::AsyncUrlLoader* l) { l->cancel(); };
    auto* done = newLoader();
    const Trace& d = load(done, url("/status/200"));
    EXPECT_EQ(d.events, (std::vector<std::string>{"data", "finished", "destroyed"})) << Dump(d);
}

// Guards against a load after the pool shut down never reaching its listener.
TEST_F(AsyncUrlLoaderTest, LoadAfterShutdownFailsAtOnce) {
    // No worker will ever take this task, yet the listener must still get both events, since its
    // owner would otherwise wait for good.
    pool_.shutdown();
    const Trace& t = load(newLoader(), url("/status/200"));
    EXPECT_EQ(t.events, (std::vector<std::string>{"failed", "destroyed"})) << Dump(t);
}

TEST_F(AsyncUrlLoaderTest, ManyParallelLoadsKeepEachLoadersOrder) {
    // Three times the 40 workers, so many loaders have to wait in the queue while others run.
    constexpr int kLoads = 120;
    std::vector<int32_t> tags;
    for (int i = 0; i < kLoads; ++i) {
        auto* loader = newLoader();
        tags.push_back(loader->getUserData());
        loader->setMethod("POST");
        const std::string body = "n=" + std::to_string(i);
        loader->setPostData(body.data(), body.size());
        // Mixes reused and fresh transfer handles in the same run, so a body or setting left on a
        // reused handle would show up in another load's echo.
        loader->setUsePooledHandle(i % 2 == 0);
        loader->asyncLoad(url(i % 3 == 0 ? "/slow?chunks=3&delay=10&size=7" : "/echo"), &listener_);
    }
    ASSERT_TRUE(runUntilDestroyed(kLoads));
    for (int i = 0; i < kLoads; ++i) {
        const Trace& t = listener_.traces[tags[i]];
        EXPECT_EQ(t.events, (std::vector<std::string>{"data", "finished", "destroyed"}))
            << i << ": " << Dump(t);
        // Only the echo path returns the request body. The quotes in the search text keep "n=1"
        // from matching the reply to "n=12".
        if (i % 3 != 0) {
            EXPECT_NE(t.body.find("\"n=" + std::to_string(i) + "\""), std::string::npos);
        }
    }
}

TEST_F(AsyncUrlLoaderTest, LogsNeverShowPasswordsSecretBodiesOrCredentials) {
    kxtest::TempDir dir;
    const std::string path = dir.file("commongw.log");
    {
        // Lives in an inner block, so the logger is destroyed before the file is read.
        kxl::FileLogger logger(path);
        const std::string secret = "S3cr3tPw";
        struct Case {
            const char* path;
            std::string body;
        };
        const Case cases[] = {
            {"/echo/login/Login", "requestParameter=loginId%09u01%09password%09" + secret},
            {"/echo/account/ChangePassword", "requestParameter=oldPw%09" + secret},
            {"/echo/app/login_luma", "accountId=u01&password=" + secret},
        };
        for (const auto& c : cases) {
            auto* loader = newLoader();
            loader->setLogger(&logger, 6, "http");
            loader->setMethod("POST");
            // Credentials give the request an Authorization header, whose value has to be masked
            // in the log as well.
            loader->setCredentials("varenda", secret);
            loader->setPostData(c.body.data(), c.body.size());
            const Trace& t = load(loader, url(c.path));
            EXPECT_EQ(t.events.back(), "destroyed");
        }
    }
    const std::string log = kxtest::ReadFile(path);
    EXPECT_EQ(log.find("S3cr3tPw"), std::string::npos) << log;
    EXPECT_EQ(log.find("loginId%09u01"), std::string::npos);
    // These positive checks show that the requests really were logged; without them an empty log
    // would pass the searches above.
    EXPECT_NE(log.find("[http]requesting https://localhost"), std::string::npos) << log;
    EXPECT_NE(log.find("bytes not logged>"), std::string::npos);
    EXPECT_NE(log.find("Authorization: ****"), std::string::npos);
    EXPECT_NE(log.find("process time: "), std::string::npos);
}

// Guards against events found by address: a cancel of an ended loader, posted after its destroy
// event, reached the next loader at the same address and cleared its owner's pending state.
TEST_F(AsyncUrlLoaderTest, EventsReachOnlyTheLoaderOfTheirSerial) {
    using Kind = kxl::UserMessageConstants;
    kxl::SimpleWindowsThreadPool idle;  // no threads: started loaders stay queued and registered
    idle.initialize(0);
    kxl::VodavoZeverContainer::instance()->setThreadPool(&idle);
    // Builds an event as a worker would post it: addressed by serial, with the text's bytes but
    // not its terminating zero.
    const auto record = [](uint64_t serial, const char* bytes = "") {
        auto event = std::make_unique<kxl::UrlLoadingEvent>();
        event->serial = serial;
        event->data.assign(bytes, bytes + std::strlen(bytes));
        return event;
    };
    // Ends a queued loader the way its worker would: the destroy event deletes it.
    const auto end = [&](kxl::AsyncUrlLoaderImpl* loader) {
        // Taken out of the queue first, because the event below deletes the loader and the pool
        // would keep a pointer to it.
        ASSERT_TRUE(idle.removeTask(loader));
        kxl::AsyncUrlLoaderImpl::dispatchUrlLoadingEvent(Kind::WPARAM_URL_LOADING_DESTROY,
                                                         record(loader->getSerial()));
    };

    auto* first = newLoader();
    const int32_t firstTag = first->getUserData();
    first->asyncLoad(url("/status/200"), &listener_);
    // Saved now, since the loader is deleted by the next call.
    const uint64_t staleSerial = first->getSerial();
    end(first);
    ASSERT_EQ(listener_.traces[firstTag].events, std::vector<std::string>{"destroyed"});

    auto* second = newLoader();  // often at the first one's address
    const int32_t secondTag = second->getUserData();
    second->asyncLoad(url("/status/200"), &listener_);
    EXPECT_NE(second->getSerial(), staleSerial);
    // Tries each kind of event. If one were matched by address, the second loader would record it,
    // take "stale" into its body or even be deleted.
    for (uint32_t kind : {Kind::WPARAM_URL_LOADING_CANCELED, Kind::WPARAM_URL_LOADING_FAILED,
                          Kind::WPARAM_URL_LOADING_DATA_CHUNK_RECEIVED,
                          Kind::WPARAM_URL_LOADING_FINISHED, Kind::WPARAM_URL_LOADING_DESTROY}) {
        kxl::AsyncUrlLoaderImpl::dispatchUrlLoadingEvent(kind, record(staleSerial, "stale"));
    }
    EXPECT_TRUE(listener_.traces[secondTag].events.empty()) << Dump(listener_.traces[secondTag]);
    EXPECT_TRUE(kxl::AsyncUrlLoaderImpl::isRegistered(second));
    EXPECT_EQ(kxl::AsyncUrlLoaderImpl::findRegistered(second->getSerial()), second);
    EXPECT_EQ(kxl::AsyncUrlLoaderImpl::findRegistered(staleSerial), nullptr);

    // Its own serial reaches it.
    kxl::AsyncUrlLoaderImpl::dispatchUrlLoadingEvent(Kind::WPARAM_URL_LOADING_DATA_CHUNK_RECEIVED,
                                                     record(second->getSerial(), "own"));
    end(second);
    EXPECT_EQ(listener_.traces[secondTag].events, (std::vector<std::string>{"data", "destroyed"}));
    EXPECT_EQ(listener_.traces[secondTag].body, "own");
    EXPECT_EQ(kxl::AsyncUrlLoaderImpl::registeredCount(), 0u);
    kxl::VodavoZeverContainer::instance()->setThreadPool(&pool_);
}

// Guards against a canceled transfer holding its worker until the peer answers or the time-out
// passes: with one worker, the next load waited the whole 30 s.
TEST_F(AsyncUrlLoaderTest, CancelFreesTheWorkerAtOnce) {
    kxl::SimpleWindowsThreadPool single;
    // With a single worker the second load can only run once the canceled one has let go of it.
    single.initialize(1);
    kxl::VodavoZeverContainer::instance()->setThreadPool(&single);
    auto* hanging = newLoader();
    const int32_t hangingTag = hanging->getUserData();
    hanging->setTimeout(30);
    hanging->asyncLoad(url("/hang"), &listener_);
    // Let the worker enter the transfer; nothing here ends the loop early.
    platform::FilteredLoop(platform::MessageQueue::ui(), {window_.handle()})
        .runUntil([] { return false; }, 300ms);
    const auto canceledAt = std::chrono::steady_clock::now();
    hanging->cancel();
    auto* next = newLoader();
    const int32_t nextTag = next->getUserData();
    next->asyncLoad(url("/status/200"), &listener_);
    ASSERT_TRUE(runUntilDestroyed(2)) << Dump(listener_.traces[hangingTag]);
    const auto took = std::chrono::steady_clock::now() - canceledAt;
    // Far below the 30 s time-out of the hanging load, with room for a slow machine, so passing
    // means that the cancel itself ended the transfer.
    EXPECT_LT(took, 5s) << "the canceled transfer held the only worker";
    EXPECT_EQ(listener_.traces[hangingTag].events,
              (std::vector<std::string>{"canceled", "destroyed"}));
    EXPECT_EQ(listener_.traces[nextTag].events,
              (std::vector<std::string>{"data", "finished", "destroyed"}));
    // The local pool is about to be destroyed, so the container must not keep pointing to it.
    kxl::VodavoZeverContainer::instance()->setThreadPool(&pool_);
}

// Guards against replies that took the client's memory and time without bound: the worker used
// to queue every chunk of a huge or endless body for the UI thread, and libcurl inflated a
// compressed transfer coding nobody asked for. Each is refused by the worker, quickly, having
// passed on no more than the limit.
TEST_F(AsyncUrlLoaderTest, HostileRepliesAreRefusedByTheWorker) {
    constexpr uint64_t kLimit = 1 << 20;
    struct Case {
        const char* path;
        uint64_t limit;
        int code;
        const char* message;
    };
    // The codes are libcurl's 63, file size exceeded, and 61, bad content encoding. The first
    // reply is refused with its full size in the message, while the endless one has no known total
    // and gives only "at least". The gzip replies are refused with a limit of 0 as well as with
    // 1048576, so that refusal does not depend on the limit.
    const Case cases[] = {
        {"/huge/1073741824", kLimit, 63,
         "reply too large: 1073741824 bytes, the limit is 1048576 bytes"},
        {"/endless", kLimit, 63, "reply too large: at least "},
        {"/gzipbomb/268435456", 0, 61, "reply refused: transfer coding \"gzip\" was not asked for"},
        {"/gzipbomb/268435456", kLimit, 61,
         "reply refused: transfer coding \"gzip\" was not asked for"},
    };
    for (const auto& c : cases) {
        auto* loader = newLoader();
        loader->setTimeout(10);
        loader->setMaxReplySize(c.limit);
        // The work a hostile reply costs is counted in this process's CPU time (the worker's
        // transfer and inflation, the UI thread's handling), which other load on the machine
        // does not stretch; a reply taken whole would cost far more than the bound.
        const auto started = kxtest::ProcessCpuTime();
        const Trace& t = load(loader, url(c.path));
        EXPECT_LT(kxtest::ProcessCpuTime() - started, 5s) << c.path;
        ASSERT_TRUE(t.error) << c.path << ": " << Dump(t);
        EXPECT_EQ(t.events.back(), "destroyed") << c.path;
        EXPECT_EQ(t.error->getDomain(), "curl") << c.path;
        EXPECT_EQ(t.error->getErrorCode(), c.code) << c.path << " " << t.error->toString();
        // Searching backwards from position 0 can only match at the start, so this tests for a
        // prefix; the endless case needs that, as its byte count varies.
        EXPECT_EQ(t.error->getErrorMessage().rfind(c.message, 0), 0u)
            << c.path << " " << t.error->getErrorMessage();
        EXPECT_EQ(kxl::AsyncUrlLoaderImpl::isReplyTooLarge(*t.error), c.code == 63) << c.path;
        const auto hint = t.error->getUserInfo(kxl::ErrorInfo::KxKey_ErrorTypeHint);
        ASSERT_TRUE(hint) << c.path;
        // "1" sets a refused reply apart from the network failures above, which carry "0".
        EXPECT_EQ(static_cast<kxl::StringData*>(hint.get())->asString(), "1") << c.path;
        EXPECT_LE(t.body.size(), kLimit) << c.path;
    }
    // A body of exactly the limit is whole and sound.
    auto* exact = newLoader();
    // The limit itself is still allowed: 3000000 bytes pass with a limit of 3000000.
    exact->setMaxReplySize(3000000);
    const Trace& e = load(exact, url("/big?size=3000000"));
    EXPECT_EQ(e.events, (std::vector<std::string>{"data", "finished", "destroyed"})) << Dump(e);
    EXPECT_EQ(e.body.size(), 3000000u);
}

TEST(AsyncUrlLoader, TransferHandleKeyIsSchemeHostAndPort) {
    struct Case {
        const char* url;
        const char* key;
    };
    const Case cases[] = {{"https://gw.example:8443/fx/login/Login", "https://gw.example:8443"},
                          {"http://news/varenda-i/index.xml", "http://news"},
                          {"HTTPS://x/y", "HTTPS:"},
                          {"host:80/path", "host:80"},
                          {"https://nohost", "https://nohost"}};
    for (const auto& c : cases) {
        EXPECT_EQ(kxl::AsyncUrlLoaderImpl::transferHandleKey(c.url), c.key) << c.url;
    }
}

}  // namespace
