// Connecting the spreadsheet add-in's process to the program. A forked child plays the program's
// broker: it answers WM_RSS_REQUEST from 1,000 orders, 1,000 positions, 20 products and 10 relay
// orders with the program's own row writers, and sends WM_RSS_REPLY as the broker does.
//
// Ours: the process's channel window (rss::CCommWnd) sends the connection's requests (kinds 20,
// 98, 23, 22, 30 and the registration, kind 0) and fills its caches: the account, the master
// data, the position rows with their sums, the order and relay rows.
// Reference: a bare client of the same channel in the same process sends the same requests the
// same way (the request mutex, the record written into the request area, WM_RSS_REQUEST sent to
// the same broker, its reply window taking the broker's WM_RSS_REPLY) and copies the same rows
// out of the reply area with memcpy.
// The two run interleaved round by round after a warm-up; min, median and max of each and the
// ratio of the medians are printed.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AddinBrokerBook.h"
#include "RSSZentiq/core/CCommWnd.h"
#include "RSSZentiq/core/CMasterManager.h"
#include "Rounds.h"
#include "platform/core/IpcWindowChannel.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/ProcessMutex.h"
#include "platform/core/QtMessagePump.h"

using namespace std::chrono_literals;

namespace {

constexpr int kOrders = 1000;
constexpr int kPositions = 1000;
constexpr int kRelays = 10;
constexpr uint32_t kConnectKinds[] = {RSS_REQ_ACCOUNT, RSS_REQ_PRODUCT_MASTER, RSS_REQ_POSITIONS,
                                      RSS_REQ_WORKING_ORDERS, RSS_REQ_RELAY_ORDERS};

int g_argc = 1;
char g_arg0[] = "bench-addin-connect";
char* g_argv[] = {g_arg0, nullptr};

using benchaddin::Pair;

// ---- the broker (child) ----

int RunBroker(int ready) {
    QCoreApplication app(g_argc, g_argv);
    platform::QtMessagePump pump;
    platform::IpcError error;
    auto channel = platform::IpcWindowChannel::Open(&error);
    auto areas = RssSharedAreas::Create();
    if (!channel || areas->request() == nullptr || areas->reply() == nullptr) {
        std::fprintf(stderr, "broker: no channel or areas: %s\n", error.text.c_str());
        return 1;
    }
    benchaddin::BrokerBook book;
    for (int i = 0; i < kOrders; ++i) {
        book.AddOrder(i, "ORD" + std::to_string(100000 + i), "2");
    }
    for (int i = 0; i < kPositions; ++i) {
        auto position = std::make_unique<CPositionData>();
        position->cContractId = "CON" + std::to_string(200000 + i);
        position->cSubNo = "1";
        position->executionDateTime = "2026/01/02 03:04:05";
        position->version = "1";
        position->currencyPair = Pair(i);
        position->buySellType = i % 3 == 0 ? "1" : "3";
        position->noSettledAmount = 1 + i % 7;
        position->possibleOrderAmount = 1 + i % 7;
        position->executionPrice = "150.100";
        position->quoteCurrency = Pair(i).ends_with("JPY") ? "" : Pair(i).substr(4);
        book.positionList.push_back(position.get());
        book.positions.push_back(std::move(position));
    }
    for (int i = 0; i < kRelays; ++i) {
        auto relay = std::make_unique<CRelayOrderInfo>();
        relay->searchRelayOrderId = "R" + std::to_string(i);
        relay->cOrderId = "RLY" + std::to_string(i);
        relay->currencyPair = Pair(i);
        book.relayList.push_back(relay.get());
        book.relays.push_back(std::move(relay));
    }

    RssReplyArea area(*areas->reply());
    platform::MessageWindow broker([&](platform::Message& m) -> platform::MessageResult {
        if (m.message == platform::kUserMessage) {
            app.quit();
            return 0;
        }
        if (m.message != WM_RSS_REQUEST) {
            return 0;
        }
        // As the program's broker: a checked snapshot of the request, the answer written by the
        // program's row writers, then WM_RSS_REPLY without waiting, other sends held meanwhile.
        const RssRequest request = TakeRssRequest(*areas->request());
        if (!book.Answer(area, request)) {
            return 0;
        }
        channel->sendAsync(
            request.replyWindow(), WM_RSS_REPLY, request.sequence(), 0,
            [](const platform::IpcSendResult&) {}, platform::IncomingSends::Hold);
        return 0;
    });
    WriteRssChannelHeader(areas->request(), channel->handleOf(broker.handle()), "/");
    const char done = 1;
    [[maybe_unused]] const ssize_t n = ::write(ready, &done, 1);
    app.exec();
    return 0;
}

// ---- the add-in (parent) ----

// The bare client: the same requests through the same channel, the rows copied out.
class BareClient {
public:
    bool open(platform::IpcWindowChannel& channel) {
        channel_ = &channel;
        areas_ = RssSharedAreas::Open();
        platform::IpcError error;
        mutex_ = platform::ProcessMutex::Open(KX_RSS_MUTEX, &error);
        if (areas_->request() == nullptr || areas_->reply() == nullptr || !mutex_) {
            return false;
        }
        RssChannelHeader header;
        std::memcpy(&header, areas_->request()->data(), sizeof header);
        broker_ = static_cast<platform::ProcessWindowHandle>(header.brokerWindow);
        out_.resize(KX_RSS_AREA_SIZE);
        return true;
    }

    bool connect() {
        for (const uint32_t kind : kConnectKinds) {
            if (!request(kind, 0, 0)) {
                return false;
            }
        }
        return request(RSS_REQ_REGISTER, 1,
                       static_cast<int64_t>(channel_->handleOf(window_.handle())));
    }

    std::size_t copied() const { return copied_; }

private:
    bool request(uint32_t kind, uint64_t wParam, int64_t lParam) {
        if (mutex_->lock(10s) == platform::LockResult::TimedOut) {
            return false;
        }
        _tag_Shared_Data_Info record{};
        record.kind = kind;
        record.hWnd = static_cast<int64_t>(channel_->handleOf(window_.handle()));
        record.seqNo = sequence_;
        sequence_ = (sequence_ + 1) % 10000;
        std::memcpy(areas_->request()->data() + KX_RSS_RECORD_OFFSET, &record, sizeof record);
        const auto sent = channel_->send(broker_, WM_RSS_REQUEST, wParam, lParam, 10s);
        const unsigned char* reply = areas_->reply()->data();
        std::size_t size = 0;
        switch (kind) {
            case RSS_REQ_REGISTER:
                size = 3;
                break;
            case RSS_REQ_ACCOUNT:
                size = sizeof(RssAccountRecord);
                break;
            default: {
                char digits[5] = {};
                std::memcpy(digits, reply, 4);
                const std::size_t row = kind == RSS_REQ_PRODUCT_MASTER ? sizeof(tagRSS_MASTER_INFO)
                                        : kind == RSS_REQ_POSITIONS    ? sizeof(_tag_PositionInfo)
                                        : kind == RSS_REQ_WORKING_ORDERS
                                            ? sizeof(_tag_OrderInfo)
                                            : sizeof(_tag_RelayOrderInfo);
                size = 4 + static_cast<std::size_t>(std::atoi(digits)) * row;
                break;
            }
        }
        std::memcpy(out_.data(), reply, size);
        copied_ = size;
        mutex_->unlock();
        return sent.status == platform::IpcSendStatus::Answered;
    }

    platform::IpcWindowChannel* channel_ = nullptr;
    std::unique_ptr<RssSharedAreas> areas_;
    std::unique_ptr<platform::ProcessMutex> mutex_;
    platform::MessageWindow window_{
        [](platform::Message&) -> platform::MessageResult { return 0; }};
    platform::ProcessWindowHandle broker_ = 0;
    uint32_t sequence_ = 0;
    std::vector<unsigned char> out_;
    std::size_t copied_ = 0;
};

bool ConnectOurs(rss::CCommWnd& window) {
    for (const uint32_t kind : kConnectKinds) {
        rss::CCommWnd::Request request;
        request.kind = kind;
        if (!window.SendRequest(request).ok()) {
            return false;
        }
    }
    rss::CCommWnd::Request registration;
    registration.kind = RSS_REQ_REGISTER;
    registration.wParam = 1;
    registration.lParam = static_cast<int64_t>(window.Handle());
    return window.SendRequest(registration).ok();
}

}  // namespace

int main() {
    char folder[] = "/tmp/kx-bench-addin-connect-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        return 1;
    }
    ::setenv("XDG_RUNTIME_DIR", folder, 1);
    int ready[2];
    if (::pipe(ready) != 0) {
        return 1;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        std::_Exit(RunBroker(ready[1]));
    }
    char done = 0;
    if (::read(ready[0], &done, 1) != 1) {
        std::fprintf(stderr, "the broker did not start\n");
        ::waitpid(child, nullptr, 0);
        return 1;
    }
    int exitCode = 0;
    {
        QCoreApplication app(g_argc, g_argv);
        platform::QtMessagePump pump;
        platform::IpcError error;
        auto channel = platform::IpcWindowChannel::Open(&error);
        rss::CMasterManager master;
        rss::CCommWnd window(*channel, master);
        BareClient bare;
        if (!window.OpenChannel().ok() || !bare.open(*channel)) {
            std::fprintf(stderr, "the add-in's side did not open\n");
            exitCode = 1;
        }
        // Warm up: connections, the areas' pages, the caches' memory on both sides.
        for (int i = 0; exitCode == 0 && i < 50; ++i) {
            if (!ConnectOurs(window) || !bare.connect()) {
                std::fprintf(stderr, "a connection failed in the warm-up\n");
                exitCode = 1;
            }
        }
        if (exitCode == 0 &&
            (window.Orders().size() != kOrders || window.Positions().size() != kPositions ||
             window.RelayOrders().size() != kRelays ||
             master.GetAllCurrencyInfo().size() != benchaddin::kProducts ||
             window.LoginId() != "bench001" || !window.Pending().empty())) {
            std::fprintf(stderr, "the caches are not filled: %zu orders, %zu positions\n",
                         window.Orders().size(), window.Positions().size());
            exitCode = 1;
        }
        if (exitCode == 0) {
            bool failed = false;
            kxbench::Rounds rounds("connection", "us", 1e6);
            rounds.add("ours", kxbench::Timed(20, [&] { failed |= !ConnectOurs(window); }));
            rounds.add("reference", kxbench::Timed(20, [&] { failed |= !bare.connect(); }));
            // The add-in's own side alone: this process's CPU time per connection (the broker's
            // writers run in the child and count for neither).
            const auto cpu = [](auto step) {
                return [step]() mutable {
                    const double start = kxbench::ProcessCpuSeconds();
                    for (int i = 0; i < 20; ++i) {
                        step();
                    }
                    return (kxbench::ProcessCpuSeconds() - start) / 20;
                };
            };
            rounds.add("ours cpu", cpu([&] { failed |= !ConnectOurs(window); }));
            rounds.add("reference cpu", cpu([&] { failed |= !bare.connect(); }));
            rounds.run(9);
            std::printf(
                "ours: the add-in process's channel window connecting until its caches are "
                "filled; reference: the same six requests through the same channel, rows copied "
                "with memcpy (%d orders, %d positions, %d products, %d relay orders)\n",
                kOrders, kPositions, benchaddin::kProducts, kRelays);
            rounds.print();
            const double ratio = rounds.printRatio("ours", "reference");
            std::printf("  goal: at most 1.5 -> %s\n", ratio <= 1.5 ? "met" : "NOT met");
            std::printf("the add-in's process alone (its CPU time, the broker's excluded):\n");
            rounds.printRatio("ours cpu", "reference cpu");
            if (failed) {
                std::fprintf(stderr, "a connection failed while measured\n");
                exitCode = 1;
            }
        }
        const platform::ProcessWindowHandle broker = window.BrokerWindow();
        window.CloseChannel();
        if (broker != 0) {
            channel->post(broker, platform::kUserMessage, 0, 0);
        }
    }
    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);
    // The mutex's object outlives its users by design; this run's one goes with the folder.
    platform::ProcessMutex::Remove(KX_RSS_MUTEX);
    std::filesystem::remove_all(folder);
    return exitCode;
}
