#pragma once
// Processor time, for tests that bound what a piece of work costs.
//
// On a busy machine (a CI runner with two cores and every test program running at once) wall
// time also counts the time a thread waited for a processor, so a wall-clock bound fails on sound
// code whenever the scheduler looks away. Processor time counts only the work: a bound on it
// holds under any load and still catches work that grew (a scan per call, a quadratic copy, a
// loop that never yields). Wall time stays only as a give-up deadline, far above any sound run.
//
// Header-only; every test program has it through kx-test-support.

#include <time.h>

#include <algorithm>
#include <chrono>
#include <utility>

namespace kxtest {

inline std::chrono::nanoseconds CpuClockNow(clockid_t clock) {
    timespec now{};
    ::clock_gettime(clock, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The processor time the calling thread has used so far.
inline std::chrono::nanoseconds ThreadCpuTime() {
    return CpuClockNow(CLOCK_THREAD_CPUTIME_ID);
}

// The processor time every thread of this process (ended ones included) has used so far. Work
// that a test hands to worker threads (transfers, decoding) is counted here.
inline std::chrono::nanoseconds ProcessCpuTime() {
    return CpuClockNow(CLOCK_PROCESS_CPUTIME_ID);
}

// The processor time the calling thread spends in work().
template <class Work>
std::chrono::nanoseconds ThreadCpuTimeOf(Work&& work) {
    const std::chrono::nanoseconds start = ThreadCpuTime();
    std::forward<Work>(work)();
    return ThreadCpuTime() - start;
}

// For a complexity bound: the least processor time (of the calling thread) that work(n) and
// work(4n) take over `rounds` rounds, the two sizes interleaved so that a slow stretch of the
// machine (a cache another program keeps cold, a lower clock) falls on both alike. The ratio of
// the two is about 4 for linear work, a little more for n log n, and 16 for quadratic work.
struct ScalingCost {
    std::chrono::nanoseconds atN = std::chrono::nanoseconds::max();
    std::chrono::nanoseconds at4N = std::chrono::nanoseconds::max();
    double ratio() const {
        return static_cast<double>(at4N.count()) /
               static_cast<double>(std::max<std::chrono::nanoseconds::rep>(atN.count(), 1));
    }
};

template <class Work>
ScalingCost MeasureScaling(int n, int rounds, Work&& work) {
    ScalingCost cost;
    for (int round = 0; round < rounds; ++round) {
        cost.atN = std::min(cost.atN, ThreadCpuTimeOf([&] { work(n); }));
        cost.at4N = std::min(cost.at4N, ThreadCpuTimeOf([&] { work(4 * n); }));
    }
    return cost;
}

}  // namespace kxtest
