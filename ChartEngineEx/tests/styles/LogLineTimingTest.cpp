// A line on a logarithmic scale over 50,000 visible bars (about 31 values per pixel column) paints
// on real pixels within a frame's time, and the picture is the one its segments give when each
// is drawn by itself, one per value.

#include <gtest/gtest.h>

#include <QImage>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "ChartEngineEx/panes/CDrawObject.h"
#include "kxtest/CpuTime.h"
#include "panes/model/PaneTestSeries.h"
#include "platform/ui/RecordingContext.h"
#include "platform/ui/Surfaces.h"

namespace {

constexpr int32_t kTimingBars = 50000;
const platform::ui::Rect kTimingPlot{0, 0, 1600, 600};

struct LogLineTiming {
    CProperties options;
    std::unique_ptr<PaneTestSeries> series;
    CDrawObject object;

    LogLineTiming() {
        // A walk between 150 and 9,000 with a long swing, oldest first.
        std::vector<int32_t> values(kTimingBars);
        double v = 1000.0;
        for (int32_t i = 0; i < kTimingBars; ++i) {
            v *= 1.0 + 0.02 * std::sin(i * 0.37) * std::cos(i * 0.011);
            v = std::clamp(v, 150.0, 9000.0);
            values[static_cast<size_t>(i)] = static_cast<int32_t>(v);
        }
        series = std::make_unique<PaneTestSeries>(&options, 3,
                                                  std::vector<std::vector<int32_t>>{values});
        object = series->Template(0, 0);
        object.SetLogFlag(1);
        object.SetTimeDataCnt(kTimingBars);
        object.SetDrawStartP(0);
        object.SetDispCnt(kTimingBars);
        object.SetXScale(static_cast<float>(kTimingPlot.width()) / kTimingBars);
        object.SetYScale(1.0f);
        object.SetMin(100);
        object.SetMax(10000);
        object.SetMinMaxMask(1);
    }
};

}  // namespace

TEST(LogLineTimingTest, FiftyThousandBarsPaintWithinAFrame) {
    LogLineTiming chart;
    platform::ui::MemorySurface surface({kTimingPlot.width(), kTimingPlot.height()},
                                        platform::ui::Rgb(255, 255, 255));
    chart.object.DrawChart(kTimingPlot, &surface.dc(), 1, 0, 0, 0);  // warm up
    std::chrono::nanoseconds best = std::chrono::seconds(10);
    for (int32_t round = 0; round < 5; ++round) {
        surface.dc().fillRect(kTimingPlot, platform::ui::Rgb(255, 255, 255));
        best = std::min(best, kxtest::ThreadCpuTimeOf([&] {
                            chart.object.DrawChart(kTimingPlot, &surface.dc(), 1, 0, 0, 0);
                        }));
    }
#ifndef KX_SANITIZED
    // The bound holds for the optimised library; the sanitizer build checks the picture only.
    EXPECT_LT(best, std::chrono::milliseconds(16))
        << std::chrono::duration<double, std::milli>(best).count() << " ms";
#endif

    // The same line recorded: a segment from each value to the next (a segment of no length
    // leaves no record), each drawn by itself.
    platform::ui::FixedPitchMeasurer measurer{6, 12};
    platform::ui::RecordingContext recorder(kTimingPlot, measurer);
    chart.object.DrawChart(kTimingPlot, &recorder, 1, 0, 0, 0);
    const auto segments = recorder.callsOf<platform::ui::LineCall>();
    ASSERT_LE(segments.size(), static_cast<size_t>(kTimingBars - 1));
    ASSERT_GT(segments.size(), static_cast<size_t>(kTimingBars / 2));
    platform::ui::MemorySurface oneByOne({kTimingPlot.width(), kTimingPlot.height()},
                                         platform::ui::Rgb(255, 255, 255));
    for (const auto& segment : segments) {
        platform::ui::ScopedPen pen(oneByOne.dc(), segment.pen);
        oneByOne.dc().moveTo(segment.from);
        oneByOne.dc().lineTo(segment.to);
    }
    EXPECT_EQ(surface.image(), oneByOne.image());
}
