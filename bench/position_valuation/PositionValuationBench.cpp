// One price notice on the open-position list's single view with 2,000 USD/JPY positions, as the
// UI thread handles it: the tick of the notice goes to the list's valuation, which writes the
// valuation price of every row (highlighted), revalues each position at the bid or the ask,
// rewrites the profit cells that changed and the total in the totals table.
//
// Against the floor: CalcHyokaSonekiKIN of the business library over the same 2,000 positions
// (one summary) and the same changed texts written into a grid of the same layout (the
// valuation prices highlighted, the profits and the total plain), under one update lock.
//
// Both sides run in one process on grids of the same size on the offscreen platform, each warmed
// up first; each notice is followed by the paint it asks for, counted in both timings; every run
// handles the same notices, the sides take turns run by run, and the time is the thread's CPU time.
// Prints the medians of 9 runs per notice and their ratio.

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "KXBizManager/kit/PriceTick.h"
#include "KXBizManager/positions/PositionValuation.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "KXGridEx/grid/ScopedGridUpdateLock.h"
#include "PositionListLayouts.h"
#include "PositionListValuation.h"
#include "kxtest/CpuTime.h"
#include "kxtest/FakeMasterData.h"
#include "kxtest/GridEnvironment.h"
#include "tradeagent-api/MappedMessage.h"

namespace {

constexpr int kPositions = 2000;
constexpr int kNotices = 200;
constexpr int kRuns = 9;

// 2,000 USD/JPY positions, buys and sells taking turns, with one summary listing them.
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
        char price[16];
        std::snprintf(price, sizeof price, "149.%03d", (i * 53) % 1000);
        p->executionPrice = price;
        p->executionDateTime = "2026/12/14 10:00:00";
        (i % 2 == 0 ? sum->buyPositions : sum->sellPositions).push_back(p.get());
        set.positions.push_back(std::move(p));
    }
    set.sumMap["USD/JPY"] = sum.get();
    set.sums.push_back(std::move(sum));
    return set;
}

// The rows as the list's fill writes them.
void Fill(CKXGrid& grid, const PositionSet& set) {
    ScopedGridUpdateLock hold(grid);
    grid.SetDataCount(kPositions, false, true);
    for (int i = 0; i < kPositions; ++i) {
        const CPositionData& p = *set.positions[i];
        const auto row = static_cast<uint32_t>(i);
        grid.SetCellValue(row, 1, p.executionDateTime);
        grid.SetCellValue(row, 3, p.currencyPair);
        grid.SetCellValue(row, 4, p.buySellType == "3" ? "買" : "売");
        grid.SetCellValue(row, 5, std::to_string(p.noSettledAmount));
        grid.SetCellValue(row, 6, std::to_string(p.possibleOrderAmount));
        grid.SetCellValue(row, 7, p.executionPrice);
        grid.SetCellValue(row, 9, "-");
        grid.SetCellValue(row, 10, std::to_string(p.baseSpotPl));
        grid.SetCellValue(row, 13, std::to_string(i));
        grid.SetCellValue(row, 14, "1");
    }
}

// Quotes that move by a few pips a notice, as the push channel sends them.
std::vector<PriceTick> Ticks() {
    std::vector<PriceTick> ticks;
    for (int i = 0; i < kNotices; ++i) {
        char bid[16], ask[16];
        const int milli = 120 + (i * 37) % 800;
        std::snprintf(bid, sizeof bid, "150.%03d", milli);
        std::snprintf(ask, sizeof ask, "150.%03d", milli + 3);
        kxl::RefCountedPtr<kxl::MappedMessage> m(new kxl::MappedMessage());
        m->header().setMessageTypeId("price");
        m->header().setMessageKind(kxl::MESSAGE_NOTICE);
        m->setFieldValue("symbolCode", std::string("USD/JPY"));
        m->setFieldValue("bidPrice", std::string(bid));
        m->setFieldValue("askPrice", std::string(ask));
        ticks.push_back(*DecodePriceNotice(*m));
    }
    return ticks;
}

// Counts the paints of the widgets it watches.
class PaintCounter final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return QObject::eventFilter(watched, event);
    }
    int paints = 0;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    kxtest::FakeMasterData master;
    master.Add("USD/JPY", 3, 10000);

    PositionSet ourSet = MakePositions();
    PositionSet floorSet = MakePositions();
    const std::vector<PriceTick> ticks = Ticks();

    QWidget ourWindow;
    QWidget floorWindow;
    for (QWidget* window : {&ourWindow, &floorWindow}) {
        window->resize(900, 600);
        window->show();
    }
    const auto makeGrid = [](QWidget& window, bool table) {
        auto grid = std::make_unique<CKXGrid>(&window, kxtest::PlainGridEnvironment());
        grid->Initialize(table ? 1 : 0, false, "");
        if (table)
            ApplyPositionTotalsLayout(*grid);
        else
            ApplySinglePositionLayout(*grid);
        grid->setGeometry(table ? QRect(0, 540, 900, 60) : QRect(0, 0, 900, 530));
        grid->show();
        return grid;
    };
    std::unique_ptr<CKXGrid> ourList = makeGrid(ourWindow, false);
    std::unique_ptr<CKXGrid> ourTotals = makeGrid(ourWindow, true);
    std::unique_ptr<CKXGrid> floorList = makeGrid(floorWindow, false);
    std::unique_ptr<CKXGrid> floorTotals = makeGrid(floorWindow, true);
    Fill(*ourList, ourSet);
    Fill(*floorList, floorSet);
    QCoreApplication::sendPostedEvents();

    PositionListValuation valuation;
    PositionListValuation::View view;
    view.list = ourList.get();
    view.totals = ourTotals.get();
    valuation.Reset(&ourSet, view);
    CPriceInfo first;
    first.currencyPair = "USD/JPY";
    first.bidStreamingPrice = "150.000";
    first.askStreamingPrice = "150.003";
    valuation.ShowLatestPrices({first});

    // Each notice is followed by the paint it asks for, as the UI thread paints after handling
    // it: the window's pending updates are painted before the next notice.
    const auto paint = [](QWidget&) { QApplication::processEvents(); };
    const auto watch = [](CKXGrid& grid, PaintCounter& counter) {
        grid.installEventFilter(&counter);
        for (QWidget* child : grid.findChildren<QWidget*>()) {
            child->installEventFilter(&counter);
        }
    };
    PaintCounter ourPaints;
    PaintCounter floorPaints;
    for (CKXGrid* grid : {ourList.get(), ourTotals.get()}) {
        watch(*grid, ourPaints);
    }
    for (CKXGrid* grid : {floorList.get(), floorTotals.get()}) {
        watch(*grid, floorPaints);
    }
    const auto ours = [&] {
        for (const PriceTick& tick : ticks) {
            valuation.OnPriceTick(tick);
            paint(ourWindow);
        }
    };
    CPositionSumData& floorSum = *floorSet.sums[0];
    const auto floor = [&] {
        for (const PriceTick& tick : ticks) {
            const int64_t total =
                CalcHyokaSonekiKIN(&floorSum, tick.pair, tick.bid.text, tick.ask.text, tick.mid);
            ScopedGridUpdateLock hold(*floorList);
            for (int i = 0; i < kPositions; ++i) {
                const CPositionData& p = *floorSet.positions[i];
                const auto row = static_cast<uint32_t>(i);
                floorList->SetCellValue(row, 8,
                                        p.buySellType == "3" ? tick.bid.text : tick.ask.text, true);
                floorList->SetCellValue(row, 10, std::to_string(p.baseSpotPl), false);
            }
            floorTotals->SetCellValue(0, 6, std::to_string(total), false);
            paint(floorWindow);
        }
    };

    // Warm-up, then the sides take turns.
    ours();
    floor();
    QCoreApplication::sendPostedEvents();
    std::vector<double> ourTimes;
    std::vector<double> floorTimes;
    for (int run = 0; run < kRuns; ++run) {
        const auto a = kxtest::ThreadCpuTimeOf(ours);
        QCoreApplication::sendPostedEvents();
        const auto b = kxtest::ThreadCpuTimeOf(floor);
        QCoreApplication::sendPostedEvents();
        ourTimes.push_back(std::chrono::duration<double, std::micro>(a).count() / kNotices);
        floorTimes.push_back(std::chrono::duration<double, std::micro>(b).count() / kNotices);
    }
    const double ourMedian = Median(ourTimes);
    const double floorMedian = Median(floorTimes);
    std::printf("positions %d, notices %d per run, %d runs (paints: ours %d, floor %d)\n",
                kPositions, kNotices, kRuns, ourPaints.paints, floorPaints.paints);
    std::printf("open-position list valuation  %10.1f us per notice\n", ourMedian);
    std::printf("floor (CalcHyokaSonekiKIN + grid writes) %10.1f us per notice\n", floorMedian);
    std::printf("ratio %.2f (goal <= 1.5)\n", ourMedian / floorMedian);
    return 0;
}
