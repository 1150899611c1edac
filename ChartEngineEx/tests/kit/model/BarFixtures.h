#pragma once
// The bar fixtures of tests/data/bars/ (written by tests/data/make_bars.py), read into arrays
// that run newest first, as the chart's series and time axes hold them.

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace chart_bars {

struct BarFixture {
    // One entry per bar, newest first.
    std::vector<int32_t> date;  // YYYYMMDD, months YYYYMM
    std::vector<int32_t> time;  // HHMMSS; 199900 and 999900 the market-close slots; 0 for days
    std::vector<int32_t> open;
    std::vector<int32_t> high;
    std::vector<int32_t> low;
    std::vector<int32_t> close;
    std::vector<int32_t> volume;
    size_t size() const { return date.size(); }
};

// "ticks", "minutes", "days", "weeks" or "months"; empty when the file cannot be read.
inline BarFixture ReadBars(const std::string& name) {
    BarFixture bars;
    std::ifstream in(std::string(KX_CHART_TEST_DATA) + "/bars/" + name + ".csv");
    std::string line;
    std::getline(in, line);  // header
    std::vector<std::vector<int32_t>> rows;
    while (std::getline(in, line)) {
        if (line.empty()) {
            continue;
        }
        std::vector<int32_t> row;
        std::istringstream fields(line);
        std::string field;
        while (std::getline(fields, field, ',')) {
            row.push_back(static_cast<int32_t>(std::stol(field)));
        }
        if (row.size() == 7) {
            rows.push_back(std::move(row));
        }
    }
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        bars.date.push_back((*it)[0]);
        bars.time.push_back((*it)[1]);
        bars.open.push_back((*it)[2]);
        bars.high.push_back((*it)[3]);
        bars.low.push_back((*it)[4]);
        bars.close.push_back((*it)[5]);
        bars.volume.push_back((*it)[6]);
    }
    return bars;
}

}  // namespace chart_bars
