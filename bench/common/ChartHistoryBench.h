#pragma once
// Daily history records for the chart screen's benchmarks: a random walk around 150.000 (prices
// with three decimals as integers), oldest first as the chart service sends them, in 28-day
// months of 12.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Scr3002/history/ChartBars.h"

namespace kxbench {

struct DailyHistoryShape {
    int bars = 0;
    int firstDay = 0;            // yyyymmdd of the oldest bar
    const char* time = "";       // every bar's hhmmss
    bool varyingVolume = false;  // volumes 1000-1899; otherwise 1000 each
};

inline std::vector<scr3002::HistoryRecord> DailyHistory(const DailyHistoryShape& shape) {
    std::vector<scr3002::HistoryRecord> page;
    int price = 150000;
    uint32_t state = 7;
    for (int i = 0; i < shape.bars; ++i) {
        state = state * 1664525u + 1013904223u;
        const int open = price;
        price += static_cast<int>(state >> 27) * 20 - 300;
        const int day = shape.firstDay + (i / 336) * 10000 + (i / 28 % 12) * 100 + i % 28;
        page.push_back({std::to_string(day), shape.time, std::to_string(open),
                        std::to_string(std::max(open, price) + 120),
                        std::to_string(std::min(open, price) - 120), std::to_string(price),
                        shape.varyingVolume ? std::to_string(1000 + (i * 37) % 900) : "1000", "0"});
    }
    return page;
}

}  // namespace kxbench
