// 100,000 ticks, one a second from 10:00:00 (so across midnight), made into 1-minute bars on a
// price and volume pair of 20,000 loaded bars, as the chart window does it: the main time axis
// says how many bars a tick needs (CalcuTimeNeed); for a new bar every series opens it
// (SetRealData) and the axis takes it (AddRealTime), the feed blanks regrown when used up (the
// history-growth option); then the tick goes into the newest bar of the price and the volume
// series (AddGeneralRealData).
//
// The reference is pandas: resample("1min").ohlc() of the prices and resample("1min").sum() of
// the volumes of the same ticks, timed inside its python3 process (pandas_bars.py), which reads
// the ticks once beforehand. Rounds alternate ours and the reference; the chart is built anew
// before every round of ours (not timed). Both sides' bars are compared before anything is
// timed. Prints the medians and the ratio ours / pandas (goal: at most 1).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "ChartEngineEx/series/CTimeDataCell.h"

namespace {

constexpr int32_t kTicks = 100000;
constexpr int32_t kLoadedBars = 20000;
constexpr int32_t kFeedBlanks = 10;
constexpr int32_t kStart = 100000;  // 10:00:00
constexpr int kRounds = 15;

struct Tick {
    int32_t offset;  // seconds from the first tick
    int32_t price;
    int32_t volume;
};

int32_t Hhmmss(int64_t seconds) {
    seconds %= 86400;
    return static_cast<int32_t>(seconds / 3600 * 10000 + seconds / 60 % 60 * 100 + seconds % 60);
}

std::vector<Tick> MakeTicks() {
    std::vector<Tick> ticks(kTicks);
    uint32_t state = 12345;
    int32_t price = 15000000;  // 150.000 with two more digits
    for (int32_t i = 0; i < kTicks; ++i) {
        state = state * 1664525u + 1013904223u;
        price += static_cast<int32_t>(state >> 28) * 100 - 750;
        ticks[i] = {i, price, static_cast<int32_t>((state >> 8) % 9) + 1};
    }
    return ticks;
}

// A loaded chart: the main axis with 20,000 one-minute bars ending at 09:59 and its feed blanks,
// a four-array price series and a volume series.
struct Chart {
    CProperties options;
    CTimeDataCell axis;
    CDataCell price;
    CDataCell volume;

    Chart() {
        options.m_nDataReservedOpt = 1;  // keep the history: the blanks are regrown
        options.m_pMainTimeData = &axis;
        const int32_t total = kLoadedBars + kFeedBlanks;
        std::vector<int32_t> times(kLoadedBars);
        for (int32_t i = 0; i < kLoadedBars; ++i) {
            times[i] = Hhmmss(36000 - 60 * (i + 1) + 86400 * 100);  // newest first
        }
        axis.AddData(times.data(), kLoadedBars, 1, total);
        axis.SetTimeTerm(60);
        axis.SetTimeKind(CTimeDataCell::kIntraday);
        axis.SetBasicLackIndex();
        axis.SetPropPoint(&options);
        axis.SetTotalFeedBlankCnt(kFeedBlanks);

        std::vector<int32_t> values(kLoadedBars, 15000000);
        price.SetTimeDataCell(&axis);
        price.SetPropSavePlace(&options);
        for (int32_t a = 0; a < 4; ++a) {
            price.AddData(values.data(), kLoadedBars, 0, a, 1, total);
        }
        price.m_nDataArrayCnt = 4;
        price.m_nDataCnt = total;
        price.SetMinMax(total);
        std::vector<int32_t> volumes(kLoadedBars, 5);
        volume.SetDataKind(CDataCell::kVolume);
        volume.SetTimeDataCell(&axis);
        volume.SetPropSavePlace(&options);
        volume.AddData(volumes.data(), kLoadedBars, 0, 0, 1, total);
        volume.m_nDataArrayCnt = 1;
        volume.m_nDataCnt = total;
        volume.SetMinMax(total);
    }

    // times: each tick's time of day, made beforehand as pandas' index is.
    void Feed(const std::vector<Tick>& ticks, const std::vector<int32_t>& times) {
        for (size_t i = 0; i < ticks.size(); ++i) {
            const Tick& tick = ticks[i];
            const int32_t time = times[i];
            if (axis.CalcuTimeNeed(time) > 0) {
                const int32_t target = axis.GetDataCnt();
                price.SetRealData(1, target);
                volume.SetRealData(1, target);
                axis.AddRealTime(CTimeDataCell::kIntraday, time, 1, 0, 60, target);
            }
            const int32_t prices[4] = {tick.price, tick.price, tick.price, tick.price};
            price.AddGeneralRealData(prices, 4, 0);
            volume.AddGeneralRealData(&tick.volume, 1, 0);
        }
    }
};

// The pandas process, driven line by line.
class Reference {
public:
    Reference(const std::string& ticksPath, const std::string& barsPath) {
        int toChild[2];
        int fromChild[2];
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) {
            std::perror("pipe");
            std::exit(1);
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(toChild[0], 0);
            ::dup2(fromChild[1], 1);
            ::close(toChild[1]);
            ::close(fromChild[0]);
            const std::string script = std::string(KX_BENCH_DIR) + "/pandas_bars.py";
            ::execl(KX_PYTHON, KX_PYTHON, script.c_str(), ticksPath.c_str(), barsPath.c_str(),
                    static_cast<char*>(nullptr));
            std::_Exit(127);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        to_ = ::fdopen(toChild[1], "w");
        from_ = ::fdopen(fromChild[0], "r");
        if (ReadLine() != "ready") {
            std::fprintf(stderr,
                         "the pandas process did not start (is python3-pandas installed?)\n");
            std::exit(1);
        }
    }
    ~Reference() {
        std::fputs("quit\n", to_);
        std::fclose(to_);
        std::fclose(from_);
    }

    double Run() {
        std::fputs("run\n", to_);
        std::fflush(to_);
        return std::strtod(ReadLine().c_str(), nullptr);
    }

private:
    std::string ReadLine() {
        char line[256] = {};
        if (std::fgets(line, sizeof line, from_) == nullptr) {
            return {};
        }
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
            text.pop_back();
        }
        return text;
    }

    pid_t pid_ = -1;
    FILE* to_ = nullptr;
    FILE* from_ = nullptr;
};

// Our bars from the oldest new one on, as pandas gives them: minute, O, H, L, C, volume.
std::vector<int64_t> OurBars(Chart& chart, int32_t newBars) {
    std::vector<int64_t> rows;
    const int32_t newest = chart.axis.GetFeedBlankCnt();
    for (int32_t slot = newest + newBars - 1; slot >= newest; --slot) {
        rows.push_back(chart.axis.GetTimeData()[slot]);
        for (int32_t a = 0; a < 4; ++a) {
            rows.push_back(chart.price.GetData()[a][slot]);
        }
        rows.push_back(chart.volume.GetData()[0][slot]);
    }
    return rows;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main() {
    const std::vector<Tick> ticks = MakeTicks();
    std::vector<int32_t> times;
    for (const Tick& tick : ticks) {
        times.push_back(Hhmmss(36000 + tick.offset));
    }
    char folder[] = "/tmp/kx-chart-realtime-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string ticksPath = std::string(folder) + "/ticks.bin";
    const std::string barsPath = std::string(folder) + "/bars.bin";
    std::ofstream(ticksPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(ticks.data()),
               static_cast<std::streamsize>(ticks.size() * sizeof(Tick)));

    int result = 0;
    {
        Reference pandas(ticksPath, barsPath);
        // Warm-up, and the bars of both sides compared.
        pandas.Run();
        auto chart = std::make_unique<Chart>();
        chart->Feed(ticks, times);
        std::vector<int64_t> reference;
        {
            std::ifstream in(barsPath, std::ios::binary | std::ios::ate);
            reference.assign(static_cast<size_t>(in.tellg()) / sizeof(int64_t), 0);
            in.seekg(0);
            in.read(reinterpret_cast<char*>(reference.data()),
                    static_cast<std::streamsize>(reference.size() * sizeof(int64_t)));
        }
        const int32_t bars = static_cast<int32_t>(reference.size() / 6);
        const std::vector<int64_t> ours = OurBars(*chart, bars);
        if (bars != (kTicks + 59) / 60 || ours != reference) {
            std::fprintf(stderr, "the bars differ from pandas' (%d bars)\n", bars);
            for (size_t i = 0; i < ours.size() && i < reference.size(); i += 6) {
                if (!std::equal(ours.begin() + i, ours.begin() + i + 6, reference.begin() + i)) {
                    std::fprintf(stderr,
                                 "bar %zu: ours %lld %lld %lld %lld %lld %lld, pandas %lld %lld "
                                 "%lld %lld %lld %lld\n",
                                 i / 6, (long long)ours[i], (long long)ours[i + 1],
                                 (long long)ours[i + 2], (long long)ours[i + 3],
                                 (long long)ours[i + 4], (long long)ours[i + 5],
                                 (long long)reference[i], (long long)reference[i + 1],
                                 (long long)reference[i + 2], (long long)reference[i + 3],
                                 (long long)reference[i + 4], (long long)reference[i + 5]);
                    break;
                }
            }
            result = 1;
        } else {
            std::printf("%d ticks made the same %d bars on both sides (slots after: %d)\n", kTicks,
                        bars, chart->axis.GetDataCnt());
            std::vector<double> oursMs;
            std::vector<double> pandasMs;
            for (int round = 0; round < kRounds; ++round) {
                chart = std::make_unique<Chart>();
                const auto start = std::chrono::steady_clock::now();
                chart->Feed(ticks, times);
                oursMs.push_back(std::chrono::duration<double, std::milli>(
                                     std::chrono::steady_clock::now() - start)
                                     .count());
                pandasMs.push_back(pandas.Run() * 1000);
            }
            const double ourMedian = Median(oursMs);
            const double pandasMedian = Median(pandasMs);
            std::printf(
                "chart engine: %.2f ms per 100,000 ticks (median of %d; min %.2f, max %.2f)\n",
                ourMedian, kRounds, *std::min_element(oursMs.begin(), oursMs.end()),
                *std::max_element(oursMs.begin(), oursMs.end()));
            std::printf(
                "pandas:       %.2f ms per 100,000 ticks (median of %d; min %.2f, max %.2f)\n",
                pandasMedian, kRounds, *std::min_element(pandasMs.begin(), pandasMs.end()),
                *std::max_element(pandasMs.begin(), pandasMs.end()));
            std::printf("ratio chart engine / pandas: %.2f (goal: at most 1)\n",
                        ourMedian / pandasMedian);
        }
    }
    std::remove(ticksPath.c_str());
    std::remove(barsPath.c_str());
    ::rmdir(folder);
    return result;
}
