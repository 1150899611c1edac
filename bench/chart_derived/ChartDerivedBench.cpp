// One real-time tick on a 50,000-bar daily chart showing Renko: the close update, the brick
// rebuild (CRenko::ChangeData) and a paint of the chart into the recording context, against
// technicalindicators' renko over the same closes and brick size in a node subprocess (run.sh
// installs it into the folder given as argv[1]). Prints both medians and the ratio (ours /
// reference; goal at most 0.5).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ChartEngineEx/derived/CRenko.h"
#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "ChartEngineEx/series/CTimeDataCell.h"
#include "platform/ui/RecordingContext.h"
#include "platform/ui/TextLayout.h"

namespace {

constexpr int32_t kBars = 50000;
// An odd count leaves one middle sample for Median: 41 sorted times give index 20. The same count
// is passed to the node script.
constexpr int32_t kRuns = 41;

// Takes the samples by value, so sorting leaves the caller's order alone. The vector must not be
// empty, since the middle element is read unconditionally.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder with renko_ref.js and technicalindicators>\n",
                     argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    std::vector<int32_t> oldestFirst(kBars);
    uint32_t seed = 11;
    int32_t value = 1500000;
    for (auto& close : oldestFirst) {
        // The fixed seed and unsigned wraparound give the same closes on each execution. Each step
        // moves the value by -1000 to 1000.
        seed = seed * 1103515245u + 12345u;
        value += static_cast<int32_t>((seed >> 16) % 2001) - 1000;
        close = value;
    }
    // The chart side is loaded newest first, while the reference file is written from oldestFirst.
    const std::vector<int32_t> newestFirst(oldestFirst.rbegin(), oldestFirst.rend());
    std::vector<int32_t> dates(kBars);
    for (int32_t i = 0; i < kBars; ++i) {
        // The dates only cycle through 20260101 to 20260128, so they repeat every 28 bars.
        dates[static_cast<size_t>(i)] = 20260101 + i % 28;
    }

    CProperties options;
    CTimeDataCell axis;
    CDataCell price;
    axis.AddData(dates.data(), kBars, 1, kBars + 1);
    axis.SetTimeKind(CTimeDataCell::kDaily);
    axis.SetBasicLackIndex();
    axis.SetPropPoint(&options);
    options.m_pMainTimeData = &axis;
    price.SetTimeDataCell(&axis);
    price.SetPropSavePlace(&options);
    // All four arrays receive the same closes, so every bar is flat and only the close path shapes
    // the bricks.
    for (int32_t a = 0; a < 4; ++a) {
        price.AddData(newestFirst.data(), kBars, 0, a, 1, kBars + 1);
    }
    price.m_nDataArrayCnt = 4;
    price.m_nDataCnt = kBars + 1;
    price.SetScale(100, 2);
    price.SetMinMax(kBars + 1);
    CRenko chart;
    chart.m_pDataCell = std::make_unique<CDataCell>();
    chart.m_pDataCell->MakeRenko(&price);
    std::vector<int32_t> axisTimes(dates);
    // The leading 0 moves dates[0] to index 1, in step with the start index 1 and the total of
    // kBars + 1 used above.
    axisTimes.insert(axisTimes.begin(), 0);
    chart.SetDrawInfo(axisTimes.data(), 2, nullptr, 0);
    // Read after MakeRenko and handed to the reference too, so both sides use one brick size.
    const int32_t brick = chart.m_pDataCell->m_Param.m_nValue[0];

    const platform::ui::FixedPitchMeasurer measurer(7, 14);
    std::vector<double> ours;
    size_t drawn = 0;
    for (int32_t run = 0; run < kRuns; ++run) {
        // Even runs lift the last close by three bricks and odd runs put it back, so with a
        // nonzero brick every tick changes the price.
        const int32_t close = oldestFirst.back() + (run % 2 == 0 ? brick * 3 : 0);
        const int32_t values[4] = {close, close, close, close};
        // A fresh context per run, built before the clock starts, keeps its setup out of the
        // timing and makes drawn the call count of the last run alone.
        platform::ui::RecordingContext dc({0, 0, 1200, 600}, measurer);
        const auto start = std::chrono::steady_clock::now();
        price.AddGeneralRealData(values, 4, 1);
        chart.ChangeData();
        chart.DrawChart({0, 14, 1200, 600}, &dc);
        ours.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
        drawn = dc.calls().size();
    }

    const std::string closes = folder + "/closes.txt";
    {
        // The enclosing block closes the stream, which flushes the closes to disk before node
        // opens the file.
        std::ofstream out(closes);
        for (int32_t close : oldestFirst) {
            out << close << '\n';
        }
    }
    const std::string command = "cd '" + folder + "' && node renko_ref.js '" + closes + "' " +
                                std::to_string(brick) + " " + std::to_string(kRuns);
    // popen starts a shell, so a missing node usually shows up in the exit status checked below
    // rather than as a null pipe.
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        std::fprintf(stderr, "cannot start node\n");
        return 1;
    }
    double reference = 0;
    long bricks = 0;
    const int scanned = std::fscanf(pipe, "%lf %ld", &reference, &bricks);
    // pclose comes first in the condition, so the child is waited for even when the scan failed. A
    // non-positive time is rejected because it becomes the divisor of the ratio.
    if (pclose(pipe) != 0 || scanned != 2 || reference <= 0) {
        std::fprintf(stderr, "the reference did not run\n");
        return 1;
    }
    const double ourMedian = Median(ours);
    std::printf("Renko tick on %d bars (brick %d): ours %.1f us (rebuild and paint, %zu calls)\n",
                kBars, brick, ourMedian, drawn);
    std::printf("technicalindicators renko: %.1f us (%ld bricks)\n", reference, bricks);
    // The goal is only printed: a ratio above 0.5 still ends with exit code 0.
    std::printf("ratio ours/reference: %.3f (goal <= 0.5)\n", ourMedian / reference);
    return 0;
}
