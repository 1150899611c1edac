// The automatic value scale of a chart window: 3 panes, each with 8 series of 20,000 bars (a
// candle price series starting the right scale and seven overlaid indicators), 2,000 bars shown.
// Ours is one SetAutoRegionScale per pane (the scale groups, the extremes of the shown bars of
// every series, the merged range and the candles' readable rounding). The reference is
// std::minmax_element over the same shown slices of the same arrays (the candles' high and low
// arrays, each indicator's one array). Rounds alternate ours and the reference after a warm-up;
// both sides' extremes are compared before anything is timed. Prints the medians and the ratio
// ours / reference (goal: at most 2). A round is one pass of each side: rounds this short are
// rarely cut by the scheduler on a busy machine, so the medians measure the work.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "ChartEngineEx/series/CTimeDataCell.h"

namespace {

constexpr int32_t kPanes = 3;
constexpr int32_t kSeries = 8;
constexpr int32_t kBars = 20000;
constexpr int32_t kShown = 2000;
constexpr int kRounds = 2001;
constexpr int kPassesPerRound = 1;

struct Series {
    std::unique_ptr<CDataCell> cell = std::make_unique<CDataCell>();
    std::vector<const int32_t*> slices;  // the arrays whose shown part the reference scans
};

struct Chart {
    CProperties options;
    CTimeDataCell axis;
    std::vector<Series> series;
    std::vector<std::unique_ptr<CRegionCanvas>> panes;
};

std::vector<int32_t> Walk(uint32_t seed, int32_t base, int32_t step) {
    std::vector<int32_t> values(kBars);
    uint32_t state = seed;
    int32_t v = base;
    for (int32_t i = 0; i < kBars; ++i) {
        state = state * 1664525u + 1013904223u;
        v += static_cast<int32_t>(state >> 29) * step - 3 * step;
        values[static_cast<size_t>(i)] = v;
    }
    return values;
}

void Build(Chart& chart) {
    std::vector<int32_t> times(kBars);
    for (int32_t i = 0; i < kBars; ++i) {
        times[static_cast<size_t>(i)] = 20250101 + i;
    }
    chart.axis.AddData(times.data(), kBars, 1, kBars);
    chart.axis.SetTimeKind(CTimeDataCell::kDaily);
    chart.options.m_CurValue = {0, 0, 0, 1000, 3};
    uint32_t seed = 7;
    for (int32_t p = 0; p < kPanes; ++p) {
        auto pane = std::make_unique<CRegionCanvas>();
        pane->m_pProperties = &chart.options;
        pane->SetRegionRect({80, p * 300, 1080, p * 300 + 300});
        for (int32_t s = 0; s < kSeries; ++s) {
            Series series;
            CDataCell& cell = *series.cell;
            cell.SetTimeDataCell(&chart.axis);
            cell.SetPropSavePlace(&chart.options);
            const bool candles = s == 0;
            cell.SetDataKind(candles ? 0 : 2);
            cell.SetScale(1000, 3);
            const int32_t arrays = candles ? 4 : 1;
            const std::vector<int32_t> close = Walk(seed++, 150000, 40);
            for (int32_t a = 0; a < arrays; ++a) {
                std::vector<int32_t> values = close;
                if (candles && a == 1) {
                    for (int32_t& v : values) {
                        v += 25;
                    }
                } else if (candles && a == 2) {
                    for (int32_t& v : values) {
                        v -= 25;
                    }
                }
                cell.AddData(values.data(), kBars, 0, a, 1, kBars);
            }
            cell.m_nDataArrayCnt = arrays;
            cell.m_nDataCnt = kBars;
            cell.SetMinMax(kBars);
            cell.SetFrontBackIndex(kBars - 1, 0);
            if (candles) {
                series.slices = {cell.GetData()[1], cell.GetData()[2]};
            } else {
                series.slices = {cell.GetData()[0]};
            }
            CDrawObject object;
            object.m_pDataCell = &cell;
            object.m_nChartStyle = candles ? 1 : 0;
            object.m_nScaleMode = candles ? 0 : 1;
            pane->AddDrawObject(object);
            chart.series.push_back(std::move(series));
        }
        pane->SetAutoRegionXScale(0.5f, kBars - kShown, kShown, kBars);
        chart.panes.push_back(std::move(pane));
    }
}

int64_t Ours(Chart& chart) {
    int64_t sink = 0;
    for (auto& pane : chart.panes) {
        pane->SetAutoRegionScale();
        sink += pane->m_lMaxR - pane->m_lMinR;
    }
    return sink;
}

// The newest kShown bars (array positions 0 .. kShown - 1) of every scanned array.
int64_t Reference(const Chart& chart, std::vector<std::pair<int32_t, int32_t>>* out = nullptr) {
    int64_t sink = 0;
    for (const Series& series : chart.series) {
        for (const int32_t* array : series.slices) {
            const auto [lo, hi] = std::minmax_element(array, array + kShown);
            sink += *hi - *lo;
            if (out != nullptr) {
                out->emplace_back(*lo, *hi);
            }
        }
    }
    return sink;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    Chart chart;
    Build(chart);

    // Both sides see the same extremes: each indicator's own range equals the reference's
    // slice, and the candle range covers the high and low slices.
    std::vector<std::pair<int32_t, int32_t>> reference;
    Reference(chart, &reference);
    Ours(chart);
    size_t r = 0;
    for (size_t i = 0; i < chart.series.size(); ++i) {
        const Series& series = chart.series[i];
        CDrawObject probe;
        probe.m_pDataCell = series.cell.get();
        probe.SetTimeDataCnt(kBars);
        probe.SetDrawStartP(kBars - kShown);
        probe.SetDispCnt(kShown);
        int32_t lo = 0;
        int32_t hi = 0;
        if (series.slices.size() == 2) {
            hi = reference[r].second;
            lo = reference[r + 1].first;
        } else {
            lo = reference[r].first;
            hi = reference[r].second;
        }
        r += series.slices.size();
        const CCalculater::Extremes both = probe.GetMaxMin(1);
        if (probe.GetMax(1) != hi || probe.GetMin(1) != lo || both.max != hi || both.min != lo) {
            std::fprintf(stderr, "series %zu: ours %d..%d, reference %d..%d\n", i, probe.GetMin(1),
                         probe.GetMax(1), lo, hi);
            return 1;
        }
    }

    int64_t sink = 0;
    for (int i = 0; i < 5; ++i) {
        sink += Ours(chart) + Reference(chart);
    }
    std::vector<double> ours;
    std::vector<double> refs;
    using Clock = std::chrono::steady_clock;
    for (int round = 0; round < kRounds; ++round) {
        auto start = Clock::now();
        for (int i = 0; i < kPassesPerRound; ++i) {
            sink += Ours(chart);
        }
        ours.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() /
                       kPassesPerRound);
        start = Clock::now();
        for (int i = 0; i < kPassesPerRound; ++i) {
            sink += Reference(chart);
        }
        refs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() /
                       kPassesPerRound);
    }
    const double a = Median(ours);
    const double b = Median(refs);
    std::printf("SetAutoRegionScale, %d panes x %d series x %d bars, %d shown: %.1f us\n", kPanes,
                kSeries, kBars, kShown, a);
    std::printf("std::minmax_element over the same slices:                  %.1f us\n", b);
    std::printf("ratio ours / reference: %.2f (goal at most 2)   [%lld]\n", a / b,
                static_cast<long long>(sink % 10));
    return 0;
}
