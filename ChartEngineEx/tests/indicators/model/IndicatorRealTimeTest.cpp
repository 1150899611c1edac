// The recompute of real time: one tick on a 20,000-bar chart with its indicators (RCI 26,
// ten moving averages, Ichimoku, Bollinger) updates the price's newest bar and recomputes every
// indicator from its saved sources within one 60 Hz frame of processor time.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "ChartEngineEx/series/CTimeDataCell.h"
#include "kxtest/CpuTime.h"

namespace indicator_real_time_test {

constexpr int32_t kBars = 20000;
constexpr int32_t kBlanks = 10;

struct BigChart {
    CProperties options;
    CTimeDataCell axis;
    CDataCell price;
    std::vector<std::unique_ptr<CDataCell>> indicators;

    BigChart() {
        const int32_t total = kBars + kBlanks;
        std::vector<int32_t> times(kBars);
        std::vector<std::vector<int32_t>> ohlc(4, std::vector<int32_t>(kBars));
        int32_t value = 15000000;
        uint32_t seed = 99;
        for (int32_t i = kBars - 1; i >= 0; --i) {
            seed = seed * 1103515245u + 12345u;
            value += static_cast<int32_t>((seed >> 16) % 2001) - 1000;
            const auto s = static_cast<size_t>(i);
            times[s] = 100 + (kBars - 1 - i);
            ohlc[0][s] = value;
            ohlc[1][s] = value + 500;
            ohlc[2][s] = value - 500;
            ohlc[3][s] = value + 100;
        }
        axis.AddData(times.data(), kBars, 1, total);
        axis.SetTimeKind(CTimeDataCell::kIntraday);
        axis.SetTimeTerm(60);
        axis.SetBasicLackIndex();
        axis.SetPropPoint(&options);
        price.SetTimeDataCell(&axis);
        price.SetPropSavePlace(&options);
        for (int32_t a = 0; a < 4; ++a) {
            price.AddData(ohlc[static_cast<size_t>(a)].data(), kBars, 0, a, 1, total);
        }
        price.m_nDataArrayCnt = 4;
        price.m_nDataCnt = total;
        price.SetScale(100000, 5);
        price.SetMinMax(total);
        const auto add = [&](int32_t kind, std::array<int32_t, 4> params) {
            auto cell = std::make_unique<CDataCell>();
            for (size_t i = 0; i < 4; ++i) {
                cell->m_Param.m_nValue[i] = params[i];
            }
            EXPECT_EQ(cell->MakeJipyo(kind, 1, &price, -1, nullptr), 1) << kind;
            indicators.push_back(std::move(cell));
        };
        add(CDataCell::kRci, {26, 0, 0, 0});
        const int32_t types[] = {0, 2001, 2002, 2003, 2004, 0, 2001, 2002, 0, 0};
        for (int32_t i = 0; i < 10; ++i) {
            add(2, {5 + 10 * i, 999, types[i], 0});
        }
        add(CDataCell::kIchimoku, {26, 9, 52, 0});
        add(13, {20, 1, 2, 3});
    }
};

TEST(IndicatorRealTimeTest, OneTickRecomputesEveryIndicatorWithinAFrame) {
    auto chart = std::make_unique<BigChart>();
    ASSERT_EQ(chart->indicators.size(), 13u);
    const int32_t newest = chart->price.GetFeedBlankCnt();
    const int32_t before = chart->indicators[1]->GetData()[0][newest];
    std::chrono::nanoseconds worst{0};
    for (int32_t tick = 0; tick < 5; ++tick) {
        const int32_t close = 15000000 + 40000 * (tick + 1);
        const int32_t values[4] = {close, close + 500, close - 500, close};
        const auto spent = kxtest::ThreadCpuTimeOf([&] {
            ASSERT_EQ(chart->price.AddGeneralRealData(values, 4, 1), 1);
            for (auto& indicator : chart->indicators) {
                indicator->AddJipyoRealData();
            }
        });
        worst = std::max(worst, spent);
    }
    // The five-bar average moved with the new close: the recompute read the update.
    EXPECT_NE(chart->indicators[1]->GetData()[0][newest], before);
#ifndef KX_SANITIZED
    // The bound holds for the optimised library; the sanitizer build checks the recompute only.
    EXPECT_LT(worst, std::chrono::milliseconds(16))
        << std::chrono::duration<double, std::milli>(worst).count() << " ms";
#endif
}

// A live one-minute chart as the chart window drives it: the main axis, a price and a volume
// series loaded with missing bars (99999999 in every array of a bar, and one bar's volume), and
// one indicator of every kind built on them.
struct LiveChart {
    static constexpr int32_t kLoaded = 300;
    static constexpr int32_t kSpare = 4;
    CProperties options;
    CTimeDataCell axis;
    CDataCell price;
    CDataCell volume;
    std::vector<std::unique_ptr<CDataCell>> indicators;
    int32_t clock = 0;  // seconds of the newest bar

    static int32_t Hhmmss(int64_t seconds) {
        seconds %= 86400;
        return static_cast<int32_t>(seconds / 3600 * 10000 + seconds / 60 % 60 * 100 +
                                    seconds % 60);
    }

    // kinds: every kind with its parameters.
    LiveChart(bool growth, bool emptyNewBars, std::mt19937& random,
              const std::vector<std::pair<int32_t, std::array<int32_t, 4>>>& kinds,
              int32_t loaded = kLoaded) {
        options.m_nDataReservedOpt = growth ? 1 : 0;
        options.m_nRealMode = emptyNewBars ? 1 : 0;
        options.m_pMainTimeData = &axis;
        const int32_t total = loaded + kSpare;
        clock = 36000 + 86400 * 100;
        std::vector<int32_t> times(loaded);
        for (int32_t i = 0; i < loaded; ++i) {
            times[static_cast<size_t>(i)] = Hhmmss(clock - 60 * (i + 1));
        }
        clock -= 60;
        axis.AddData(times.data(), loaded, 1, total);
        axis.SetTimeTerm(60);
        axis.SetTimeKind(CTimeDataCell::kIntraday);
        axis.SetBasicLackIndex();
        axis.SetPropPoint(&options);
        axis.SetTotalFeedBlankCnt(kSpare);
        // The newest 80 bars shown (volume by price reads them).
        axis.SetXScale(1.0f, axis.GetDataCnt() - 80 - kSpare, 80);
        std::vector<std::vector<int32_t>> ohlc(4, std::vector<int32_t>(loaded));
        std::vector<int32_t> volumes(loaded);
        int32_t value = 15000000;
        for (int32_t i = loaded - 1; i >= 0; --i) {
            value += static_cast<int32_t>(random() % 4001) - 2000;
            const auto s = static_cast<size_t>(i);
            const int32_t spread = static_cast<int32_t>(random() % 3000);
            ohlc[0][s] = value;
            ohlc[1][s] = value + spread;
            ohlc[2][s] = value - spread;
            ohlc[3][s] = value + spread / 2;
            volumes[s] = static_cast<int32_t>(random() % 50) + 1;
        }
        // Missing bars: one alone, two in a row, one among the newest, a missing volume.
        for (const int32_t bar : {loaded - 100, loaded - 180, loaded - 179, loaded - 260}) {
            for (auto& array : ohlc) {
                array[static_cast<size_t>(bar)] = CDataCell::kEmptySlot;
            }
            volumes[static_cast<size_t>(bar)] = CDataCell::kEmptySlot;
        }
        volumes[static_cast<size_t>(loaded - 210)] = CDataCell::kEmptySlot;
        price.SetTimeDataCell(&axis);
        price.SetPropSavePlace(&options);
        for (int32_t a = 0; a < 4; ++a) {
            price.AddData(ohlc[static_cast<size_t>(a)].data(), loaded, 0, a, 1, total);
        }
        price.m_nDataArrayCnt = 4;
        price.m_nDataCnt = total;
        price.SetScale(100000, 5);
        price.SetMinMax(total);
        volume.SetDataKind(CDataCell::kVolume);
        volume.SetTimeDataCell(&axis);
        volume.SetPropSavePlace(&options);
        volume.AddData(volumes.data(), loaded, 0, 0, 1, total);
        volume.m_nDataArrayCnt = 1;
        volume.m_nDataCnt = total;
        volume.SetMinMax(total);
        for (const auto& [kind, params] : kinds) {
            auto cell = std::make_unique<CDataCell>();
            for (size_t i = 0; i < 4; ++i) {
                cell->m_Param.m_nValue[i] = params[i];
            }
            EXPECT_EQ(cell->MakeJipyo(kind, 1, &price, 2, &volume), 1) << kind;
            indicators.push_back(std::move(cell));
        }
    }

    // As the chart window: every series opens the bar, then the axes take it.
    void OpenBar(int32_t minutes) {
        clock += 60 * minutes;
        const int32_t time = Hhmmss(clock);
        if (axis.CalcuTimeNeed(time) <= 0) {
            return;
        }
        const int32_t target = axis.GetDataCnt();
        price.SetRealData(1, target);
        volume.SetRealData(1, target);
        for (auto& cell : indicators) {
            cell->SetRealData(1, target);
        }
        axis.AddRealTime(CTimeDataCell::kIntraday, time, 1, minutes > 1 ? 1 : 0, 60, target);
    }

    // A price and its volume into the newest bar, each followed by the recompute of the
    // indicators that read the series.
    void Tick(int32_t value, int32_t lots) {
        const int32_t values[4] = {value, value, value, value};
        price.AddGeneralRealData(values, 4, 0);
        for (auto& cell : indicators) {
            cell->AddJipyoRealData();
        }
        volume.AddGeneralRealData(&lots, 1, 0);
        for (auto& cell : indicators) {
            if (cell->m_pSrcCell2 == &volume) {
                cell->AddJipyoRealData();
            }
        }
    }
};

// Where a live indicator differs from one built anew over the same sources ("" when it does
// not): every slot of every line, and the extremes.
std::string DifferenceFromFullBuild(CDataCell& live, const std::array<int32_t, 4>& params,
                                    CDataCell& price, CDataCell& volume) {
    CDataCell fresh;
    for (size_t i = 0; i < params.size(); ++i) {
        fresh.m_Param.m_nValue[i] = params[i];
    }
    if (fresh.MakeJipyo(live.GetDataKind(), 1, &price, 2, &volume) != 1) {
        return "refused";
    }
    if (live.GetDataCnt() != fresh.GetDataCnt()) {
        return "slot count";
    }
    for (int32_t line = 0; line < fresh.GetDataArrayCnt(); ++line) {
        const int32_t n = fresh.GetDataCnt();
        if (live.GetArrayLength(line) < n || fresh.GetArrayLength(line) < n) {
            return "length of line " + std::to_string(line);
        }
        for (int32_t slot = 0; slot < n; ++slot) {
            if (live.GetData()[line][slot] != fresh.GetData()[line][slot]) {
                std::ostringstream out;
                out << "line " << line << " slot " << slot << ": " << live.GetData()[line][slot]
                    << " against " << fresh.GetData()[line][slot];
                return out.str();
            }
        }
        if (live.m_lMax[static_cast<size_t>(line)] != fresh.m_lMax[static_cast<size_t>(line)] ||
            live.m_lMin[static_cast<size_t>(line)] != fresh.m_lMin[static_cast<size_t>(line)]) {
            return "extremes of line " + std::to_string(line);
        }
    }
    return "";
}

// Thousands of ticks with bar rolls (one minute, or a jump of several), bars left empty, the
// oldest bars dropped or the history grown, and a rewritten older bar (or the bar before the
// newest) now and then: after every step every indicator of every kind equals a build over the
// whole history.
TEST(IndicatorRealTimeTest, EveryTickEqualsAFullRebuildOfEveryKind) {
    std::vector<std::pair<int32_t, std::array<int32_t, 4>>> kinds;
    const std::map<int32_t, std::array<int32_t, 4>> special = {
        {13, {20, 1, 2, 3}}, {21, {10, 0, 0, 0}}, {31, {26, 9, 52, 0}},
        {37, {5, 3, 4, 0}},  {74, {0, 10, 0, 0}}, {72, {9, 0, 0, 0}},
    };
    for (int32_t kind = 2; kind <= 75; ++kind) {
        if (kind == 2) {
            for (const int32_t type : {0, 2001, 2002, 2003, 2004}) {
                kinds.push_back({2, {7, 999, type, 0}});
            }
            kinds.push_back({2, {5, 1001, 0, 0}});
            continue;
        }
        const auto found = special.find(kind);
        kinds.push_back(
            {kind, found != special.end() ? found->second : std::array<int32_t, 4>{5, 10, 15, 20}});
    }
    struct Run {
        bool growth;
        bool emptyNewBars;
        int32_t ticks;
    };
    for (const Run run : {Run{true, false, 1500}, Run{true, true, 1000}, Run{false, true, 600}}) {
        std::mt19937 random(87u + static_cast<uint32_t>(run.ticks));
        std::vector<std::pair<int32_t, std::array<int32_t, 4>>> usable;
        {
            // Kinds this chart's sources can feed (the catalogue refuses the others).
            LiveChart probe(run.growth, run.emptyNewBars, random, {});
            for (const auto& k : kinds) {
                CDataCell cell;
                for (size_t i = 0; i < 4; ++i) {
                    cell.m_Param.m_nValue[i] = k.second[i];
                }
                if (cell.MakeJipyo(k.first, 1, &probe.price, 2, &probe.volume) == 1) {
                    usable.push_back(k);
                }
            }
        }
        ASSERT_GE(usable.size(), 63u);
        LiveChart chart(run.growth, run.emptyNewBars, random, usable);
        std::vector<std::string> failed(chart.indicators.size());
        int32_t value = 15000000;
        for (int32_t tick = 0; tick < run.ticks; ++tick) {
            const uint32_t draw = random() % 100;
            if (draw < 20) {
                chart.OpenBar(draw < 2 ? 2 + static_cast<int32_t>(random() % 3) : 1);
                if (run.emptyNewBars && draw < 6) {
                    chart.OpenBar(1);  // the bar before stays missing
                }
            } else if (draw == 99) {
                // A rewritten older bar: history changed.
                const int32_t slot = chart.price.GetFeedBlankCnt() + 5 + random() % 50;
                chart.price.ModifyData(slot, value, value + 700, value - 700, value + 100);
            } else if (draw == 98) {
                // The bar before the newest rewritten: the state the recursive kinds saved
                // after it no longer holds.
                const int32_t slot = chart.price.GetFeedBlankCnt() + 1;
                chart.price.ModifyData(slot, value, value + 900, value - 900, value - 100);
            }
            value += static_cast<int32_t>(random() % 2001) - 1000;
            chart.Tick(value, static_cast<int32_t>(random() % 9) + 1);
            for (size_t i = 0; i < chart.indicators.size(); ++i) {
                if (!failed[i].empty()) {
                    continue;
                }
                failed[i] = DifferenceFromFullBuild(*chart.indicators[i], usable[i].second,
                                                    chart.price, chart.volume);
                if (!failed[i].empty()) {
                    ADD_FAILURE() << "kind " << usable[i].first << " (" << usable[i].second[0]
                                  << ", " << usable[i].second[1] << ", " << usable[i].second[2]
                                  << ") after tick " << tick << " growth " << run.growth << ": "
                                  << failed[i];
                }
            }
        }
        if (run.growth) {  // the history grew many times over (else the oldest bars dropped)
            EXPECT_GT(chart.axis.GetDataCnt(), LiveChart::kLoaded + 100);
        }
    }
}

// A tick continues the kinds whose values read a window of the newest bars, and the kinds that
// carry a state from the bar before: it rewrites only the newest bars (and the slots behind them
// that take values from them), so a slot far older than any window keeps what it holds (a full
// recompute would rewrite it), while the newest bar takes the new price. A rewritten older bar
// makes the next tick recompute the whole history.
TEST(IndicatorRealTimeTest, ATickRewritesOnlyTheNewestBarsOfContinuedKinds) {
    const std::vector<std::pair<int32_t, std::array<int32_t, 4>>> continued = {
        {2, {7, 999, 0, 0}},   {2, {7, 999, 2004, 0}}, {10, {5, 10, 15, 20}}, {13, {20, 1, 2, 3}},
        {36, {5, 10, 15, 20}}, {38, {5, 10, 15, 20}},  {58, {5, 10, 15, 20}}, {15, {5, 10, 15, 20}},
        {72, {9, 0, 0, 0}},    {31, {26, 9, 52, 0}},   {53, {5, 10, 15, 20}}, {37, {5, 3, 4, 0}},
        {28, {5, 0, 0, 0}},    {2, {7, 999, 2001, 0}}, {25, {5, 10, 15, 20}}, {33, {5, 10, 15, 20}},
        {43, {5, 10, 15, 20}}, {27, {5, 10, 15, 20}},  {32, {5, 10, 15, 20}}, {51, {5, 10, 15, 20}},
        {19, {5, 10, 15, 20}}, {40, {5, 10, 15, 20}},  {41, {5, 10, 15, 20}}, {49, {5, 10, 15, 20}},
        {56, {5, 10, 15, 20}}, {57, {5, 10, 15, 20}},  {62, {5, 10, 15, 20}}, {63, {5, 10, 15, 20}},
        {64, {5, 10, 15, 20}}, {65, {5, 10, 15, 20}},  {67, {5, 10, 15, 20}}, {18, {5, 10, 15, 20}},
        {34, {5, 10, 15, 20}}, {54, {5, 10, 15, 20}},  {14, {5, 10, 15, 20}}, {74, {0, 10, 0, 0}},
        {8, {5, 10, 15, 20}},  {2, {7, 999, 2002, 0}},
    };
    std::mt19937 random(871);
    LiveChart chart(true, false, random, continued);
    const int32_t old = LiveChart::kLoaded - 10;  // far behind every window
    constexpr int32_t kMark = -123456;
    for (auto& cell : chart.indicators) {
        cell->GetData()[0][old] = kMark;
    }
    int32_t value = 15000000;
    for (int32_t tick = 0; tick < 30; ++tick) {
        if (tick % 7 == 6) {
            chart.OpenBar(1);
        }
        value += 3000;
        chart.Tick(value, 3);
    }
    for (size_t i = 0; i < continued.size(); ++i) {
        CDataCell& cell = *chart.indicators[i];
        const int32_t newest = chart.price.GetFeedBlankCnt();
        const int32_t shifted = old + (cell.GetDataCnt() - (LiveChart::kLoaded + 4));
        EXPECT_EQ(cell.GetData()[0][shifted], kMark) << "kind " << continued[i].first;
        CDataCell fresh;
        for (size_t p = 0; p < 4; ++p) {
            fresh.m_Param.m_nValue[p] = continued[i].second[p];
        }
        ASSERT_EQ(fresh.MakeJipyo(continued[i].first, 1, &chart.price, 2, &chart.volume), 1);
        EXPECT_EQ(cell.GetData()[0][newest], fresh.GetData()[0][newest])
            << "kind " << continued[i].first;
    }
    chart.price.ModifyData(chart.price.GetFeedBlankCnt() + 3, value, value + 10, value - 10, value);
    chart.Tick(value, 1);
    for (size_t i = 0; i < continued.size(); ++i) {
        const int32_t shifted =
            old + (chart.indicators[i]->GetDataCnt() - (LiveChart::kLoaded + 4));
        EXPECT_NE(chart.indicators[i]->GetData()[0][shifted], kMark)
            << "kind " << continued[i].first;
    }
}

// An average longer than the bars a tick may copy (1000 a parameter) keeps the full recompute:
// its newest value takes the tick.
TEST(IndicatorRealTimeTest, AnAverageOfMoreThanAThousandBarsTakesTheTick) {
    std::mt19937 random(872);
    LiveChart chart(true, false, random, {{2, {2500, 999, 0, 0}}, {13, {1200, 1, 2, 3}}}, 4000);
    int32_t value = 15000000;
    for (int32_t tick = 0; tick < 12; ++tick) {
        if (tick % 5 == 4) {
            chart.OpenBar(1);
        }
        value += 40000;
        chart.Tick(value, 2);
        for (auto& cell : chart.indicators) {
            CDataCell fresh;
            fresh.SetParam(cell->m_Param);
            ASSERT_EQ(fresh.MakeJipyo(cell->GetDataKind(), 1, &chart.price, 2, &chart.volume), 1);
            const int32_t newest = chart.price.GetFeedBlankCnt();
            ASSERT_NE(fresh.GetData()[0][newest], CDataCell::kNoValue);
            EXPECT_EQ(cell->GetData()[0][newest], fresh.GetData()[0][newest])
                << "kind " << cell->GetDataKind() << " tick " << tick;
        }
    }
}

// Kinds whose values carry on from the whole history (a Wilder average, a running product, sums
// of fractions kept running) equal a full build on every tick, also with a period long enough
// that the bars before a window of the newest bars still weigh in (the Wilder average over a
// copied window missed them).
TEST(IndicatorRealTimeTest, LongRecursionsEqualAFullBuildOnEveryTick) {
    std::mt19937 random(873);
    LiveChart chart(true, false, random,
                    {{42, {300, 0, 0, 0}}, {2, {300, 999, 2003, 0}}, {38, {300, 0, 0, 0}}}, 4000);
    int32_t value = 15000000;
    for (int32_t tick = 0; tick < 40; ++tick) {
        if (tick % 5 == 4) {
            chart.OpenBar(1);
        }
        value += static_cast<int32_t>(random() % 60001) - 30000;
        chart.Tick(value, static_cast<int32_t>(random() % 9) + 1);
        for (auto& cell : chart.indicators) {
            const std::array<int32_t, 4> params = {
                cell->m_Param.m_nValue[0], cell->m_Param.m_nValue[1], cell->m_Param.m_nValue[2],
                cell->m_Param.m_nValue[3]};
            const std::string difference =
                DifferenceFromFullBuild(*cell, params, chart.price, chart.volume);
            ASSERT_EQ(difference, "") << "kind " << cell->GetDataKind() << " tick " << tick;
        }
    }
}

}  // namespace indicator_real_time_test
