// 100,000 chart feed notices through the chart service to its listeners, against a Python asyncio
// reader framing the same stream. The writer is shared and may be the slower end, so the rates
// compared are messages per second of the reader's own CPU time (our UI thread; the Python
// process); wall-clock rates are printed as well. One writer thread of this program serves both
// sides on 127.0.0.1: after the client's first 128 bytes it sends "ACP" and the notices in writes
// of 1, 2,
// ..., 50, 1, 2, ... messages, then waits for the client to close.

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/QtMessagePump.h"
#include "tradeagent-api/SimplePropertySet.h"
#include "varenda-tradeagent/DaruChartService.h"

namespace {

constexpr int kNotices = 100000;
constexpr int kMaxPerWrite = 50;
const char* kCode = "QJ0101";

std::string notice(int i) {
    char close[16];
    std::snprintf(close, sizeof close, "%08d", i);
    std::string m = "0152211";
    m += kCode;
    m += "NNNNNN0120240105093000";
    const char* values[] = {"1.00000", "1.10000", "0.90000",  close, "1.00010",
                            "10",      "0.99990", "20",       "",    "1",
                            "100",     "",        "20240105", "1"};
    for (const char* v : values) {
        std::string field(v);
        field.resize(8, ' ');
        m += field;
    }
    m += "    \n";
    return m;
}

// The whole stream after the login, and where each write ends.
struct Stream {
    std::string bytes;
    std::vector<size_t> writeEnds;
};

Stream makeStream() {
    Stream stream;
    stream.bytes.reserve(128 + static_cast<size_t>(kNotices) * 152);
    stream.bytes += "0128ACP" + std::string(120, ' ') + "\n";
    stream.writeEnds.push_back(stream.bytes.size());
    int inWrite = 0;
    int size = 1;
    for (int i = 0; i < kNotices; ++i) {
        stream.bytes += notice(i);
        if (++inWrite == size || i == kNotices - 1) {
            stream.writeEnds.push_back(stream.bytes.size());
            inWrite = 0;
            size = size % kMaxPerWrite + 1;
        }
    }
    return stream;
}

// Accepts one connection per run and plays the stream to it.
class FeedWriter {
public:
    explicit FeedWriter(const Stream& stream) : stream_(stream) {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listen_, 128);
        socklen_t length = sizeof address;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~FeedWriter() {
        stopping_ = true;
        ::shutdown(listen_, SHUT_RDWR);
        ::close(listen_);
        thread_.join();
    }
    int port() const { return port_; }

private:
    void serve() {
        while (!stopping_) {
            const int client = ::accept(listen_, nullptr, nullptr);
            if (client < 0) {
                return;
            }
            const int one = 1;
            ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            char login[128];
            size_t got = 0;
            while (got < sizeof login) {
                const ssize_t n = ::recv(client, login + got, sizeof login - got, 0);
                if (n <= 0) {
                    break;
                }
                got += static_cast<size_t>(n);
            }
            size_t at = 0;
            for (size_t end : stream_.writeEnds) {
                while (at < end) {
                    const ssize_t n =
                        ::send(client, stream_.bytes.data() + at, end - at, MSG_NOSIGNAL);
                    if (n <= 0) {
                        at = stream_.bytes.size();
                        break;
                    }
                    at += static_cast<size_t>(n);
                }
            }
            char drain[4096];
            while (::recv(client, drain, sizeof drain, 0) > 0) {
            }
            ::close(client);
        }
    }

    const Stream& stream_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

class CountingListener : public kxl::ChartNoticeMessageListener {
public:
    void onRealDataReceived(kxl::ChartService*,
                            const kxl::RefCountedPtr<kxl::ChartRealDataRecImpl>&) override {
        ++count;
    }
    void onServerNotice(kxl::ChartService*,
                        const kxl::RefCountedPtr<kxl::VodavoZeverMessage>&) override {}
    int count = 0;
};

const Stream& stream() {
    static const Stream s = makeStream();
    return s;
}
FeedWriter& writer() {
    static FeedWriter w(stream());
    return w;
}

std::vector<double> g_ourRates, g_pythonRates, g_ourWallRates, g_pythonWallRates,
    g_copiedPerMessage;

double threadCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct RunTimes {
    double wall = 0;
    double cpu = 0;
};

// One run of the service: from start() to the last notice at the listener.
RunTimes runService(double* copiedPerMessage) {
    kxl::RefCountedPtr<kxl::SimplePropertySet> properties(new kxl::SimplePropertySet());
    properties->setProperty("chart_real_server", "127.0.0.1");
    properties->setProperty("chart_real_port", std::to_string(writer().port()));
    properties->setProperty("chart_request_timeout", "10");
    kxl::RefCountedPtr<kxl::DaruChartService> service(new kxl::DaruChartService());
    service->setChartProductFilePath(std::string(KX_RESOURCES_DIR) + "/Data/ChartProduct.ini");
    service->initialize(kxl::RefCountedPtr<kxl::PropertySet>(properties.get()));
    CountingListener listener;
    service->addChartNoticeListener(&listener, "211", kCode);
    service->requestRealData(kCode, "01", "", "");  // goes out first: the writer starts on it
    const auto begin = std::chrono::steady_clock::now();
    const double beginCpu = threadCpuSeconds();
    service->start("bench");
    platform::RunEventLoopUntil([&] { return listener.count >= kNotices; },
                                std::chrono::seconds(60));
    RunTimes times;
    times.cpu = threadCpuSeconds() - beginCpu;
    times.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    const auto statistics = service->feedStatistics();
    *copiedPerMessage = static_cast<double>(statistics.bytesCopied) /
                        static_cast<double>(std::max<uint64_t>(1, statistics.messagesDispatched));
    if (listener.count < kNotices) {
        std::fprintf(stderr, "service run incomplete: %d notices\n", listener.count);
    }
    service->stop();
    service->removeAllChartNoticeListeners();
    return times;
}

RunTimes runPython() {
    const std::string command = std::string(KX_PYTHON) + " " + KX_BENCH_DIR + "/python_reader.py " +
                                std::to_string(writer().port()) + " " + std::to_string(kNotices);
    FILE* pipe = ::popen(command.c_str(), "r");
    RunTimes times;
    if (pipe != nullptr) {
        char line[128];
        while (std::fgets(line, sizeof line, pipe) != nullptr) {
            std::sscanf(line, "seconds %lf", &times.wall);
            std::sscanf(line, "cpu %lf", &times.cpu);
        }
        ::pclose(pipe);
    }
    return times;
}

void BM_ChartServiceFeed(benchmark::State& state) {
    double copied = 0;
    runService(&copied);  // warm-up
    for (auto _ : state) {
        const RunTimes times = runService(&copied);
        state.SetIterationTime(times.cpu);
        g_ourRates.push_back(kNotices / times.cpu);
        g_ourWallRates.push_back(kNotices / times.wall);
        g_copiedPerMessage.push_back(copied);
    }
    state.counters["msgs_per_s"] = g_ourRates.back();
    state.counters["copied_B_per_msg"] = copied;
}
BENCHMARK(BM_ChartServiceFeed)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PythonAsyncioReader(benchmark::State& state) {
    runPython();  // warm-up
    for (auto _ : state) {
        const RunTimes times = runPython();
        state.SetIterationTime(times.cpu > 0 ? times.cpu : 1e-9);
        g_pythonRates.push_back(times.cpu > 0 ? kNotices / times.cpu : 0);
        g_pythonWallRates.push_back(times.wall > 0 ? kNotices / times.wall : 0);
    }
    state.counters["msgs_per_s"] = g_pythonRates.back();
}
BENCHMARK(BM_PythonAsyncioReader)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int qtArgc = 1;
    QCoreApplication app(qtArgc, argv);
    platform::QtMessagePump pump;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double ours = median(g_ourRates);
    const double python = median(g_pythonRates);
    std::printf(
        "chart service: %.0f msgs per CPU second (%.0f msgs/s wall), %.2f bytes copied "
        "per message after the read (152 read)\n",
        ours, median(g_ourWallRates), median(g_copiedPerMessage));
    std::printf("python asyncio reader: %.0f msgs per CPU second (%.0f msgs/s wall)\n", python,
                median(g_pythonWallRates));
    if (python > 0) {
        std::printf("ratio (ours / python, CPU): %.2f; wall: %.2f\n", ours / python,
                    median(g_ourWallRates) / median(g_pythonWallRates));
    }
    return 0;
}
