#pragma once
// A chart as the chart window loads it for the indicator tests: a time axis with 10 feed blanks,
// a four-array price series (open, high, low, close, the close with its lead-in values) and a
// one-array volume series, read from a fixture of tests/data/indicators/ (slot,time,open,high,
// low,close,volume, newest row first; lead-in rows carry only the close).

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "ChartEngineEx/series/CTimeDataCell.h"

namespace indicator_chart {

constexpr int32_t kBlanks = 10;

struct Bars {
    std::vector<int32_t> time, open, high, low, close, volume;  // newest first
    std::vector<int32_t> leadIn;                                // newest first
};

inline Bars ReadFixture(const std::string& name) {
    Bars bars;
    std::ifstream in(std::string(KX_CHART_TEST_DATA) + "/indicators/bars_" + name + ".csv");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream fields(line);
        std::string field;
        while (std::getline(fields, field, ',')) {
            f.push_back(field);
        }
        f.resize(7);
        if (f[1].empty()) {
            bars.leadIn.push_back(std::stoi(f[5]));
            continue;
        }
        bars.time.push_back(std::stoi(f[1]));
        bars.open.push_back(std::stoi(f[2]));
        bars.high.push_back(std::stoi(f[3]));
        bars.low.push_back(std::stoi(f[4]));
        bars.close.push_back(std::stoi(f[5]));
        bars.volume.push_back(std::stoi(f[6]));
    }
    return bars;
}

// A price and a volume series over one axis; multiplier as the chart screen gives it.
struct Chart {
    CProperties options;
    CTimeDataCell axis;
    CDataCell price;
    CDataCell volume;
    int32_t bars = 0;

    Chart(const Bars& data, int32_t multiplier, int32_t decimals) {
        bars = static_cast<int32_t>(data.time.size());
        const int32_t total = bars + kBlanks;
        axis.AddData(data.time.data(), bars, 1, total);
        axis.SetTimeKind(CTimeDataCell::kIntraday);
        axis.SetTimeTerm(60);
        axis.SetBasicLackIndex();
        axis.SetPropPoint(&options);
        price.SetTimeDataCell(&axis);
        price.SetPropSavePlace(&options);
        volume.SetTimeDataCell(&axis);
        volume.SetPropSavePlace(&options);
        volume.SetDataKind(CDataCell::kVolume);
        std::vector<int32_t> close = data.close;
        close.insert(close.end(), data.leadIn.begin(), data.leadIn.end());
        const auto leadIn = static_cast<int32_t>(data.leadIn.size());
        price.AddData(data.open.data(), bars, 0, 0, 1, total);
        price.AddData(data.high.data(), bars, 0, 1, 1, total);
        price.AddData(data.low.data(), bars, 0, 2, 1, total);
        price.AddData(close.data(), bars, leadIn, 3, 1, total);
        price.m_nDataArrayCnt = 4;
        price.m_nDataCnt = total;
        price.m_nLeadIn = leadIn;
        price.SetScale(multiplier, decimals);
        price.SetMinMax(total);
        volume.AddData(data.volume.data(), bars, 0, 0, 1, total);
        volume.m_nDataArrayCnt = 1;
        volume.m_nDataCnt = total;
        volume.SetMinMax(total);
    }
};

}  // namespace indicator_chart
