// The rate server against its client: conversations, requests, advise loops, poke and execute,
// the private socket, and clients that break the format or its limits.
//
// The server runs on this (the UI) thread; each client runs on a thread of its own while the
// test pumps the event loop until that thread is done.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "platform/dde/DdeClient.h"
#include "platform/dde/DdeServer.h"

namespace platform::dde {
namespace {

using namespace std::chrono_literals;
constexpr auto kWait = 10s;

class FakeHandler : public DdeServerHandler {
public:
    std::map<std::string, std::string> values{{"USD/JPY.bidPrice", "150.123"}};
    std::vector<std::string> events;

    bool onConnect(std::string_view topic, std::string_view) override {
        events.push_back("connect " + std::string(topic));
        return topic == "Rate";
    }
    void onConnectConfirm(ConversationId, std::string_view) override {
        events.push_back("confirm");
    }
    void onDisconnect(ConversationId) override { events.push_back("disconnect"); }
    bool onAdviseStart(ConversationId, uint16_t format, std::string_view,
                       std::string_view item) override {
        return format == kFormatText && values.count(std::string(item)) > 0;
    }
    std::optional<std::string> onValue(ValueFor, ConversationId, uint16_t, std::string_view,
                                       std::string_view item) override {
        ++valueCalls;
        const auto it = values.find(std::string(item));
        return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    DdeStatus onPoke(ConversationId, uint16_t, std::string_view, std::string_view item,
                     std::string_view data) override {
        events.push_back("poke " + std::string(item) + "=" + std::string(data));
        return DdeStatus::Ack;
    }
    DdeStatus onExecute(ConversationId, std::string_view, std::string_view) override {
        return DdeStatus::NotProcessed;
    }
    int valueCalls = 0;
};

class DdeServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        kxtest::TestApp();
        ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
        IpcError error;
        ASSERT_TRUE(server_.start("TestSvr", &handler_, &error)) << error.text;
    }
    void TearDown() override { server_.stop(); }

    // Runs body on a client thread, pumping this thread's events until it ends.
    void OnClientThread(const std::function<void()>& body) {
        std::atomic<bool> done{false};
        std::thread client([&] {
            body();
            done = true;
        });
        const bool finished = kxtest::PumpUntil([&] { return done.load(); }, 20000);
        client.join();
        ASSERT_TRUE(finished);
    }

    kxtest::TempDir runtime_;
    FakeHandler handler_;
    DdeServer server_;
};

TEST_F(DdeServerTest, SocketIsPrivateAndOneServerPerService) {
    struct stat info {};
    ASSERT_EQ(::stat(server_.socketPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string folder = server_.socketPath().substr(0, server_.socketPath().rfind('/'));
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    DdeServer second;
    IpcError error;
    EXPECT_FALSE(second.start("TestSvr", &handler_, &error));
    EXPECT_EQ(error.status, IpcStatus::AlreadyExists) << error.text;
    EXPECT_FALSE(second.start("../x", &handler_, &error));
    EXPECT_EQ(error.status, IpcStatus::BadName);

    // A socket left behind by a server that is gone is taken over.
    server_.stop();
    EXPECT_TRUE(second.start("TestSvr", &handler_, &error)) << error.text;
}

TEST_F(DdeServerTest, RequestAdvisePokeAndExecute) {
    OnClientThread([&] {
        DdeClient client;
        EXPECT_EQ(client.connect("TestSvr", "Other", kWait).kind, DdeResult::Kind::Refused);
        ASSERT_TRUE(client.connect("TestSvr", "Rate", kWait).ok());
        const DdeResult value = client.request("USD/JPY.bidPrice", kWait);
        EXPECT_TRUE(value.ok());
        EXPECT_EQ(value.data, "150.123");
        EXPECT_EQ(client.request("CNY/JPY.bidPrice", kWait).kind, DdeResult::Kind::Refused);
        EXPECT_EQ(client.adviseStart("USD/JPY.bidPrice", kWait, 13).kind, DdeResult::Kind::Refused);
        EXPECT_TRUE(client.adviseStart("USD/JPY.bidPrice", kWait).ok());
        EXPECT_EQ(client.poke("USD/JPY.bidPrice", "1", kWait).kind, DdeResult::Kind::Ok);
        EXPECT_EQ(client.execute("[Quit]", kWait).kind, DdeResult::Kind::NotProcessed);
        EXPECT_TRUE(client.adviseStop("USD/JPY.bidPrice", kWait).ok());
        EXPECT_EQ(client.adviseStop("USD/JPY.bidPrice", kWait).kind, DdeResult::Kind::Refused);
        EXPECT_EQ(client.request(std::string(256, 'x'), kWait).kind, DdeResult::Kind::BadInput);
        EXPECT_TRUE(client.isConnected());
    });
    ASSERT_TRUE(kxtest::PumpUntil([&] { return server_.conversationCount() == 0; }, 20000));
    EXPECT_EQ(handler_.events, (std::vector<std::string>{"connect Other", "connect Rate", "confirm",
                                                         "poke USD/JPY.bidPrice=1", "disconnect"}));
}

TEST_F(DdeServerTest, AdviseFansOutOneValueToEveryAdvisingClient) {
    std::atomic<int> ready{0};
    std::atomic<int> finished{0};
    std::atomic<bool> posted{false};
    std::vector<std::string> seen[3];
    std::vector<std::thread> clients;
    for (int i = 0; i < 3; ++i) {
        clients.emplace_back([&, i] {
            DdeClient client;
            // The third client converses but does not advise.
            if (client.connect("TestSvr", "Rate", kWait).ok() &&
                (i == 2 || client.adviseStart("USD/JPY.bidPrice", kWait).ok())) {
                ++ready;
                const auto deadline = std::chrono::steady_clock::now() + kWait;
                while (!posted && std::chrono::steady_clock::now() < deadline) {
                    std::this_thread::sleep_for(1ms);
                }
                // Until the newest value: the one before it may have been replaced by it
                // before it was sent.
                while (seen[i].empty() || seen[i].back() != "USD/JPY.bidPrice=150.300") {
                    auto advise = client.nextAdvise(i < 2 ? kWait : 300ms);
                    if (!advise) {
                        break;
                    }
                    seen[i].push_back(advise->item + "=" + advise->value);
                }
            }
            ++finished;
        });
    }
    const bool allReady = kxtest::PumpUntil([&] { return ready == 3; }, 20000);
    if (allReady) {
        EXPECT_EQ(server_.adviseCount("USD/JPY.bidPrice"), 2u);
        handler_.valueCalls = 0;
        handler_.values["USD/JPY.bidPrice"] = "150.200";
        server_.postAdvise("Rate", std::vector<std::string>{"USD/JPY.bidPrice", "EUR/JPY.x"});
        handler_.values["USD/JPY.bidPrice"] = "150.300";
        server_.postAdvise("Rate", "");
        EXPECT_EQ(handler_.valueCalls, 2);  // once per advised item and post, not per client
    }
    posted = true;
    EXPECT_TRUE(kxtest::PumpUntil([&] { return finished == 3; }, 30000));
    for (auto& t : clients) {
        t.join();
    }
    ASSERT_TRUE(allReady);
    for (int i = 0; i < 2; ++i) {
        if (seen[i].size() == 1) {
            EXPECT_EQ(seen[i][0], "USD/JPY.bidPrice=150.300");
        } else {
            EXPECT_EQ(seen[i], (std::vector<std::string>{"USD/JPY.bidPrice=150.200",
                                                         "USD/JPY.bidPrice=150.300"}));
        }
    }
    EXPECT_TRUE(seen[2].empty());
    ASSERT_TRUE(kxtest::PumpUntil([&] { return server_.conversationCount() == 0; }, 20000));
    EXPECT_EQ(std::count(handler_.events.begin(), handler_.events.end(), "disconnect"), 3);
}

// What a post reaches follows each conversation's advise starts and stops and its departure:
// a stopped item and a gone client get nothing, the handler is not asked for an item nobody
// advises, and a handler that ends a conversation while it is asked leaves the others served.
TEST_F(DdeServerTest, AdviseFollowsStartsStopsAndDepartures) {
    handler_.values["EUR/JPY.bidPrice"] = "160.1";
    std::atomic<int> step{0};
    std::vector<std::string> seen;
    std::vector<std::string> replies;
    std::thread client([&] {
        DdeClient stays;
        DdeClient leaves;
        const auto result = [](const DdeResult& r) { return r.ok() ? "ack" : "refused"; };
        if (stays.connect("TestSvr", "Rate", kWait).ok() &&
            leaves.connect("TestSvr", "Rate", kWait).ok()) {
            replies.push_back(result(stays.adviseStart("USD/JPY.bidPrice", kWait)));
            replies.push_back(result(stays.adviseStart("USD/JPY.bidPrice", kWait)));  // again
            replies.push_back(result(stays.adviseStart("EUR/JPY.bidPrice", kWait)));
            replies.push_back(result(leaves.adviseStart("USD/JPY.bidPrice", kWait)));
            replies.push_back(result(stays.adviseStop("USD/JPY.bidPrice", kWait)));
            replies.push_back(result(stays.adviseStop("USD/JPY.bidPrice", kWait)));  // not now
            leaves.close();
        }
        step = 1;
        const auto deadline = std::chrono::steady_clock::now() + kWait;
        while (step == 1 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
        while (auto advise = stays.nextAdvise(300ms)) {
            seen.push_back(advise->item + "=" + advise->value);
        }
        step = 3;
    });
    const bool ready =
        kxtest::PumpUntil([&] { return step == 1 && server_.conversationCount() == 1; }, 20000);
    if (ready) {
        EXPECT_EQ(server_.adviseCount("USD/JPY.bidPrice"), 0u);
        EXPECT_EQ(server_.adviseCount("EUR/JPY.bidPrice"), 1u);
        handler_.valueCalls = 0;
        server_.postAdvise("Rate",
                           std::vector<std::string>{"USD/JPY.bidPrice", "EUR/JPY.bidPrice"});
        server_.postAdvise("Other", std::vector<std::string>{"EUR/JPY.bidPrice"});  // no topic
        EXPECT_EQ(handler_.valueCalls, 1);  // the item nobody advises is not asked for
    }
    step = 2;
    EXPECT_TRUE(kxtest::PumpUntil([&] { return step == 3; }, 20000));
    client.join();
    ASSERT_TRUE(ready);
    EXPECT_EQ(replies, (std::vector<std::string>{"ack", "ack", "ack", "ack", "ack", "refused"}));
    EXPECT_EQ(seen, (std::vector<std::string>{"EUR/JPY.bidPrice=160.1"}));
}

// Clients that break the format or its limits are dropped; the server keeps serving others.
TEST_F(DdeServerTest, ClientsBreakingTheFormatAreDropped) {
    const auto u32 = [](uint32_t v) {
        return std::string{static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
                           static_cast<char>((v >> 16) & 0xff), static_cast<char>(v >> 24)};
    };
    const std::string overlongItem =
        u32(3 + 2 + 1000) + std::string(1, 2) + std::string(2, 1) +
        std::string{static_cast<char>(1000 & 0xff), static_cast<char>(1000 >> 8)} +
        std::string(1000, 'x');
    std::string replyFromClient;
    AppendDdeFrame(replyFromClient, DdeMessageType::Reply, 0, {""});
    const std::pair<const char*, std::string> cases[] = {
        {"a field of 1000 bytes", overlongItem},
        {"a length of 4 GB", u32(0xffffffffu)},
        {"a server message", replyFromClient},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        OnClientThread([&, bytes = bytes] {
            DdeClient client;
            ASSERT_TRUE(client.connect("TestSvr", "Rate", kWait).ok());
            ASSERT_TRUE(client.sendRaw(bytes));
            EXPECT_FALSE(client.nextAdvise(kWait));  // ends with the disconnection
            EXPECT_FALSE(client.isConnected());
        });
    }
    OnClientThread([&] {
        DdeClient client;
        ASSERT_TRUE(client.connect("TestSvr", "Rate", kWait).ok());
        EXPECT_EQ(client.request("USD/JPY.bidPrice", kWait).data, "150.123");
    });
}

// A client that stops reading holds at most the newest value of each item it advises: when it
// reads again it gets that value, not the backlog, and it stays connected however many values
// were posted meanwhile. Posting to it never waits for it: the client reads again only when the
// posts are done (a post that waited on its full socket would leave it to its own deadline).
TEST_F(DdeServerTest, ClientThatStopsReadingGetsTheNewestValue) {
    handler_.values["EUR/JPY.bidPrice"] = "162.000";
    std::atomic<bool> advising{false};
    std::atomic<bool> resume{false};
    std::atomic<bool> resumedByPoster{false};
    std::vector<std::string> seen;
    std::thread client([&] {
        DdeClient c;
        if (c.connect("TestSvr", "Rate", kWait).ok() &&
            c.adviseStart("USD/JPY.bidPrice", kWait).ok() &&
            c.adviseStart("EUR/JPY.bidPrice", kWait).ok()) {
            advising = true;
            const auto deadline = std::chrono::steady_clock::now() + 20s;
            while (!resume && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(1ms);
            }
            resumedByPoster = resume.load();
            // Everything that arrives until the stream is quiet.
            while (auto advise = c.nextAdvise(seen.empty() ? kWait : 500ms)) {
                seen.push_back(advise->item + "=" + advise->value);
            }
        }
    });
    ASSERT_TRUE(kxtest::PumpUntil([&] { return advising.load(); }, 20000));
    // Far more than the socket buffers and the output bound hold together.
    const std::size_t frameSize = 4 + 3 + 2 + 4 + 2 + 16 + 2 + 255;
    const std::size_t posts = 4 * (DdeServer::kMaxPendingOutput / frameSize) + 20000;
    for (std::size_t i = 0; i < posts; ++i) {
        handler_.values["USD/JPY.bidPrice"] = std::string(248, 'v') + std::to_string(100000 + i);
        server_.postAdvise("Rate", std::vector<std::string>{"USD/JPY.bidPrice"});
    }
    handler_.values["EUR/JPY.bidPrice"] = "162.500";
    server_.postAdvise("Rate", "EUR/JPY.bidPrice");
    EXPECT_EQ(server_.conversationCount(), 1u);
    resume = true;
    const bool joined = kxtest::PumpUntil([&] { return !seen.empty(); }, 20000);
    client.join();
    ASSERT_TRUE(joined);
    EXPECT_TRUE(resumedByPoster) << "the posts waited for the stalled client";
    EXPECT_EQ(server_.conversationCount(), 1u);
    // The values come in the order they were posted; the last two are the newest of each item.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_LT(seen.size(), posts / 4) << "the stalled client was sent its whole backlog";
    EXPECT_EQ(seen[seen.size() - 2],
              "USD/JPY.bidPrice=" + std::string(248, 'v') + std::to_string(100000 + posts - 1));
    EXPECT_EQ(seen.back(), "EUR/JPY.bidPrice=162.500");
}

// A client that sends requests without reading the replies is dropped once its unread output
// passes the limit, instead of the server's memory growing without bound.
TEST_F(DdeServerTest, ClientThatLeavesRepliesUnreadIsDropped) {
    handler_.values["Long"] = std::string(250, 'x');
    std::string requests;
    for (int i = 0; i < 4000; ++i) {
        AppendDdeFrame(requests, DdeMessageType::Request, kFormatText, {"Long"});
    }
    std::atomic<bool> sent{false};
    std::atomic<bool> finished{false};
    std::thread client([&] {
        DdeClient c;
        if (c.connect("TestSvr", "Rate", kWait).ok()) {
            // 16 rounds of 4,000 requests: about 17 MB of replies, none of them read.
            for (int round = 0; round < 16 && c.sendRaw(requests); ++round) {
            }
            sent = true;
            const auto deadline = std::chrono::steady_clock::now() + 20s;
            while (!finished && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(1ms);
            }
        }
    });
    EXPECT_TRUE(kxtest::PumpUntil(
        [&] {
            return std::count(handler_.events.begin(), handler_.events.end(), "disconnect") == 1;
        },
        20000));
    finished = true;
    client.join();
    EXPECT_EQ(server_.conversationCount(), 0u);
}

// A client that sends requests without pause and reads the replies on a second thread, as a
// busy spreadsheet polling the server does. Its sends block while the server does not read it.
class RequestFlood {
public:
    explicit RequestFlood(const std::string& socketPath) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, socketPath.data(),
                    std::min(socketPath.size(), sizeof address.sun_path - 1));
        if (fd_ < 0 ||
            ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ADD_FAILURE() << "the flood cannot connect: " << std::strerror(errno);
            return;
        }
        std::string connect;
        AppendDdeFrame(connect, DdeMessageType::Connect, 0, {"TestSvr", "Rate"});
        std::string requests;
        for (int i = 0; i < 200; ++i) {
            AppendDdeFrame(requests, DdeMessageType::Request, kFormatText, {"USD/JPY.bidPrice"});
        }
        sender_ = std::thread([this, connect, requests] {
            if (SendAll(connect)) {
                while (!stop_ && SendAll(requests)) {
                }
            }
        });
        receiver_ = std::thread([this] {
            char buffer[65536];
            while (!stop_) {
                pollfd readable{fd_, POLLIN, 0};
                if (::poll(&readable, 1, 50) != 1) {
                    continue;
                }
                const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
                if (got <= 0) {
                    break;
                }
                received_ += static_cast<std::size_t>(got);
            }
        });
    }
    ~RequestFlood() {
        stop_ = true;
        if (fd_ >= 0) {
            ::shutdown(fd_, SHUT_RDWR);  // a send waiting for room ends
        }
        for (std::thread* t : {&sender_, &receiver_}) {
            if (t->joinable()) {
                t->join();
            }
        }
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    std::size_t received() const { return received_; }

private:
    bool SendAll(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0) {
                return false;
            }
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }

    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> received_{0};
    std::thread sender_;
    std::thread receiver_;
};

// A client that sends requests without pause and one that stops in the middle of a message hold
// neither the UI thread nor the other clients: each turn of the event loop answers a bounded
// batch, so a timer of the UI thread keeps firing and a third client's requests are answered
// while the flood goes on; the stalled client is answered once it sends the rest.
TEST_F(DdeServerTest, FloodingAndStalledClientsHoldNeitherTheUiThreadNorOthers) {
    std::string request;
    AppendDdeFrame(request, DdeMessageType::Request, kFormatText, {"USD/JPY.bidPrice"});
    std::atomic<bool> stalled{false};
    std::atomic<bool> resume{false};
    std::atomic<bool> stallerDone{false};
    DdeResult stallerAnswer;
    std::thread staller([&] {
        DdeClient c;
        if (c.connect("TestSvr", "Rate", kWait).ok() && c.sendRaw(request.substr(0, 5))) {
            stalled = true;
            const auto deadline = std::chrono::steady_clock::now() + 20s;
            while (!resume && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(1ms);
            }
            // The reply to the completed request comes first.
            if (c.sendRaw(request.substr(5))) {
                stallerAnswer = c.request("USD/JPY.bidPrice", kWait);
            }
        }
        stallerDone = true;
    });
    RequestFlood flood(server_.socketPath());
    // The longest the UI thread went without serving its timer.
    QElapsedTimer sinceTick;
    sinceTick.start();
    qint64 longestGap = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout,
                     [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    tick.start(1);
    constexpr std::size_t kReplyBytes = 4 + 3 + 2 + 7;  // "150.123"
    ASSERT_TRUE(
        kxtest::PumpUntil([&] { return stalled && flood.received() > 2000 * kReplyBytes; }, 20000));
    sinceTick.restart();
    longestGap = 0;
    const std::size_t floodBefore = flood.received();
    std::vector<DdeResult> answers;
    OnClientThread([&] {
        DdeClient c;
        if (c.connect("TestSvr", "Rate", kWait).ok()) {
            for (int i = 0; i < 20; ++i) {
                answers.push_back(c.request("USD/JPY.bidPrice", kWait));
            }
        }
    });
    const std::size_t floodDuring = flood.received() - floodBefore;
    const qint64 gapDuringFlood = longestGap;
    resume = true;
    const bool stallerFinished = kxtest::PumpUntil([&] { return stallerDone.load(); }, 20000);
    staller.join();
    ASSERT_TRUE(stallerFinished);
    ASSERT_EQ(answers.size(), 20u);
    for (const DdeResult& answer : answers) {
        EXPECT_EQ(answer.data, "150.123");
    }
    EXPECT_GT(floodDuring, 0u) << "the flood was not served meanwhile";
    EXPECT_LT(gapDuringFlood, 500) << "the UI thread was held " << gapDuringFlood << " ms";
    EXPECT_EQ(stallerAnswer.data, "150.123");
}

// The server's thread reads while the UI thread is busy: a conversation whose Connect arrives
// then is not ended by the connect time-out, and its request and another conversation's are
// answered, none lost, once the UI thread turns to its events again.
TEST_F(DdeServerTest, RequestsArrivingWhileTheUiThreadIsBusyAreAnswered) {
    server_.stop();
    DdeServerLimits limits;
    limits.connectTimeout = 200ms;
    IpcError error;
    ASSERT_TRUE(server_.start("TestSvr", &handler_, &error, limits)) << error.text;
    std::atomic<bool> connected{false};
    std::atomic<bool> go{false};
    std::atomic<int> done{0};
    DdeResult first;
    DdeResult second;
    std::thread early([&] {
        DdeClient c;
        if (c.connect("TestSvr", "Rate", kWait).ok()) {
            connected = true;
            const auto deadline = std::chrono::steady_clock::now() + 20s;
            while (!go && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(1ms);
            }
            first = c.request("USD/JPY.bidPrice", kWait);
        }
        ++done;
    });
    const bool ready = kxtest::PumpUntil([&] { return connected.load(); }, 20000);
    go = true;
    std::thread late([&] {
        DdeClient c;
        const DdeResult connect = c.connect("TestSvr", "Rate", kWait);
        second = connect.ok() ? c.request("USD/JPY.bidPrice", kWait) : connect;
        ++done;
    });
    // Busy for four connect time-outs: the Connect and both requests arrive meanwhile.
    std::this_thread::sleep_for(800ms);
    const bool finished = kxtest::PumpUntil([&] { return done == 2; }, 20000);
    early.join();
    late.join();
    ASSERT_TRUE(ready);
    ASSERT_TRUE(finished);
    EXPECT_EQ(first.data, "150.123");
    EXPECT_EQ(second.data, "150.123");
}

// Every byte for the clients is written off the UI thread: each send() on a socket of the
// server (one whose own address is the server's socket file) is counted by the thread it runs on.
std::atomic<bool> gWatchSends{false};
std::atomic<int> gServerSendsOnUi{0};
std::atomic<int> gServerSendsElsewhere{0};
std::thread::id gUiThread;

}  // namespace
}  // namespace platform::dde

extern "C" ssize_t send(int fd, const void* buffer, size_t length, int flags) {
    using Send = ssize_t (*)(int, const void*, size_t, int);
    static const Send real = reinterpret_cast<Send>(::dlsym(RTLD_NEXT, "send"));
    using namespace platform::dde;
    if (gWatchSends) {
        sockaddr_un own{};
        socklen_t size = sizeof own;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&own), &size) == 0 &&
            own.sun_family == AF_UNIX && size > offsetof(sockaddr_un, sun_path) &&
            own.sun_path[0] != '\0') {
            ++(std::this_thread::get_id() == gUiThread ? gServerSendsOnUi : gServerSendsElsewhere);
        }
    }
    return real(fd, buffer, length, flags);
}

namespace platform::dde {
namespace {

TEST_F(DdeServerTest, NothingIsWrittenOnTheUiThread) {
    gUiThread = std::this_thread::get_id();
    gServerSendsOnUi = 0;
    gServerSendsElsewhere = 0;
    gWatchSends = true;
    std::atomic<bool> advising{false};
    std::atomic<bool> posted{false};
    std::vector<std::string> seen;
    std::string answer;
    std::atomic<bool> clientDone{false};
    std::thread client([&] {
        DdeClient c;
        if (c.connect("TestSvr", "Rate", kWait).ok() &&
            c.adviseStart("USD/JPY.bidPrice", kWait).ok()) {
            answer = c.request("USD/JPY.bidPrice", kWait).data;
            advising = true;
            const auto deadline = std::chrono::steady_clock::now() + 20s;
            while (!posted && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(1ms);
            }
            while (seen.size() < 3) {
                auto advise = c.nextAdvise(kWait);
                if (!advise) {
                    break;
                }
                seen.push_back(advise->value);
                // Each value is read before the next is posted, so none replaces another.
                posted = false;
            }
        }
        clientDone = true;
    });
    ASSERT_TRUE(kxtest::PumpUntil([&] { return advising.load(); }, 20000));
    for (const char* value : {"150.201", "150.202", "150.203"}) {
        ASSERT_TRUE(kxtest::PumpUntil([&] { return !posted.load(); }, 20000));
        handler_.values["USD/JPY.bidPrice"] = value;
        // Marked before the post: the writer thread may deliver the value, and the client
        // clear the mark, before postAdvise returns here.
        posted = true;
        server_.postAdvise("Rate", "USD/JPY.bidPrice");
    }
    const bool done = kxtest::PumpUntil([&] { return clientDone.load(); }, 20000);
    client.join();
    gWatchSends = false;
    ASSERT_TRUE(done);
    EXPECT_EQ(answer, "150.123");
    EXPECT_EQ(seen, (std::vector<std::string>{"150.201", "150.202", "150.203"}));
    EXPECT_EQ(gServerSendsOnUi.load(), 0);
    EXPECT_GT(gServerSendsElsewhere.load(), 0);
}

// The descriptors this process holds.
std::size_t OpenDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

// Another process of this user that opens connections to the server's socket and never sends a
// Connect, as a stuck or hostile program does. It holds them until release() or its own alarm.
// The pipes to it are made first, so a count of descriptors taken after construction leaves
// them out.
class IdleConnectionFlood {
public:
    IdleConnectionFlood() {
        if (::pipe(done_) != 0 || ::pipe(release_) != 0) {
            ADD_FAILURE() << "no pipe: " << std::strerror(errno);
        }
    }
    void start(const std::string& socketPath, int connections) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, socketPath.data(),
                    std::min(socketPath.size(), sizeof address.sun_path - 1));
        child_ = ::fork();
        if (child_ == 0) {
            // Only async-signal-safe calls from here on: the parent runs threads.
            ::alarm(30);
            char byte = 0;
            for (int i = 0; i < connections; ++i) {
                const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address),
                                        sizeof address) != 0) {
                    byte = 1;
                    break;
                }
            }
            (void)!::write(done_[1], &byte, 1);
            (void)!::read(release_[0], &byte, 1);
            ::_exit(0);
        }
    }
    ~IdleConnectionFlood() {
        release();
        for (int fd : {done_[0], done_[1], release_[0], release_[1]}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    // True once every connection is open (the server accepts them while the caller pumps).
    bool opened() {
        pollfd poller{done_[0], POLLIN, 0};
        if (child_ <= 0 || ::poll(&poller, 1, 0) != 1) {
            return false;
        }
        char byte = 1;
        allOpened_ = allOpened_ || (::read(done_[0], &byte, 1) == 1 && byte == 0);
        return true;
    }
    bool allOpened() const { return allOpened_; }
    void release() {
        if (child_ > 0) {
            const char byte = 0;
            (void)!::write(release_[1], &byte, 1);
            ::waitpid(child_, nullptr, 0);
            child_ = -1;
        }
    }

private:
    pid_t child_ = -1;
    int done_[2] = {-1, -1};
    int release_[2] = {-1, -1};
    bool allOpened_ = false;
};

// A conversation of this process (a program other than the floods) while the event loop serves.
DdeResult ConverseFromAnotherThread() {
    DdeResult value;
    std::atomic<bool> done{false};
    std::thread client([&] {
        DdeClient other;
        value = other.connect("TestSvr", "Rate", kWait);
        if (value.ok()) {
            value = other.request("USD/JPY.bidPrice", kWait);
        }
        done = true;
    });
    EXPECT_TRUE(kxtest::PumpUntil([&] { return done.load(); }, 20000));
    client.join();
    return value;
}

// A program that opens a thousand connections and never converses may hold only its share of
// descriptors, and only until the connect time-out; while the per-program cap holds it off, another
// program still converses. Past the server's cap nobody gets in until the time-out frees room.
TEST(DdeServerLimitsTest, IdleConnectionsAreCappedAndTimedOut) {
    kxtest::TestApp();
    kxtest::TempDir runtime;
    ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    struct Case {
        const char* name;
        DdeServerLimits limits;
        std::size_t held;  // descriptors the flood may hold
        bool othersGetInMeanwhile;
    };
    const Case cases[] = {
        {"the cap per program", {64, 16, 1500ms}, 16, true},
        {"the cap of the server", {8, 100, 3000ms, 0}, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHandler handler;
        DdeServer server;
        IpcError error;
        ASSERT_TRUE(server.start("TestSvr", &handler, &error, c.limits)) << error.text;
        IdleConnectionFlood flood;
        const std::size_t before = OpenDescriptors();
        flood.start(server.socketPath(), 1000);
        ASSERT_TRUE(kxtest::PumpUntil([&] { return flood.opened(); }, 20000));
        ASSERT_TRUE(flood.allOpened());

        const auto converse = [] { return ConverseFromAnotherThread(); };
        const DdeResult meanwhile = converse();
        EXPECT_EQ(meanwhile.ok(), c.othersGetInMeanwhile) << meanwhile.data;
        if (meanwhile.ok()) {
            EXPECT_EQ(meanwhile.data, "150.123");
        }
        // The server's thread accepts the flood's connections that still waited in the listen
        // queue (and closes those past the caps) before the conversation's, which came after
        // them; once that conversation is over, what the server holds is the flood's share.
        ASSERT_TRUE(kxtest::PumpUntil([&] { return server.conversationCount() == 0; }, 20000));
        EXPECT_LE(OpenDescriptors(), before + c.held);

        // The flood still holds its end of every connection; the server has let go of all.
        EXPECT_TRUE(kxtest::PumpUntil([&] { return OpenDescriptors() <= before; }, 10000))
            << OpenDescriptors() - before << " descriptors still held";
        const DdeResult after = converse();
        EXPECT_TRUE(after.ok()) << after.data;
        EXPECT_EQ(after.data, "150.123");
        flood.release();
        server.stop();
    }
}

// Guards against programs together shutting a new one out: eight programs of sixteen connections
// each filled the server's 64 places, and a new program was refused for as long as they held
// them. The last places are kept for programs that hold none yet, one each.
TEST(DdeServerLimitsTest, ProgramsThatFillTheServerLeaveAPlaceForANewOne) {
    kxtest::TestApp();
    kxtest::TempDir runtime;
    ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    FakeHandler handler;
    DdeServer server;
    IpcError error;
    DdeServerLimits limits;
    limits.connectTimeout = 20000ms;  // they hold their places for the whole test
    ASSERT_TRUE(server.start("TestSvr", &handler, &error, limits)) << error.text;
    std::vector<std::unique_ptr<IdleConnectionFlood>> floods;
    for (int i = 0; i < 8; ++i) {
        floods.push_back(std::make_unique<IdleConnectionFlood>());
        floods.back()->start(server.socketPath(), 16);
        ASSERT_TRUE(kxtest::PumpUntil([&] { return floods.back()->opened(); }, 20000));
    }
    const DdeResult newcomer = ConverseFromAnotherThread();
    EXPECT_TRUE(newcomer.ok()) << newcomer.data;
    EXPECT_EQ(newcomer.data, "150.123");
    for (auto& flood : floods)
        flood->release();
    server.stop();
}

}  // namespace
}  // namespace platform::dde
