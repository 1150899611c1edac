// One "price" notice, as the push layer hands it to the client agent, dispatched by the agent to
// the program's one handler of it, the process's price feed: the main frame's latest-price table
// of 30 subscribed pairs and, through its feed subscriptions, the toolbar form's valuation of 50
// position summaries; against the same agent dispatching the same notice to a handler that does
// nothing. Both run on this (the UI) thread in one run; the difference is the time the program
// adds per notice.
//
// The notices cycle through the 30 pairs with moving prices, so every one finds its record and
// stores new texts, and moves the summaries of its pair (and, for a yen pair, the cross pairs
// valued through it). The three run interleaved round by round after a warm-up round; min, median
// and max of each and the ratio of the medians are printed.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <clocale>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "GbenchRounds.h"
#include "KXBizManager/kit/PriceFeed.h"
#include "KXBizManager/lists/PagedListLoader.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/positions/CPositionManager.h"
#include "KXBizManager/records/CPositionData.h"
#include "Rounds.h"
#include "kxtest/FakeMasterData.h"
#include "kxtest/TestVodavoZever.h"
#include "platform/core/AppPath.h"
#include "toolbar/CMainDlg.h"
#include "tradeagent-api/MappedMessage.h"

namespace {

constexpr int kPairs = 30;
constexpr int kSummaries = 50;

using MessagePtr = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;

class NullHandler : public kxl::VodavoZeverNoticeMessageHandler {
public:
    void onNoticeMessage(const MessagePtr& notice) override { benchmark::DoNotOptimize(notice); }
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
    kxtest::TestVodavoZever agent;
    // The agent the process's price feed is attached to.
    kxtest::TestVodavoZever feedAgent;
    std::vector<MessagePtr> notices = Notices();
    CPriceInfoTable prices;  // the main frame's latest-price table
    NullHandler nothing;
    kxtest::FakeMasterData master;
    QWidget host;
    CMainDlg* toolbar = nullptr;
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

// The toolbar form with 50 position summaries (one buy position each) over the pairs, priced
// through its own subscription; a margin status as the start-up load leaves it.
void MakeToolbar(Fixture& f) {
    for (int i = 0; i < kPairs; ++i)
        f.master.Add(PairName(i), 3, 10000);
    CPositionManager* positions = PositionManager();
    const_cast<PagedListLoader&>(positions->MarginLoader()).SetInit(true);
    CShokokinJyokyoData& status = *positions->GetShokokinJyokyoData();
    status.receivedMargin = "100000000";
    status.effectiveMargin = "100000000";
    status.marginBuyingPower = "90000000";
    status.positionRequiredMargin = "4000000";
    status.withdrawalLimit = "96000000";
    status.unsettledPL = "0";
    f.host.resize(1114, 80);
    f.toolbar = dynamic_cast<CMainDlg*>(MakeToolbarForm(&f.host));
    if (f.toolbar == nullptr)
        return;
    f.toolbar->resize(1114, 80);
    PositionSet held;
    for (int i = 0; i < kSummaries; ++i) {
        auto buy = std::make_unique<CPositionData>();
        buy->buySellType = "3";
        buy->executionPrice = "149.500";
        buy->noSettledAmount = 1 + i % 3;
        auto sum = std::make_unique<CPositionSumData>();
        sum->currencyPair = PairName(i % kPairs);
        sum->buyPositions.push_back(buy.get());
        held.positions.push_back(std::move(buy));
        held.sums.push_back(std::move(sum));
    }
    f.toolbar->Account().SetPositionSums(std::move(held));
    f.toolbar->SubscribePrices(true);
}

void Dispatch(benchmark::State& state, kxtest::TestVodavoZever& agent) {
    Fixture& f = Shared();
    std::size_t i = 0;
    for (auto _ : state) {
        const MessagePtr& notice = f.notices[i++ % f.notices.size()];
        agent.fireNoticeMessage("price", "*", notice);
    }
}

void BM_AgentToNullHandler(benchmark::State& state) {
    Dispatch(state, Shared().agent);
}

void BM_AgentToFrameNotices(benchmark::State& state) {
    Fixture& f = Shared();
    if (f.toolbar == nullptr || f.toolbar->SubscribedPairs().empty()) {
        state.SkipWithError("the toolbar form was not made or holds no price subscription");
        return;
    }
    Dispatch(state, f.feedAgent);
    const CPriceInfo& usd = *f.prices.at("USD/JPY");
    if (usd.bidStreamingPrice.empty() || usd.priceText7.empty())
        state.SkipWithError("the price table was not updated");
}

// The price table alone (the toolbar's feed subscriptions ended for it), to tell its share from
// the toolbar's.
void BM_AgentToPriceTableOnly(benchmark::State& state) {
    Fixture& f = Shared();
    if (f.toolbar != nullptr)
        f.toolbar->SubscribePrices(false);
    Dispatch(state, f.feedAgent);
    if (f.toolbar != nullptr)
        f.toolbar->SubscribePrices(true);
}

BENCHMARK(BM_AgentToNullHandler);
BENCHMARK(BM_AgentToPriceTableOnly);
BENCHMARK(BM_AgentToFrameNotices);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    // The shipped data files (code tables, messages) for the master data manager.
    platform::SetAppPathForTesting(KX_RESOURCES_DIR);
    MasterManager();
    Fixture& f = Shared();
    CVodavoZeverWnd::SetMainFrame(BridgeMainFrame{0, &f.prices, nullptr});
    AttachPriceFeed(f.feedAgent);
    f.agent.addMessageHandler("price", "*", &f.nothing);
    MakeToolbar(f);
    for (int i = 0; i < kPairs; ++i) {
        auto record = std::make_unique<CPriceInfo>();
        record->currencyPair = PairName(i);
        f.prices[PairName(i)] = std::move(record);
    }

    benchmark::Initialize(&argc, argv);
    kxbench::Rounds rounds("UI-thread time per notice", "ns", 1e9);
    rounds.add("price table + toolbar valuation", kxbench::Gbench("BM_AgentToFrameNotices"));
    rounds.add("price table alone", kxbench::Gbench("BM_AgentToPriceTableOnly"));
    rounds.add("null handler", kxbench::Gbench("BM_AgentToNullHandler"));
    rounds.run(7);
    rounds.print();
    rounds.printRatio("price table + toolbar valuation", "null handler");
    std::printf(
        "added per notice: %.0f ns\n",
        (rounds.median("price table + toolbar valuation") - rounds.median("null handler")) * 1e9);
    return 0;
}
