// Real-time ticks on a chart window: 20,000 daily bars in a price pane (candles) and a volume
// pane (bars), all shown. A tick is the chart screen's sequence without the paint: AddRealTime
// with the tick's date (a new day every 100 ticks), AddRealData for the price (four values) and
// the volume (one value), SetAutoScale. The reference makes the same updates directly on its own
// data cells and time axis (a new bar opened in both cells and the axis when the date moves on,
// the values written into the newest bar) and one SetAutoRegionScale per pane. Rounds of 1,000
// ticks alternate ours and the reference after a warm-up, 10 rounds each (10,000 ticks); both
// sides' newest bars and pane ranges are compared at the end. Prints the medians per tick and
// the ratio ours / reference (goal: at most 1.3).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "ChartEngineEx/canvas/CCanvasBase.h"
#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "ChartEngineEx/series/CTimeDataCell.h"

namespace {

// Round trips between these constants matter: kTicksPerRound is a multiple of kTicksPerDay, so a
// round of 1,000 ticks covers 10 whole days and begins on the tick that opens a new bar.
constexpr int32_t kBars = 20000;
constexpr int32_t kTicksPerRound = 1000;
constexpr int kRounds = 10;
constexpr int32_t kTicksPerDay = 100;

// Takes m from 1 to 12; slot 0 of the table is padding so that the month indexes it directly.
// February gains a day under the Gregorian rule: 29 in 2028, 28 in 2100.
int32_t DaysIn(int32_t y, int32_t m) {
    static constexpr int32_t kDays[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return kDays[m] + (m == 2 && y % 4 == 0 && (y % 100 != 0 || y % 400 == 0) ? 1 : 0);
}

// Dates counted back from 2026-12-31 (newest first), and forward from 2027-01-01.
std::vector<int32_t> DatesBack(int32_t n) {
    std::vector<int32_t> out;
    int32_t y = 2026, m = 12, d = 31;
    for (int32_t i = 0; i < n; ++i) {
        out.push_back(y * 10000 + m * 100 + d);
        // The month has to step back before its length is looked up: after 20261201 d reaches 0, m
        // becomes 11 and d becomes 30, giving 20261130. Weekends are kept, so the dates are
        // consecutive calendar days.
        if (--d == 0) {
            if (--m == 0) {
                m = 12;
                --y;
            }
            d = DaysIn(y, m);
        }
    }
    return out;
}
std::vector<int32_t> DatesForward(int32_t n) {
    std::vector<int32_t> out;
    int32_t y = 2027, m = 1, d = 1;
    for (int32_t i = 0; i < n; ++i) {
        out.push_back(y * 10000 + m * 100 + d);
        // Compared against the month still in y and m, before either moves: after 20270131 d is
        // 32, above 31, so the next date is 20270201.
        if (++d > DaysIn(y, m)) {
            d = 1;
            if (++m > 12) {
                m = 1;
                ++y;
            }
        }
    }
    return out;
}

// Parallel arrays that share one index, with the newest bar at 0, the order in which both sides
// load them.
struct Bars {
    std::vector<int32_t> dates, open, high, low, close, volume;
};

// The seed is fixed, so each run of the program gets the same bars. The walk starts at index 0,
// the newest date, and open[i + 1] equals close[i].
Bars MakeBars() {
    Bars b;
    b.dates = DatesBack(kBars);
    uint32_t state = 11;
    int32_t price = 15000000;
    for (int32_t i = 0; i < kBars; ++i) {
        state = state * 1664525u + 1013904223u;
        const int32_t open = price;
        // The top four bits give 0 to 15, so a step lies between -750 and +750 in hundreds and is
        // centred on zero; the price wanders without a built-in trend.
        price += static_cast<int32_t>(state >> 28) * 100 - 750;
        b.open.push_back(open);
        b.close.push_back(price);
        // The 200 added on each side keeps high and low strictly outside the open and close, so no
        // bar is flat.
        b.high.push_back(std::max(open, price) + 200);
        b.low.push_back(std::min(open, price) - 200);
        b.volume.push_back(100 + static_cast<int32_t>(state >> 22));
    }
    return b;
}

// The four prices stand in the order open, high, low, close, matching the order in which the price
// arrays are loaded.
struct Tick {
    int32_t date;
    int32_t ohlc[4];
    int32_t volume;
};

// Carries on from the close given in last. Each tick holds its day's bar so far, not a lone trade
// price: from 1000, steps of +250 and -150 give {1000, 1250, 1000, 1250} and then {1000, 1250,
// 1000, 1100}.
std::vector<Tick> MakeTicks(int32_t last) {
    // 10,000 ticks at 100 a day use days 0 to 99; the list has 102, two more than are read.
    const std::vector<int32_t> days = DatesForward(kRounds * kTicksPerRound / kTicksPerDay + 2);
    std::vector<Tick> ticks;
    uint32_t state = 5;
    int32_t price = last;
    int32_t open = last, high = last, low = last;
    for (int32_t i = 0; i < kRounds * kTicksPerRound; ++i) {
        // Must come before the price moves, so a day opens at the last price of the day before and
        // its high and low start from there.
        if (i % kTicksPerDay == 0) {
            open = high = low = price;
        }
        state = state * 1664525u + 1013904223u;
        price += static_cast<int32_t>(state >> 29) * 100 - 350;
        high = std::max(high, price);
        low = std::min(low, price);
        ticks.push_back({days[static_cast<size_t>(i / kTicksPerDay)],
                         {open, high, low, price},
                         1 + static_cast<int32_t>(state >> 27)});
    }
    return ticks;
}

// The chart window's plain part with a client size and no window.
class BenchCanvas : public CCanvasBase {
protected:
    platform::ui::Size ClientSize() const override { return {1200, 800}; }
};

struct Ours {
    BenchCanvas canvas;
    int32_t price = -1;
    int32_t volume = -1;
    // Runs once before Run. The index from AddTime goes into both AddData calls, and the data and
    // pane indexes go into AddDrawObject, which fixes the order of these calls.
    void Build(const Bars& b) {
        const int32_t time = canvas.AddTime(b.dates.data(), kBars, 2, 0, 0);
        price = canvas.AddData(b.open.data(), b.high.data(), b.low.data(), b.close.data(), kBars, 0,
                               time, 0, 100000, "P", 3, 0, 0, 0, "K", 0);
        volume = canvas.AddData(b.volume.data(), kBars, 0, time, 1, 1, "V", 0, 0, 0, 0, "", 0);
        const int32_t pricePane = canvas.AddRegion(0, 1, 0);
        const int32_t volumePane = canvas.AddRegion(0, 1, 1);
        DALLPROP prop;
        canvas.AddDrawObject(pricePane, price, 1, 0, &prop, 0, 0, "K");
        canvas.AddDrawObject(volumePane, volume, 3, 0, &prop, 0, 0, "");
        canvas.StartDraw();
        canvas.CalcXScale();
        canvas.SetAutoScale();
    }
    void Run(const Tick& t) {
        // The date goes first, so that on a new day the values that follow land in that day's bar
        // and not in the previous one.
        canvas.AddRealTime(t.date);
        canvas.AddRealData(price, t.ohlc, 4, 0);
        canvas.AddRealData(volume, &t.volume, 1, 0);
        canvas.SetAutoScale();
    }
};

// The cells, panes and options keep pointers to this object's own members once Build has run, so
// it must stay at one address; main holds it through a unique_ptr.
struct Reference {
    CProperties options;
    CTimeDataCell axis;
    CDataCell price;
    CDataCell volume;
    CRegionCanvas panes[2];
    void Build(const Bars& b) {
        axis.AddData(b.dates.data(), kBars, 0, 0);
        axis.SetTimeKind(CTimeDataCell::kDaily);
        axis.SetBasicLackIndex();
        axis.SetPropPoint(&options);
        axis.SetTotalFeedBlankCnt(10);
        const int32_t* arrays[4] = {b.open.data(), b.high.data(), b.low.data(), b.close.data()};
        for (CDataCell* cell : {&price, &volume}) {
            cell->SetTimeDataCell(&axis);
            cell->SetPropSavePlace(&options);
        }
        price.SetDataKind(0);
        for (int32_t i = 0; i < 4; ++i) {
            // One call per price array, with i as the array's slot; the count kept is the one the
            // last call returns.
            price.m_nDataCnt = price.AddData(arrays[i], kBars, 0, i, 0, 0);
        }
        price.m_nDataArrayCnt = 4;
        price.SetScale(100000, 3);
        volume.SetDataKind(1);
        volume.m_nDataCnt = volume.AddData(b.volume.data(), kBars, 0, 0, 0, 0);
        volume.m_nDataArrayCnt = 1;
        for (CDataCell* cell : {&price, &volume}) {
            // Index 19,999 is the oldest bar and 0 the newest, so the whole history counts as
            // shown.
            cell->SetFrontBackIndex(kBars - 1, 0);
            cell->SetMinMax(kBars);
        }
        options.m_pMainTimeData = &axis;
        options.m_pPriceDataCell = &price;
        CDataCell* cells[2] = {&price, &volume};
        const int32_t styles[2] = {1, 3};
        for (int p = 0; p < 2; ++p) {
            CRegionCanvas& pane = panes[p];
            pane.m_pProperties = &options;
            pane.m_pMainTimeData = &axis;
            pane.SetRegionRect({16, 6 + p * 400, 1134, 406 + p * 400});
            CDrawObject object;
            object.m_pDataCell = cells[p];
            object.m_nDataCellIndex = p;
            object.m_nChartStyle = styles[p];
            pane.AddDrawObject(object);
            // The pane is 1134 - 16 = 1118 wide, so 20,000 bars get about 0.056 each and all fit.
            pane.SetAutoRegionXScale(1118.0f / kBars, 0, kBars, kBars);
            pane.SetAutoRegionScale();
        }
    }
    void Run(const Tick& t) {
        if (axis.CalcuDayNeed(t.date) > 0) {
            // Read once before anything opens the bar, so both cells and the axis are given the
            // same count. With 100 ticks a day this branch is taken on the first and skipped on
            // the other 99.
            const int32_t count = axis.GetDataCnt();
            price.SetRealData(1, count);
            volume.SetRealData(1, count);
            axis.AddRealDay(CTimeDataCell::kDaily, t.date, 1, count);
        }
        price.AddGeneralRealData(t.ohlc, 4, 0);
        volume.AddGeneralRealData(&t.volume, 1, 0);
        panes[0].SetAutoRegionScale();
        panes[1].SetAutoRegionScale();
    }
};

// Takes a copy, so the caller's times keep their order. It needs at least one value; for an even
// count it picks the upper middle one, the sixth smallest of 10.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A template because the two sides share no base class, only a Run taking a Tick. Returns the mean
// wall-clock microseconds per tick; ticks must reach from + kTicksPerRound.
template <typename Side>
double Round(Side& side, const std::vector<Tick>& ticks, size_t from) {
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = from; i < from + kTicksPerRound; ++i) {
        side.Run(ticks[i]);
    }
    const std::chrono::duration<double, std::micro> spent =
        std::chrono::steady_clock::now() - start;
    return spent.count() / kTicksPerRound;
}

}  // namespace

int main() {
    const Bars bars = MakeBars();
    const std::vector<Tick> ticks = MakeTicks(bars.close.front());
    // Warm-up on charts of their own, so the measured ones start fresh.
    {
        auto oursWarm = std::make_unique<Ours>();
        auto refWarm = std::make_unique<Reference>();
        oursWarm->Build(bars);
        refWarm->Build(bars);
        Round(*oursWarm, ticks, 0);
        Round(*refWarm, ticks, 0);
    }
    auto ours = std::make_unique<Ours>();
    auto reference = std::make_unique<Reference>();
    ours->Build(bars);
    reference->Build(bars);
    std::vector<double> oursTimes;
    std::vector<double> referenceTimes;
    // Both sides replay the same slice, round 3 taking ticks 3,000 to 3,999, and the slices run in
    // order because the dates must move forward. Taking turns lets a slow spell of the machine
    // fall on both.
    for (int r = 0; r < kRounds; ++r) {
        const size_t from = static_cast<size_t>(r) * kTicksPerRound;
        oursTimes.push_back(Round(*ours, ticks, from));
        referenceTimes.push_back(Round(*reference, ticks, from));
    }
    // Both sides must have reached the same chart.
    const CRegionCanvas* oursPrice = ours->canvas.GetRegionAt(0);
    const CRegionCanvas* oursVolume = ours->canvas.GetRegionAt(1);
    // The feed blanks sit ahead of the bars in the newest-first arrays, so their count is also the
    // index of the newest bar.
    const int32_t newest = reference->axis.GetFeedBlankCnt();
    const bool same = ours->canvas.MainTimeDataCell()
                              .GetTimeData()[ours->canvas.MainTimeDataCell().GetFeedBlankCnt()] ==
                          reference->axis.GetTimeData()[newest] &&
                      oursPrice->m_lMaxR == reference->panes[0].m_lMaxR &&
                      oursPrice->m_lMinR == reference->panes[0].m_lMinR &&
                      oursVolume->m_lMaxR == reference->panes[1].m_lMaxR;
    // Timings are printed only for equal results, since a ratio between different work would mean
    // nothing. A ratio over the goal does not change the exit code.
    if (!same) {
        std::printf("the two sides disagree: price max %d / %d, min %d / %d, volume max %d / %d\n",
                    oursPrice->m_lMaxR, reference->panes[0].m_lMaxR, oursPrice->m_lMinR,
                    reference->panes[0].m_lMinR, oursVolume->m_lMaxR, reference->panes[1].m_lMaxR);
        return 1;
    }
    const double o = Median(oursTimes);
    const double ref = Median(referenceTimes);
    std::printf("chart ticks: %d ticks on %d bars, price and volume panes\n",
                kRounds * kTicksPerRound, kBars);
    std::printf("  ours (AddRealTime, AddRealData x2, SetAutoScale): %.2f us per tick\n", o);
    std::printf("  reference (cells directly, SetAutoRegionScale x2): %.2f us per tick\n", ref);
    std::printf("  ratio ours / reference: %.2f (goal <= 1.3)\n", o / ref);
    return 0;
}
