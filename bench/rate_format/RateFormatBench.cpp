// The formatting done on every price notice: for 20 currency pairs the bid and ask shown with
// the pair's decimals (GetRateFormatData) and their mid price (CalcMidPrice), with the master
// data looked up by pair as the master data manager does. The reference prints the same values,
// already parsed into doubles, with snprintf("%.*f"): bid and ask with the pair's decimals, the
// mid price with one more. The sides run interleaved round by round; prints min, median and max
// of each and the ratio of the medians (ours over snprintf's; the goal is at most 3).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "GbenchRounds.h"
#include "KXBizManager/format/RateFormat.h"
#include "KXBizManager/master/MasterDataLookup.h"
#include "Rounds.h"

namespace {

constexpr int kPairs = 20;
constexpr int kNotices = 64;  // distinct notices cycled through, so no branch learns one price

// The master data as the manager keeps it: records by pair in a hash map.
class BenchMasterData final : public IMasterDataLookup {
public:
    const tagMASTER_INFO* FindCurrencyInfo(const std::string& pair) const override {
        const auto it = byPair.find(pair);
        return it == byPair.end() ? nullptr : &it->second;
    }
    const tagMASTER_INFO* FindProductInfo(const std::string&) const override { return nullptr; }
    std::string CodeToStr(const std::string&, const std::string&) const override { return "-"; }
    const MasterInfoList& UserCurrencyList() const override { return user; }

    std::unordered_map<std::string, tagMASTER_INFO> byPair;
    MasterInfoList user;
};

struct Quote {
    std::string bid;  // as the notice carries them: one digit beyond the pair's decimals
    std::string ask;
    double bidValue = 0;
    double askValue = 0;
};

struct Pair {
    std::string name;
    std::string format;
    int decimals = 0;
    std::vector<Quote> quotes;  // one per notice
};

struct Fixture {
    BenchMasterData master;
    std::vector<Pair> pairs;
};

Fixture& Data() {
    static Fixture* fixture = [] {
        auto* f = new Fixture();
        const char* names[kPairs] = {"USD/JPY", "EUR/JPY", "GBP/JPY", "AUD/JPY", "NZD/JPY",
                                     "CAD/JPY", "CHF/JPY", "ZAR/JPY", "TRY/JPY", "MXN/JPY",
                                     "EUR/USD", "GBP/USD", "AUD/USD", "NZD/USD", "USD/CHF",
                                     "EUR/GBP", "EUR/AUD", "GBP/AUD", "USD/CAD", "HKD/JPY"};
        for (int p = 0; p < kPairs; ++p) {
            Pair pair;
            pair.name = names[p];
            pair.decimals = p < 10 ? 3 : 5;
            pair.format = MakePriceFormat(pair.decimals);
            tagMASTER_INFO& info = f->master.byPair[pair.name];
            info.currencyPair = pair.name;
            info.priceDecimals = pair.decimals;
            const double base = p < 10 ? 20.0 + 7.3 * p : 0.6 + 0.05 * p;
            for (int n = 0; n < kNotices; ++n) {
                Quote q;
                const double bid = base + 0.00037 * ((n * 7919 + p * 104729) % 997);
                char text[32];
                std::snprintf(text, sizeof text, "%.*f", pair.decimals + 1, bid);
                q.bid = text;
                std::snprintf(text, sizeof text, "%.*f", pair.decimals + 1,
                              bid + 0.0003 * (1 + n % 5));
                q.ask = text;
                q.bidValue = std::strtod(q.bid.c_str(), nullptr);
                q.askValue = std::strtod(q.ask.c_str(), nullptr);
                pair.quotes.push_back(q);
            }
            f->pairs.push_back(std::move(pair));
        }
        SetMasterDataLookup(&f->master);
        return f;
    }();
    return *fixture;
}

void BM_Ours(benchmark::State& state) {
    Fixture& f = Data();
    int notice = 0;
    for (auto _ : state) {
        for (const Pair& pair : f.pairs) {
            const Quote& q = pair.quotes[notice];
            std::string bid = GetRateFormatData(pair.format, q.bid);
            std::string ask = GetRateFormatData(pair.format, q.ask);
            std::string mid = CalcMidPrice(pair.name, q.bid, q.ask);
            benchmark::DoNotOptimize(bid.data());
            benchmark::DoNotOptimize(ask.data());
            benchmark::DoNotOptimize(mid.data());
        }
        notice = (notice + 1) % kNotices;
    }
}

void BM_Snprintf(benchmark::State& state) {
    Fixture& f = Data();
    int notice = 0;
    for (auto _ : state) {
        for (const Pair& pair : f.pairs) {
            const Quote& q = pair.quotes[notice];
            char bid[48];
            char ask[48];
            char mid[48];
            std::snprintf(bid, sizeof bid, "%.*f", pair.decimals, q.bidValue);
            std::snprintf(ask, sizeof ask, "%.*f", pair.decimals, q.askValue);
            std::snprintf(mid, sizeof mid, "%.*f", pair.decimals + 1,
                          (q.bidValue + q.askValue) / 2);
            // Handed on as texts, as the formatting side hands them on.
            std::string bidText(bid), askText(ask), midText(mid);
            benchmark::DoNotOptimize(bidText.data());
            benchmark::DoNotOptimize(askText.data());
            benchmark::DoNotOptimize(midText.data());
        }
        notice = (notice + 1) % kNotices;
    }
}

BENCHMARK(BM_Ours)->MinTime(0.2);
BENCHMARK(BM_Snprintf)->MinTime(0.2);

// Warms both sides up and checks they print the same texts for inputs without a halfway digit.
bool WarmUpAndCheck() {
    Fixture& f = Data();
    const Pair& pair = f.pairs[0];
    for (int i = 0; i < 1000; ++i) {
        const Quote& q = pair.quotes[i % kNotices];
        benchmark::DoNotOptimize(GetRateFormatData(pair.format, q.bid));
        char text[48];
        std::snprintf(text, sizeof text, "%.*f", pair.decimals, q.bidValue);
        benchmark::DoNotOptimize(text);
    }
    const std::string ours = GetRateFormatData("%.3f", "150.1234");
    const std::string mid = CalcMidPrice("USD/JPY", "150.123", "150.126");
    if (ours != "150.123" || mid != "150.1245") {
        std::fprintf(stderr, "unexpected texts: %s %s\n", ours.c_str(), mid.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!WarmUpAndCheck()) {
        return 1;
    }
    kxbench::Rounds rounds("one price notice of " + std::to_string(kPairs) + " pairs", "ns", 1e9);
    rounds.add("ours", kxbench::Gbench("BM_Ours"));
    rounds.add("snprintf", kxbench::Gbench("BM_Snprintf"));
    rounds.run(7);
    rounds.print();
    const double ratio = rounds.printRatio("ours", "snprintf");
    std::printf("  goal: at most 3 -> %s\n", ratio <= 3 ? "met" : "NOT met");
    benchmark::Shutdown();
    return 0;
}
