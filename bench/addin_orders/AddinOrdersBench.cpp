// Orders from spreadsheet cells: 100 single-order cells triggered one after another in a headless
// Calc, timed from setting the input cell until the program's request reached the simulated
// broker, against a plain client of the add-in channel sending the same 100 new orders from the
// cells' argument texts to the same program in the same run.
//
// Ours: the program logged in against the simulated broker in this process serves the add-in
// channel; bench/addin_orders/calc_orders.py runs Calc with the extension and the add-in process,
// writes the cells and, at each "go-<i>", has Calc set B<i> to 1 and read A<i> (a script inside
// Calc that stamps CLOCK_MONOTONIC before the set: the driver's own request to Calc over the UNO
// bridge is no part of an entry, and the reference has no such hop), and asks nothing more of
// Calc until it is told "sent-<i>" (the request reached the broker).
// Reference: bench-addin-orders-reference (OrdersReference.cpp: the channel's record layouts and
// the platform's transport, none of the add-in's code), registered on the same channel while the
// add-in process stays connected, stamps CLOCK_MONOTONIC at each "client-go-<i>", turns the
// order's argument texts into the order block and sends request kind 2 with it.
// Both sides end at the same point: a thread of this process watching the broker's request
// record (gateway.jsonl) stamps each new-order request as it appears. The program sends one
// request of a path per 600 ms: both sides are given their next go only 650 ms after the last
// request was recorded, so no request waits for the pacing. Both sides' requests must reach the
// broker with the same order fields (checked), every one of them. Every process runs on one
// processor.
//
// Prints the medians of both sides, their ratio against the goal and the load average. Goal: the
// Calc cell at most 2x the plain client. The Calc side also does what the client has no part
// in (Calc's calculation of the cell, the extension's call to the add-in process, the add-in's
// order checks); the share of Calc's set, calculation and read is printed beside it.

#include "AddinCalcDriver.h"
#include "ProgramBrokerFixture.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "KXBizManager/addin/CCommManager.h"
#include "SameCpu.h"
#include "app/KXMainApp.h"
#include "frame/MainFrame.h"
#include "kxtest/TestApp.h"
#include "platform/core/QtMessagePump.h"

extern char** environ;

namespace {

constexpr int kOrders = 100;
constexpr const char* kNewOrderPath = "order/neworder/NewOrderSingle";
// Past the program's pacing of one request of a path per 600 ms.
constexpr auto kPacingGap = std::chrono::milliseconds(650);
// Ours at most this many times the plain client.
constexpr double kGoal = 2.0;

using Clock = std::chrono::steady_clock;

// The price text of order i, as calc_orders.py writes it.
std::string Price(int i) {
    char text[16];
    std::snprintf(text, sizeof text, "%.3f", 4 + i / 1000.0);
    return text;
}

// Stamps each new-order request line as the broker appends it to its record: woken by the
// file's change (inotify), so that it neither lags the append nor takes the processor from the
// processes it times.
class RequestWatch {
public:
    explicit RequestWatch(std::string path)
        : path_(std::move(path)),
          notify_(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)),
          watch_(notify_ >= 0 ? ::inotify_add_watch(notify_, path_.c_str(), IN_MODIFY) : -1),
          thread_([this] { run(); }) {}
    ~RequestWatch() {
        stop_ = true;
        thread_.join();
        if (notify_ >= 0) {
            ::close(notify_);
        }
    }
    // Whether the record is watched (else nothing is stamped).
    bool watching() const { return watch_ >= 0; }
    std::size_t count() {
        std::lock_guard lock(mutex_);
        return seen_.size();
    }
    // The stamp and the line of request n (0-based).
    std::pair<Clock::time_point, std::string> at(std::size_t n) {
        std::lock_guard lock(mutex_);
        return seen_.at(n);
    }

private:
    void run() {
        std::string pending;
        off_t offset = 0;
        while (!stop_ && watch_ >= 0) {
            // A bounded wait, so that the end of the run is seen; every change wakes it at once.
            pollfd changed{notify_, POLLIN, 0};
            if (::poll(&changed, 1, 50) > 0) {
                char events[4096];
                while (::read(notify_, events, sizeof events) > 0) {
                }
            }
            struct stat info {};
            if (::stat(path_.c_str(), &info) == 0 && info.st_size > offset) {
                std::ifstream in(path_, std::ios::binary);
                in.seekg(offset);
                std::string chunk(static_cast<std::size_t>(info.st_size - offset), '\0');
                in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
                chunk.resize(static_cast<std::size_t>(in.gcount()));
                offset += static_cast<off_t>(chunk.size());
                const auto now = Clock::now();
                pending += chunk;
                for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                    const std::string line = pending.substr(0, end);
                    pending.erase(0, end + 1);
                    if (line.find("\"ev\": \"request\"") != std::string::npos &&
                        line.find(std::string("\"type\": \"") + kNewOrderPath + "\"") !=
                            std::string::npos) {
                        std::lock_guard lock(mutex_);
                        seen_.emplace_back(now, line);
                    }
                }
            }
        }
    }

    std::string path_;
    std::mutex mutex_;
    std::vector<std::pair<Clock::time_point, std::string>> seen_;
    std::atomic<bool> stop_{false};
    int notify_ = -1;
    int watch_ = -1;
    std::thread thread_;
};

// The reference client run on the orders file, its output in a file; killed if still running at
// the end.
class Client {
public:
    Client(const std::string& orders, const std::string& talk, const std::string& folder)
        : output_(folder + "/client.txt") {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output_.c_str(), O_WRONLY | O_CREAT, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::string program = KX_ORDERS_REFERENCE, ordersFile = orders, talkFolder = talk;
        char* argv[] = {program.data(), ordersFile.data(), talkFolder.data(), nullptr};
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Client() {
        if (pid_ > 0 && !ended()) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool ended() { return ended_ = ended_ || ::waitpid(pid_, nullptr, WNOHANG) == pid_; }
    std::string output() const { return addintest::ReadAll(output_); }

private:
    std::string output_;
    pid_t pid_ = -1;
    bool ended_ = false;
};

// The order a request line carries: its body (the head holds the request's own serial number
// and time).
std::string OrderFields(const std::string& line) {
    const std::size_t body = line.find("\"body\": ");
    return body == std::string::npos ? line : line.substr(body);
}

double MedianMs(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

class AddinOrdersBench : public programtest::ProgramBrokerTest {
protected:
    // Before the fixture starts the program's threads and the simulated broker: every thread and
    // process started from here on shares the one processor.
    static void SetUpTestSuite() { cpu_ = kxbench::KeepOnCurrentCpu(); }
    static inline int cpu_ = -1;
};

TEST_F(AddinOrdersBench, CellsAgainstClient) {
    const int cpu = cpu_;
    TestProgram program;
    ASSERT_NO_FATAL_FAILURE(StartProgram(program));

    addintest::CalcDriver driver(
        KX_BENCH_DIR "/calc_orders.py", KX_RSS_OXT, KX_RSS_PROCESS, KX_SOFFICE,
        {"--orders", std::to_string(kOrders), "--calc-dir", KX_RSS_CALC_DRIVERS});
    ASSERT_TRUE(driver.started());
    ASSERT_TRUE(kxtest::PumpUntil([&] { return driver.said("open"); }, 240000)) << driver.output();
    ASSERT_FALSE(driver.ended()) << driver.output();
    CommManager();
    std::ofstream(driver.talk().file("broker")) << "up\n";
    ASSERT_TRUE(kxtest::PumpUntil([&] { return driver.said("ready"); }, 300000)) << driver.output();
    ASSERT_FALSE(driver.ended()) << driver.output();

    RequestWatch watch(app_.file("gateway.jsonl"));
    ASSERT_TRUE(watch.watching()) << "the broker's record cannot be watched";
    // While an order is timed the program waits in its event loop as it does in use, asleep
    // until its channel or a timer wakes it (kxtest::PumpUntil keeps the thread busy, which takes
    // a processor from the processes being timed).
    const auto wait = [](const std::function<bool()>& done, int ms) {
        return platform::RunEventLoopUntil(done, std::chrono::milliseconds(ms));
    };
    // One side's orders: go-file i given, then its request recorded (told to the side by the file
    // sent-i when it names one) and the side done with it, then the pacing gap from that request
    // on. The index of each side's first request.
    const auto side = [&](const std::string& go, const std::string& told,
                          const std::function<bool(int)>& done,
                          const std::function<std::string()>& output) {
        const std::size_t first = watch.count();
        for (int i = 1; i <= kOrders; ++i) {
            std::ofstream(driver.talk().file(go + std::to_string(i))) << "\n";
            const bool arrived =
                wait([&] { return watch.count() >= first + static_cast<std::size_t>(i); }, 60000);
            if (arrived && !told.empty()) {
                std::ofstream(driver.talk().file(told + std::to_string(i))) << "\n";
            }
            const bool sent = arrived && wait([&] { return done(i); }, 60000);
            if (!sent) {
                // The driver says what its add-in process did before it gives up.
                kxtest::PumpUntil([&] { return driver.ended(); }, 40000);
            }
            EXPECT_TRUE(sent) << go << i << " not sent\n"
                              << output() << ::testing::PrintToString(user_.seen);
            if (!sent) {
                return first;
            }
            const auto recorded = watch.at(first + i - 1).first;
            wait([&] { return Clock::now() >= recorded + kPacingGap; }, 5000);
        }
        return first;
    };
    const std::size_t calcFirst = side(
        "go-", "sent-", [&](int i) { return static_cast<int>(driver.lines("done ").size()) >= i; },
        [&] { return driver.output(); });
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(watch.count(), calcFirst + kOrders) << "more orders than the cells sent";

    // The reference's orders: the cells' arguments as texts, one order a line.
    kxtest::TempDir clientFolder;
    {
        std::ofstream orders(clientFolder.file("orders.txt"));
        for (int i = 1; i <= kOrders; ++i) {
            orders << "TRY/JPY\t買\t新規\t指値\t" << Price(i) << "\t当日\t1\n";
        }
    }
    Client client(clientFolder.file("orders.txt"), driver.talk().path(), clientFolder.path());
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] { return client.output().find("READY") != std::string::npos; }, 30000))
        << client.output();
    const std::size_t clientFirst = side(
        "client-go-", "",
        [&](int i) {
            return static_cast<int>(addintest::LinesStarting(client.output(), "SENT ").size()) >= i;
        },
        [&] { return client.output(); });
    ASSERT_FALSE(HasFailure());
    kxtest::PumpUntil([&] { return client.ended(); }, 10000);
    std::ofstream(driver.talk().file("finish")) << "\n";
    ASSERT_TRUE(kxtest::PumpUntil([&] { return driver.ended(); }, 60000)) << driver.output();
    EXPECT_TRUE(driver.passed()) << driver.output();

    // The stamps of both sides, matched to their requests in order.
    const auto calcSets = driver.lines("set ");
    const auto clientStamps = addintest::LinesStarting(client.output(), "STAMP ns=");
    ASSERT_EQ(calcSets.size(), static_cast<std::size_t>(kOrders)) << driver.output();
    ASSERT_EQ(clientStamps.size(), static_cast<std::size_t>(kOrders)) << client.output();
    const auto reads = driver.lines("read ");
    ASSERT_EQ(reads.size(), static_cast<std::size_t>(kOrders)) << driver.output();
    std::vector<double> calcMs, clientMs, readMs;
    for (int i = 0; i < kOrders; ++i) {
        const auto [calcAt, calcLine] = watch.at(calcFirst + i);
        const auto [clientAt, clientLine] = watch.at(clientFirst + i);
        EXPECT_EQ(OrderFields(calcLine), OrderFields(clientLine)) << "order " << i + 1;
        const long long calcSet = std::stoll(calcSets[i].substr(calcSets[i].rfind(' ') + 1));
        const long long clientSet = std::stoll(clientStamps[i].substr(9));
        const auto ns = [](Clock::time_point at) {
            return static_cast<long long>(
                std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch())
                    .count());
        };
        calcMs.push_back((ns(calcAt) - calcSet) / 1e6);
        readMs.push_back((std::stoll(reads[i].substr(reads[i].rfind(' ') + 1)) - calcSet) / 1e6);
        clientMs.push_back((ns(clientAt) - clientSet) / 1e6);
    }
    const double calcMedian = MedianMs(calcMs);
    const double clientMedian = MedianMs(clientMs);
    std::printf(
        "add-in orders: %d single-order cells in Calc against a plain channel client's %d "
        "kind-2 requests, to the request at the broker\n",
        kOrders, kOrders);
    std::printf("  Calc cell, median:        %8.2f ms (min %.2f, max %.2f)\n", calcMedian,
                *std::min_element(calcMs.begin(), calcMs.end()),
                *std::max_element(calcMs.begin(), calcMs.end()));
    std::printf("  plain client, median:     %8.2f ms (min %.2f, max %.2f)\n", clientMedian,
                *std::min_element(clientMs.begin(), clientMs.end()),
                *std::max_element(clientMs.begin(), clientMs.end()));
    std::printf("  of which Calc's cell set, calculated and read back, median: %8.2f ms\n",
                MedianMs(readMs));
    const double ratio = calcMedian / clientMedian;
    std::printf("  ratio of medians Calc cell/plain client: %.2f  goal <= %.1f: %s\n", ratio, kGoal,
                ratio <= kGoal ? "met" : "NOT met");
    std::printf("  every process on %s; load average %s",
                cpu >= 0 ? ("processor " + std::to_string(cpu)).c_str() : "any processor",
                addintest::ReadAll("/proc/loadavg").c_str());
    const auto boxes = driver.lines("boxes ");
    std::printf("  add-in process's %s\n  program's dialogs: %s\n",
                boxes.empty() ? "boxes: ?" : boxes.front().c_str(),
                ::testing::PrintToString(user_.seen).c_str());

    EndProgram(program);
}

}  // namespace
