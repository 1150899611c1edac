// One "price" notice, as the push layer hands it to the client agent, fanned out on the UI
// thread to everything that shows live prices on a busy desktop:
//   - a rate board in its one-row grid with 40 products (cells, change, tick arrow and its timer);
//   - 10 rate panels (the real panel library, as the board hosts them), one pair each;
//   - the rate server, which updates its items and advises 10 connected clients of the changed
//     items (each client advises bid, ask and both amounts of all 40 pairs and is drained by its
//     own thread).
// The reference is the same agent dispatching the same notice to a handler that does nothing,
// plus a raw write of the same advise bytes (what the server sends for the notice) to 10 local
// sockets drained by a thread. Both run in one process; Google Benchmark gives the medians, and
// a second pass times every notice alone for the 50th and 99th percentiles of the UI-thread
// time. Painting is not in either figure: the board's window is not shown, so repaints stay
// requests the event loop would coalesce.
// A last pass shows the board and the panels and reports what painting costs: the UI thread's
// CPU share and its paints while nothing arrives and while 14 pairs tick twice a second, and the
// percentiles of each notice timed together with the paint it causes.

#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BoardHostedPanel.h"
#include "KXBizManager/CMasterManager.h"
#include "KXCommonLib/ScreenLoader.h"
#include "KXGridEx/CKXGrid.h"
#include "MedianReporter.h"
#include "Scr3001Form.h"
#include "dde/CKXDDEServer.h"
#include "kxtest/FakeMasterData.h"
#include "kxtest/TestVodavoZever.h"
#include "platform/core/AppPath.h"
#include "platform/core/QtMessagePump.h"
#include "platform/dde/DdeClient.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/MappedRecordData.h"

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
    void onNoticeMessage(const MessagePtr& notice) override { benchmark::DoNotOptimize(notice); }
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
        for (int i = 0; i < kPairs; ++i) {
            agent.addMessageHandler("price", PairName(i), &board);
        }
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
            agent.addMessageHandler("price", PairName(i), panel->Form());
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
        for (int i = 0; i < kPairs; ++i) {
            agent.addMessageHandler("price", PairName(i), &server);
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
    // The reference: the agent to a handler that does nothing, and the advise bytes written.
    void Reference(std::size_t i) {
        const std::size_t k = i % notices.size();
        agent.fireNoticeMessage("price", "reference", notices[k]);
        const std::string& bytes = adviseBytes[k];
        for (int fd : near) {
            benchmark::DoNotOptimize(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL));
        }
    }

    std::string runtime = [] {
        char path[] = "/tmp/kx-rate-board-bench-XXXXXX";
        const char* made = ::mkdtemp(path);
        ::setenv("XDG_RUNTIME_DIR", made, 1);
        return std::string(made);
    }();
    kxtest::FakeMasterData master;
    kxtest::TestVodavoZever agent;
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
    std::vector<std::string> adviseBytes;
    NullHandler nothing;
};

Fixture* g_fixture = nullptr;

void BM_ReferenceDispatchAndWrite(benchmark::State& state) {
    g_fixture->agent.addMessageHandler("price", "reference", &g_fixture->nothing);
    std::size_t i = 0;
    for (auto _ : state) {
        g_fixture->Reference(i++);
    }
    g_fixture->agent.removeMessageHandler("price", "reference", &g_fixture->nothing);
}

void BM_BoardPanelsAndRateServer(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        g_fixture->Ours(i++);
    }
    // Timers and posted messages of the run (tick arrows) are served between repetitions.
    QCoreApplication::processEvents();
    if (g_fixture->board.OneRowGrid()->GetCellValue(0, 4).empty() ||
        g_fixture->server.GetValue("USD/JPY.bidPrice").empty()) {
        state.SkipWithError("the board or the rate server did not take the notices");
    }
}

BENCHMARK(BM_ReferenceDispatchAndWrite)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_BoardPanelsAndRateServer)->Repetitions(7)->ReportAggregatesOnly(true);

// The time of every notice alone, after a warm-up: {p50, p99} in microseconds.
template <class Step>
std::pair<double, double> Percentiles(Step step) {
    for (std::size_t i = 0; i < 1000; ++i) {
        step(i);
    }
    std::vector<double> us;
    us.reserve(kNotices * 2);
    for (std::size_t i = 0; i < static_cast<std::size_t>(kNotices) * 2; ++i) {
        const auto start = Clock::now();
        step(i);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        if (i % 200 == 199) {
            QCoreApplication::processEvents();  // outside the timed notice
        }
    }
    std::sort(us.begin(), us.end());
    return {us[us.size() / 2], us[us.size() * 99 / 100]};
}

// Counts the paint events of every widget of the process.
class PaintCounter : public QObject {
public:
    long paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};

double CpuSeconds(clockid_t clock) {
    timespec t{};
    ::clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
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
    const CpuShare idle = RunAndMeasure(3000ms, counter);
    std::size_t n = 0;
    const CpuShare paced = RunAndMeasure(3000ms, counter, kDemoInterval, [&] {
        f.Ours((n % kDemoPairs) + kPairs * (n / kDemoPairs));
        ++n;
    });
    const auto [paintP50, paintP99] = Percentiles([](std::size_t i) {
        g_fixture->Ours(i);
        QCoreApplication::processEvents();  // the repaint the notice asked for
    });
    qApp->removeEventFilter(&counter);
    std::printf("\nshown and painted:\n");
    std::printf(
        "  idle, nothing arriving:   UI thread %.1f%% of a core (process %.1f%%), %ld "
        "paints in 3 s\n",
        idle.uiThread * 100, idle.process * 100, idle.paints);
    std::printf(
        "  %d pairs at 2 ticks/s:    UI thread %.1f%% of a core (process %.1f%%), %ld "
        "paints in 3 s\n",
        kDemoPairs, paced.uiThread * 100, paced.process * 100, paced.paints);
    std::printf("  each notice with its paint: p50 %.1f us, p99 %.1f us\n", paintP50, paintP99);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    platform::SetAppPathForTesting(KX_RESOURCES_DIR);
    platform::QtMessagePump pump;
    // The master data manager reads its data files (DDE items, messages); the fake master then
    // stands for the 40 products.
    MasterManager()->LoadDDEItemInfo();
    auto fixture = std::make_unique<Fixture>();
    g_fixture = fixture.get();

    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double reference = reporter.medians["BM_ReferenceDispatchAndWrite"];
    const double ours = reporter.medians["BM_BoardPanelsAndRateServer"];

    const auto [refP50, refP99] = Percentiles([](std::size_t i) { g_fixture->Reference(i); });
    g_fixture->agent.addMessageHandler("price", "reference", &g_fixture->nothing);
    const auto [ourP50, ourP99] = Percentiles([](std::size_t i) { g_fixture->Ours(i); });

    std::printf("\nper notice (UI thread), medians of the runs:\n");
    std::printf("  reference (agent to a null handler + advise bytes to %d sockets): %.0f ns\n",
                kClients, reference);
    std::printf("  40-row board + %d rate panels + rate server with %d clients:   %.0f ns\n",
                kPanels, kClients, ours);
    std::printf("  ratio: %.1fx\n", reference > 0 ? ours / reference : 0.0);
    std::printf(
        "each notice timed alone: reference p50 %.1f us, p99 %.1f us; ours p50 %.1f us, "
        "p99 %.1f us (goal: p99 under 1000 us) -> %s\n",
        refP50, refP99, ourP50, ourP99, ourP99 < 1000.0 ? "met" : "NOT met");
    std::printf("advises received by the clients: %ld\n", g_fixture->advisesReceived.load());
    ShownPass();
    fixture.reset();
    return 0;
}
