// Throughput and latency of the gateway agent against curl's own parallel transfers.
//
// Both sides send the same 2,000 gateway POSTs (20 request paths, the agent's own request
// bodies and headers) to the same TLS server, 40 in flight. Ours: asyncRequest on the UI thread,
// transfers on the 40-worker pool, each reply decoded and delivered to its reply handler on the
// UI thread; a request counts from its submission to its handler's onReply. curl: one
// `curl --parallel --parallel-max 40` process per batch, writing each transfer's total time.
// Each side is warmed up with one untimed batch; medians of the timed batches give the ratio of
// throughputs. The added latency comes from runs with one request in flight at a time: the
// agent's median submission-to-reply time minus curl's median transfer time.
//
// Environment: KX_BENCH_BASE_URL (https://localhost:<port>), KX_BENCH_CA (the CA file).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/MessageQueue.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/VodavoZeverConfig.h"
#include "tradeagent-api/VodavoZeverContainer.h"
#include "tradeagent-api/VodavoZeverErrorManagerImpl.h"
#include "tradeagent-api/VodavoZeverListener.h"
#include "varenda-tradeagent/CommonGwVodavoZever.h"
#include "varenda-tradeagent/SimpleWindowsThreadPool.h"
#include "wire/MessageConverter.h"

extern char** environ;

namespace {

constexpr int kRequests = 2000;
constexpr int kWorkers = 40;
constexpr int kSequential = 200;  // requests of the latency runs, one at a time
using Clock = std::chrono::steady_clock;

const char* const kPaths[20] = {
    "login/GetAgreementInfo",
    "login/SetAgreement",
    "login/GetAgreementDocumentList",
    "market/GetTickList",
    "market/GetBarDataList",
    "market/GetAllBarDataList",
    "market/GetExBarDataList",
    "order/neworder/NewRelayOrderSingle",
    "order/neworder/NewRelayOrderOco",
    "order/DoAllSettlementOrder",
    "asset/GetWithdrawalLimit",
    "asset/GetCashSummaryList",
    "reference/GetAccountMargin",
    "reference/GetDailyMarginListWithAccountInfo",
    "reference/GetPositionNetInfoList",
    "reference/CheckExceptCommRankUp",
    "reference/GetFxEAcctCommGrpHistList",
    "info/GetCustInformationForAccountId",
    "info/GetCustInformation",
    "account/GetAccountInfo",
};

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

kxl::RefCountedPtr<kxl::VodavoZeverMessage> Request(int i) {
    kxl::RefCountedPtr<kxl::MappedMessage> m(new kxl::MappedMessage());
    m->header().setMessageTypeId(kPaths[i % 20]);
    return kxl::RefCountedPtr<kxl::VodavoZeverMessage>(m.get());
}

struct Batch {
    double seconds = 0;
    int failed = 0;
};

class LatencyHandler : public kxl::AsyncReplyHandler {
public:
    explicit LatencyHandler(std::vector<Clock::time_point>& sent) : sent_(sent) {}
    void onReply(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>&,
                 const kxl::RefCountedPtr<kxl::VodavoZeverMessage>&, void* user) override {
        const auto index = reinterpret_cast<std::uintptr_t>(user);
        latencies.push_back(std::chrono::duration<double>(Clock::now() - sent_[index]).count());
        ++done;
    }
    void onTimeout(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>&, void*) override { fail(); }
    void onCanceled(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>&, void*) override { fail(); }
    void onError(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>&, const kxl::ErrorInfo&,
                 void*) override {
        fail();
    }
    std::vector<double> latencies;
    int done = 0;
    int failed = 0;

private:
    void fail() {
        ++failed;
        ++done;
    }
    std::vector<Clock::time_point>& sent_;
};

// The communication stack as the client builds it.
struct Stack {
    Stack() {
        kxl::CommonGwVodavoZever::initialize();
        pool.initialize(kWorkers);
        kxl::VodavoZeverContainer::instance()->setThreadPool(&pool);
        agent = kxl::RefCountedPtr<kxl::CommonGwVodavoZever>(new kxl::CommonGwVodavoZever());
        agent->setErrorManager(new kxl::VodavoZeverErrorManagerImpl());
        kxl::RefCountedPtr<kxl::VodavoZeverConfig> config(new kxl::VodavoZeverConfig());
        config->setProperty("service-base-url", Env("KX_BENCH_BASE_URL") + "/gw/");
        config->setProperty("cacert-file", Env("KX_BENCH_CA"));
        config->setProperty("messagedef-file",
                            std::string(KX_RESOURCES_DIR) + "/Data/gwmessagedef.txt");
        config->setProperty("request-timeout", "30");
        kxl::ErrorInfo error;
        agent->initialize(config, &error);
        if (error.hasError())
            std::fprintf(stderr, "agent: %s\n", error.toString().c_str());
        agent->asyncStart();
    }

    Batch run() {
        std::vector<Clock::time_point> sent(kRequests);
        LatencyHandler handler(sent);
        const auto start = Clock::now();
        for (int i = 0; i < kRequests; ++i) {
            sent[i] = Clock::now();
            agent->asyncRequest(Request(i), &handler, reinterpret_cast<void*>(std::uintptr_t(i)));
        }
        platform::FilteredLoop loop(platform::MessageQueue::ui(), {agent->getWindow()});
        loop.runUntil([&] { return handler.done == kRequests; }, std::chrono::minutes(2));
        Batch batch;
        batch.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // Let the loaders' last events arrive before the next batch.
        loop.runUntil([&] { return agent->getPendingRequestCount() == 0; },
                      std::chrono::seconds(30));
        batch.failed = handler.failed + (kRequests - handler.done);
        return batch;
    }

    // One request at a time: submission to onReply of each, in seconds.
    std::vector<double> sequential(int count) {
        std::vector<Clock::time_point> sent(count);
        LatencyHandler handler(sent);
        platform::FilteredLoop loop(platform::MessageQueue::ui(), {agent->getWindow()});
        for (int i = 0; i < count; ++i) {
            sent[i] = Clock::now();
            agent->asyncRequest(Request(i), &handler, reinterpret_cast<void*>(std::uintptr_t(i)));
            loop.runUntil([&] { return handler.done == i + 1; }, std::chrono::seconds(30));
        }
        loop.runUntil([&] { return agent->getPendingRequestCount() == 0; },
                      std::chrono::seconds(30));
        return std::move(handler.latencies);
    }

    // The POST body the agent sends for each path.
    std::string body(int i) {
        auto message = Request(i);
        agent->preprocessOutgoingMessage(*message);
        kxl::ErrorInfo error;
        return agent->getMessageConverter()->messageToCommonGwRawRequestData(*message, &error);
    }

    kxl::SimpleWindowsThreadPool pool;
    kxl::RefCountedPtr<kxl::CommonGwVodavoZever> agent;
};

Stack& TheStack() {
    static Stack stack;
    return stack;
}

std::vector<double>& Series(const std::string& name) {
    static std::map<std::string, std::vector<double>> series;
    return series[name];
}

void BM_Agent(benchmark::State& state) {
    if (Env("KX_BENCH_BASE_URL").empty()) {
        state.SkipWithError("KX_BENCH_BASE_URL is not set (use bench/agent/run.sh)");
        return;
    }
    TheStack().run();  // warm-up: connections, allocator, value cache
    int failed = 0;
    for (auto _ : state) {
        Batch b = TheStack().run();
        state.SetIterationTime(b.seconds);
        Series("agent-rate").push_back(kRequests / b.seconds);
        failed += b.failed;
    }
    state.counters["req_per_s"] = benchmark::Counter(kRequests, benchmark::Counter::kIsRate);
    state.counters["failed"] = failed;
}

// A curl config for `count` POSTs over the 20 paths.
std::string MakeCurlConfig(int count) {
    {
        char name[] = "/tmp/kx-bench-agent-curl-XXXXXX";
        const int fd = ::mkstemp(name);
        ::close(fd);
        std::ofstream out(name);
        out << "silent\nno-progress-meter\nhttp1.1\ncacert = \"" << Env("KX_BENCH_CA") << "\"\n"
            << "header = \"Content-Type: application/x-www-form-urlencoded\"\n"
            << "header = \"Cache-Control: no-cache\"\n"
            << "header = \"Connection: Keep-Alive\"\n"
            << "write-out = \"%{time_total}\\n\"\n"
            // Every path's request carries only the common head, so one body serves them all.
            << "data = \"" << TheStack().body(0) << "\"\n";
        for (int i = 0; i < count; ++i) {
            out << "url = \"" << Env("KX_BENCH_BASE_URL") << "/gw/" << kPaths[i % 20]
                << "\"\noutput = \"/dev/null\"\n";
        }
        return std::string(name);
    }
}

const std::string& CurlConfig() {
    static const std::string path = MakeCurlConfig(kRequests);
    return path;
}

const std::string& CurlSequentialConfig() {
    static const std::string path = MakeCurlConfig(kSequential);
    return path;
}

// Runs one curl batch; the transfer times (seconds) go to *times.
bool RunCurl(std::vector<double>* times, bool parallel = true) {
    char outName[] = "/tmp/kx-bench-agent-times-XXXXXX";
    const int outFd = ::mkstemp(outName);
    std::vector<std::string> argv{"/usr/bin/curl", "-K", CurlSequentialConfig()};
    if (parallel)
        argv = {"/usr/bin/curl",          "--parallel", "--parallel-max",
                std::to_string(kWorkers), "-K",         CurlConfig()};
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    pid_t pid = -1;
    const bool spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned)
        ::waitpid(pid, &status, 0);
    ::close(outFd);
    if (times) {
        std::ifstream in(outName);
        for (double t; in >> t;)
            times->push_back(t);
    }
    ::unlink(outName);
    return spawned && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_CurlParallel(benchmark::State& state) {
    if (Env("KX_BENCH_BASE_URL").empty()) {
        state.SkipWithError("KX_BENCH_BASE_URL is not set (use bench/agent/run.sh)");
        return;
    }
    RunCurl(nullptr);  // warm-up
    for (auto _ : state) {
        std::vector<double> times;
        const auto start = Clock::now();
        if (!RunCurl(&times)) {
            state.SkipWithError("curl failed");
            return;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        Series("curl-rate").push_back(kRequests / seconds);
    }
    state.counters["req_per_s"] = benchmark::Counter(kRequests, benchmark::Counter::kIsRate);
}

// Latency without queueing: one request in flight at a time on both sides.
void BM_Latency(benchmark::State& state) {
    if (Env("KX_BENCH_BASE_URL").empty()) {
        state.SkipWithError("KX_BENCH_BASE_URL is not set (use bench/agent/run.sh)");
        return;
    }
    TheStack().sequential(20);
    RunCurl(nullptr, false);
    for (auto _ : state) {
        const auto start = Clock::now();
        Series("agent-latency").push_back(Median(TheStack().sequential(kSequential)));
        std::vector<double> times;
        RunCurl(&times, false);
        Series("curl-latency").push_back(Median(times));
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}

BENCHMARK(BM_Latency)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Agent)->UseManualTime()->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurlParallel)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(7)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double agent = Median(Series("agent-rate"));
    const double curl = Median(Series("curl-rate"));
    if (agent > 0 && curl > 0) {
        const double agentLatency = Median(Series("agent-latency"));
        const double curlLatency = Median(Series("curl-latency"));
        std::printf("median requests/s: agent %.0f, curl %.0f\n", agent, curl);
        std::printf("ratio agent/curl: %.2f (goal: at least 0.80)\n", agent / curl);
        std::printf(
            "median latency, one request at a time: agent %.3f ms, curl %.3f ms, "
            "added by the agent %.3f ms\n",
            agentLatency * 1e3, curlLatency * 1e3, (agentLatency - curlLatency) * 1e3);
    }
    if (!Env("KX_BENCH_BASE_URL").empty())
        ::unlink(CurlConfig().c_str());
    TheStack().pool.shutdown();
    TheStack().agent = nullptr;
    kxl::CommonGwVodavoZever::cleanup();
    return 0;
}
