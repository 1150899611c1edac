// The chart's indicator routines against TA-Lib: simple, exponential and weighted moving
// averages (20), RSI (14), standard deviation (20) and the linear-regression end value (14)
// over the same 100,000 closes, in interleaved rounds in one process. Each side writes into
// arrays made before the clock starts. Prints the median of each routine on both sides, the
// ratio of the summed medians (ours / TA-Lib; goal at most 1.5) and checks that both sides'
// simple averages agree.
//   bench-chart-indicators <path of the TA-Lib reference library>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ChartEngineEx/calc/CCalculater.h"

namespace {

using TaMovingFn = int (*)(int, int, const double*, int, int*, int*, double*);
using TaDeviationFn = int (*)(int, int, const double*, int, double, int*, int*, double*);
using TaInitializeFn = int (*)();

// Both sides get the same number of closes. The SMA check further down also derives its expected
// result count from this value.
constexpr int32_t kCount = 100000;
// Odd, so the median is a real sample: with 15 times, index 7 has seven on either side.
constexpr int kRounds = 15;

// Takes its own copy to sort, so the caller's times stay in round order. The list must not be
// empty, since the middle element is read without a check.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Both sides are called through the same std::function wrapper, so its small call cost falls on
// each alike.
double Microseconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
        .count();
}

// Ends the process when the name is missing, so callers use the result unchecked. The cast can't
// verify the signature: Fn has to match the C function exactly.
template <typename Fn>
Fn Symbol(void* library, const char* name) {
    void* symbol = dlsym(library, name);
    if (symbol == nullptr) {
        std::fprintf(stderr, "%s missing from the reference library\n", name);
        std::exit(1);
    }
    return reinterpret_cast<Fn>(symbol);
}

}  // namespace

// Returns 2 for a missing argument and 1 when the library, a symbol or the SMA check fails. The
// ratio is only printed and doesn't change the exit code.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <libtaref.so>\n", argv[0]);
        return 2;
    }
    // RTLD_NOW binds the library's functions at load, so no lazy binding lands inside a timed
    // call.
    void* library = dlopen(argv[1], RTLD_NOW);
    if (library == nullptr) {
        std::fprintf(stderr, "cannot open %s: %s\n", argv[1], dlerror());
        return 1;
    }
    Symbol<TaInitializeFn>(library, "TA_Initialize")();
    const auto taSma = Symbol<TaMovingFn>(library, "TA_SMA");
    const auto taEma = Symbol<TaMovingFn>(library, "TA_EMA");
    const auto taWma = Symbol<TaMovingFn>(library, "TA_WMA");
    const auto taRsi = Symbol<TaMovingFn>(library, "TA_RSI");
    const auto taLinear = Symbol<TaMovingFn>(library, "TA_LINEARREG");
    const auto taStdDev = Symbol<TaDeviationFn>(library, "TA_STDDEV");

    // A USD/JPY-like walk at multiplier 10^5; ours newest first, TA-Lib's oldest first.
    std::vector<int32_t> closes(kCount);
    // The fixed seed and wrapping unsigned arithmetic give the same closes on every run.
    uint32_t seed = 12345;
    int32_t price = 15000000;
    // Index 0 is the newest bar, so the walk fills from the far end to move forward in time.
    for (int32_t i = kCount - 1; i >= 0; --i) {
        seed = seed * 1103515245u + 12345u;
        // The remainder is 0 to 20000, so a step is at most 10000 either way, or 0.1 yen.
        price += static_cast<int32_t>((seed >> 16) % 20001) - 10000;
        if (price < 10000000 || price > 20000000) {  // kept between 100 and 200 yen
            // Leaving one end re-enters at the other: 9,996,000 becomes 19,996,000 and 20,003,000
            // becomes 10,003,000.
            price =
                price < 10000000 ? 20000000 - (10000000 - price) : 10000000 + (price - 20000000);
        }
        closes[static_cast<size_t>(i)] = price;
    }
    std::vector<double> oldestFirst(kCount);
    for (int32_t i = 0; i < kCount; ++i) {
        oldestFirst[static_cast<size_t>(i)] = closes[static_cast<size_t>(kCount - 1 - i)];
    }

    CCalculater calc;
    // One output array per side serves all six routines, each run overwriting the last.
    std::vector<int32_t> ours(kCount, CCalculater::kNoValue);
    std::vector<double> theirs(kCount, 0.0);
    int begin = 0;
    int written = 0;
    int32_t unused = 0;
    // The callables capture main's locals by reference, including the shared begin and written, so
    // they are usable only while those live.
    struct Pair {
        const char* name;
        std::function<void()> ours;
        std::function<void()> theirs;
        std::vector<double> oursTimes;
        std::vector<double> theirsTimes;
    };
    const int32_t n = kCount;
    const int32_t* c = closes.data();
    const double* d = oldestFirst.data();
    std::vector<Pair> pairs = {
        {"SMA 20",
         [&] { calc.MovingAverage(c, n, ours.data(), 20, 0, 0); },
         [&] { taSma(0, n - 1, d, 20, &begin, &written, theirs.data()); },
         {},
         {}},
        {"EMA 20",
         [&] { calc.GetEMA4VQ(c, n, ours.data(), 20, 0, 0, 0, unused, 2.0); },
         [&] { taEma(0, n - 1, d, 20, &begin, &written, theirs.data()); },
         {},
         {}},
        {"WMA 20",
         [&] {
             int32_t multiplier = 100000;
             calc.GetWeightedMA4VQ(c, n, ours.data(), 20, 0, 0, 20000000, multiplier);
         },
         [&] { taWma(0, n - 1, d, 20, &begin, &written, theirs.data()); },
         {},
         {}},
        {"RSI 14",
         [&] { calc.GetRSI(c, n, 0, 14, 0, ours.data()); },
         [&] { taRsi(0, n - 1, d, 14, &begin, &written, theirs.data()); },
         {},
         {}},
        {"StdDev 20",
         [&] { calc.GetStDev4VQ(c, n, 0, 20, 0, ours.data()); },
         [&] { taStdDev(0, n - 1, d, 20, 1.0, &begin, &written, theirs.data()); },
         {},
         {}},
        {"LinReg 14",
         [&] { calc.GetLRI(c, n, 0, 0, 14, ours.data()); },
         [&] { taLinear(0, n - 1, d, 14, &begin, &written, theirs.data()); },
         {},
         {}},
    };
    // Warm-up, then interleaved rounds.
    for (auto& pair : pairs) {
        // These first runs go untimed.
        pair.ours();
        pair.theirs();
    }
    for (int round = 0; round < kRounds; ++round) {
        for (auto& pair : pairs) {
            // The order swaps each round, so neither side always runs on the caches the other
            // left.
            if (round % 2 == 0) {
                pair.oursTimes.push_back(Microseconds(pair.ours));
                pair.theirsTimes.push_back(Microseconds(pair.theirs));
            } else {
                pair.theirsTimes.push_back(Microseconds(pair.theirs));
                pair.oursTimes.push_back(Microseconds(pair.ours));
            }
        }
    }
    // Both sides computed the same averages: ours rounded half up, theirs in doubles.
    pairs[0].ours();
    // The arrays, begin and written still hold the last routine's results, so SMA runs again
    // before the comparison.
    pairs[0].theirs();
    int32_t differing = 0;
    for (int32_t k = 0; k < written; ++k) {
        // Maps oldest-first results to newest-first slots: with begin 19, k = 0 gives slot 99980
        // and k = 99980 gives slot 0.
        const int32_t slot = kCount - 1 - (begin + k);
        // Rounding to a whole unit moves a value by at most 0.5.
        if (std::fabs(ours[static_cast<size_t>(slot)] - theirs[static_cast<size_t>(k)]) > 0.5) {
            ++differing;
        }
    }
    // The first 19 bars lack a full window, leaving 99,981 averages. Without the count test, zero
    // results would pass, as the loop would compare nothing.
    if (written != kCount - 19 || differing != 0) {
        std::fprintf(stderr, "SMA check failed: %d values, %d differ\n", written, differing);
        return 1;
    }
    double oursTotal = 0;
    double theirsTotal = 0;
    std::printf("%-10s %12s %12s %7s\n", "routine", "ours (us)", "TA-Lib (us)", "ratio");
    for (const auto& pair : pairs) {
        const double o = Median(pair.oursTimes);
        const double t = Median(pair.theirsTimes);
        // Summing times before dividing lets slower routines weigh more than an average of the
        // ratios would.
        oursTotal += o;
        theirsTotal += t;
        std::printf("%-10s %12.1f %12.1f %7.2f\n", pair.name, o, t, o / t);
    }
    std::printf("%-10s %12.1f %12.1f %7.2f\n", "all", oursTotal, theirsTotal,
                oursTotal / theirsTotal);
    std::printf("ratio %.2f (goal <= 1.5)\n", oursTotal / theirsTotal);
    dlclose(library);
    return 0;
}
