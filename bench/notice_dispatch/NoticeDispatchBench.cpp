// One "price" notice, as the push layer hands it to the client agent, dispatched by the agent to
// the main frame's notice handling (the latest-price table of 30 subscribed pairs), against the
// same agent dispatching the same notice to a handler that does nothing. Both run on this (the
// UI) thread in one run; the difference is the time the frame adds per notice.
//
// The notices cycle through the 30 pairs with moving prices, so every one finds its record and
// stores new texts. Medians of the repetitions after a warm-up.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <clocale>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "KXBizManager/CMasterManager.h"
#include "MedianReporter.h"
#include "TestVodavoZever.h"
#include "notice/NoticeDispatcher.h"
#include "platform/core/AppPath.h"
#include "tradeagent-api/MappedMessage.h"

namespace {

constexpr int kPairs = 30;

using MessagePtr = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;

class NullHandler : public kxl::VodavoZeverNoticeMessageHandler {
public:
    void onNoticeMessage(const MessagePtr& notice) override { benchmark::DoNotOptimize(notice); }
};

// The main window as the dispatcher sees it, with the price table only.
class PriceShell : public INoticeShell {
public:
    CPriceInfoTable& NoticePriceTable() override { return prices; }
    void ShowOrderStatus(const std::string&) override {}
    bool IsShellMinimized() const override { return false; }
    bool AddOrderMessage(const tagOrderMsgInfo&, int) override { return false; }
    void EndLoginByNotice(const SystemNoticeAction&) override {}
    CPriceInfoTable prices;
};

class FrameHandler : public kxl::VodavoZeverNoticeMessageHandler {
public:
    explicit FrameHandler(INoticeShell& shell) : dispatcher(shell) {}
    void onNoticeMessage(const MessagePtr& notice) override { dispatcher.OnNotice(notice); }
    CNoticeDispatcher dispatcher;
};

std::string PairName(int i) {
    static const char* const kCurrencies[] = {"USD", "EUR", "GBP", "AUD", "NZD",
                                              "CAD", "CHF", "ZAR", "TRY", "MXN"};
    return std::string(kCurrencies[i % 10]) + "/" + (i < 10 ? "JPY" : i < 20 ? "USD" : "CHF");
}

// 1,000 notices over the pairs, the prices moving by one pip each time.
std::vector<MessagePtr> Notices() {
    std::vector<MessagePtr> notices;
    for (int n = 0; n < 1000; ++n) {
        kxl::RefCountedPtr<kxl::MappedMessage> m(new kxl::MappedMessage());
        m->header().setMessageKind(kxl::MESSAGE_NOTICE);
        m->header().setMessageTypeId("price");
        const std::string pair = PairName(n % kPairs);
        m->setFieldValue("symbolCode", pair);
        char bid[32], ask[32];
        std::snprintf(bid, sizeof bid, "%.3f", 150.0 + (n % 97) * 0.001);
        std::snprintf(ask, sizeof ask, "%.3f", 150.003 + (n % 97) * 0.001);
        m->setFieldValue("bidPrice", std::string(bid));
        m->setFieldValue("askPrice", std::string(ask));
        m->setFieldValue("bidAmount", std::string("1,000,000.00"));
        m->setFieldValue("askAmount", std::string("2,500,000.00"));
        notices.emplace_back(m.get());
    }
    return notices;
}

struct Fixture {
    kxl::testagent::TestVodavoZever agent;
    std::vector<MessagePtr> notices = Notices();
    PriceShell shell;
    FrameHandler frame{shell};
    NullHandler nothing;
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void Dispatch(benchmark::State& state, kxl::VodavoZeverNoticeMessageHandler* handler) {
    Fixture& f = Shared();
    f.agent.addMessageHandler("price", "*", handler);
    std::size_t i = 0;
    for (auto _ : state) {
        const MessagePtr& notice = f.notices[i++ % f.notices.size()];
        f.agent.fireNoticeMessage("price", "*", notice);
    }
    f.agent.removeMessageHandler("price", "*", handler);
}

void BM_AgentToNullHandler(benchmark::State& state) {
    Dispatch(state, &Shared().nothing);
}

void BM_AgentToFrameNotices(benchmark::State& state) {
    Dispatch(state, &Shared().frame);
    const CPriceInfo& usd = *Shared().shell.prices.at("USD/JPY");
    if (usd.bidStreamingPrice.empty() || usd.priceText7.empty())
        state.SkipWithError("the price table was not updated");
}

BENCHMARK(BM_AgentToNullHandler)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_AgentToFrameNotices)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    // The shipped data files (code tables, messages) for the master data manager.
    platform::SetAppPathForTesting(KX_RESOURCES_DIR);
    MasterManager();
    for (int i = 0; i < kPairs; ++i) {
        auto record = std::make_unique<CPriceInfo>();
        record->currencyPair = PairName(i);
        Shared().shell.prices[PairName(i)] = std::move(record);
    }

    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double base = reporter.medians["BM_AgentToNullHandler"];
    const double frame = reporter.medians["BM_AgentToFrameNotices"];
    std::printf("\nagent to a handler that does nothing: %.0f ns per notice\n", base);
    std::printf("agent to the frame's notice handling:  %.0f ns per notice\n", frame);
    std::printf("added by the frame: %.0f ns per notice (%.1fx the dispatch alone)\n", frame - base,
                base > 0 ? frame / base : 0.0);
    return 0;
}
