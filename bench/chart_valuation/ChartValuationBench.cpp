// One price notice over 2,000 USD/JPY positions on the chart, as the chart screen handles it:
// every position record of the chart's marks valued at the bid or the ask, and the repaint
// decided from the position-line display bits.
//
// The reference does the same work by hand with the same caching: the same 2,000 positions with
// their sides, lots and execution prices read once beforehand into a flat table (as the chart's
// valuation keeps them while the marks stay the same), each notice's bid and ask read from their
// texts, and every position's value stored in its own slot (buys at the bid, sells at the ask,
// truncated toward zero). Both sides' values are checked equal.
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
#include "ChartEngineEx/marks/ChartMarks.h"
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

// The chart's marks as the chart window keeps them: the chart screen's position records handed
// to the chart's mark list, each position its own mark.
CPositionArray MakeMarks() {
    std::vector<std::unique_ptr<CChartContractInfo>> records;
    for (int i = 0; i < kPositions; ++i) {
        auto r = std::make_unique<CChartContractInfo>();
        r->m_strPositionNo = "C" + std::to_string(100000 + i);
        r->m_strSubNo = "1";
        r->m_strBuySell = i % 2 == 0 ? "3" : "1";
        r->m_nQuantity = 1 + i % 9;
        r->m_nPossibleQuantity = r->m_nQuantity;
        r->m_strExecPriceText = ExecutionPrice(i);
        r->m_lExecPrice = 14900000 + (i * 53) % 1000 * 100;
        records.push_back(std::move(r));
    }
    std::vector<const CChartContractInfo*> list;
    for (const auto& r : records)
        list.push_back(r.get());
    CPositionArray marks;
    chartmarks::SetContractInfoList(marks, list, false);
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

// A price text with three decimals ("150.123") as thousandths.
int64_t ReadThousandths(const std::string& text) {
    int64_t whole = 0;
    size_t i = 0;
    for (; i < text.size() && text[i] != '.'; ++i) {
        whole = whole * 10 + (text[i] - '0');
    }
    int64_t fraction = 0;
    int digits = 0;
    for (++i; i < text.size() && digits < 3; ++i, ++digits) {
        fraction = fraction * 10 + (text[i] - '0');
    }
    for (; digits < 3; ++digits) {
        fraction *= 10;
    }
    return whole * 1000 + fraction;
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
    // The reference's positions: side, lots and the execution price as a 10^3 integer, read
    // once; a value slot per position.
    struct Held {
        bool buy;
        int64_t lots;
        int64_t execution;
    };
    std::vector<Held> held;
    for (int i = 0; i < kPositions; ++i) {
        held.push_back({i % 2 == 0, 1 + i % 9, ReadThousandths(ExecutionPrice(i))});
    }
    std::vector<int64_t> values(held.size());
    const auto reference = [&] {
        for (const Quote& q : quotes) {
            const int64_t bid = ReadThousandths(q.bid);
            const int64_t ask = ReadThousandths(q.ask);
            for (size_t i = 0; i < held.size(); ++i) {
                const Held& h = held[i];
                const int64_t move = h.buy ? bid - h.execution : h.execution - ask;
                values[i] = move * h.lots * usdJpy.tradeUnitValue / 1000;
            }
        }
    };

    ours();
    reference();
    // The last notice's values, side by side.
    for (size_t i = 0; i < held.size(); ++i) {
        if (marks.items[i]->m_arrContractInfo[0]->m_llHyokaSoneki != values[i]) {
            std::fprintf(
                stderr, "position %zu: the chart values %lld, the reference %lld\n", i,
                static_cast<long long>(marks.items[i]->m_arrContractInfo[0]->m_llHyokaSoneki),
                static_cast<long long>(values[i]));
            return 1;
        }
    }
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
    std::printf("positions %d, notices %d per run, %d runs (repaints %lld)\n", kPositions, kNotices,
                kRuns, static_cast<long long>(repaints));
    std::printf("chart valuation            %10.1f us per notice\n", ourMedian);
    std::printf("same values by hand        %10.1f us per notice\n", referenceMedian);
    std::printf("ratio %.2f (goal <= 1.5 against the same work by hand)\n",
                ourMedian / referenceMedian);
    return 0;
}
