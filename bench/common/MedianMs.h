#pragma once
// The median wall time of `runs` runs of a piece of work, in milliseconds, after one run that
// warms up caches and is not counted.

#include <algorithm>
#include <chrono>
#include <vector>

template <typename F>
double MedianMs(int runs, F&& run) {
    run();  // warm-up
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
