// One real-time tick of a chart as the chart window drives it, with the right-hand reserve on
// (the history grows by a bar when the feed blanks are used up): the time axis opens a new bar
// (every series opens it, the axes take it), a price goes into the price series and the
// indicators that read it are recomputed, a volume goes into the volume series and the
// indicators that read that are recomputed. Every tick opens a bar, so the history grows by a
// bar per tick, as a tick chart's does.
//
// Two sets of indicators: the chart screen's defaults (the moving averages of 5, 15, 60, 120
// and 180 bars on the price and on the volume, volume by price of 5 bands over the shown bars)
// and one indicator of every kind the catalogue builds from a price and a volume series.
//
// The reference of the scaling goal is the same tick on the same chart with 2,000 bars: rounds
// alternate the chart sizes, each round on charts built anew (not timed), and the report gives
// the medians of the processor time per tick and the ratio 200,000 bars / 2,000 bars (goal: at
// most 1.5). The absolute goals: the defaults at most 0.1 ms a tick and every kind at most 2 ms a
// tick, at 20,000 bars; the load average the run saw is printed with them.
//
// The rounds time the steady tick. The worst tick is timed tick by tick: every kind at 200,000
// bars from the load until the history has grown by as many bars again, the ticks that grow the
// history included (goal: none over 2 ms). --worst runs that part alone.
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "ChartEngineEx/series/CTimeDataCell.h"
#include "Rounds.h"

namespace {

constexpr int32_t kFeedBlanks = 10;
constexpr int32_t kShown = 120;

using Params = std::array<int32_t, 4>;
struct Indicator {
    int32_t kind;
    Params params;
    bool onVolume;  // built on the volume series alone (the volume's averages)
};

std::vector<Indicator> Defaults() {
    std::vector<Indicator> set;
    for (const int32_t period : {5, 15, 60, 120, 180}) {
        set.push_back({2, {period, 10, 2000, 20}, false});
        set.push_back({2, {period, 10, 2000, 20}, true});
    }
    set.push_back({CDataCell::kVolumeByPrice, {5, 10, 15, 20}, false});
    return set;
}

int32_t Hhmmss(int64_t seconds) {
    seconds %= 86400;
    return static_cast<int32_t>(seconds / 3600 * 10000 + seconds / 60 % 60 * 100 + seconds % 60);
}

struct Chart {
    CProperties options;
    CTimeDataCell axis;
    CDataCell price;
    CDataCell volume;
    std::vector<std::unique_ptr<CDataCell>> indicators;
    int64_t clock = 0;
    int32_t value = 15000000;
    uint32_t seed = 87;

    Chart(int32_t bars, const std::vector<Indicator>& set) {
        options.m_nDataReservedOpt = 1;
        options.m_pMainTimeData = &axis;
        const int32_t total = bars + kFeedBlanks;
        clock = 36000 + 86400LL * 400;
        std::vector<int32_t> times(static_cast<size_t>(bars));
        for (int32_t i = 0; i < bars; ++i) {
            times[static_cast<size_t>(i)] = Hhmmss(clock - 60LL * (i + 1));
        }
        clock -= 60;
        axis.AddData(times.data(), bars, 1, total);
        axis.SetTimeTerm(60);
        axis.SetTimeKind(CTimeDataCell::kIntraday);
        axis.SetBasicLackIndex();
        axis.SetPropPoint(&options);
        axis.SetTotalFeedBlankCnt(kFeedBlanks);
        axis.SetXScale(1.0f, axis.GetDataCnt() - kShown - kFeedBlanks, kShown);
        std::vector<std::vector<int32_t>> ohlc(4, std::vector<int32_t>(static_cast<size_t>(bars)));
        std::vector<int32_t> volumes(static_cast<size_t>(bars));
        int32_t v = value;
        for (int32_t i = bars - 1; i >= 0; --i) {
            v += Step();
            const auto s = static_cast<size_t>(i);
            ohlc[0][s] = v;
            ohlc[1][s] = v + 700;
            ohlc[2][s] = v - 700;
            ohlc[3][s] = v + 100;
            volumes[s] = static_cast<int32_t>(seed >> 27) + 1;
        }
        value = v;
        price.SetTimeDataCell(&axis);
        price.SetPropSavePlace(&options);
        for (int32_t a = 0; a < 4; ++a) {
            price.AddData(ohlc[static_cast<size_t>(a)].data(), bars, 0, a, 1, total);
        }
        price.m_nDataArrayCnt = 4;
        price.m_nDataCnt = total;
        price.SetScale(100000, 5);
        price.SetMinMax(total);
        volume.SetDataKind(CDataCell::kVolume);
        volume.SetTimeDataCell(&axis);
        volume.SetPropSavePlace(&options);
        volume.AddData(volumes.data(), bars, 0, 0, 1, total);
        volume.m_nDataArrayCnt = 1;
        volume.m_nDataCnt = total;
        volume.SetMinMax(total);
        for (const Indicator& ind : set) {
            auto cell = std::make_unique<CDataCell>();
            cell->SetPropSavePlace(&options);
            for (size_t i = 0; i < 4; ++i) {
                cell->m_Param.m_nValue[i] = ind.params[i];
            }
            const int32_t built = ind.onVolume ? cell->MakeJipyo(ind.kind, 1, &volume, -1, nullptr)
                                               : cell->MakeJipyo(ind.kind, 1, &price, 2, &volume);
            if (built != 1) {
                std::fprintf(stderr, "kind %d was refused\n", ind.kind);
                std::exit(1);
            }
            indicators.push_back(std::move(cell));
        }
    }

    int32_t Step() {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int32_t>((seed >> 16) % 2001) - 1000;
    }

    // One tick in a new bar, as the chart window handles it.
    void Tick() {
        clock += 60;
        const int32_t time = Hhmmss(clock);
        if (axis.CalcuTimeNeed(time) > 0) {
            const int32_t target = axis.GetDataCnt();
            price.SetRealData(1, target);
            volume.SetRealData(1, target);
            for (auto& cell : indicators) {
                cell->SetRealData(1, target);
            }
            axis.AddRealTime(CTimeDataCell::kIntraday, time, 1, 0, 60, target);
        }
        value += Step();
        const int32_t values[4] = {value, value, value, value};
        price.AddGeneralRealData(values, 4, 0);
        for (auto& cell : indicators) {
            if (cell->m_pSrcCell1 == &price || cell->m_pSrcCell2 == &price) {
                cell->AddJipyoRealData();
            }
        }
        const int32_t lots = static_cast<int32_t>(seed >> 28) + 1;
        volume.AddGeneralRealData(&lots, 1, 0);
        for (auto& cell : indicators) {
            if (cell->m_pSrcCell1 == &volume || cell->m_pSrcCell2 == &volume) {
                cell->AddJipyoRealData();
            }
        }
    }
};

// One indicator of every kind the catalogue builds from a price and a volume series.
std::vector<Indicator> EveryKind() {
    std::vector<Indicator> set;
    Chart probe(300, {});
    for (int32_t kind = 2; kind <= 75; ++kind) {
        Params params = {5, 10, 15, 20};
        switch (kind) {
            case 13:
                params = {20, 1, 2, 3};
                break;
            case 31:
                params = {26, 9, 52, 0};
                break;
            case 37:
                params = {5, 3, 4, 0};
                break;
            case 72:
                params = {9, 0, 0, 0};
                break;
            case 74:
                params = {0, 10, 0, 0};
                break;
            default:
                break;
        }
        CDataCell cell;
        for (size_t i = 0; i < 4; ++i) {
            cell.m_Param.m_nValue[i] = params[i];
        }
        if (cell.MakeJipyo(kind, 1, &probe.price, 2, &probe.volume) == 1) {
            set.push_back({kind, params, false});
        }
    }
    return set;
}

// This thread's processor time: the machine's other work (a loaded build host) stretches the
// wall clock of both chart sizes unevenly, not the processor time the tick takes.
double ThreadCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A round: charts of `bars` bars with the set built anew (not timed), then `ticks` ticks timed.
std::function<double()> TickRound(int32_t bars, const std::vector<Indicator>& set, int ticks) {
    return [bars, &set, ticks] {
        auto chart = std::make_unique<Chart>(bars, set);
        // Not timed: the ticks that use up the loaded feed blanks and grow the history for
        // the first time, so what follows is the steady cost of a tick (the growing ticks are
        // timed one by one in EveryTickOf).
        for (int32_t i = 0; i <= kFeedBlanks; ++i) {
            chart->Tick();
        }
        const double before = ThreadCpuSeconds();
        for (int i = 0; i < ticks; ++i) {
            chart->Tick();
        }
        return (ThreadCpuSeconds() - before) / ticks;
    };
}

// Every tick of one chart timed alone, from the first tick after the load (the one that uses up
// the loaded feed blanks and grows the history for the first time) through `ticks` ticks, in
// this thread's processor time. The same tick is timed in each of `runs` runs: a tick's least
// time over the runs is the model's own, while a moment the machine took from the thread (an
// interrupt, a neighbour on a shared core, a virtual machine's pause, all counted as this
// thread's time) falls on one run's tick only. For the runs to be the same, each runs in a
// child process forked from this one at the same point: the prices come from a fixed seed, and
// every allocation (the room each array is given depends on how many came before it in the
// process) happens as in the other runs. The worst tick is the largest least time; the worst
// single time seen is printed beside it.
struct TickSpread {
    double worst = 0;         // the largest over the ticks of a tick's least time
    int32_t worstAt = 0;      // which tick that was
    double worstGrowing = 0;  // the largest least time of a tick that grew the history
    int32_t growing = 0;      // how many ticks grew it
    double worstSeen = 0;     // the largest time of any tick in any run
    double median = 0;        // the median of the least times
    int32_t grownFrom = 0;    // slots of the history when the ticks began
    int32_t grownTo = 0;      // and when they ended
};

TickSpread EveryTickOf(int32_t bars, const std::vector<Indicator>& set, int32_t ticks,
                       int32_t runs) {
    // One row per run: the tick times, whether each tick grew the history (1) or not (0), then
    // the slot counts before and after; shared with the children.
    const size_t row = 2 * static_cast<size_t>(ticks) + 2;
    const size_t counts = 2 * static_cast<size_t>(ticks);
    const size_t bytes = row * static_cast<size_t>(runs) * sizeof(double);
    void* shared =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        std::perror("mmap");
        std::exit(1);
    }
    auto* times = static_cast<double*>(shared);
    for (int32_t run = 0; run < runs; ++run) {
        std::fflush(stdout);
        const pid_t child = ::fork();
        if (child < 0) {
            std::perror("fork");
            std::exit(1);
        }
        if (child == 0) {
            double* mine = times + row * static_cast<size_t>(run);
            auto chart = std::make_unique<Chart>(bars, set);
            mine[counts] = chart->axis.GetDataCnt();
            for (int32_t i = 0; i < ticks; ++i) {
                const int32_t slots = chart->axis.GetDataCnt();
                const double before = ThreadCpuSeconds();
                chart->Tick();
                mine[i] = ThreadCpuSeconds() - before;
                mine[ticks + i] = chart->axis.GetDataCnt() > slots ? 1 : 0;
            }
            mine[counts + 1] = chart->axis.GetDataCnt();
            std::_Exit(0);
        }
        int status = 0;
        if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "a timed run failed\n");
            std::exit(1);
        }
    }
    TickSpread spread;
    std::vector<double> least(static_cast<size_t>(ticks), 1e9);
    for (int32_t run = 0; run < runs; ++run) {
        const double* each = times + row * static_cast<size_t>(run);
        for (int32_t i = 0; i < ticks; ++i) {
            least[static_cast<size_t>(i)] = std::min(least[static_cast<size_t>(i)], each[i]);
            spread.worstSeen = std::max(spread.worstSeen, each[i]);
        }
        spread.grownFrom = static_cast<int32_t>(each[counts]);
        spread.grownTo = static_cast<int32_t>(each[counts + 1]);
    }
    for (int32_t i = 0; i < ticks; ++i) {
        if (times[ticks + i] != 0) {
            ++spread.growing;
            spread.worstGrowing = std::max(spread.worstGrowing, least[static_cast<size_t>(i)]);
        }
    }
    ::munmap(shared, bytes);
    const auto worst = std::max_element(least.begin(), least.end());
    spread.worst = *worst;
    spread.worstAt = static_cast<int32_t>(worst - least.begin());
    std::sort(least.begin(), least.end());
    spread.median = least[least.size() / 2];
    return spread;
}

}  // namespace

void PrintLoad() {
    double load[3] = {0, 0, 0};
    if (::getloadavg(load, 3) == 3) {
        std::printf("load average: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    }
}

// The worst tick, growing ones included: every kind at 200,000 bars, tick by tick from the load
// until the history has grown by as many bars again (so every array has outgrown the room it was
// loaded with), in three runs. Prints the load beside it; answers the worst tick in ms.
double PrintWorstTick(const std::vector<Indicator>& every) {
    const int32_t bars = 200000;
    const int32_t ticks = bars + 10000;
    const TickSpread worst = EveryTickOf(bars, every, ticks, 3);
    std::printf(
        "every kind (%zu indicators) at %d bars, each of %d ticks from the load (history %d -> "
        "%d slots), its least processor time over 3 runs:\n"
        "  worst tick %.3f ms (tick %d), median %.4f ms (goal: worst at most 2); the worst of the "
        "%d ticks that grew the history %.3f ms; the worst single time seen %.3f ms\n",
        every.size(), bars, ticks, worst.grownFrom, worst.grownTo, worst.worst * 1e3, worst.worstAt,
        worst.median * 1e3, worst.growing, worst.worstGrowing * 1e3, worst.worstSeen * 1e3);
    PrintLoad();
    return worst.worst * 1e3;
}

// With --per-kind: each kind alone at 20,000 bars, slowest first (the median of three rounds).
void PrintPerKind(const std::vector<Indicator>& every) {
    std::vector<std::pair<double, Indicator>> costs;
    for (const Indicator& ind : every) {
        const std::vector<Indicator> one = {ind};
        std::vector<double> rounds;
        for (int round = 0; round < 3; ++round) {
            rounds.push_back(TickRound(20000, one, 40)());
        }
        std::sort(rounds.begin(), rounds.end());
        costs.push_back({rounds[1], ind});
    }
    std::sort(costs.begin(), costs.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    std::printf("each kind alone at 20000 bars, per tick:\n");
    for (const auto& [seconds, ind] : costs) {
        std::printf("  kind %2d: %8.4f ms\n", ind.kind, seconds * 1e3);
    }
}

int main(int argc, char** argv) {
    const std::vector<Indicator> defaults = Defaults();
    const std::vector<Indicator> every = EveryKind();
    if (argc > 1 && std::string(argv[1]) == "--per-kind") {
        PrintPerKind(every);
        return 0;
    }
    if (argc > 1 && std::string(argv[1]) == "--worst") {
        return PrintWorstTick(every) <= 2.0 ? 0 : 1;
    }
    std::printf(
        "chart tick scaling: one tick opening a bar, the history growing by a bar a "
        "tick\n");

    kxbench::Rounds screen("the chart screen's defaults (" + std::to_string(defaults.size()) +
                               " indicators), per tick",
                           "ms", 1e3);
    screen.add("200000 bars", TickRound(200000, defaults, 400));
    screen.add("20000 bars", TickRound(20000, defaults, 400));
    screen.add("2000 bars", TickRound(2000, defaults, 400));
    screen.run(15);
    screen.print();
    const double scaling = screen.printRatio("200000 bars", "2000 bars", "(goal: at most 1.5)");
    const double screenTick = screen.median("20000 bars") * 1e3;
    std::printf("  the defaults at 20000 bars: %.4f ms a tick (goal: at most 0.1)\n", screenTick);

    kxbench::Rounds all("every kind (" + std::to_string(every.size()) + " indicators), per tick",
                        "ms", 1e3);
    all.add("20000 bars", TickRound(20000, every, 100));
    all.add("2000 bars", TickRound(2000, every, 100));
    all.run(5);
    all.print();
    all.printRatio("20000 bars", "2000 bars");
    const double allTick = all.median("20000 bars") * 1e3;
    std::printf("  every kind at 20000 bars: %.3f ms a tick (goal: at most 2)\n", allTick);

    const double worstTick = PrintWorstTick(every);
    const bool met = scaling <= 1.5 && screenTick <= 0.1 && allTick <= 2.0 && worstTick <= 2.0;
    std::printf("goals %s\n", met ? "met" : "not met");
    return 0;
}
