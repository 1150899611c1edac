// The add-in broker against add-ins that misbehave as real ones do, each run as a process of its
// own (kx-addin-client): one that stops reading while prices flow (a spreadsheet busy
// recalculating), one that floods requests, one that truncates the shared areas, and one that
// asks again from inside its reply handler. None may freeze, bloat or end the program.

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "CommManagerTestSupport.h"
#include "KXBizManager/addin/AddinNotices.h"
#include "KXBizManager/format/LatestPrice.h"
#include "platform/dde/DdeClient.h"
#include "platform/dde/DdeServer.h"

namespace hostilepeer {

using commtest::ClientRun;
using commtest::CommManagerTest;
using commtest::Decode;
using commtest::Event;
using commtest::Hex;
using namespace std::chrono_literals;

std::string Pair(const char* pair) {
    RssPairCodeRequest request{};
    kxtest::PutFixedText(request.currencyPair, pair);
    return Hex(request);
}

long long Millis(const Event& e) {
    return std::atoll(e["ms"].c_str());
}

// Guards against the add-in's next request, sent from inside its reply handler, waiting out the
// broker's reply time limit: the broker serves it at once.
TEST_F(CommManagerTest, ARequestFromInsideTheReplyHandlerIsServedAtOnce) {
    LoadLists();
    CommManager();
    const ClientRun run = RunClient(
        "register\nwait replies=1\nonreply 20\nreq 26\nwait replies=3 ms=10000\n"
        "onreply 23\nreq 27 hex=" +
        Pair("USD/JPY") + "\nwait replies=5 ms=10000\n");
    ASSERT_EQ(0, run.exitCode) << run.output;
    const auto replies = RepliesBySeq(run);
    ASSERT_EQ(5u, replies.size()) << run.output;
    for (const char* seq : {"1", "2", "4"})  // the asynchronous kinds' heads
        EXPECT_EQ("OK", replies.at(seq)["status"]) << seq << "\n" << run.output;
    std::vector<Event> nested;
    for (const Event& e : run.Of("SENT"))
        if (!e["in"].empty())
            nested.push_back(e);
    ASSERT_EQ(2u, nested.size()) << run.output;
    for (const Event& e : nested) {
        EXPECT_EQ("Answered", e["status"]) << run.output;
        EXPECT_LT(Millis(e), 1000) << "held until the reply's time limit\n" << run.output;
    }
    // Each answer is its own: the account record and the position list.
    EXPECT_EQ("tr01", Decode("20", nested[0]["file"])["first.loginId"]) << run.output;
    EXPECT_EQ(std::to_string(PositionManager()->Positions().size()),
              Decode("23", nested[1]["file"])["count"]);
}

// Guards against the program blaming the add-in for its own busy UI thread: a reply is in
// flight (the add-in sleeps a moment before it reads) when the UI thread is kept busy past the
// reply's limit by something else (a heavy screen on a loaded machine). The add-in's answer then
// waits unread while the limit's check, due meanwhile, runs first. The reply counts as taken,
// and the add-in's next reply (another margin record) still comes.
TEST_F(CommManagerTest, ABusyUiThreadDoesNotMakeATakenReplyLate) {
    LoadLists();
    CCommManager* broker = CommManager();
    // A message of the UI queue whose handler takes longer than a reply's limit.
    platform::MessageWindow busy([](platform::Message&) {
        std::this_thread::sleep_for(kRssReplySendLimit + 500ms);
        return platform::MessageResult(0);
    });
    bool marginAsked = false;
    bool stalled = false;
    const ClientRun run = RunClient(
        "register\nwait replies=1\nreq 26\nsleep 1000\nwait replies=2 ms=20000\nreq 26\n"
        "wait replies=3 ms=20000\n",
        [&](const Event& e) {
            marginAsked = marginAsked || (e.kind == "SENT" && e["kind"] == "26");
        },
        60s,
        [&] {
            if (marginAsked && !stalled && broker->RepliesInFlight() > 0) {
                stalled = platform::PostWindowMessage(busy.handle(), 1, 0, 0) ==
                          platform::PostStatus::Posted;
            }
        });
    ASSERT_EQ(0, run.exitCode) << run.output;
    ASSERT_TRUE(stalled) << run.output;
    EXPECT_EQ(3u, run.Of("REPLY").size()) << run.output;
    EXPECT_EQ(0u, broker->DroppedReplies()) << run.output;
}

// Guards against SIGBUS: a same-user process that truncates the shared areas would take their
// pages from under the program's mappings. The areas cannot be shrunk, and the program serves
// the add-in on, reading the request area and writing the reply and real-time areas.
TEST_F(CommManagerTest, AnAddinThatTruncatesTheAreasCannotEndTheProgram) {
    LoadLists();
    CCommManager* broker = CommManager();
    ASSERT_TRUE(broker->IsServing());
    bool requested = false;
    bool priced = false;
    const ClientRun run = RunClient(
        "register\nwait replies=1\nshrink rq\nshrink rp\nshrink real\nreq 20\nreq 22\n"
        "req 1 w=1 hex=" +
            Pair("USD/JPY") + "\nwait notices=1 ms=20000\n",
        [&](const Event& e) { requested = requested || (e.kind == "SENT" && e["kind"] == "1"); },
        std::chrono::seconds(60),
        [&] {
            if (requested && !priced && PriceTopicsReached("SPOT_USD/JPY")) {
                priced = true;
                Admin("price", R"({"product": "USD/JPY", "bid": "150.321"})");
            }
        });
    ASSERT_EQ(0, run.exitCode) << run.output;
    const std::vector<Event> shrunk = run.Of("SHRINK");
    ASSERT_EQ(3u, shrunk.size()) << run.output;
    for (const Event& e : shrunk)
        EXPECT_EQ("refused", e["result"]) << e["area"];
    const std::vector<Event> sent = run.Of("SENT");
    ASSERT_GE(sent.size(), 3u) << run.output;
    EXPECT_EQ("tr01", Decode("20", sent[1]["file"])["first.loginId"]) << run.output;
    EXPECT_EQ(std::to_string(OrderInfoManager()->Orders().size()),
              Decode("22", sent[2]["file"])["count"]);
    const std::vector<Event> notices = run.Of("NOTICE");
    ASSERT_FALSE(notices.empty()) << run.output;
    EXPECT_EQ("USD/JPY", Decode("real", notices.back()["file"])["first.currencyPair"]);
}

// Guards against a flood of posted latest-price requests: every stage stays bounded (the
// requests pending, the pacing queue of the path), requests past the bounds are answered "NG"
// at once, and the program's own latest-price request is not delayed by the flood.
TEST_F(CommManagerTest, AFloodOfRequestsStaysBoundedAndTheProgramsOwnRequestGoesFirst) {
    LoadLists();
    // A gateway slow to answer latest prices, so the flood fills the bounds whatever the speed
    // of this machine.
    Admin("script",
          R"({"replies": {"price/GetLatestPrice": [{"simulate": true, "delay_ms": 200}]}})");
    CCommManager* broker = CommManager();
    std::size_t maxPending = 0;
    std::size_t maxPeerQueued = 0;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        maxPending = std::max(maxPending, broker->Dispatch()->pendingCount());
        if (const CAPIRequestDataInfo* path =
                VodavoZeverWnd()->FindRequestDataInfo("price/GetLatestPrice"))
            maxPeerQueued = std::max(maxPeerQueued, path->queue.size() - path->ownQueued());
    });
    sampler.start(5);
    std::chrono::milliseconds ownTook{-1};
    bool ownOk = false;
    const ClientRun run = RunClient(
        "register\nwait replies=1\nflood 27 3000 hex=" + Pair("USD/JPY") + "\npump 7000\n",
        [&](const Event& e) {
            if (e.kind != "FLOODED")
                return;
            // The program asks for a latest price while the flood waits in the broker.
            const auto start = std::chrono::steady_clock::now();
            kxl::ErrorInfo error;
            const auto reply = VodavoZeverWnd()->request(MakeGetLatestPriceRequest("SPOT_USD/JPY"),
                                                         &error, false, false);
            ownTook = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start);
            ownOk = static_cast<bool>(reply);
        },
        60s);
    sampler.stop();
    ASSERT_EQ(0, run.exitCode) << run.output.substr(0, 4000);
    ASSERT_EQ(1u, run.Of("FLOODED").size());
    const std::size_t posted = std::stoul(run.Of("FLOODED")[0]["posted"]);
    EXPECT_GT(posted, platform::IpcWindowChannel::kMaxQueuedPostsPerConnection);

    EXPECT_TRUE(ownOk);
    EXPECT_GE(ownTook.count(), 0);
    EXPECT_LT(ownTook, 2000ms) << "the program's own request waited behind the flood";
    EXPECT_LE(maxPending, kRssMaxPendingPerWindow);
    EXPECT_LE(maxPeerQueued, kMaxPeerRequestsQueuedPerPath);
    EXPECT_TRUE(
        platform::RunEventLoopUntil([&] { return broker->Dispatch()->pendingCount() == 0; }, 10s))
        << "every request is answered in the end";

    std::size_t ok = 0;
    std::size_t busy = 0;
    for (const Event& e : run.Of("REPLY")) {
        if (e["status"] == "OK") {
            ++ok;
        } else {
            ASSERT_EQ("NG", e["status"]);
            ++busy;
        }
    }
    // Requests past the bounds were answered "NG" at once. The add-in need not see those
    // answers: they come while it is still posting, so its replies may be dropped for a while as
    // those of a window that does not take them.
    EXPECT_GE(broker->Dispatch()->answeredErrorCount(), 1u);
    EXPECT_GE(ok, 1u);  // its registration at least
    EXPECT_LE(ok + busy, posted + 1);
}

// Standard error of this process written to a file while it lives, for tests of what a peer
// can make the program log.
class CapturedStderr {
public:
    explicit CapturedStderr(const std::string& path) {
        std::fflush(stderr);
        saved_ = ::dup(2);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~CapturedStderr() {
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
    }

private:
    int saved_ = -1;
};

// Guards against a post flood growing the log without bound: each refused request wrote two
// lines (the bridge's queue refusal and the broker's failure), two million lines in ten seconds.
// Every source writes a few lines a second and reports how many it dropped.
TEST_F(CommManagerTest, AFloodOfRefusedRequestsWritesAFewLinesASecondAndCountsTheRest) {
    LoadLists();
    Admin("script",
          R"({"replies": {"price/GetLatestPrice": [{"simulate": true, "delay_ms": 200}]}})");
    CCommManager* broker = CommManager();
    const std::string logFile = out_.file("stderr.txt");
    const auto start = std::chrono::steady_clock::now();
    ClientRun run;
    std::size_t refused = 0;
    {
        CapturedStderr captured(logFile);
        run = RunClient("register\nwait replies=1\nflood 27 3000 hex=" + Pair("USD/JPY") +
                        "\nflood 27 3000 hex=" + Pair("USD/JPY") + "\npump 3000\n");
        refused = broker->Dispatch()->answeredErrorCount();
        DestroyCommManager();  // reports what its log still counts
    }
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start)
            .count() +
        1;
    ASSERT_EQ(0, run.exitCode) << run.output.substr(0, 4000);
    std::map<std::string, int> lines;
    std::map<std::string, int> counts;
    std::istringstream log(kxtest::ReadFile(logFile));
    for (std::string line; std::getline(log, line);) {
        for (const char* source : {"[bridge] ", "add-in broker: ", "[ipc] "}) {
            if (line.rfind(source, 0) == 0) {
                ++lines[source];
                counts[source] += line.find(" more ") != std::string::npos ? 1 : 0;
            }
        }
    }
    ASSERT_GT(refused, 0u) << "nothing was refused";
    for (const auto& [source, count] : lines)
        EXPECT_LE(count, 12 * seconds + 2) << source << " over " << seconds << " s";
    // Each refused request made one line of the broker (and one of the bridge): more than its
    // share of a second, so it reports what it dropped (when it ends, at the latest).
    EXPECT_GE(counts["add-in broker: "], 1) << "the broker's dropped lines are counted";
}

// Guards against an add-in that floods requests and then stops reading: each reply once waited
// its full time limit on the UI thread. After one reply is not taken, that window's replies are
// dropped for a while, so the UI thread waits on it at most once, for one reply's limit (the
// channel keeps a send's limit). The add-in reads nothing after its registration's reply, so the
// broker's channel counts every wait on the stuck add-in from then on.
TEST_F(CommManagerTest, AnAddinThatFloodsAndStopsReadingHoldsTheUiAtMostOneReplyLimit) {
    CCommManager* broker = CommManager();
    ASSERT_NE(nullptr, broker->Channel());
    std::optional<uint64_t> waitsBefore;
    // Latest-price requests without a pair: each is answered "NG" at once.
    const ClientRun run =
        RunClient("register\nwait replies=1\nflood 27 200\nsleep 7000\n", [&](const Event& e) {
            if (e.kind == "WAITED")
                waitsBefore = broker->Channel()->waitCount();
        });
    ASSERT_EQ(0, run.exitCode) << run.output;
    ASSERT_TRUE(waitsBefore.has_value()) << run.output;
    EXPECT_LE(broker->Channel()->waitCount() - *waitsBefore, 1u)
        << "the UI thread waited on the stuck add-in more than once";
    EXPECT_GT(broker->DroppedReplies(), 0u);
}

// A user's other program that asks the rate server of this process for a price every 50 ms,
// from a thread of its own, and keeps the longest time it waited for an answer: how long the UI
// thread, which serves the rate server, was held meanwhile. It keeps one conversation, or, with
// `converseEachTime`, opens one for each price, as a command-line client run every 50 ms does (the
// program must then also accept its connection).
class RatePoller final : public platform::dde::DdeServerHandler {
public:
    explicit RatePoller(bool converseEachTime = false) : converseEachTime_(converseEachTime) {
        service_ = "kxtest-rates-" + std::to_string(::getpid());
        platform::IpcError error;
        started_ = server_.start(service_, this, &error);
        EXPECT_TRUE(started_) << error.text;
    }
    ~RatePoller() override { stop(); }

    void start() {
        thread_ = std::thread([this] {
            platform::dde::DdeClient client;
            struct End {
                std::atomic<bool>& ended;
                ~End() { ended = true; }
            } end{ended_};
            if (!client.connect(service_, "RATE", 2s).ok()) {
                failed_ = true;
                return;
            }
            auto next = std::chrono::steady_clock::now();
            while (!stop_) {
                next += 50ms;
                std::this_thread::sleep_until(next);
                const auto asked = std::chrono::steady_clock::now();
                if (converseEachTime_) {
                    client.close();
                }
                const bool ok =
                    (client.isConnected() || client.connect(service_, "RATE", 10s).ok()) &&
                    client.request("USDJPY", 10s).ok();
                const auto took = std::chrono::steady_clock::now() - asked;
                longest_ = std::max<int64_t>(
                    longest_, std::chrono::duration_cast<std::chrono::milliseconds>(took).count());
                ++(ok ? answered_ : failures_);
                next = std::max(next, std::chrono::steady_clock::now());
            }
        });
    }
    // Its last request is served by this thread's event loop while it waits for the poller.
    void stop() {
        stop_ = true;
        platform::RunEventLoopUntil([this] { return ended_.load(); }, 20s);
        if (thread_.joinable())
            thread_.join();
    }

    bool onConnect(std::string_view, std::string_view) override { return true; }
    void onConnectConfirm(platform::dde::ConversationId, std::string_view) override {}
    void onDisconnect(platform::dde::ConversationId) override {}
    bool onAdviseStart(platform::dde::ConversationId, uint16_t, std::string_view,
                       std::string_view) override {
        return false;
    }
    std::optional<std::string> onValue(ValueFor, platform::dde::ConversationId, uint16_t,
                                       std::string_view, std::string_view) override {
        return std::string("150.123");
    }
    platform::dde::DdeStatus onPoke(platform::dde::ConversationId, uint16_t, std::string_view,
                                    std::string_view, std::string_view) override {
        return platform::dde::DdeStatus::NotProcessed;
    }
    platform::dde::DdeStatus onExecute(platform::dde::ConversationId, std::string_view,
                                       std::string_view) override {
        return platform::dde::DdeStatus::NotProcessed;
    }

    bool started_ = false;
    std::atomic<bool> failed_{false};
    std::atomic<bool> stop_{false};
    std::atomic<bool> ended_{false};
    std::atomic<int64_t> longest_{0};
    std::atomic<int> answered_{0};
    std::atomic<int> failures_{0};

private:
    const bool converseEachTime_;
    std::string service_;
    platform::dde::DdeServer server_;
    std::thread thread_;
};

// Guards against a send flood freezing the UI thread: an add-in that sends 200 requests a second
// and takes none of its replies held the UI thread for each reply's limit (2 s), and the requests
// held meanwhile, served inside that wait, sent their answers inside it again, 16 deep. The reply
// no longer waits on the UI thread, the held requests of the stuck add-in are answered without
// waiting on it, and the user's other program keeps its prices within 100 ms throughout.
TEST_F(CommManagerTest, AnAddinThatFloodsSendsAndTakesNoReplyNeverHoldsTheUiThread) {
    CCommManager* broker = CommManager();
    ASSERT_NE(nullptr, broker->Channel());
    RatePoller poller;
    ASSERT_TRUE(poller.started_);
    poller.start();
    const uint64_t waitsBefore = broker->Channel()->waitCount();
    // Latest-price requests without a pair: each is answered "NG" at once, a reply to take.
    const ClientRun run = RunClient("register\nwait replies=1\nsendflood 27 600 200\nsleep 2500\n");
    poller.stop();
    ASSERT_EQ(0, run.exitCode) << run.output;
    ASSERT_EQ(1u, run.Of("SENTFLOOD").size()) << run.output;
    EXPECT_FALSE(poller.failed_);
    EXPECT_EQ(0, poller.failures_);
    EXPECT_GE(poller.answered_, 40) << "the rate server was not served";
    EXPECT_LT(poller.longest_, 100) << "the UI thread was held by the add-in";
    EXPECT_EQ(waitsBefore, broker->Channel()->waitCount());
    EXPECT_GT(broker->DroppedReplies(), 0u);
}

// Guards against a connection flood holding the UI thread: a process that opened a thousand
// connections to the add-in channel's socket took every descriptor of the program, whose accept
// loop then spun on the UI thread, and a rate-server client waited seconds for its price. This
// process may open only a few more descriptors than it has (the flood wants far more), and the
// user's other program keeps its prices within 100 ms while the flood holds its connections.
TEST_F(CommManagerTest, AConnectionFloodOfTheAddinSocketNeverHoldsTheUiThread) {
    CCommManager* broker = CommManager();
    ASSERT_NE(nullptr, broker->Channel());
    RatePoller poller(true);
    ASSERT_TRUE(poller.started_);
    poller.start();
    std::size_t open = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++open;
    rlimit saved{};
    ASSERT_EQ(0, ::getrlimit(RLIMIT_NOFILE, &saved));
    rlimit lowered = saved;
    lowered.rlim_cur = open + 48;
    ASSERT_EQ(0, ::setrlimit(RLIMIT_NOFILE, &lowered));
    struct Restore {
        rlimit limit;
        ~Restore() { ::setrlimit(RLIMIT_NOFILE, &limit); }
    } restore{saved};
    std::size_t connections = 0;
    const ClientRun run = RunClient(
        "register\nwait replies=1\nconnflood 1000 2500\n", {}, 60s,
        [&] { connections = std::max(connections, broker->Channel()->connectionCount()); });
    ::setrlimit(RLIMIT_NOFILE, &saved);
    poller.stop();
    ASSERT_EQ(0, run.exitCode) << run.output;
    ASSERT_EQ(1u, run.Of("CONNFLOODED").size()) << run.output;
    EXPECT_GT(std::stoul(run.Of("CONNFLOODED")[0]["opened"]), 100u) << run.output;
    EXPECT_LE(connections, platform::IpcWindowChannel::kMaxConnectionsPerProcess);
    EXPECT_FALSE(poller.failed_);
    EXPECT_EQ(0, poller.failures_);
    EXPECT_GE(poller.answered_, 40) << "the rate server was not served";
    EXPECT_LT(poller.longest_, 100) << "the UI thread was held by the connection flood";
}

// The notice side without the broker: this process plays the broker's window for
// registrations, the add-in is a process of its own that stops reading (a spreadsheet busy
// recalculating), and a window of this process reads every notice at once.
class SlowNoticeWindowTest : public CommManagerTest {
protected:
    void SetUp() override {
        CommManagerTest::SetUp();
        platform::IpcError error;
        channel_ = platform::IpcWindowChannel::Open(&error);
        ASSERT_TRUE(channel_) << error.text;
        areas_ = RssSharedAreas::Create();
        ASSERT_NE(nullptr, areas_->request());
        ASSERT_NE(nullptr, areas_->real());
        windows_ = std::make_unique<RssNoticeWindows>(channel_.get(), 300ms, 3000ms);
        ASSERT_TRUE(WriteRssChannelHeader(areas_->request(),
                                          channel_->handleOf(brokerWindow_.handle()), app_.path()));
        windows_->add(channel_->handleOf(fastWindow_.handle()));
    }
    void TearDown() override {
        windows_.reset();
        areas_.reset();
        channel_.reset();
        CommManagerTest::TearDown();
    }

    RssRealPriceRecord Record(const std::string& pair, int tick) const {
        RssRealPriceRecord record{};
        PutRssText(record.currencyPair, pair);
        PutRssText(record.bidPrice, "150." + std::to_string(100 + tick));
        return record;
    }

    std::unique_ptr<platform::IpcWindowChannel> channel_;
    std::unique_ptr<RssSharedAreas> areas_;
    std::unique_ptr<RssNoticeWindows> windows_;
    platform::ProcessWindowHandle addin_ = 0;
    // What the fast window read in the real area, notice by notice.
    std::vector<std::string> fastBids_;
    platform::MessageWindow fastWindow_{[this](platform::Message& m) {
        if (m.message == WM_RSS_NOTICE && m.wParam == RSS_NOTICE_PRICE) {
            RssRealPriceRecord record;
            std::memcpy(&record, areas_->real()->data(), sizeof record);
            fastBids_.push_back(GetRssText(record.currencyPair) + " " +
                                GetRssText(record.bidPrice));
        }
        return platform::MessageResult(0);
    }};
    // Registrations of the add-in: kind 0 adds the window in lParam.
    platform::MessageWindow brokerWindow_{[this](platform::Message& m) {
        if (m.message == WM_RSS_REQUEST) {
            const RssRequest request = TakeRssRequest(*areas_->request());
            if (request.kind() == RSS_REQ_REGISTER && m.wParam == 1) {
                addin_ = static_cast<platform::ProcessWindowHandle>(m.lParam);
                windows_->add(addin_);
            }
        }
        return platform::MessageResult(0);
    }};
};

// Guards against a stuck add-in freezing the program: every price notice once waited for every
// registered window. Publishing never waits; the window on time reads every record; the slow
// one, when it reads again, gets the latest record of each pair and no backlog; one that stays
// behind is dropped.
TEST_F(SlowNoticeWindowTest, ASlowWindowHoldsNothingAndGetsTheLatestPriceOfEachPair) {
    const std::vector<std::string> pairs{"USD/JPY", "EUR/JPY", "GBP/JPY"};
    constexpr int kRecords = 60;
    uint64_t publishWaits = 0;
    int published = 0;
    QTimer burst;
    QObject::connect(&burst, &QTimer::timeout, [&] {
        if (published == kRecords) {
            burst.stop();
            return;
        }
        const uint64_t waits = channel_->waitCount();
        windows_->publish(*areas_->real(), Record(pairs[published % 3], published), 1);
        publishWaits += channel_->waitCount() - waits;
        ++published;
    });
    std::chrono::steady_clock::time_point lastSent{};
    std::chrono::steady_clock::duration droppedAfter{};
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const auto& list = windows_->windows();
        if (droppedAfter == std::chrono::steady_clock::duration{} &&
            std::find(list.begin(), list.end(), addin_) == list.end()) {
            droppedAfter = std::chrono::steady_clock::now() - lastSent;
            watch.stop();
        }
    });
    const ClientRun run = RunClient(
        "register\nsleep 2000\nwait notices=4 ms=5000\nsleep 6000\n",
        [&](const Event& e) {
            if (e.kind == "SENT" && e["kind"] == "0")
                burst.start(20);  // 60 records in 1.2 s, while the add-in sleeps
            if (e.kind == "WAITED" && lastSent == std::chrono::steady_clock::time_point{}) {
                // One more record while the add-in sleeps again, this time past the drop limit.
                lastSent = std::chrono::steady_clock::now();
                windows_->publish(*areas_->real(), Record("USD/JPY", 99), 1);
                watch.start(20);
            }
        },
        30s);
    ASSERT_EQ(0, run.exitCode) << run.output;
    EXPECT_EQ(kRecords, published);
    EXPECT_EQ(0u, publishWaits) << "a publish waited for the sleeping window";
    // The window of this process read the first record, the latest of each pair while the
    // area was kept for the sleeping window's read, then every record as it was published.
    ASSERT_GE(fastBids_.size(), 40u);
    ASSERT_LE(fastBids_.size(), static_cast<std::size_t>(kRecords + 1));
    EXPECT_EQ("USD/JPY 150.100", fastBids_.front());
    EXPECT_EQ("USD/JPY 150.199", fastBids_.back());
    for (int i = kRecords - 30; i < kRecords; ++i)
        EXPECT_EQ(pairs[i % 3] + " 150." + std::to_string(100 + i),
                  fastBids_[fastBids_.size() - 1 - (kRecords - i)]);

    // The sleeping add-in: the notice it held, then the latest record of each pair once.
    const std::vector<Event> notices = run.Of("NOTICE");
    ASSERT_EQ(4u, notices.size()) << run.output;
    std::map<std::string, std::string> latest;
    for (std::size_t i = 1; i < notices.size(); ++i) {
        auto record = Decode("real", notices[i]["file"]);
        ASSERT_EQ("", record["error"]);
        latest[record["first.currencyPair"]] = record["first.bidPrice"];
    }
    ASSERT_EQ(3u, latest.size()) << run.output;
    for (int i = kRecords - 3; i < kRecords; ++i)
        EXPECT_EQ("150." + std::to_string(100 + i), latest[pairs[i % 3]]) << pairs[i % 3];

    // It slept past the drop limit with a notice in hand: dropped then, while it still ran; the
    // other window stays.
    EXPECT_GE(droppedAfter, 2900ms);
    EXPECT_LT(droppedAfter, 4500ms) << "dropped only when the add-in ended";
    EXPECT_EQ(std::vector<platform::ProcessWindowHandle>{channel_->handleOf(fastWindow_.handle())},
              windows_->windows());
}

}  // namespace hostilepeer
