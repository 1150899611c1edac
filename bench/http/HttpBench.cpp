// Throughput of the transfer layer against libcurl's own parallel transfers.
//
// Both sides send the same form POSTs (60 paths, the gateway's headers and a 120-byte
// body) to the same TLS server with 40 transfers in flight. Ours: 40 pool workers run the
// loaders, every event comes back through the UI queue and is delivered on this (UI) thread.
// The reference: bench-curl-peer, libcurl's multi interface (the engine of `curl --parallel`)
// in one process started once for the whole run. Both keep their connections between rounds
// (the transfer layer's pooled handles, the peer's connection cache); a second pair of sides
// opens a fresh connection for every request on both (fresh handles; FRESH_CONNECT and
// FORBID_REUSE), 2,000 and 400 requests a round. The sides run interleaved round by round after one
// untimed warm-up round each; CPU is the whole process's (getrusage) on both sides.
//
// Environment: KX_BENCH_BASE_URL (https://localhost:<port>), KX_BENCH_CA (the CA file).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CurlPeer.h"
#include "Rounds.h"
#include "platform/core/MessageWindow.h"
#include "tradeagent-api/InetClientInfo.h"
#include "tradeagent-api/VodavoZeverContainer.h"
#include "transfer/AsyncUrlLoaderImpl.h"
#include "varenda-tradeagent/SimpleWindowsThreadPool.h"

namespace {

constexpr int kRequests = 2000;
constexpr int kFreshRequests = 400;  // per round on fresh connections, a TLS handshake each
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
    double cpuSeconds = 0;  // the whole process's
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

    BatchResult run(bool pooled, int requests) {
        CountingListener listener;
        uiTime = Clock::duration::zero();
        const std::string base = Env("KX_BENCH_BASE_URL");
        const double cpu = kxbench::ProcessCpuSeconds();
        const auto start = Clock::now();
        for (int i = 0; i < requests; ++i) {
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
        loop.runUntil([&] { return listener.destroyed == requests; }, std::chrono::minutes(2));
        BatchResult result;
        result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        result.cpuSeconds = kxbench::ProcessCpuSeconds() - cpu;
        result.uiSeconds = std::chrono::duration<double>(uiTime).count();
        result.failed = requests - listener.finished;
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

// The figures of every round, by side: CPU per request and failures beside the wall times.
struct Tally {
    std::vector<double> cpuPerRequest;
    int failed = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (Env("KX_BENCH_BASE_URL").empty()) {
        std::fprintf(stderr, "KX_BENCH_BASE_URL is not set (use bench/http/run.sh)\n");
        return 1;
    }
    kxbench::CurlPeer peer(KX_CURL_PEER, Env("KX_BENCH_CA"), Body(),
                           {"Content-Type: application/x-www-form-urlencoded",
                            "Cache-Control: no-cache", "Connection: Keep-Alive"});
    if (!peer.started()) {
        std::fprintf(stderr, "could not start %s\n", KX_CURL_PEER);
        return 1;
    }
    for (int i = 0; i < kPaths; ++i)
        peer.addUrl(Env("KX_BENCH_BASE_URL") + PathOf(i));

    Tally tally[4];
    const auto ours = [&](bool pooled, Tally& t) {
        return [&, pooled] {
            const int requests = pooled ? kRequests : kFreshRequests;
            const BatchResult r = Layer().run(pooled, requests);
            t.cpuPerRequest.push_back(r.cpuSeconds / requests);
            t.failed += r.failed;
            return r.seconds / requests;
        };
    };
    const auto curl = [&](bool fresh, Tally& t) {
        return [&, fresh] {
            const int requests = fresh ? kFreshRequests : kRequests;
            const kxbench::CurlPeer::Round r = peer.run(kWorkers, requests, fresh);
            t.cpuPerRequest.push_back(r.cpuSeconds / requests);
            t.failed += r.failed;
            return r.seconds / requests;
        };
    };
    kxbench::Rounds rounds(
        "wall time per request, 40 in flight (2,000 a round on kept connections, 400 on fresh)",
        "us", 1e6);
    rounds.add("ours", ours(true, tally[0]));
    rounds.add("curl", curl(false, tally[1]));
    rounds.add("ours-fresh", ours(false, tally[2]));
    rounds.add("curl-fresh", curl(true, tally[3]));
    rounds.run(7);

    std::printf(
        "curl: libcurl's multi interface (as curl --parallel) in one process kept for the run\n"
        "connections: \"ours\" and \"curl\" keep theirs between rounds (40 each, reused); "
        "\"-fresh\" sides open a new one for every request\n");
    rounds.print();
    rounds.printRatio("ours", "curl", "(time; below 1 = ours faster)");
    rounds.printRatio("ours-fresh", "curl-fresh", "(time; below 1 = ours faster)");
    std::printf("whole-process CPU per request:\n");
    const char* names[] = {"ours", "curl", "ours-fresh", "curl-fresh"};
    for (int i = 0; i < 4; ++i)
        kxbench::Rounds::PrintSpread(names[i], kxbench::SpreadOf(tally[i].cpuPerRequest), 1e6, "us",
                                     10);
    std::printf(
        "median requests/s: ours %.0f, curl %.0f (fresh connections: ours %.0f, curl %.0f)\n",
        1 / rounds.median("ours"), 1 / rounds.median("curl"), 1 / rounds.median("ours-fresh"),
        1 / rounds.median("curl-fresh"));
    std::printf("failed requests: ours %d, curl %d, ours-fresh %d, curl-fresh %d\n",
                tally[0].failed, tally[1].failed, tally[2].failed, tally[3].failed);
    // The pool's workers end before the process does.
    Layer().pool.shutdown();
    return 0;
}
