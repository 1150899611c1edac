// Throughput, latency and processor time per request of the gateway agent against libcurl's own
// parallel transfers.
//
// Both sides send the same 2,000 gateway POSTs (20 request paths, the agent's own request
// bodies and headers) to the same TLS server, 40 in flight. Ours: asyncRequest on the UI thread,
// transfers on the 40-worker pool, each reply decoded and delivered to its reply handler on the
// UI thread. The reference: bench-curl-peer, libcurl's multi interface (the engine of
// `curl --parallel`) in one process started once for the whole run, with the transfer layer's
// TLS settings (the peer and its name verified against the same CA file). Both keep their
// connections between rounds: the peer's connection cache never shrinks below the widest round,
// and the connections each round opens are printed. The sides run interleaved round by round
// after one untimed warm-up round each; CPU and context switches are the whole process's
// (getrusage) on both sides. The added latency comes from rounds with one request in flight at a
// time: the agent's median submission-to-reply time against the peer's median transfer time.
//
// This process and the peer, which inherits it, are kept on the processor the benchmark starts
// on (see SameCpu.h): the agent's 40 workers then cannot buy throughput with processors the peer
// does not use, and both sides' processor time is counted at the same speed. The figure that
// compares the work is the processor time per request (goal: the agent at most 1.1 times curl's);
// throughput is printed beside it. curl is handed the POST body and discards each reply, where the
// agent makes the body from the request message and decodes each reply (percent decoding, parsing
// into a message): both are timed on their own, with the same messages and reply, and the ratio is
// printed with and without them; the goal is judged without them, the like-for-like work. The UI
// thread's share is printed too, and the workers' alone against curl.
//
// Environment: KX_BENCH_BASE_URL (https://localhost:<port>), KX_BENCH_CA (the CA file),
// KX_BENCH_REPLY (the body the server answers every request with).
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CurlPeer.h"
#include "Rounds.h"
#include "SameCpu.h"
#include "platform/core/MessageQueue.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/VodavoZeverConfig.h"
#include "tradeagent-api/VodavoZeverContainer.h"
#include "tradeagent-api/VodavoZeverErrorManagerImpl.h"
#include "tradeagent-api/VodavoZeverListener.h"
#include "transfer/ReplyTextDecoder.h"
#include "varenda-tradeagent/CommonGwVodavoZever.h"
#include "varenda-tradeagent/SimpleWindowsThreadPool.h"
#include "varenda-tradeagent/VarendaVuzadiFxConstants.h"
#include "wire/MessageConverter.h"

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

long ProcessContextSwitches() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw + usage.ru_nivcsw;
}

double ThreadCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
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
    double cpuSeconds = 0;     // the whole process's
    double uiCpuSeconds = 0;   // this (the UI) thread's
    long contextSwitches = 0;  // the whole process's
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
        const double cpu = kxbench::ProcessCpuSeconds();
        const double uiCpu = ThreadCpuSeconds();
        const long switches = ProcessContextSwitches();
        const auto start = Clock::now();
        for (int i = 0; i < kRequests; ++i) {
            sent[i] = Clock::now();
            agent->asyncRequest(Request(i), &handler, reinterpret_cast<void*>(std::uintptr_t(i)));
        }
        platform::FilteredLoop loop(platform::MessageQueue::ui(), {agent->getWindow()});
        loop.runUntil([&] { return handler.done == kRequests; }, std::chrono::minutes(2));
        Batch batch;
        batch.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        batch.cpuSeconds = kxbench::ProcessCpuSeconds() - cpu;
        batch.uiCpuSeconds = ThreadCpuSeconds() - uiCpu;
        batch.contextSwitches = ProcessContextSwitches() - switches;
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

    // The UI thread's processor time per reply of decoding `reply` as the request operation does:
    // percent decoding of the text after the prefix, then parsing it into the reply message.
    double decodeSeconds(const std::string& reply) {
        const std::string& prefix = kxl::VarendaVuzadiFxConstants::RESPONSE_PREFIX;
        if (reply.compare(0, prefix.size(), prefix) != 0)
            return 0;
        const std::size_t limit = reply.size() * 2;
        int parsed = 0;
        const double start = ThreadCpuSeconds();
        for (int i = 0; i < kRequests; ++i) {
            kxl::ReplyTextDecoder text;
            text.append(reply.data() + prefix.size(), reply.size() - prefix.size(), limit);
            kxl::ErrorInfo error;
            if (!text.finish(&error))
                continue;
            const auto message = agent->getMessageConverter()->parseCommonGwRawMessage(
                kPaths[i % 20], text.data(), static_cast<unsigned>(text.size()), &error);
            parsed += message && !error.hasError() ? 1 : 0;
        }
        const double seconds = ThreadCpuSeconds() - start;
        return parsed == kRequests ? seconds / kRequests : 0;
    }

    // The UI thread's processor time per request of making the POST body from the request
    // message as asyncRequest does (the common head stamped on, the message converted), which
    // curl is handed ready-made.
    double encodeSeconds() {
        std::size_t bytes = 0;
        const double start = ThreadCpuSeconds();
        for (int i = 0; i < kRequests; ++i) {
            auto message = Request(i);
            agent->preprocessOutgoingMessage(*message);
            kxl::ErrorInfo error;
            bytes += agent->getMessageConverter()
                         ->messageToCommonGwRawRequestData(*message, &error)
                         .size();
        }
        const double seconds = ThreadCpuSeconds() - start;
        return bytes != 0 ? seconds / kRequests : 0;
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

struct Tally {
    std::vector<double> cpuPerRequest;
    std::vector<double> uiCpuPerRequest;
    std::vector<double> switchesPerRequest;
    long connects = 0;  // in the timed rounds
    int rounds = 0;     // the first is the untimed warm-up
    int failed = 0;
    // Keeps a round's figures, except the warm-up's.
    void keep(double cpu, double switches, double uiCpu = 0) {
        if (rounds++ == 0)
            return;
        cpuPerRequest.push_back(cpu);
        uiCpuPerRequest.push_back(uiCpu);
        switchesPerRequest.push_back(switches);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (Env("KX_BENCH_BASE_URL").empty()) {
        std::fprintf(stderr, "KX_BENCH_BASE_URL is not set (use bench/agent/run.sh)\n");
        return 1;
    }
    // Both sides on one processor; the peer, started after this, inherits it.
    const int cpu = kxbench::KeepOnCurrentCpu();
    // Every path's request carries only the common head, so one body serves them all.
    kxbench::CurlPeer peer(KX_CURL_PEER, Env("KX_BENCH_CA"), TheStack().body(0),
                           {"Content-Type: application/x-www-form-urlencoded",
                            "Cache-Control: no-cache", "Connection: Keep-Alive"});
    if (!peer.started()) {
        std::fprintf(stderr, "could not start %s\n", KX_CURL_PEER);
        return 1;
    }
    for (const char* path : kPaths)
        peer.addUrl(Env("KX_BENCH_BASE_URL") + "/gw/" + path);

    Tally agent;
    Tally curl;
    kxbench::Rounds rounds(
        "per request: wall time of 2,000 with 40 in flight (throughput) and "
        "median latency of 200 one at a time",
        "us", 1e6);
    rounds.add("agent", [&] {
        const Batch b = TheStack().run();
        agent.keep(b.cpuSeconds / kRequests, static_cast<double>(b.contextSwitches) / kRequests,
                   b.uiCpuSeconds / kRequests);
        agent.failed += b.failed;
        return b.seconds / kRequests;
    });
    rounds.add("curl", [&] {
        const kxbench::CurlPeer::Round r = peer.run(kWorkers, kRequests, false);
        curl.keep(r.cpuSeconds / kRequests, static_cast<double>(r.contextSwitches) / kRequests);
        curl.connects += curl.rounds > 1 ? r.connects : 0;
        curl.failed += r.failed;
        return r.seconds / kRequests;
    });
    rounds.add("agent-latency", [&] { return Median(TheStack().sequential(kSequential)); });
    rounds.add("curl-latency", [&] {
        const kxbench::CurlPeer::Round r = peer.run(1, kSequential, false);
        curl.failed += r.failed;
        curl.connects += curl.rounds > 1 ? r.connects : 0;
        return r.medianTransfer;
    });
    rounds.run(7);
    std::vector<double> decode;
    std::vector<double> encode;
    for (int i = 0; i < 7; ++i) {
        decode.push_back(TheStack().decodeSeconds(Env("KX_BENCH_REPLY")));
        encode.push_back(TheStack().encodeSeconds());
    }

    std::printf(
        "curl: libcurl's multi interface (as curl --parallel) in one process kept for the run,\n"
        "  TLS as the transfer layer's (at least 1.2, same cipher list, peer verified)\n"
        "connections: both sides keep theirs between rounds (reused); curl opened %ld in its\n"
        "  timed rounds (the agent opens its 40 once, in the warm-up)\n",
        curl.connects);
    if (cpu >= 0)
        std::printf("both sides run on processor %d\n", cpu);
    else
        std::printf("both sides run where the system puts them (could not keep to one)\n");
    rounds.print();
    const double time = rounds.printRatio("agent", "curl", "(time per request)");
    std::printf("  throughput agent/curl: %.2f (goal: at least 0.80) -> %s\n", 1 / time,
                1 / time >= 0.8 ? "met" : "NOT met");
    std::printf("  median latency added by the agent: %.3f ms\n",
                (rounds.median("agent-latency") - rounds.median("curl-latency")) * 1e3);
    std::printf("whole-process CPU per request (throughput rounds):\n");
    kxbench::Rounds::PrintSpread("agent", kxbench::SpreadOf(agent.cpuPerRequest), 1e6, "us", 5);
    kxbench::Rounds::PrintSpread("curl", kxbench::SpreadOf(curl.cpuPerRequest), 1e6, "us", 5);
    const double curlCpu = kxbench::SpreadOf(curl.cpuPerRequest).median;
    const double agentCpu = kxbench::SpreadOf(agent.cpuPerRequest).median;
    const double uiCpu = kxbench::SpreadOf(agent.uiCpuPerRequest).median;
    const double decodeCpu = Median(decode);
    const double encodeCpu = Median(encode);
    const auto ratio = [&](double ours) { return curlCpu > 0 ? ours / curlCpu : 0; };
    const double likeRatio = ratio(agentCpu - encodeCpu - decodeCpu);
    std::printf(
        "  of the agent's: UI thread %.3f us (submitting, time-out timers, delivery, the\n"
        "  message work below), workers %.3f us\n",
        uiCpu * 1e6, (agentCpu - uiCpu) * 1e6);
    std::printf(
        "  the agent's message work, which curl does not do: the POST body made from the\n"
        "  request message %.3f us, the reply decoded into a message %.3f us\n",
        encodeCpu * 1e6, decodeCpu * 1e6);
    std::printf("  ratio of medians agent/curl, everything: %.3f\n", ratio(agentCpu));
    std::printf("  ratio of medians agent/curl, the reply's decode taken out: %.3f\n",
                ratio(agentCpu - decodeCpu));
    std::printf(
        "  ratio of medians agent/curl, like for like (body given, reply not decoded): "
        "%.3f (goal: at most 1.1) -> %s\n",
        likeRatio, likeRatio > 0 && likeRatio <= 1.1 ? "met" : "NOT met");
    std::printf("  ratio of medians agent's workers/curl (the transfers alone): %.3f\n",
                ratio(agentCpu - uiCpu));
    std::printf(
        "context switches per request (throughput rounds, whole process): agent %.2f, "
        "curl %.2f\n",
        kxbench::SpreadOf(agent.switchesPerRequest).median,
        kxbench::SpreadOf(curl.switchesPerRequest).median);
    std::printf("failed requests: agent %d, curl %d\n", agent.failed, curl.failed);
    TheStack().pool.shutdown();
    TheStack().agent = nullptr;
    kxl::CommonGwVodavoZever::cleanup();
    return 0;
}
