// Throughput of the transfer layer against curl's own parallel transfers.
//
// Both sides send the same 2,000 form POSTs (60 paths, the gateway's headers and a 120-byte
// body) to the same TLS server with 40 transfers in flight. Ours: 40 pool workers run the
// loaders, every event comes back through the UI queue and is delivered on this (UI) thread.
// curl: one `curl --parallel --parallel-max 40` process per batch. Each side is warmed up with
// one untimed batch; the medians of the timed batches give the ratio.
//
// Environment: KX_BENCH_BASE_URL (https://localhost:<port>), KX_BENCH_CA (the CA file).

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/core/MessageWindow.h"
#include "tradeagent-api/InetClientInfo.h"
#include "tradeagent-api/VodavoZeverContainer.h"
#include "transfer/AsyncUrlLoaderImpl.h"
#include "varenda-tradeagent/SimpleWindowsThreadPool.h"

extern char** environ;

namespace {

constexpr int kRequests = 2000;
constexpr int kPaths = 60;
constexpr int kWorkers = 40;
using Clock = std::chrono::steady_clock;

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string PathOf(int i) {
    return "/fx/bench/path" + std::to_string(i % kPaths);
}

const std::string& Body() {
    static const std::string body = "requestParameter=" + std::string(103, 'x');
    return body;
}

class CountingListener : public kxl::AsyncUrlStreamingListener {
public:
    void onUrlDataReceived(kxl::AsyncUrlLoader*, const std::string&, const char*,
                           std::size_t size) override {
        bytes += size;
    }
    void onUrlLoadingFinished(kxl::AsyncUrlLoader*, const std::string&) override { ++finished; }
    void onUrlLoadingFailed(kxl::AsyncUrlLoader*, const std::string&,
                            const kxl::ErrorInfo*) override {
        ++failed;
    }
    void onUrlLoadingCanceled(kxl::AsyncUrlLoader*, const std::string&) override {}
    void onUrlLoaderDestroyed(kxl::AsyncUrlLoader*, const std::string&) override { ++destroyed; }

    int finished = 0;
    int failed = 0;
    int destroyed = 0;
    std::size_t bytes = 0;
};

struct BatchResult {
    double seconds = 0;
    double uiSeconds = 0;
    int failed = 0;
};

// The process's transfer set-up, as the agent makes it.
struct TransferLayer {
    TransferLayer()
        : window([this](platform::Message& m) {
              const auto start = Clock::now();
              kxl::AsyncUrlLoaderImpl::handleUrlLoadingMessage(m);
              uiTime += Clock::now() - start;
              return 0;
          }) {
        kxl::AsyncUrlLoaderImpl::initializeProcessState();
        pool.initialize(kWorkers);
        kxl::VodavoZeverContainer::instance()->setThreadPool(&pool);
        kxl::AsyncUrlLoaderImpl::setUrlLoadingEventWindow(window.handle());
        info.setCertFile(Env("KX_BENCH_CA"));
    }

    BatchResult run(bool pooled) {
        CountingListener listener;
        uiTime = Clock::duration::zero();
        const std::string base = Env("KX_BENCH_BASE_URL");
        const auto start = Clock::now();
        for (int i = 0; i < kRequests; ++i) {
            auto* loader = new kxl::AsyncUrlLoaderImpl(&info);
            loader->setMethod("POST");
            loader->setHeader("Content-Type", "application/x-www-form-urlencoded");
            loader->setHeader("Cache-Control", "no-cache");
            loader->setHeader("Connection", "Keep-Alive");
            loader->setPostData(Body().data(), Body().size());
            loader->setUsePooledHandle(pooled);
            loader->asyncLoad(base + PathOf(i), &listener);
        }
        platform::FilteredLoop loop(platform::MessageQueue::ui(), {window.handle()});
        loop.runUntil([&] { return listener.destroyed == kRequests; }, std::chrono::minutes(2));
        BatchResult result;
        result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        result.uiSeconds = std::chrono::duration<double>(uiTime).count();
        result.failed = kRequests - listener.finished;
        return result;
    }

    kxl::SimpleWindowsThreadPool pool;
    platform::MessageWindow window;
    kxl::InetClientInfo info;
    Clock::duration uiTime{};
};

TransferLayer& Layer() {
    static TransferLayer layer;
    return layer;
}

std::vector<double>& Rates(const std::string& side) {
    static std::map<std::string, std::vector<double>> rates;
    return rates[side];
}

void BM_TransferLayer(benchmark::State& state, bool pooled) {
    if (Env("KX_BENCH_BASE_URL").empty()) {
        state.SkipWithError("KX_BENCH_BASE_URL is not set (use bench/http/run.sh)");
        return;
    }
    Layer().run(pooled);  // warm-up: connections, TLS sessions, allocator
    double ui = 0;
    int failed = 0;
    for (auto _ : state) {
        const BatchResult r = Layer().run(pooled);
        state.SetIterationTime(r.seconds);
        Rates(pooled ? "ours" : "ours-fresh").push_back(kRequests / r.seconds);
        ui = r.uiSeconds;
        failed += r.failed;
    }
    state.counters["req_per_s"] = benchmark::Counter(kRequests, benchmark::Counter::kIsRate);
    state.counters["ui_us_per_result"] = ui * 1e6 / kRequests;
    state.counters["failed"] = failed;
}

std::string CurlConfig() {
    static const std::string path = [] {
        char name[] = "/tmp/kx-bench-curl-XXXXXX";
        const int fd = ::mkstemp(name);
        ::close(fd);
        std::ofstream out(name);
        out << "silent\nno-progress-meter\nhttp1.1\ncacert = \"" << Env("KX_BENCH_CA") << "\"\n"
            << "data = \"" << Body() << "\"\n"
            << "header = \"Content-Type: application/x-www-form-urlencoded\"\n"
            << "header = \"Cache-Control: no-cache\"\n"
            << "header = \"Connection: Keep-Alive\"\n";
        for (int i = 0; i < kRequests; ++i) {
            out << "url = \"" << Env("KX_BENCH_BASE_URL") << PathOf(i) << "\"\n"
                << "output = \"/dev/null\"\n";
        }
        return std::string(name);
    }();
    return path;
}

bool RunCurl() {
    std::vector<std::string> argv{"/usr/bin/curl",          "--parallel", "--parallel-max",
                                  std::to_string(kWorkers), "-K",         CurlConfig()};
    std::vector<char*> args;
    for (auto& a : argv) {
        args.push_back(a.data());
    }
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_CurlParallel(benchmark::State& state) {
    if (Env("KX_BENCH_BASE_URL").empty()) {
        state.SkipWithError("KX_BENCH_BASE_URL is not set (use bench/http/run.sh)");
        return;
    }
    RunCurl();  // warm-up
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!RunCurl()) {
            state.SkipWithError("curl failed");
            return;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        Rates("curl").push_back(kRequests / seconds);
    }
    state.counters["req_per_s"] = benchmark::Counter(kRequests, benchmark::Counter::kIsRate);
}

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

BENCHMARK_CAPTURE(BM_TransferLayer, pooled_handles, true)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(7)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TransferLayer, fresh_handles, false)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);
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
    const double ours = Median(Rates("ours"));
    const double fresh = Median(Rates("ours-fresh"));
    const double curl = Median(Rates("curl"));
    if (curl > 0) {
        std::printf("median requests/s: ours %.0f (fresh handles per request %.0f), curl %.0f\n",
                    ours, fresh, curl);
        std::printf("ratio ours/curl: %.2f (fresh handles: %.2f)\n", ours / curl, fresh / curl);
    }
    if (!CurlConfig().empty() && !Env("KX_BENCH_BASE_URL").empty()) {
        ::unlink(CurlConfig().c_str());
    }
    // The pool's workers end before the process does.
    Layer().pool.shutdown();
    return 0;
}
