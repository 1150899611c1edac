// 100,000 chart feed notices through the chart service to its listeners, against a Python asyncio
// reader framing the same stream. The writer is shared and may be the slower end, so the figures
// compared are the reader's CPU time per message, counted for the whole reading process on both
// sides: this process less the writer's thread (the service's socket thread, the UI thread and
// every other), and the Python process; wall-clock times are printed as well. One writer thread
// of this program serves both sides on 127.0.0.1: after the client's first 128 bytes it sends
// "ACP" and the notices in writes of 1, 2, ..., 50, 1, 2, ... messages, then waits for the client
// to close. The sides run interleaved round by round after a warm-up round of each.

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "Rounds.h"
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
    // The CPU time of the writer's thread, in seconds.
    double cpuSeconds() {
        clockid_t clock{};
        timespec now{};
        if (::pthread_getcpuclockid(thread_.native_handle(), &clock) != 0 ||
            ::clock_gettime(clock, &now) != 0) {
            return 0;
        }
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    }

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

// The CPU time of this whole process less the writer's thread, in seconds.
double readerCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 -
           writer().cpuSeconds();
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
    const double beginCpu = readerCpuSeconds();
    service->start("bench");
    platform::RunEventLoopUntil([&] { return listener.count >= kNotices; },
                                std::chrono::seconds(60));
    RunTimes times;
    times.cpu = readerCpuSeconds() - beginCpu;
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

}  // namespace

int main(int argc, char** argv) {
    int qtArgc = 1;
    QCoreApplication app(qtArgc, argv);
    platform::QtMessagePump pump;
    std::vector<double> ourWall, pythonWall, copiedPerMessage;
    kxbench::Rounds rounds("reader CPU time per message (whole process)", "ns", 1e9);
    rounds.add("chart service", [&] {
        double copied = 0;
        const RunTimes times = runService(&copied);
        ourWall.push_back(times.wall / kNotices);
        copiedPerMessage.push_back(copied);
        return times.cpu / kNotices;
    });
    rounds.add("python asyncio reader", [&] {
        const RunTimes times = runPython();
        pythonWall.push_back(times.wall / kNotices);
        return times.cpu / kNotices;
    });
    rounds.run(5);
    rounds.print();
    std::printf("wall time per message:\n");
    kxbench::Rounds::PrintSpread("chart service", kxbench::SpreadOf(ourWall), 1e9, "ns", 21);
    kxbench::Rounds::PrintSpread("python asyncio reader", kxbench::SpreadOf(pythonWall), 1e9, "ns",
                                 21);
    std::printf("bytes the service copies per message after the read (152 read): %.2f\n",
                kxbench::SpreadOf(copiedPerMessage).median);
    std::printf("messages per CPU second, medians: chart service %.0f, python %.0f\n",
                1 / rounds.median("chart service"), 1 / rounds.median("python asyncio reader"));
    rounds.printRatio("python asyncio reader", "chart service", "(CPU; above 1 = ours faster)");
    const double wallRatio =
        kxbench::SpreadOf(pythonWall).median / kxbench::SpreadOf(ourWall).median;
    std::printf("  ratio of wall-time medians python/ours: %.2f\n", wallRatio);
    return 0;
}
