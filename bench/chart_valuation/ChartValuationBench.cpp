// One price notice over 2,000 USD/JPY positions on the chart, as the chart screen handles it:
// every position record of the chart's marks valued at the bid or the ask, and the repaint
// decided from the position-line display bits.
//
// Against CalcHyokaSonekiKIN of the business library over the same 2,000 positions (one
// summary), which values every position and sums the sides.
//
// Both sides handle the same notices in one process, each warmed up first; the sides take turns
// run by run, and the time is the thread's CPU time. Prints the medians of 9 runs per notice and
// their ratio.

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ChartEngineEx/marks/ChartMarkRecords.h"
#include "KXBizManager/master/MasterInfo.h"
#include "KXBizManager/positions/PositionValuation.h"
#include "KXBizManager/records/CPositionData.h"
#include "Scr3002/orders/ChartValuation.h"
#include "kxtest/CpuTime.h"
#include "kxtest/FakeMasterData.h"

namespace {

constexpr int kPositions = 2000;
constexpr int kNotices = 200;
constexpr int kRuns = 9;

std::string ExecutionPrice(int i) {
    char price[16];
    std::snprintf(price, sizeof price, "149.%03d", (i * 53) % 1000);
    return price;
}

PositionSet MakePositions() {
    PositionSet set;
    auto sum = std::make_unique<CPositionSumData>();
    sum->currencyPair = "USD/JPY";
    for (int i = 0; i < kPositions; ++i) {
        auto p = std::make_unique<CPositionData>();
        p->cContractId = "C" + std::to_string(100000 + i);
        p->cSubNo = "1";
        p->currencyPair = "USD/JPY";
        p->buySellType = i % 2 == 0 ? "3" : "1";
        p->noSettledAmount = 1 + i % 9;
        p->possibleOrderAmount = p->noSettledAmount;
        p->executionPrice = ExecutionPrice(i);
        (i % 2 == 0 ? sum->buyPositions : sum->sellPositions).push_back(p.get());
        set.positions.push_back(std::move(p));
    }
    set.sumMap["USD/JPY"] = sum.get();
    set.sums.push_back(std::move(sum));
    return set;
}

// The chart's marks as the chart window keeps them: each position its own mark.
CPositionArray MakeMarks() {
    CPositionArray marks;
    for (int i = 0; i < kPositions; ++i) {
        auto item = std::make_unique<CPositionInfo>();
        item->m_nKind = CPositionInfo::kPosition;
        auto r = std::make_unique<CChartContractInfo>();
        r->m_strPositionNo = "C" + std::to_string(100000 + i);
        r->m_strSubNo = "1";
        r->m_strBuySell = i % 2 == 0 ? "3" : "1";
        r->m_nQuantity = 1 + i % 9;
        r->m_nPossibleQuantity = r->m_nQuantity;
        r->m_strExecPriceText = ExecutionPrice(i);
        r->m_lExecPrice = 14900000 + (i * 53) % 1000 * 100;
        item->m_arrContractInfo.push_back(std::move(r));
        marks.items.push_back(std::move(item));
    }
    return marks;
}

struct Quote {
    std::string bid, ask, mid;
};

std::vector<Quote> Quotes() {
    std::vector<Quote> quotes;
    for (int i = 0; i < kNotices; ++i) {
        const int milli = 120 + (i * 37) % 800;
        char bid[16], ask[16], mid[16];
        std::snprintf(bid, sizeof bid, "150.%03d", milli);
        std::snprintf(ask, sizeof ask, "150.%03d", milli + 3);
        std::snprintf(mid, sizeof mid, "150.%04d", milli * 10 + 15);
        quotes.push_back({bid, ask, mid});
    }
    return quotes;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main() {
    std::setlocale(LC_NUMERIC, "C");
    kxtest::FakeMasterData master;
    master.Add("USD/JPY", 3, 10000);
    tagMASTER_INFO usdJpy;
    usdJpy.currencyPair = "USD/JPY";
    usdJpy.priceDecimals = 3;
    usdJpy.tradeUnitValue = 10000;

    CPositionArray marks = MakeMarks();
    PositionSet set = MakePositions();
    const std::vector<Quote> quotes = Quotes();
    const std::string pair = "USD/JPY";

    scr3002::ChartValuation valuation;
    valuation.SetValuationPair(pair);
    int64_t repaints = 0;
    const auto ours = [&] {
        for (const Quote& q : quotes) {
            const int32_t valued =
                valuation.Apply(marks, pair, q.bid, q.ask, q.mid, &usdJpy, nullptr);
            repaints += scr3002::ChartValuation::NeedsRepaint(valued, 0x21) ? 1 : 0;
        }
    };
    int64_t total = 0;
    CPositionSumData& sum = *set.sums[0];
    const auto reference = [&] {
        for (const Quote& q : quotes)
            total += CalcHyokaSonekiKIN(&sum, pair, q.bid, q.ask, q.mid);
    };

    ours();
    reference();
    std::vector<double> ourTimes;
    std::vector<double> referenceTimes;
    for (int run = 0; run < kRuns; ++run) {
        const auto a = kxtest::ThreadCpuTimeOf(ours);
        const auto b = kxtest::ThreadCpuTimeOf(reference);
        ourTimes.push_back(std::chrono::duration<double, std::micro>(a).count() / kNotices);
        referenceTimes.push_back(std::chrono::duration<double, std::micro>(b).count() / kNotices);
    }
    const double ourMedian = Median(ourTimes);
    const double referenceMedian = Median(referenceTimes);
    std::printf("positions %d, notices %d per run, %d runs (repaints %lld, total %lld)\n",
                kPositions, kNotices, kRuns, static_cast<long long>(repaints),
                static_cast<long long>(total));
    std::printf("chart valuation            %10.1f us per notice\n", ourMedian);
    std::printf("CalcHyokaSonekiKIN         %10.1f us per notice\n", referenceMedian);
    std::printf("ratio %.2f (goal <= 1.5, and under 1000 us per notice)\n",
                ourMedian / referenceMedian);
    return 0;
}
