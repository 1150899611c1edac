// 10,000 records of the chart feed (ticks "211" and daily bars "241", one pair, one day) through
// the chart screen's real-time path, onRealDataReceived: the subscription's filter, the entry
// with its exact integer prices, the queue, then AddRealTime, AddRealData of the price and volume
// series and SetCurrentValue on a daily chart of 3,000 bars with 10 indicators (the indicators
// recompute their newest values at each update).
//
// The reference makes the same chart window calls directly, with the values worked out
// beforehand, on a twin chart built the same way. Rounds alternate ours and the reference; both
// charts are rebuilt before every round (not timed). The newest bar of both is compared before
// anything is timed. Prints the medians and the ratio ours / direct (goal: at most 1.1).
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ChartEngineEx/series/CDataCell.h"
#include "ChartHistoryBench.h"
#include "Scr3002/history/ChartBars.h"
#include "Scr3002Form.h"
#include "platform/core/AppPath.h"
#include "tradeagent-api/ChartRealDataRecImpl.h"

namespace {

constexpr int kBars = 3000;
constexpr int kRecords = 10000;
constexpr int kRounds = 5;

struct Feed {
    std::vector<kxl::RefCountedPtr<kxl::ChartRealDataRecImpl>> records;
    // The direct calls' values.
    std::vector<std::array<int32_t, 4>> prices;
    std::vector<int32_t> replace;
};

Feed MakeFeed(const std::string& date) {
    Feed feed;
    int price = 151000;
    uint32_t state = 99;
    int high = price, low = price;
    const int open = price;
    for (int i = 0; i < kRecords; ++i) {
        state = state * 1664525u + 1013904223u;
        price += static_cast<int>(state >> 28) * 2 - 15;
        high = std::max(high, price);
        low = std::min(low, price);
        const bool bar = i % 2 == 1;
        kxl::RefCountedPtr<kxl::ChartRealDataRecImpl> r(new kxl::ChartRealDataRecImpl());
        r->setSymbolCode("USD/JPY");
        r->setMessageType(bar ? "241" : "211");
        r->setPeriodType("DY");
        r->setTradeDate(date);
        r->setDataDate(date);
        r->setDataTime(bar ? "999999" : "100000");
        const std::string p = std::to_string(price);
        r->setOpenPrice(bar ? std::to_string(open) : p);
        r->setHighPrice(bar ? std::to_string(high) : p);
        r->setLowPrice(bar ? std::to_string(low) : p);
        r->setClosePrice(p);
        r->setVolume("0");
        r->setCurrVolume("0");
        feed.records.push_back(r);
        if (bar)
            feed.prices.push_back({open * 100, high * 100, low * 100, price * 100});
        else
            feed.prices.push_back({price * 100, price * 100, price * 100, price * 100});
        feed.replace.push_back(bar ? 1 : 0);
    }
    return feed;
}

struct Twin {
    QWidget host;
    Scr3002Form* form = new Scr3002Form;
    Twin() {
        host.resize(900, 600);
        form->CreateForm(&host);
        form->OnInitialUpdate();
        // Ten indicators beside the candles and volume.
        form->Current().shown = {0, 2, 1, 28, 33, 36, 13, 14, 27, 30, 15, 29};
    }
    ~Twin() { delete form; }
    void Build(const scr3002::ChartBars& bars) {
        form->BuildChart(bars, 101, 3, "USD/JPY");
        form->TakeNewestBar(bars);
    }
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::SetAppPathForTesting(KX_RESOURCES_DIR);
    scr3002::BarCollector collector;
    collector.AddPage(kxbench::DailyHistory({kBars, 20000101, "999999", false}),
                      scr3002::VolumeSource::None);
    const scr3002::ChartBars& bars = collector.Bars();
    const Feed feed = MakeFeed("20091231");  // the day after the newest bar's month
    Twin ours, direct;
    std::vector<double> oursMs, directMs;
    const auto runOurs = [&] {
        ours.Build(bars);
        const auto start = std::chrono::steady_clock::now();
        for (const auto& record : feed.records)
            ours.form->onRealDataReceived(nullptr, record);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    };
    const auto runDirect = [&] {
        direct.Build(bars);
        CCanvas& chart = direct.form->Chart();
        const int32_t price = direct.form->PriceSeries();
        const int32_t volume = direct.form->VolumeSeries();
        const int32_t zero = 0;
        const auto start = std::chrono::steady_clock::now();
        for (size_t i = 0; i < feed.prices.size(); ++i) {
            chart.AddRealTime(20091231);
            chart.AddRealData(price, feed.prices[i].data(), 4, feed.replace[i], 1);
            chart.SetCurrentValue(feed.prices[i][3], 100000, 0, 0, 0, 0, 0, "", 3, 0, 99999999,
                                  99999999);
            chart.AddRealData(volume, &zero, 1, feed.replace[i], 0);
        }
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    };
    // Warm up, and check both charts end on the same newest bar.
    runOurs();
    runDirect();
    const int32_t blanks = ours.form->Chart().MainTimeDataCell_GetTotalFeedBlankCnt();
    const int32_t oursClose =
        ours.form->Chart().GetDataCell(ours.form->PriceSeries())->GetCloseData()[blanks];
    const int32_t directClose =
        direct.form->Chart().GetDataCell(direct.form->PriceSeries())->GetCloseData()[blanks];
    if (oursClose != directClose || ours.form->AppliedRealData() < kRecords) {
        std::fprintf(stderr, "the charts differ: close %d / %d, %lld records applied\n", oursClose,
                     directClose, static_cast<long long>(ours.form->AppliedRealData()));
        return 1;
    }
    for (int round = 0; round < kRounds; ++round) {
        oursMs.push_back(runOurs());
        directMs.push_back(runDirect());
    }
    const double a = Median(oursMs);
    const double b = Median(directMs);
    std::printf("chart screen feed: %d records into %d daily bars with 10 indicators\n", kRecords,
                kBars);
    std::printf("  onRealDataReceived   median %.2f ms\n", a);
    std::printf("  direct chart calls   median %.2f ms\n", b);
    std::printf("  ratio ours / direct  %.3f (goal: at most 1.1)\n", a / b);
    return 0;
}
