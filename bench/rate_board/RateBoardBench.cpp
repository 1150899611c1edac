// One "price" notice, as the push layer hands it to the client agent, fanned out on the UI
// thread to everything that shows live prices on a busy desktop:
//   - a rate board in its one-row grid with 40 products (cells, change, tick arrow and its timer);
//   - 10 rate panels (the real panel library, as the board hosts them), one pair each;
//   - the rate server, which updates its items and advises 10 connected clients of the changed
//     items (each client advises bid, ask and both amounts of all 40 pairs and is drained by its
//     own thread).
// The reference is the same agent dispatching the same notice to a handler that does nothing,
// plus the same advise bytes (what the server sends for the notice) handed over to a thread that
// writes them to 10 local sockets drained by another thread, as the rate server's writer thread
// does. Both run in one process, interleaved round by round (ours, the
// reference, ours, ...); min, median and max of each side and the ratio of the medians are
// printed, and a second pass times every notice alone for the 50th and 99th percentiles. Painting
// is not in those figures: the board's window is not shown there, so repaints stay requests.
// The UI-time goal is checked on the last pass, which shows the board and the panels: the UI
// thread's CPU share and its paints while nothing arrives and while 14 pairs tick twice a second;
// each notice timed together with the paint it causes; and, with notices arriving at that pace
// over all 40 pairs (so every row's tick arrow is cleared by its timer before the row ticks
// again), the UI thread's busy time from one notice to the next: the notice, its paints and the
// timer work it causes. The percentiles are also given in the UI thread's CPU time, which the
// waits of a loaded machine (the goal holds at load average 2 or less) do not lengthen, and the
// slowest 1% of those samples are set beside the middle ones with the paints, repaints, timers
// and wakes of the thread they held, and their busy time split into the notice's own handling,
// the window repaints and the rest (timers, posted calls); the pass's CPU time is split into
// the program's and the kernel's, with the context switches and page faults per notice. Beside
// them, one row of the board repainted alone, straight after the last and after 35 ms asleep, shows
// what cold caches cost this machine on the same paint.

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <clocale>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "KXBizManager/kit/BoardHostedPanel.h"
#include "KXBizManager/kit/PriceFeed.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXCommonLib/screens/ScreenLoader.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "Rounds.h"
#include "Scr3001Form.h"
#include "dde/CKXDDEServer.h"
#include "kxtest/FakeMasterData.h"
#include "kxtest/TestVodavoZever.h"
#include "platform/core/AppPath.h"
#include "platform/core/QtMessagePump.h"
#include "platform/dde/DdeClient.h"
#include "platform/ui/PaintTracking.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/MappedRecordData.h"

// Under callgrind (--instr-atstart=no) only the paced pass over all pairs is counted; elsewhere
// the requests do nothing.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

namespace {

using namespace std::chrono_literals;
using MessagePtr = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;
using Clock = std::chrono::steady_clock;

constexpr int kPairs = 40;
constexpr int kPanels = 10;
constexpr int kClients = 10;
constexpr int kNotices = 4000;

std::string PairName(int i) {
    static const char* const kBase[] = {"USD", "EUR", "GBP", "AUD", "NZD",
                                        "CAD", "CHF", "ZAR", "TRY", "MXN"};
    static const char* const kQuote[] = {"JPY", "USD", "CHF", "SEK"};
    return std::string(kBase[i % 10]) + "/" + kQuote[i / 10];
}

class NullHandler : public kxl::VodavoZeverNoticeMessageHandler {
public:
    void onNoticeMessage(const MessagePtr& notice) override { seen += notice ? 1 : 0; }
    long seen = 0;
};

// The board with its latest-price requests kept here instead of sent.
class BenchBoard : public Scr3001Form {
public:
    kxl::RefCountedPtr<kxl::AsyncRequestOperation> asyncRequest(const MessagePtr& message,
                                                                kxl::AsyncReplyHandler*, void*,
                                                                bool) override {
        requests.push_back(message);
        return nullptr;
    }
    std::vector<MessagePtr> requests;
};

MessagePtr LatestPrices() {
    kxl::RefCountedPtr<kxl::MappedMessage> reply(new kxl::MappedMessage());
    reply->header().setMessageTypeId("price/GetLatestPrice");
    reply->header().setFieldValue("status", std::string("OK"));
    kxl::RefCountedPtr<kxl::ListDataImpl> list(new kxl::ListDataImpl("priceList"));
    for (int i = 0; i < kPairs; ++i) {
        kxl::RefCountedPtr<kxl::MappedRecordData> r(new kxl::MappedRecordData());
        r->setFieldValue("productId", "SPOT_" + PairName(i));
        r->setFieldValue("bidStreamingPrice", std::string("150.000"));
        r->setFieldValue("askStreamingPrice", std::string("150.003"));
        r->setFieldValue("tradePrice", std::string("150.000"));
        list->addElement(r.get());
    }
    reply->setFieldValue("priceList", list);
    return MessagePtr(reply.get());
}

// The notices cycle through the pairs with prices moving by one pip each time.
std::vector<MessagePtr> Notices() {
    std::vector<MessagePtr> notices;
    for (int n = 0; n < kNotices; ++n) {
        kxl::RefCountedPtr<kxl::MappedMessage> m(new kxl::MappedMessage());
        m->header().setMessageKind(kxl::MESSAGE_NOTICE);
        m->header().setMessageTypeId("price");
        m->setFieldValue("symbolCode", PairName(n % kPairs));
        char bid[32], ask[32], amount[32];
        std::snprintf(bid, sizeof bid, "%.3f", 150.0 + (n % 97) * 0.001);
        std::snprintf(ask, sizeof ask, "%.3f", 150.003 + (n % 89) * 0.001);
        std::snprintf(amount, sizeof amount, "%d,000,000.00", 1 + n % 9);
        m->setFieldValue("bidPrice", std::string(bid));
        m->setFieldValue("askPrice", std::string(ask));
        m->setFieldValue("bidAmount", std::string(amount));
        m->setFieldValue("askAmount", std::string(amount));
        notices.emplace_back(m.get());
    }
    return notices;
}

// Reads whatever arrives on the sockets until told to stop.
// The reference's writer: each notice's advise bytes handed over under a lock and written to the
// sockets by a thread of its own, as the rate server's writer thread writes what the UI thread
// hands it.
class HandOverWriter {
public:
    explicit HandOverWriter(std::vector<int> fds) : fds_(std::move(fds)) {
        thread_ = std::thread([this] { run(); });
    }
    ~HandOverWriter() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        ready_.notify_one();
        thread_.join();
    }
    void handOver(const std::string* bytes) {
        bool wake = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(bytes);
            wake = queue_.size() == 1;
        }
        if (wake) {
            ready_.notify_one();
        }
    }
    long sent() const { return sent_.load(); }

private:
    void run() {
        std::vector<const std::string*> batch;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                ready_.wait(lock, [this] { return stop_ || !queue_.empty(); });
                if (queue_.empty()) {
                    return;
                }
                batch.swap(queue_);
            }
            for (const int fd : fds_) {
                for (const std::string* bytes : batch) {
                    sent_ += ::send(fd, bytes->data(), bytes->size(), MSG_NOSIGNAL);
                }
            }
            batch.clear();
        }
    }
    std::vector<int> fds_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<const std::string*> queue_;
    bool stop_ = false;
    std::atomic<long> sent_{0};
    std::thread thread_;
};

class Drain {
public:
    explicit Drain(std::vector<int> fds) : fds_(std::move(fds)), thread_([this] { Run(); }) {}
    ~Drain() {
        stop_ = true;
        thread_.join();
    }

private:
    void Run() {
        char buffer[65536];
        while (!stop_) {
            bool any = false;
            for (int fd : fds_) {
                while (::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
                    any = true;
                }
            }
            if (!any) {
                std::this_thread::sleep_for(200us);
            }
        }
    }
    std::vector<int> fds_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

struct Fixture {
    Fixture() {
        const std::vector<MessagePtr> all = Notices();
        notices = all;
        for (int i = 0; i < kPairs; ++i) {
            master.Add(PairName(i), PairName(i).find("JPY") != std::string::npos ? 3 : 5, 10000);
        }
        // The rate board: display 1, every row priced once, the pairs subscribed.
        host.resize(1200, 1000);
        board.CreateForm(&host);
        board.OnInitialUpdate();
        board.LoadScreenData(runtime + "/Scr3001.ini", "DATA");
        board.onReply(LatestPrices(), board.requests.front(), nullptr);
        // The agent hands each notice to the process's price feed, which the board, the panels
        // and the rate server take their ticks from.
        AttachPriceFeed(agent);
        // The rate panels, from the real panel library.
        for (int i = 0; i < kPanels; ++i) {
            ScreenLoadResult made = loader.CreateScreen("Scr2006.dll", &panelHost, "");
            if (!made.ok()) {
                std::fprintf(stderr, "%s\n", made.UserMessage().c_str());
                std::exit(1);
            }
            auto* panelOf =
                made.library->library().function<BoardHostedPanelFunction>(kBoardHostedPanelExport);
            BoardHostedPanel* panel = panelOf(made.screen.form());
            panel->SetBoardHosted(1);
            panel->Form()->OnInitialUpdate();
            panel->SetSkipPriceRequest(1);
            panel->Form()->OnSelchangeCodeCombo(PairName(i));
            // Side by side, as a person lays them out: shown, each paints only itself.
            QWidget* form = panel->Form();
            form->move((i % 5) * form->width(), (i / 5) * form->height());
            panelSize = form->size();
            panels.push_back(std::move(made.screen));
        }
        panelHost.resize(panelSize.width() * 5, panelSize.height() * 2);
        // The rate server with its advising clients.
        if (!server.Start()) {
            std::fprintf(stderr, "rate server: %s\n", server.GetLastError().c_str());
            std::exit(1);
        }
        std::atomic<int> ready{0};
        for (int c = 0; c < kClients; ++c) {
            clients.emplace_back([this, &ready] {
                platform::dde::DdeClient client;
                if (!client.connect("VarendaDDESvr", "Rate", 10s).ok()) {
                    std::fprintf(stderr, "client could not connect\n");
                    std::exit(1);
                }
                for (int i = 0; i < kPairs; ++i) {
                    for (const char* item : {"bidPrice", "askPrice", "bidAmount", "askAmount"}) {
                        client.adviseStart(PairName(i) + "." + item, 10s);
                    }
                }
                ++ready;
                while (!stopClients) {
                    if (client.nextAdvise(20ms)) {
                        ++advisesReceived;
                    }
                }
                client.close();
            });
        }
        const auto deadline = Clock::now() + 30s;
        while (ready < kClients && Clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        if (ready < kClients) {
            std::fprintf(stderr, "the rate server clients did not get ready\n");
            std::exit(1);
        }
        // The reference's sockets and the advise bytes of every notice.
        std::vector<int> far;
        for (int c = 0; c < kClients; ++c) {
            int pair[2];
            ::socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
            near.push_back(pair[0]);
            far.push_back(pair[1]);
        }
        drain = std::make_unique<Drain>(far);
        writer = std::make_unique<HandOverWriter>(near);
        for (const MessagePtr& notice : notices) {
            adviseBytes.push_back(server.AdviseBytesForNotice(*notice));
        }
    }
    ~Fixture() {
        stopClients = true;
        for (std::thread& t : clients) {
            // The server keeps serving while the clients close.
            while (t.joinable()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                t.join();
            }
        }
        server.Stop();
        writer.reset();
        drain.reset();
        for (int fd : near) {
            ::close(fd);
        }
    }

    // Our side: the notice through the agent to the board, the panels and the rate server.
    void Ours(std::size_t i) {
        const MessagePtr& notice = notices[i % notices.size()];
        agent.fireNoticeMessage("price", PairName(static_cast<int>(i % kPairs)), notice);
    }
    // The reference: the agent to a handler that does nothing, and the advise bytes handed to
    // a writer thread.
    void Reference(std::size_t i) {
        const std::size_t k = i % notices.size();
        referenceAgent.fireNoticeMessage("price", "reference", notices[k]);
        writer->handOver(&adviseBytes[k]);
    }

    // The rate server's socket and the board's settings: in the run's own runtime folder.
    std::string runtime = std::getenv("XDG_RUNTIME_DIR");
    kxtest::FakeMasterData master;
    kxtest::TestVodavoZever agent;
    kxtest::TestVodavoZever referenceAgent;  // the feed is not attached to it
    std::vector<MessagePtr> notices;
    QWidget host;
    QWidget panelHost;
    QSize panelSize;
    BenchBoard board;
    ScreenLoader loader{std::string(KX_DIST_DIR) + "/Screen"};
    std::vector<LoadedScreen> panels;
    CKXDDEServer server;
    std::vector<std::thread> clients;
    std::atomic<bool> stopClients{false};
    std::atomic<long> advisesReceived{0};
    std::vector<int> near;
    std::unique_ptr<Drain> drain;
    std::unique_ptr<HandOverWriter> writer;
    std::vector<std::string> adviseBytes;
    NullHandler nothing;
};

Fixture* g_fixture = nullptr;

// A runtime folder of this run's own (the rate server's socket, Qt's runtime files), removed at
// the end.
struct RuntimeFolder {
    RuntimeFolder() {
        char pattern[] = "/tmp/kx-rate-board-bench-XXXXXX";
        path = ::mkdtemp(pattern);
        ::setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
    }
    ~RuntimeFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

// One round of a side: `steps` notices timed together; the timers and posted messages they
// leave (tick arrows) are served after the timed part. Seconds per notice.
template <class Step>
std::function<double()> NoticeRound(int steps, Step step) {
    auto next = std::make_shared<std::size_t>(0);
    return [steps, step, next] {
        const auto start = Clock::now();
        for (int i = 0; i < steps; ++i) {
            step((*next)++);
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        QCoreApplication::processEvents();
        return seconds / steps;
    };
}

double CpuSeconds(clockid_t clock) {
    timespec t{};
    ::clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The 50th and 99th percentiles of samples in microseconds.
struct Percentile {
    double p50 = 0;
    double p99 = 0;
};

Percentile PercentileOf(std::vector<double> us) {
    if (us.empty()) {
        return {};
    }
    std::sort(us.begin(), us.end());
    return {us[us.size() / 2], us[us.size() * 99 / 100]};
}

// The time of every notice alone, after a warm-up: by the wall clock and in the UI thread's CPU
// time (what the notice cost the thread, without the waits a loaded machine adds).
struct NoticeTimes {
    Percentile wall;
    Percentile cpu;
    // With a paint count given: the paints made inside the timed samples, and those held for a
    // later frame and made outside them (between the samples and after the last), not timed.
    long timedPaints = 0;
    long heldPaints = 0;
};

template <class Step>
NoticeTimes Percentiles(Step step, const long* paints = nullptr) {
    for (std::size_t i = 0; i < 1000; ++i) {
        step(i);
    }
    std::vector<double> wall;
    std::vector<double> cpu;
    wall.reserve(kNotices * 2);
    cpu.reserve(kNotices * 2);
    long timedPaints = 0;
    const long before = paints ? *paints : 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(kNotices) * 2; ++i) {
        const long paintsBefore = paints ? *paints : 0;
        const double cpuStart = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const auto start = Clock::now();
        step(i);
        wall.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        cpu.push_back((CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpuStart) * 1e6);
        timedPaints += paints ? *paints - paintsBefore : 0;
        if (i % 200 == 199) {
            QCoreApplication::processEvents();  // outside the timed notice
        }
    }
    NoticeTimes times{PercentileOf(std::move(wall)), PercentileOf(std::move(cpu))};
    if (paints != nullptr) {
        // The frames still held back when the last sample ended.
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
        times.timedPaints = timedPaints;
        times.heldPaints = *paints - before - timedPaints;
    }
    return times;
}

// The application, timing every event it delivers from the event loop (not those delivered
// within another's handling): the UI thread's busy time.
class TimingApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        if (depth_++ > 0) {
            const bool handled = QApplication::notify(receiver, event);
            --depth_;
            return handled;
        }
        if (event->type() == QEvent::Timer) {
            ++timerEvents;
        } else if (event->type() == QEvent::UpdateRequest) {
            ++updateRequests;
        }
        const auto start = Clock::now();
        if (start - lastEnd_ > kWakeGap) {
            ++wakes;
        }
        const bool handled = QApplication::notify(receiver, event);
        lastEnd_ = Clock::now();
        busy += lastEnd_ - start;
        if (event->type() == QEvent::UpdateRequest) {
            repaintBusy += lastEnd_ - start;
        }
        --depth_;
        return handled;
    }
    // Events further apart than this were delivered in separate wakes of the thread.
    static constexpr auto kWakeGap = std::chrono::milliseconds(1);
    Clock::duration busy{};
    Clock::duration repaintBusy{};  // the part of busy spent in window repaints
    long wakes = 0;                 // times the thread woke for an event after a wait
    long timerEvents = 0;           // timer events delivered from the loop (timers that fired)
    long updateRequests = 0;        // window repaints the loop delivered

private:
    int depth_ = 0;
    Clock::time_point lastEnd_{};
};

TimingApplication* g_app = nullptr;

// Counts the paint events of every widget of the process, and of the grids' cell areas and the
// buttons (the rate panels' price buttons among them) apart.
class PaintCounter : public QObject {
public:
    long paints = 0;
    long gridPaints = 0;
    long buttonPaints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The program's paint tracker hands every paint event on again inside its paint scope;
        // only that delivery, which paints, is counted.
        if (event->type() == QEvent::Paint && platform::ui::IsPainting()) {
            ++paints;
            if (qobject_cast<QAbstractButton*>(watched)) {
                ++buttonPaints;
            } else if (watched->parent() && qobject_cast<QAbstractScrollArea*>(watched->parent())) {
                ++gridPaints;
            }
        }
        return false;
    }
};

// One sample of the paced pass: the UI thread's CPU time and its busy time in event handlers from
// one notice to the next, with the paints, window repaints and timers that fell in between.
struct NoticeSpan {
    double cpuUs = 0;
    double busyUs = 0;
    long paints = 0;
    long updates = 0;
    long timers = 0;
    long wakes = 0;
    double noticeUs = 0;   // the notice's own handling
    double repaintUs = 0;  // the window repaints
};

// The slowest 1% of the samples by CPU time beside the median ones (the middle 10%), on average:
// their CPU and busy time and what they held, so a tail from more work (a paint, a timer or a
// wake more: each wake finds cold caches) is told from a tail of the same work done slower.
void PrintTail(std::vector<NoticeSpan> spans) {
    if (spans.size() < 100) {
        return;
    }
    std::sort(spans.begin(), spans.end(),
              [](const NoticeSpan& a, const NoticeSpan& b) { return a.cpuUs < b.cpuUs; });
    const auto mean = [](auto first, auto last) {
        NoticeSpan sum;
        double n = 0;
        for (auto it = first; it != last; ++it, ++n) {
            sum.cpuUs += it->cpuUs;
            sum.busyUs += it->busyUs;
            sum.paints += it->paints;
            sum.updates += it->updates;
            sum.timers += it->timers;
            sum.wakes += it->wakes;
            sum.noticeUs += it->noticeUs;
            sum.repaintUs += it->repaintUs;
        }
        return std::array<double, 8>{sum.cpuUs / n,    sum.busyUs / n,   sum.paints / n,
                                     sum.updates / n,  sum.timers / n,   sum.wakes / n,
                                     sum.noticeUs / n, sum.repaintUs / n};
    };
    const std::size_t n = spans.size();
    const auto tail = mean(spans.begin() + static_cast<std::ptrdiff_t>(n * 99 / 100), spans.end());
    const auto middle = mean(spans.begin() + static_cast<std::ptrdiff_t>(n * 45 / 100),
                             spans.begin() + static_cast<std::ptrdiff_t>(n * 55 / 100));
    for (const auto& [name, m] : {std::pair{"slowest 1%", tail}, std::pair{"middle 10%", middle}}) {
        std::printf(
            "    %-10s by CPU time: CPU %.1f us, busy %.1f us (the notice %.1f us, window repaints "
            "%.1f us, the rest %.1f us), %.1f paints in %.1f window repaints, %.1f timers, %.1f "
            "wakes\n",
            name, m[0], m[1], m[6], m[7], m[1] - m[6] - m[7], m[2], m[3], m[4], m[5]);
    }
}

// The same paint, warm and after the thread has slept: one row of the board's grid marked and
// repainted at once (no notice, the row's texts already drawn), 100 times straight and 100 times
// after 35 ms asleep, the gap between two notices of the paced pass. What the second costs over
// the first is the machine's: the caches and the core the thread finds when it wakes. Medians in
// microseconds.
struct WarmAndCold {
    double warm = 0;
    double afterSleep = 0;
};

WarmAndCold RowRepaintWarmAndCold(CKXGrid& grid) {
    QWidget* viewport = grid.viewport();
    const auto median = [&](std::chrono::milliseconds sleep) {
        std::vector<double> us;
        for (int i = 0; i < 100; ++i) {
            const platform::ui::Rect cell = grid.cellRect(1 + i % kPairs, 1);
            viewport->update(0, cell.top, viewport->width(), cell.height());
            std::this_thread::sleep_for(sleep);
            const auto start = Clock::now();
            QCoreApplication::sendPostedEvents(viewport->window(), QEvent::UpdateRequest);
            us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
        return PercentileOf(std::move(us)).p50;
    };
    return {median(0ms), median(35ms)};
}

struct CpuShare {
    double uiThread = 0;  // share of one core
    double process = 0;   // the clients' and the drain's threads too
    long paints = 0;
};

// Runs the event loop for the duration, with tick called every interval when given, and measures
// the CPU it took.
CpuShare RunAndMeasure(std::chrono::milliseconds duration, PaintCounter& counter,
                       std::chrono::milliseconds interval = 0ms,
                       const std::function<void()>& tick = {}) {
    QEventLoop loop;
    QTimer ticks;
    if (tick) {
        QObject::connect(&ticks, &QTimer::timeout, tick);
        ticks.start(static_cast<int>(interval.count()));
    }
    QTimer::singleShot(static_cast<int>(duration.count()), &loop, &QEventLoop::quit);
    const long paintsBefore = counter.paints;
    const double ui = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const double process = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const auto wall = Clock::now();
    loop.exec();
    const double seconds = std::chrono::duration<double>(Clock::now() - wall).count();
    CpuShare share;
    share.uiThread = (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - ui) / seconds;
    share.process = (CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process) / seconds;
    share.paints = counter.paints - paintsBefore;
    return share;
}

// The board and the panels shown and painted: idle CPU, CPU at the demo's pace, and each notice
// timed with the paint it causes.
void ShownPass() {
    constexpr int kDemoPairs = 14;
    constexpr auto kDemoInterval = 1000ms / (kDemoPairs * 2);
    Fixture& f = *g_fixture;
    PaintCounter counter;
    qApp->installEventFilter(&counter);
    f.host.show();
    f.panelHost.show();
    const auto exposed = [](QWidget& w) {
        return w.windowHandle() && w.windowHandle()->isExposed();
    };
    const auto deadline = Clock::now() + 10s;
    while (!(exposed(f.host) && exposed(f.panelHost)) && Clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    RunAndMeasure(1000ms, counter);  // the first paints and the tick arrows' timers settle
    // The probe's paints are not the pass's: they are left out of the counts.
    qApp->removeEventFilter(&counter);
    const WarmAndCold rowRepaint = RowRepaintWarmAndCold(*f.board.OneRowGrid());
    qApp->installEventFilter(&counter);
    const CpuShare idle = RunAndMeasure(3000ms, counter);
    std::size_t n = 0;
    const CpuShare paced = RunAndMeasure(3000ms, counter, kDemoInterval, [&] {
        f.Ours((n % kDemoPairs) + kPairs * (n / kDemoPairs));
        ++n;
    });
    const NoticeTimes painted = Percentiles(
        [](std::size_t i) {
            g_fixture->Ours(i);
            QCoreApplication::processEvents();  // the repaint of its frame, when one is due
        },
        &counter.paints);
    // The demo's pace over all 40 pairs: each row ticks every 1.4 s, after its tick arrow's 1 s
    // timer has fired. Each sample is the UI thread's busy time from one notice's delivery to the
    // next's: that notice, its paints and whatever timers fall in between. The first 2 s, before
    // the first arrows' timers fire, are not counted.
    // Beside it, the UI thread's CPU time over the same span (the event loop's own waking
    // included), which the waits of a loaded machine do not lengthen; its waking and polling do
    // cost more on a loaded machine. With each sample, what fell in it: the paints, the window
    // repaints and the timers that fired, so the slowest samples can be told apart from the
    // usual ones.
    std::vector<double> busyUs;
    std::vector<double> cpuUs;
    std::vector<NoticeSpan> spans;
    Clock::duration lastBusy{};
    double lastCpu = 0;
    long lastPaints = 0;
    long lastUpdates = 0;
    long lastTimers = 0;
    long lastWakes = 0;
    Clock::duration lastRepaint{};
    double lastNoticeUs = 0;
    std::size_t m = 0;
    constexpr std::size_t kUncounted = 2 * kDemoPairs * 2;
    rusage usageBefore{};
    ::getrusage(RUSAGE_THREAD, &usageBefore);
    const CpuShare allPairs = RunAndMeasure(12000ms, counter, kDemoInterval, [&] {
        const Clock::duration now = g_app->busy;
        const double cpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        if (m == kUncounted + 1) {
            CALLGRIND_ZERO_STATS;
            CALLGRIND_START_INSTRUMENTATION;
        }
        if (m > kUncounted) {
            const double busy = std::chrono::duration<double, std::micro>(now - lastBusy).count();
            busyUs.push_back(busy);
            cpuUs.push_back((cpu - lastCpu) * 1e6);
            spans.push_back(
                {cpuUs.back(), busy, counter.paints - lastPaints,
                 g_app->updateRequests - lastUpdates, g_app->timerEvents - lastTimers,
                 g_app->wakes - lastWakes, lastNoticeUs,
                 std::chrono::duration<double, std::micro>(g_app->repaintBusy - lastRepaint)
                     .count()});
        }
        lastRepaint = g_app->repaintBusy;
        lastBusy = now;
        lastCpu = cpu;
        lastPaints = counter.paints;
        lastUpdates = g_app->updateRequests;
        lastTimers = g_app->timerEvents;
        lastWakes = g_app->wakes;
        const auto noticeStart = Clock::now();
        f.Ours(m++);
        lastNoticeUs =
            std::chrono::duration<double, std::micro>(Clock::now() - noticeStart).count();
    });
    CALLGRIND_STOP_INSTRUMENTATION;
    CALLGRIND_DUMP_STATS_AT("paced pass over all pairs");
    rusage usageAfter{};
    ::getrusage(RUSAGE_THREAD, &usageAfter);
    const auto micros = [](const timeval& t) { return t.tv_sec * 1e6 + t.tv_usec; };
    const double userUs = micros(usageAfter.ru_utime) - micros(usageBefore.ru_utime);
    const double kernelUs = micros(usageAfter.ru_stime) - micros(usageBefore.ru_stime);
    const long switches = (usageAfter.ru_nvcsw - usageBefore.ru_nvcsw) +
                          (usageAfter.ru_nivcsw - usageBefore.ru_nivcsw);
    const long faults = (usageAfter.ru_minflt - usageBefore.ru_minflt);
    const Percentile cpuPerNotice = PercentileOf(cpuUs);
    const kxbench::Spread busySpread = kxbench::SpreadOf(busyUs);
    std::sort(busyUs.begin(), busyUs.end());
    const double busyP99 = busyUs.empty() ? 0 : busyUs[busyUs.size() * 99 / 100];
    qApp->removeEventFilter(&counter);
    std::printf("\nshown and painted:\n");
    std::printf(
        "  paints over the whole pass: %ld (grid cell areas %ld, buttons %ld, other widgets and "
        "the windows beneath %ld)\n",
        counter.paints, counter.gridPaints, counter.buttonPaints,
        counter.paints - counter.gridPaints - counter.buttonPaints);
    std::printf(
        "  idle, nothing arriving:   UI thread %.1f%% of a core (process %.1f%%), %ld "
        "paints in 3 s\n",
        idle.uiThread * 100, idle.process * 100, idle.paints);
    std::printf(
        "  %d pairs at 2 ticks/s:    UI thread %.1f%% of a core (process %.1f%%), %ld "
        "paints in 3 s\n",
        kDemoPairs, paced.uiThread * 100, paced.process * 100, paced.paints);
    std::printf(
        "  each notice with its paint: p50 %.1f us, p99 %.1f us (UI thread CPU time: p50 %.1f "
        "us, p99 %.1f us)\n",
        painted.wall.p50, painted.wall.p99, painted.cpu.p50, painted.cpu.p99);
    std::printf(
        "    its %d notices made %ld paints inside the timed samples; %ld paints held for a later "
        "frame were made outside them and are not in these figures (the busy time per notice "
        "below counts them)\n",
        kNotices * 2, painted.timedPaints, painted.heldPaints);
    std::printf(
        "  %d notices/s over all %d pairs: UI thread %.1f%% of a core (process %.1f%%), %ld "
        "paints in 12 s\n",
        kDemoPairs * 2, kPairs, allPairs.uiThread * 100, allPairs.process * 100, allPairs.paints);
    std::printf(
        "  UI busy time per notice with its paints and timers (%zu notices): min %.1f us, p50 "
        "%.1f us, p99 %.1f us, max %.1f us; UI thread CPU time p50 %.1f us, p99 %.1f us\n",
        busyUs.size(), busySpread.min, busySpread.median, busyP99, busySpread.max, cpuPerNotice.p50,
        cpuPerNotice.p99);
    if (m > 0) {
        std::printf(
            "    the UI thread's CPU time over the pass per notice: %.1f us in the program, "
            "%.1f us in the kernel; %.2f context switches and %.2f page faults a notice\n",
            userUs / m, kernelUs / m, static_cast<double>(switches) / m,
            static_cast<double>(faults) / m);
    }
    PrintTail(spans);
    std::printf(
        "  one board row repainted alone: p50 %.1f us right after the last, %.1f us after 35 ms "
        "asleep (the same paint with the caches the thread finds between two paced notices)\n",
        rowRepaint.warm, rowRepaint.afterSleep);
    const double worst = std::max(painted.wall.p99, busyP99);
    // The goal holds on a quiet machine: the load average it ran under says whether it applies.
    double load[3] = {0, 0, 0};
    const bool loadKnown = ::getloadavg(load, 3) == 3;
    std::printf("load average: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    std::printf(
        "goal, shown and painted: p99 under 1000 us at load average <= 2 (the larger p99 above: "
        "%.1f us) -> %s\n",
        worst,
        !loadKnown || load[0] > 2.0 ? "not applicable, the machine is loaded"
        : worst < 1000.0            ? "met"
                                    : "NOT met");
    std::printf(
        "  the same p99s in the UI thread's CPU time (what the load does not add): %.1f us -> "
        "%s\n",
        std::max(painted.cpu.p99, cpuPerNotice.p99),
        std::max(painted.cpu.p99, cpuPerNotice.p99) < 1000.0 ? "under 1000 us"
                                                             : "NOT under 1000 us");
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const RuntimeFolder runtime;
    TimingApplication app(argc, argv);
    g_app = &app;
    std::setlocale(LC_NUMERIC, "C");
    platform::SetAppPathForTesting(KX_RESOURCES_DIR);
    platform::QtMessagePump pump;
    // The master data manager reads its data files (DDE items, messages); the fake master then
    // stands for the 40 products.
    MasterManager()->LoadDDEItemInfo();
    auto fixture = std::make_unique<Fixture>();
    g_fixture = fixture.get();
    Fixture& f = *fixture;
    f.referenceAgent.addMessageHandler("price", "reference", &f.nothing);

    constexpr int kSteps = 2000;  // notices per side and round
    kxbench::Rounds rounds("UI-thread time per notice, widgets not shown", "us", 1e6);
    rounds.add("ours", NoticeRound(kSteps, [&f](std::size_t i) { f.Ours(i); }));
    rounds.add("reference", NoticeRound(kSteps, [&f](std::size_t i) { f.Reference(i); }));
    rounds.run(9);
    if (f.board.OneRowGrid()->GetCellValue(0, 4).empty() ||
        f.server.GetValue("USD/JPY.bidPrice").empty() || f.nothing.seen == 0 ||
        f.writer->sent() <= 0) {
        std::fprintf(stderr,
                     "the board, the rate server or the reference did not take the "
                     "notices\n");
        return 1;
    }
    std::printf(
        "ours: 40-row board + %d rate panels + rate server with %d clients; reference: "
        "agent to a null handler + advise bytes handed to a thread writing to %d sockets\n",
        kPanels, kClients, kClients);
    rounds.print();
    rounds.printRatio("ours", "reference");

    const NoticeTimes reference = Percentiles([&f](std::size_t i) { f.Reference(i); });
    const NoticeTimes ours = Percentiles([&f](std::size_t i) { f.Ours(i); });
    std::printf(
        "each notice timed alone, not shown: reference p50 %.1f us, p99 %.1f us; ours p50 %.1f "
        "us, p99 %.1f us (UI thread CPU time: reference p99 %.1f us, ours p99 %.1f us)\n",
        reference.wall.p50, reference.wall.p99, ours.wall.p50, ours.wall.p99, reference.cpu.p99,
        ours.cpu.p99);
    std::printf("advises received by the clients: %ld\n", f.advisesReceived.load());
    ShownPass();
    fixture.reset();
    return 0;
}
