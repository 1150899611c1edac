// One process plays the add-in, a forked child plays the request broker.
//
// Ours: the add-in takes the channel's process mutex, writes a request record into the request
// area, sends WM_RSS_REQUEST through the IPC window channel and copies the answer out of the
// reply area; the broker's window handler (run from Qt's event loop) takes its checked snapshot
// of the request (TakeRssRequest, as the broker window does) and writes the answer.
// Reference: the same two processes and the same memcpy of the same bytes between the same
// kind of shared mappings, with the request and its answer as bare SOCK_SEQPACKET datagrams.
// The child serves both at once (the reference from a thread of its own blocked on its socket,
// the channel from Qt's event loop), so the two run interleaved round by round after a warm-up
// round; min, median and max of each and the ratios of the medians are printed.

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GbenchRounds.h"
#include "KXBizManager/addin/AddinChannel.h"
#include "KXBizManager/addin/AddinChannelLayout.h"
#include "Rounds.h"
#include "platform/core/IpcWindowChannel.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/ProcessMutex.h"
#include "platform/core/QtMessagePump.h"
#include "platform/core/SharedMemory.h"

using namespace std::chrono_literals;

namespace {

constexpr std::size_t kSmallReply = sizeof(RssAccountRecord);  // kind 20
constexpr std::size_t kLargeReply = KX_RSS_SYNC_ROWS_OFFSET + 1000 * sizeof(_tag_OrderInfo);  // 22

struct Op {
    uint32_t quit;
    uint32_t size;
};

int g_argc = 1;
char g_arg0[] = "bench-addin-channel";
char* g_argv[] = {g_arg0, nullptr};

int g_pair[2] = {-1, -1};               // the reference's datagram socket pair
int g_ready[2] = {-1, -1};              // child to parent: the broker window's handle
unsigned char* g_refRequest = nullptr;  // the reference's shared mappings
unsigned char* g_refReply = nullptr;
std::vector<unsigned char> g_answer(kLargeReply, 'r');  // what the broker copies in
std::vector<unsigned char> g_out(kLargeReply);          // where the add-in copies it out
_tag_Shared_Data_Info g_request{};

pid_t g_runId = 0;  // the parent's process id: names this run's objects on both sides
std::string Name(const char* what) {
    return std::string(what) + " bench " + std::to_string(g_runId);
}

// ---- the broker (child) ----

void ServeReference() {
    _tag_Shared_Data_Info snapshot;
    for (;;) {
        Op op{};
        if (::recv(g_pair[1], &op, sizeof op, 0) != sizeof op || op.quit != 0) {
            return;
        }
        std::memcpy(&snapshot, g_refRequest + KX_RSS_RECORD_OFFSET, sizeof snapshot);
        std::memcpy(g_refReply, g_answer.data(), op.size);
        const char ok = 1;
        ::send(g_pair[1], &ok, 1, 0);
    }
}

int RunBroker() {
    std::thread reference(ServeReference);
    QCoreApplication app(g_argc, g_argv);
    platform::QtMessagePump pump;
    platform::IpcError error;
    auto channel = platform::IpcWindowChannel::Open(&error);
    auto request = platform::SharedMemory::Create(Name("Rq"), KX_RSS_AREA_SIZE, &error);
    auto reply = platform::SharedMemory::Create(Name("Rp"), KX_RSS_AREA_SIZE, &error);
    if (!channel || !request || !reply) {
        std::fprintf(stderr, "broker: %s\n", error.text.c_str());
        reference.detach();
        return 1;
    }
    platform::MessageWindow broker([&](platform::Message& m) -> platform::MessageResult {
        if (m.message == WM_RSS_REQUEST) {
            // The broker's own snapshot of the request, with its checks against the area.
            const RssRequest snapshot = TakeRssRequest(*request);
            const std::size_t size = snapshot.kind() == RSS_REQ_ACCOUNT ? kSmallReply : kLargeReply;
            std::memcpy(reply->data(), g_answer.data(), size);
            return 0;
        }
        if (m.message == platform::kUserMessage) {
            app.quit();
        }
        return 0;
    });
    RssChannelHeader header{};
    header.brokerWindow = static_cast<int64_t>(channel->handleOf(broker.handle()));
    std::memcpy(request->data(), &header, sizeof header);
    const uint64_t handle = static_cast<uint64_t>(header.brokerWindow);
    [[maybe_unused]] ssize_t n = ::write(g_ready[1], &handle, sizeof handle);
    app.exec();
    reference.join();
    return 0;
}

// ---- the add-in (parent) ----

void RoundTripReference(std::size_t size) {
    std::memcpy(g_refRequest + KX_RSS_RECORD_OFFSET, &g_request, sizeof g_request);
    const Op op{0, static_cast<uint32_t>(size)};
    ::send(g_pair[0], &op, sizeof op, 0);
    char ok = 0;
    ::recv(g_pair[0], &ok, 1, 0);
    std::memcpy(g_out.data(), g_refReply, size);
}

struct AddinSide {
    std::unique_ptr<platform::IpcWindowChannel> channel;
    std::unique_ptr<platform::SharedMemory> request;
    std::unique_ptr<platform::SharedMemory> reply;
    std::unique_ptr<platform::ProcessMutex> mutex;
    platform::ProcessWindowHandle broker = 0;
};
AddinSide* g_addin = nullptr;

bool RoundTripChannel(uint32_t kind, std::size_t size) {
    AddinSide& a = *g_addin;
    if (a.mutex->lock(10s) == platform::LockResult::TimedOut) {
        return false;
    }
    g_request.kind = kind;
    std::memcpy(a.request->data() + KX_RSS_RECORD_OFFSET, &g_request, sizeof g_request);
    const auto result = a.channel->send(a.broker, WM_RSS_REQUEST, 0, 0, 10s);
    std::memcpy(g_out.data(), a.reply->data(), size);
    a.mutex->unlock();
    return result.status == platform::IpcSendStatus::Answered;
}

// Opens the add-in's side of the channel once the child has made the broker's; once.
bool SwitchToChannel() {
    static bool switched = false;
    static bool ok = false;
    if (switched) {
        return ok;
    }
    switched = true;
    uint64_t handle = 0;
    if (::read(g_ready[0], &handle, sizeof handle) != sizeof handle) {
        return false;
    }
    static AddinSide side;
    platform::IpcError error;
    side.channel = platform::IpcWindowChannel::Open(&error);
    side.request = platform::SharedMemory::Open(Name("Rq"), KX_RSS_AREA_SIZE, &error);
    side.reply = platform::SharedMemory::Open(Name("Rp"), KX_RSS_AREA_SIZE, &error);
    side.mutex = platform::ProcessMutex::Open(Name(KX_RSS_MUTEX), &error);
    if (!side.channel || !side.request || !side.reply || !side.mutex) {
        std::fprintf(stderr, "add-in: %s\n", error.text.c_str());
        return false;
    }
    RssChannelHeader header;
    std::memcpy(&header, side.request->data(), sizeof header);
    side.broker = static_cast<platform::ProcessWindowHandle>(header.brokerWindow);
    g_addin = &side;
    // Warm up: connections, page faults of both areas, the broker's handler.
    for (int i = 0; i < 2000; ++i) {
        if (!RoundTripChannel(RSS_REQ_ACCOUNT, kSmallReply) ||
            (i % 10 == 0 && !RoundTripChannel(RSS_REQ_WORKING_ORDERS, kLargeReply))) {
            return false;
        }
    }
    ok = true;
    return ok;
}

void BM_Reference(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        RoundTripReference(size);
    }
}

void BM_Channel(benchmark::State& state) {
    if (!SwitchToChannel()) {
        state.SkipWithError("the channel did not start");
        return;
    }
    const auto size = static_cast<std::size_t>(state.range(0));
    const uint32_t kind = size == kSmallReply ? RSS_REQ_ACCOUNT : RSS_REQ_WORKING_ORDERS;
    for (auto _ : state) {
        if (!RoundTripChannel(kind, size)) {
            state.SkipWithError("a send was not answered");
            return;
        }
    }
}

BENCHMARK(BM_Reference)->Arg(kSmallReply)->Arg(kLargeReply)->MinTime(0.2);
BENCHMARK(BM_Channel)->Arg(kSmallReply)->Arg(kLargeReply)->MinTime(0.2);

// ---- price notices to three add-in windows ----

// A notice client: opens the real-time area, tells its window's handle on standard output and
// copies the price record out on every price notice, until standard input closes.
int RunNoticeClient(const char* runId) {
    QCoreApplication app(g_argc, g_argv);
    platform::QtMessagePump pump;
    platform::IpcError error;
    auto channel = platform::IpcWindowChannel::Open(&error);
    auto real =
        platform::SharedMemory::Open(std::string("Real bench ") + runId, KX_RSS_AREA_SIZE, &error);
    if (!channel || !real) {
        std::fprintf(stderr, "notice client: %s\n", error.text.c_str());
        return 1;
    }
    RssRealPriceRecord record;
    platform::MessageWindow window([&](platform::Message& m) -> platform::MessageResult {
        if (m.message == WM_RSS_NOTICE && m.wParam == RSS_NOTICE_PRICE) {
            std::memcpy(&record, real->data(), sizeof record);
            benchmark::DoNotOptimize(record);
        }
        return 0;
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[16];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            app.quit();
        }
    });
    std::printf("%" PRIu64 "\n", channel->handleOf(window.handle()));
    std::fflush(stdout);
    app.exec();
    return 0;
}

// The broker's UI-thread time for one price notice (the record written into the real-time area
// and sent to three add-in windows in three processes), at 1,000 notices a second.
void MeasureNotices(const char* self) {
    constexpr int kClients = 3;
    constexpr int kNotices = 3000;
    platform::IpcError error;
    auto real = platform::SharedMemory::Create(Name("Real"), KX_RSS_AREA_SIZE, &error);
    if (!real || g_addin == nullptr) {
        std::fprintf(stderr, "notices: %s\n", error.text.c_str());
        return;
    }
    struct Client {
        pid_t pid;
        int input;
        FILE* output;
    };
    std::vector<Client> clients;
    RssNoticeWindows windows(g_addin->channel.get());
    const std::string runId = std::to_string(g_runId);
    for (int i = 0; i < kClients; ++i) {
        int in[2];
        int out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
            return;
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            ::execl(self, self, "--notice-client", runId.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        clients.push_back({pid, in[1], ::fdopen(out[0], "r")});
        unsigned long long handle = 0;
        if (std::fscanf(clients.back().output, "%llu", &handle) == 1) {
            windows.add(static_cast<platform::ProcessWindowHandle>(handle));
        }
    }
    RssRealPriceRecord record{};
    PutRssText(record.currencyPair, "USD/JPY");
    std::vector<double> times;
    times.reserve(kNotices);
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; i < kNotices + 300; ++i) {  // the first 300 warm up
        next += 1ms;
        const auto start = std::chrono::steady_clock::now();
        PutRssText(record.bidPrice, std::to_string(150000 + i % 1000));
        std::memcpy(real->data(), &record, sizeof record);
        const std::size_t reached =
            windows.notify(RSS_NOTICE_PRICE, 1, RssNoticeWindows::Delivery::Send, 1s);
        const auto took = std::chrono::steady_clock::now() - start;
        if (i >= 300) {
            times.push_back(std::chrono::duration<double, std::micro>(took).count());
        }
        if (reached != kClients) {
            std::fprintf(stderr, "notice %d reached %zu of %d windows\n", i, reached, kClients);
            break;
        }
        std::this_thread::sleep_until(next);
    }
    for (auto& client : clients) {
        ::close(client.input);
        ::waitpid(client.pid, nullptr, 0);
        std::fclose(client.output);
    }
    if (times.size() == static_cast<std::size_t>(kNotices)) {
        std::sort(times.begin(), times.end());
        std::printf(
            "price notice to %d add-in windows at 1,000/s: UI-thread time median %.1f us, "
            "99th percentile %.1f us (%.1f%% of the UI thread at the median)\n",
            kClients, times[times.size() / 2], times[times.size() * 99 / 100],
            times[times.size() / 2] / 10.0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--notice-client") == 0) {
        return RunNoticeClient(argv[2]);
    }
    benchmark::Initialize(&argc, argv);
    char folder[] = "/tmp/kx-bench-ipc-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        return 1;
    }
    ::setenv("XDG_RUNTIME_DIR", folder, 1);
    // Both sides' areas are fresh shared mappings; every one is touched in the warm-up.
    auto map = [] {
        return static_cast<unsigned char*>(::mmap(nullptr, KX_RSS_AREA_SIZE, PROT_READ | PROT_WRITE,
                                                  MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    };
    g_refRequest = map();
    g_refReply = map();
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, g_pair) != 0 ||
        ::pipe(g_ready) != 0) {
        return 1;
    }
    g_runId = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        std::_Exit(RunBroker());
    }
    QCoreApplication app(g_argc, g_argv);
    g_request.kind = RSS_REQ_ACCOUNT;
    g_request.seqNo = 1;
    for (int i = 0; i < 2000; ++i) {
        RoundTripReference(kSmallReply);
        if (i % 10 == 0) {
            RoundTripReference(kLargeReply);
        }
    }
    kxbench::Rounds rounds("round trip", "us", 1e6);
    for (const std::size_t size : {kSmallReply, kLargeReply}) {
        const std::string arg = "/" + std::to_string(size);
        rounds.add("channel" + arg, kxbench::Gbench("BM_Channel" + arg));
        rounds.add("reference" + arg, kxbench::Gbench("BM_Reference" + arg));
    }
    rounds.run(7);
    MeasureNotices(argv[0]);
    const Op quit{1, 0};
    ::send(g_pair[0], &quit, sizeof quit, 0);
    if (g_addin != nullptr) {
        g_addin->channel->post(g_addin->broker, platform::kUserMessage, 0, 0);
    } else {
        ::kill(child, SIGTERM);
    }
    ::waitpid(child, nullptr, 0);
    // The mutex's object outlives its users by design; this run's one goes with the folder.
    platform::ProcessMutex::Remove(Name(KX_RSS_MUTEX));
    std::filesystem::remove_all(folder);

    std::printf(
        "channel: the add-in channel; reference: bare SOCK_SEQPACKET + memcpy; /%zu: a "
        "synchronous request of one row, /%zu: a 1,000-order reply\n",
        kSmallReply, kLargeReply);
    rounds.print();
    for (const std::size_t size : {kSmallReply, kLargeReply}) {
        const std::string arg = "/" + std::to_string(size);
        const double ratio = rounds.printRatio("channel" + arg, "reference" + arg);
        std::printf("  goal: at most 2 -> %s\n", ratio <= 2 ? "met" : "NOT met");
    }
    benchmark::Shutdown();
    return 0;
}
