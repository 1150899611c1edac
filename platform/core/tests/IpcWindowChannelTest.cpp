#include "platform/core/IpcWindowChannel.h"

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CoreAppArguments.h"
#include "IpcPeerChild.h"
#include "IpcPeerMessages.h"
#include "ipc/IpcFrame.h"
#include "kxtest/CpuTime.h"
#include "kxtest/TempDir.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/QtMessagePump.h"

using namespace std::chrono_literals;
using platform::IpcSendStatus;

namespace {

// Holds a peer inside its kHang handler until the test releases it, or by itself after a
// deadline far beyond any sound run, so that a call which wrongly waits for the held peer ends
// (and is seen to have waited) instead of hanging the test. Releases the peer once.
class PeerLatch {
public:
    explicit PeerLatch(ipctest::PeerChild& peer, std::chrono::milliseconds deadline = 30s)
        : thread_([this, &peer, deadline] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!released_.wait_for(lock, deadline, [this] { return releasing_; }))
                  byDeadline_ = true;
              peer.writeLine("go");
          }) {}
    ~PeerLatch() {
        release();
        thread_.join();
    }
    void release() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            releasing_ = true;
        }
        released_.notify_all();
    }
    // True when the deadline, not the test, let the peer go.
    bool releasedByDeadline() const { return byDeadline_; }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool releasing_ = false;
    std::atomic<bool> byDeadline_{false};
    std::thread thread_;
};

// A Qt core application, the message pump, a private IPC folder for this test and its peers,
// the channel and a window that records what reaches it.
class IpcChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
        platform::IpcError error;
        channel = platform::IpcWindowChannel::Open(&error);
        ASSERT_TRUE(channel) << error.text;
        channel->setLogSink([this](std::string_view line) { logged.emplace_back(line); });
        window = std::make_unique<platform::MessageWindow>(
            [this](platform::Message& m) -> platform::MessageResult {
                if (m.message == ipctest::kPosted) {
                    posted.push_back(m.wParam);
                } else if (m.message == ipctest::kCallback) {
                    callbacks.push_back(m.wParam);
                    if (onCallback) {
                        onCallback(m.wParam);
                    }
                    callbacksWhileSending += sending ? 1 : 0;
                    return static_cast<platform::MessageResult>(m.wParam * 3);
                }
                return 0;
            });
    }
    void TearDown() override {
        window.reset();
        channel.reset();
        ::unsetenv("XDG_RUNTIME_DIR");
    }

    platform::ProcessWindowHandle self() const { return channel->handleOf(window->handle()); }

    // Starts a serving peer and returns its window's handle (0 when it did not start).
    platform::ProcessWindowHandle startPeer(ipctest::PeerChild& peer) {
        const std::string line = peer.readLine();
        if (line.rfind("READY ", 0) != 0) {
            ADD_FAILURE() << "peer said: " << line;
            return 0;
        }
        return std::strtoull(line.c_str() + 6, nullptr, 10);
    }

    platform::IpcSendResult sendMarked(platform::ProcessWindowHandle target, uint32_t message,
                                       platform::WParam w, platform::LParam l,
                                       std::chrono::milliseconds limit) {
        sending = true;
        const auto result = channel->send(target, message, w, l, limit);
        sending = false;
        return result;
    }

    kxtest::TempDir folder;
    QCoreApplication app{coretest::g_argc, coretest::g_argv};
    platform::QtMessagePump pump;
    std::unique_ptr<platform::IpcWindowChannel> channel;
    std::unique_ptr<platform::MessageWindow> window;
    std::vector<platform::WParam> posted;
    std::vector<platform::WParam> callbacks;
    int callbacksWhileSending = 0;
    std::function<void(platform::WParam)> onCallback;
    bool sending = false;
    std::vector<std::string> logged;
};

TEST_F(IpcChannelTest, SendsAndPostsCrossBetweenTwoProcesses) {
    ipctest::PeerChild peer({"serve"});
    const auto target = startPeer(peer);
    ASSERT_NE(target, 0u);
    EXPECT_EQ(platform::ProcessOfWindow(target), static_cast<uint32_t>(peer.pid()));

    auto echo = channel->send(target, ipctest::kEcho, 20, 2, 10s);
    EXPECT_EQ(echo.status, IpcSendStatus::Answered);
    EXPECT_EQ(echo.result, 42);

    // The peer posts back to our window; the post waits in our queue for the event loop.
    ASSERT_EQ(channel->post(target, ipctest::kPostBack, 5, static_cast<platform::LParam>(self())),
              platform::IpcPostStatus::Posted);
    EXPECT_TRUE(platform::RunEventLoopUntil([&] { return posted.size() == 1; }, 10s));
    EXPECT_EQ(posted, std::vector<platform::WParam>{5});

    // The peer's handler sends to us while we wait for its answer: we serve it inside the wait.
    auto nested =
        sendMarked(target, ipctest::kSendBack, 9, static_cast<platform::LParam>(self()), 10s);
    EXPECT_EQ(nested.status, IpcSendStatus::Answered);
    EXPECT_EQ(nested.result, 1027);
    EXPECT_EQ(callbacksWhileSending, 1);

    // A handle of a window the peer does not have, and one of our own process.
    const auto missing =
        platform::MakeProcessWindowHandle(platform::ProcessOfWindow(target), 0x7fffffff);
    EXPECT_EQ(channel->send(missing, ipctest::kEcho, 1, 1, 10s).status,
              IpcSendStatus::NoSuchWindow);
    auto local = channel->send(self(), ipctest::kCallback, 4, 0, 10s);
    EXPECT_EQ(local.status, IpcSendStatus::Answered);
    EXPECT_EQ(local.result, 12);
    EXPECT_EQ(channel->post(platform::MakeProcessWindowHandle(channel->processId(), 0x7ffffffe),
                            ipctest::kPosted, 1, 0),
              platform::IpcPostStatus::InvalidWindow);
}

// Guards against a send that blocks the sender: it ends after its limit, still serving the
// peer's send meanwhile, and the late answer of the stale call does not confuse the next send.
TEST_F(IpcChannelTest, SendToAPeerThatNeverAnswersEndsAfterItsLimitWhileServingIncomingSends) {
    ipctest::PeerChild peer({"serve"});
    const auto target = startPeer(peer);
    ASSERT_NE(target, 0u);

    const auto start = std::chrono::steady_clock::now();
    auto hung =
        sendMarked(target, ipctest::kHang, 7, static_cast<platform::LParam>(self()), 2000ms);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(hung.status, IpcSendStatus::TimedOut);
    EXPECT_GE(took, 2000ms);
    EXPECT_LT(took, 8s);
    EXPECT_EQ(callbacks, std::vector<platform::WParam>{7});
    EXPECT_EQ(callbacksWhileSending, 1);

    peer.writeLine("go");  // the hung handler returns; its answer comes after we gave up
    auto echo = channel->send(target, ipctest::kEcho, 1, 1, 10s);
    EXPECT_EQ(echo.status, IpcSendStatus::Answered);
    EXPECT_EQ(echo.result, 3);
}

// Guards against a process that waits in a nested loop of its own (a synchronous request)
// leaving another process's send unanswered until that loop ends.
TEST_F(IpcChannelTest, IncomingSendsAreServedInsideOtherFilteredLoops) {
    ipctest::PeerChild peer({"serve"});
    const auto target = startPeer(peer);
    ASSERT_NE(target, 0u);
    // The peer's handler sends to us, then holds until it reads a line.
    ASSERT_EQ(channel->post(target, ipctest::kHang, 11, static_cast<platform::LParam>(self())),
              platform::IpcPostStatus::Posted);
    platform::MessageWindow unrelated([](platform::Message&) { return 0; });
    platform::FilteredLoop loop(platform::MessageQueue::ui(), {unrelated.handle()});
    const auto end = loop.runUntil([&] { return callbacks.size() == 1; }, 10s);
    EXPECT_EQ(end, platform::LoopEnd::ConditionMet);
    EXPECT_EQ(callbacks, std::vector<platform::WParam>{11});
    peer.writeLine("go");
    auto echo = channel->send(target, ipctest::kEcho, 2, 1, 10s);
    EXPECT_EQ(echo.status, IpcSendStatus::Answered);
    EXPECT_EQ(echo.result, 5);
}

// One wait for several windows: each result in target order, a target that never answers ends
// as TimedOut after the one limit while the others are answered. The held peers answer only after
// the call (each is held by a latch), so a wait per target would take a full limit per held peer:
// the call must end before that many limits have passed, and it cannot with such a fault, however
// the machine is loaded.
TEST_F(IpcChannelTest, SendToEachWaitsForAllTargetsAtOnce) {
    constexpr int kHeld = 4;
    constexpr auto kLimit = 1500ms;
    std::vector<std::unique_ptr<ipctest::PeerChild>> peers;
    std::vector<std::unique_ptr<PeerLatch>> latches;
    std::vector<platform::ProcessWindowHandle> targets;
    for (int i = 0; i < kHeld; ++i) {
        peers.push_back(std::make_unique<ipctest::PeerChild>(std::vector<std::string>{"serve"}));
        targets.push_back(startPeer(*peers.back()));
        ASSERT_NE(targets.back(), 0u);
        latches.push_back(std::make_unique<PeerLatch>(*peers.back()));
    }
    // Every held peer's kHang handler sends to our window (served while we wait), then holds
    // until its latch lets it go; our own window is served at once; the last target's process
    // does not exist.
    targets.push_back(self());
    targets.push_back(platform::MakeProcessWindowHandle(0x7ffffff0, 1));
    const auto start = std::chrono::steady_clock::now();
    sending = true;
    auto results = channel->sendToEach(targets, ipctest::kHang, 4,
                                       static_cast<platform::LParam>(self()), kLimit);
    sending = false;
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(results.size(), static_cast<std::size_t>(kHeld + 2));
    for (std::size_t i = 0; i < static_cast<std::size_t>(kHeld); ++i) {
        EXPECT_EQ(results[i].status, IpcSendStatus::TimedOut) << i;
        EXPECT_FALSE(latches[i]->releasedByDeadline()) << i;
    }
    EXPECT_EQ(results[kHeld].status, IpcSendStatus::Answered);
    EXPECT_EQ(results[kHeld].result, 0) << "our window answers kHang with 0";
    EXPECT_EQ(results[kHeld + 1].status, IpcSendStatus::NoSuchProcess);
    EXPECT_EQ(callbacksWhileSending, kHeld) << "every held peer's send was served inside the wait";
    EXPECT_GE(took, kLimit);
    EXPECT_LT(took, kHeld * kLimit) << "one limit for all targets, not one after the other";
    for (const auto& latch : latches)
        latch->release();

    results = channel->sendToEach({targets[0], targets[1]}, ipctest::kEcho, 5, 1, 10s);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].status, IpcSendStatus::Answered);
    EXPECT_EQ(results[0].result, 11);
    EXPECT_EQ(results[1].status, IpcSendStatus::Answered);
    EXPECT_EQ(results[1].result, 11);
}

// A holding send serves the sends its target makes from inside its handler of that very send
// (the add-in asking again from inside its reply handler must not wait out the limit), and holds
// every other process's send until it ends, whichever arrives first.
TEST_F(IpcChannelTest, AHoldingSendServesItsTargetsNestedSendsAndHoldsTheOthers) {
    ipctest::PeerChild target({"serve"});
    ipctest::PeerChild other({"serve"});
    const auto targetWindow = startPeer(target);
    const auto otherWindow = startPeer(other);
    ASSERT_NE(targetWindow, 0u);
    ASSERT_NE(otherWindow, 0u);
    const auto self = static_cast<platform::LParam>(this->self());

    // The other process's send is waiting in our socket before the holding send starts.
    ASSERT_EQ(channel->post(otherWindow, ipctest::kHang, 2, self), platform::IpcPostStatus::Posted);
    std::this_thread::sleep_for(300ms);
    sending = true;
    auto start = std::chrono::steady_clock::now();
    auto held =
        channel->send(targetWindow, ipctest::kSendBack, 1, self, 5s, platform::IncomingSends::Hold);
    sending = false;
    EXPECT_EQ(held.status, IpcSendStatus::Answered);
    EXPECT_EQ(held.result, 1003) << "the target's own send was served inside the wait";
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    // The held send runs once the caller has the outcome, from the event loop.
    EXPECT_EQ(callbacks, (std::vector<platform::WParam>{1})) << "served inside the send";
    EXPECT_TRUE(platform::RunEventLoopUntil([&] { return callbacks.size() == 2; }, 5s));
    EXPECT_EQ(callbacks, (std::vector<platform::WParam>{1, 2})) << "the other's only after it";
    other.writeLine("go");

    // The other process's send arrives while the holding send waits for its target.
    callbacks.clear();
    callbacksWhileSending = 0;
    ASSERT_EQ(channel->post(otherWindow, ipctest::kSendBackLater, 4, self),
              platform::IpcPostStatus::Posted);
    std::atomic<bool> released{false};
    std::thread release([&target, &released] {
        std::this_thread::sleep_for(900ms);
        released = true;
        target.writeLine("go");
    });
    bool releasedBeforeOther = false;
    onCallback = [&](platform::WParam w) {
        if (w == 4) {
            releasedBeforeOther = released;
        }
    };
    sending = true;
    start = std::chrono::steady_clock::now();
    held = channel->send(targetWindow, ipctest::kHang, 3, self, 5s, platform::IncomingSends::Hold);
    sending = false;
    release.join();
    EXPECT_EQ(held.status, IpcSendStatus::Answered);
    EXPECT_EQ(held.result, 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
    EXPECT_TRUE(platform::RunEventLoopUntil([&] { return callbacks.size() == 2; }, 5s));
    onCallback = nullptr;
    EXPECT_EQ(callbacks, (std::vector<platform::WParam>{3, 4}));
    EXPECT_TRUE(releasedBeforeOther) << "the other's send was served inside the wait";

    // Without its target's help a holding send still ends by its limit, then serves the rest.
    auto echo =
        channel->send(targetWindow, ipctest::kEcho, 3, 1, 10s, platform::IncomingSends::Hold);
    EXPECT_EQ(echo.status, IpcSendStatus::Answered);
    EXPECT_EQ(echo.result, 7);
}

// Guards against nested waits on a peer that does not answer: while a send waits on a hung peer,
// a handler served inside that wait (another process's send) that sends to the hung peer again
// waited its whole limit too, and so on for each level. It now fails at once as Busy; a peer that
// is itself waiting on this process (its own send being served) is still sent to.
TEST_F(IpcChannelTest, ASendToAPeerThatASendFurtherUpWaitsOnFailsAtOnceUnlessItWaitsOnUs) {
    ipctest::PeerChild hung({"serve"});
    ipctest::PeerChild other({"serve"});
    const auto hungWindow = startPeer(hung);
    const auto otherWindow = startPeer(other);
    ASSERT_NE(hungWindow, 0u);
    ASSERT_NE(otherWindow, 0u);
    const auto self = static_cast<platform::LParam>(this->self());
    platform::IpcSendResult fromHung{};
    platform::IpcSendResult fromOther{};
    std::chrono::steady_clock::duration otherTook{};
    onCallback = [&](platform::WParam w) {
        if (w == 9) {  // the hung peer's own send, made before it hangs: it waits on us
            fromHung = channel->send(hungWindow, ipctest::kEcho, 1, 1, 5s);
        } else if (w == 5) {  // the other process's send, served inside the wait on the hung one
            const auto start = std::chrono::steady_clock::now();
            fromOther = channel->send(hungWindow, ipctest::kEcho, 2, 1, 5s);
            otherTook = std::chrono::steady_clock::now() - start;
        }
    };
    ASSERT_EQ(channel->post(otherWindow, ipctest::kSendBackLater, 5, self),
              platform::IpcPostStatus::Posted);
    const auto outer = channel->send(hungWindow, ipctest::kHang, 9, self, 2s);
    hung.writeLine("go");
    onCallback = nullptr;
    EXPECT_EQ(outer.status, IpcSendStatus::TimedOut);
    EXPECT_EQ(callbacks, (std::vector<platform::WParam>{9, 5}));
    EXPECT_EQ(fromHung.status, IpcSendStatus::Answered) << "it waits on us, so it answers";
    EXPECT_EQ(fromHung.result, 3);
    EXPECT_EQ(fromOther.status, IpcSendStatus::Busy);
    EXPECT_LT(otherTook, 1s) << "waited on a peer that had not answered the send further up";
}

// Guards against a connection flood: a process that opened a thousand connections took every
// descriptor of the program (limit 1024); the accept loop then spun on EMFILE at a full core and
// logged a line per failed accept, and no other process could converse. The flood now holds a
// few descriptors, accepting pauses when none is left, the log stays a few lines a second, and
// another process still gets an answer.
TEST_F(IpcChannelTest, AConnectionFloodHoldsAFewDescriptorsAndOthersStillGetIn) {
    ipctest::PeerChild flood({"connect-flood", channel->socketPath(), "1000"});
    // This process may open 48 more descriptors than it has: fewer than the flood asks for.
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

    std::string opened;
    const auto cpuBefore = kxtest::ThreadCpuTime();
    ASSERT_TRUE(platform::RunEventLoopUntil(
        [&] {
            if (opened.empty())
                opened = flood.readLine(std::chrono::milliseconds(5));
            return !opened.empty();
        },
        20s));
    // The flood holds its connections while the event loop goes on for a second.
    platform::RunEventLoopUntil([] { return false; }, 1s);
    const auto cpu = kxtest::ThreadCpuTime() - cpuBefore;
    EXPECT_EQ(opened.rfind("OPENED ", 0), 0u) << opened;
    EXPECT_LE(channel->connectionCount(), platform::IpcWindowChannel::kMaxConnectionsPerProcess);
    EXPECT_LT(cpu, 2s) << "the accept loop spun";
    EXPECT_LE(logged.size(), 40u) << "a line per refused connection";

    ipctest::PeerChild other({"serve"});
    const auto otherWindow = startPeer(other);
    ASSERT_NE(otherWindow, 0u);
    const auto echo = channel->send(otherWindow, ipctest::kEcho, 2, 1, 5s);
    EXPECT_EQ(echo.status, IpcSendStatus::Answered);
    EXPECT_EQ(echo.result, 5);
}

// An asynchronous send never waits: the peer's handler runs (and may send back) while the
// event loop goes on, and the answer, or the peer's end, is told from the event loop. The peer
// is held until the test lets it go, so a send that waited for its answer would return only when
// the latch's deadline freed the peer.
TEST_F(IpcChannelTest, AsynchronousSendsAreToldTheirAnswerFromTheEventLoop) {
    ipctest::PeerChild peer({"serve"});
    const auto target = startPeer(peer);
    ASSERT_NE(target, 0u);
    PeerLatch latch(peer);
    std::vector<platform::IpcSendResult> answers;
    const uint64_t waits = channel->waitCount();
    const auto hung =
        channel->sendAsync(target, ipctest::kHang, 8, static_cast<platform::LParam>(self()),
                           [&](const platform::IpcSendResult& r) { answers.push_back(r); });
    EXPECT_EQ(hung.status, IpcSendStatus::Answered);
    EXPECT_FALSE(latch.releasedByDeadline()) << "the send waited for the held peer";
    EXPECT_EQ(channel->waitCount(), waits);
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(platform::RunEventLoopUntil([&] { return callbacks.size() == 1; }, 10s));
    EXPECT_TRUE(answers.empty()) << "the peer's handler still holds";
    latch.release();
    EXPECT_TRUE(platform::RunEventLoopUntil([&] { return answers.size() == 1; }, 10s));
    EXPECT_EQ(answers[0].status, IpcSendStatus::Answered);
    EXPECT_EQ(answers[0].result, 1);

    // A forgotten call is told nothing; a window of our own is answered from the event loop.
    const auto forgotten =
        channel->sendAsync(target, ipctest::kEcho, 1, 1,
                           [&](const platform::IpcSendResult& r) { answers.push_back(r); });
    channel->forgetAsync(forgotten.call);
    const auto local =
        channel->sendAsync(self(), ipctest::kCallback, 5, 0,
                           [&](const platform::IpcSendResult& r) { answers.push_back(r); });
    EXPECT_EQ(local.status, IpcSendStatus::Answered);
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_TRUE(platform::RunEventLoopUntil([&] { return answers.size() == 2; }, 10s));
    EXPECT_EQ(answers[1].result, 15);
    platform::RunEventLoopUntil([] { return false; }, 200ms);
    EXPECT_EQ(answers.size(), 2u);

    // The peer ends inside the handler.
    channel->sendAsync(target, ipctest::kDie, 0, 0,
                       [&](const platform::IpcSendResult& r) { answers.push_back(r); });
    EXPECT_TRUE(platform::RunEventLoopUntil([&] { return answers.size() == 3; }, 10s));
    EXPECT_EQ(answers[2].status, IpcSendStatus::Disconnected);
}

// Guards against a peer that floods posts while this process waits in a nested loop of its
// own: the posts of one connection in the UI queue stay bounded, the rest are refused and
// counted, and the refusals reach the log a few lines a second.
TEST_F(IpcChannelTest, APeersPostsInTheQueueAreBounded) {
    ipctest::PeerChild peer({"serve"});
    const auto target = startPeer(peer);
    ASSERT_NE(target, 0u);
    constexpr std::size_t kFlood = 1500;
    ASSERT_EQ(
        channel->post(target, ipctest::kFloodBack, kFlood, static_cast<platform::LParam>(self())),
        platform::IpcPostStatus::Posted);
    // A synchronous request's wait: incoming frames are read, posted records wait.
    platform::MessageWindow unrelated([](platform::Message&) { return 0; });
    platform::FilteredLoop loop(platform::MessageQueue::ui(), {unrelated.handle()});
    const auto end = loop.runUntil(
        [&] {
            return channel->refusalCount() ==
                   kFlood - platform::IpcWindowChannel::kMaxQueuedPostsPerConnection;
        },
        20s);
    EXPECT_EQ(end, platform::LoopEnd::ConditionMet) << channel->refusalCount();
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(platform::RunEventLoopUntil(
        [&] { return posted.size() == platform::IpcWindowChannel::kMaxQueuedPostsPerConnection; },
        10s));
    platform::RunEventLoopUntil([] { return false; }, 200ms);
    ASSERT_EQ(posted.size(), platform::IpcWindowChannel::kMaxQueuedPostsPerConnection);
    for (std::size_t i = 0; i < posted.size(); ++i) {
        ASSERT_EQ(posted[i], i) << "the first posts, in order";
    }
    EXPECT_LE(logged.size(), 30u);
    // The connection still serves.
    EXPECT_EQ(channel->send(target, ipctest::kEcho, 1, 1, 10s).result, 3);
}

// Guards against a peer that floods refused frames: each refusal once wrote a log line. They are
// logged at most ten a second, the rest counted, and the connection still serves.
TEST_F(IpcChannelTest, RefusedFramesAreLoggedAFewLinesASecondAndCounted) {
    constexpr int kBad = 20000;
    using platform::ipc::Frame;
    const Frame good{platform::ipc::kFrameMagic,
                     static_cast<uint16_t>(platform::ipc::FrameKind::Send),
                     0,
                     91,
                     window->handle(),
                     ipctest::kCallback,
                     0,
                     6,
                     0};
    const std::string path = channel->socketPath();
    // A process of its own floods short datagrams, then sends one good frame and reads its
    // answer.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::_exit(3);
        }
        const char junk[7] = "junk!!";
        for (int i = 0; i < kBad; ++i) {
            if (::send(fd, junk, sizeof junk, MSG_NOSIGNAL) != sizeof junk) {
                ::_exit(4);
            }
        }
        Frame reply{};
        if (::send(fd, &good, sizeof good, MSG_NOSIGNAL) != sizeof good ||
            ::recv(fd, &reply, sizeof reply, 0) != sizeof reply || reply.lParam != 18) {
            ::_exit(5);
        }
        ::_exit(0);
    }
    int status = -1;
    bool reaped = false;
    const auto start = std::chrono::steady_clock::now();
    const bool ended = platform::RunEventLoopUntil(
        [&] {
            reaped = reaped || ::waitpid(child, &status, WNOHANG) == child;
            return reaped;
        },
        30s);
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    ASSERT_TRUE(ended);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start)
            .count();
    EXPECT_EQ(channel->refusalCount(), static_cast<uint64_t>(kBad));
    EXPECT_EQ(callbacks, std::vector<platform::WParam>{6});
    EXPECT_LE(logged.size(), static_cast<std::size_t>(11 * (seconds + 2))) << logged.size();
    EXPECT_GE(logged.size(), 10u);
    // The count of the last second's unlogged refusals follows when that second ends.
    EXPECT_TRUE(platform::RunEventLoopUntil(
        [&] { return logged.back().find("more refusals not logged") != std::string::npos; }, 5s))
        << logged.back();
}

class ClosedProcesses : public platform::IpcProcessListener {
public:
    void onProcessClosed(uint32_t processId) override { closed.push_back(processId); }
    std::vector<uint32_t> closed;
};

TEST_F(IpcChannelTest, AClosedConnectionEndsTheWaitAndDropsTheProcessWindows) {
    ClosedProcesses listener;
    auto registration = channel->addProcessClosedListener(&listener);
    ipctest::PeerChild peer({"serve"});
    const auto target = startPeer(peer);
    ASSERT_NE(target, 0u);
    const auto peerId = static_cast<uint32_t>(peer.pid());

    // The peer dies inside the handler: the send ends as soon as the connection closes.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(channel->send(target, ipctest::kDie, 0, 0, 20s).status, IpcSendStatus::Disconnected);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    // The listeners hear of it from the event loop, never inside the send.
    EXPECT_TRUE(listener.closed.empty());
    EXPECT_TRUE(platform::RunEventLoopUntil([&] { return !listener.closed.empty(); }, 10s));
    EXPECT_EQ(listener.closed, std::vector<uint32_t>{peerId});
    EXPECT_EQ(channel->connectionCount(), 0u);

    peer.waitExit(10s);
    EXPECT_EQ(channel->send(target, ipctest::kEcho, 1, 1, 1s).status, IpcSendStatus::NoSuchProcess);
    EXPECT_EQ(channel->post(target, ipctest::kEcho, 1, 1), platform::IpcPostStatus::NoSuchProcess);
}

// Every datagram must be exactly one frame of a known kind; others are refused, and the
// connection goes on serving.
TEST_F(IpcChannelTest, FramesOfTheWrongSizeOrKindAreRefused) {
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, channel->socketPath().c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    using platform::ipc::Frame;
    Frame good{platform::ipc::kFrameMagic,
               static_cast<uint16_t>(platform::ipc::FrameKind::Send),
               0,
               77,
               window->handle(),
               ipctest::kCallback,
               0,
               5,
               0};
    std::vector<std::vector<char>> bad;
    bad.emplace_back(10, 'x');                   // short
    bad.emplace_back(sizeof(Frame) + 1, '\0');   // long
    bad.emplace_back(sizeof(Frame) * 20, '\0');  // far too long
    Frame badMagic = good;
    badMagic.magic = 0x12345678;
    Frame badKind = good;
    badKind.kind = 9;
    for (const Frame& frame : {badMagic, badKind}) {
        bad.emplace_back(reinterpret_cast<const char*>(&frame),
                         reinterpret_cast<const char*>(&frame) + sizeof frame);
    }
    for (const auto& datagram : bad) {
        ASSERT_EQ(::send(fd, datagram.data(), datagram.size(), 0),
                  static_cast<ssize_t>(datagram.size()));
    }
    ASSERT_EQ(::send(fd, &good, sizeof good, 0), static_cast<ssize_t>(sizeof good));

    EXPECT_TRUE(platform::RunEventLoopUntil([&] { return callbacks.size() == 1; }, 10s));
    Frame reply{};
    ASSERT_EQ(::recv(fd, &reply, sizeof reply, 0), static_cast<ssize_t>(sizeof reply));
    EXPECT_EQ(reply.kind, static_cast<uint16_t>(platform::ipc::FrameKind::Reply));
    EXPECT_EQ(reply.call, 77u);
    EXPECT_EQ(reply.lParam, 15);
    EXPECT_EQ(callbacks, std::vector<platform::WParam>{5});  // only the good frame was served
    std::string all;
    for (const auto& line : logged) {
        all += line + "\n";
    }
    EXPECT_NE(all.find("frame of 10 bytes"), std::string::npos) << all;
    EXPECT_NE(all.find("frame of 49 bytes"), std::string::npos) << all;
    EXPECT_NE(all.find("frame of 960 bytes"), std::string::npos) << all;
    EXPECT_NE(all.find("unknown mark"), std::string::npos) << all;
    EXPECT_NE(all.find("unknown kind 9"), std::string::npos) << all;
    ::close(fd);
}

TEST_F(IpcChannelTest, OneChannelPerProcessWithAPrivateSocket) {
    platform::IpcError error;
    EXPECT_FALSE(platform::IpcWindowChannel::Open(&error));
    EXPECT_EQ(error.status, platform::IpcStatus::AlreadyExists);
    struct stat info {};
    ASSERT_EQ(::stat(channel->socketPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((folder.path() + "/kx-ipc").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    const std::string path = channel->socketPath();
    channel.reset();
    EXPECT_NE(::access(path.c_str(), F_OK), 0);
}

}  // namespace
