// Candlesticks on a logarithmic scale: prices cut to 400 steps between the pane's limits, and
// prices of 0 or below on the base edge.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/styles/CJapan.h"
#include "panes/model/PaneTestSeries.h"
#include "platform/ui/RecordingContext.h"

using platform::ui::FixedPitchMeasurer;
using platform::ui::FrameRectCall;
using platform::ui::LineCall;
using platform::ui::Point;
using platform::ui::RecordingContext;
using platform::ui::Rect;

namespace {

// One candle on a pane 400 pixels high from 100 to 10000.
struct LogCandleChart {
    CProperties options;
    std::unique_ptr<PaneTestSeries> series;
    CDrawObject object;
    FixedPitchMeasurer measurer{6, 12};
    RecordingContext dc{Rect{-50, -50, 400, 500}, measurer};
    Rect plot{0, 0, 100, 400};

    LogCandleChart(int32_t open, int32_t high, int32_t low, int32_t close) {
        series = std::make_unique<PaneTestSeries>(
            &options, 0, std::vector<std::vector<int32_t>>{{open}, {high}, {low}, {close}});
        object = series->Template(4, 0);
        object.SetTimeDataCnt(1);
        object.SetDrawStartP(0);
        object.SetDispCnt(1);
        object.SetXScale(10.0f);
        object.SetMin(100);
        object.SetMax(10000);
        object.SetMinMaxMask(1);
    }
    void Draw() {
        dc.clear();
        object.DrawChart(plot, &dc, 1, 0, 0, 0);
    }
};

TEST(LogCandleStyleTest, PricesLandOnTheLogSteps) {
    LogCandleChart chart(1000, 10000, 100, 2000);
    chart.Draw();
    const auto frames = chart.dc.callsOf<FrameRectCall>();
    ASSERT_EQ(frames.size(), 1u) << chart.dc.dump();
    EXPECT_EQ(frames[0].rect, (Rect{0, 139, 9, 200}));  // 2000 on 139, 1000 on 200
    const auto lines = chart.dc.callsOf<LineCall>();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].from, (Point{4, 200}));
    EXPECT_EQ(lines[0].to, (Point{4, 400}));  // 100 on the bottom
    EXPECT_EQ(lines[1].from, (Point{4, 0}));  // 10000 on the top
    EXPECT_EQ(lines[1].to, (Point{4, 139}));
}

TEST(LogCandleStyleTest, PriceWithoutALogarithmLiesOnTheBaseEdge) {
    LogCandleChart chart(1000, 2000, 0, 1500);
    chart.Draw();
    const auto lines = chart.dc.callsOf<LineCall>();
    ASSERT_EQ(lines.size(), 2u) << chart.dc.dump();
    EXPECT_EQ(lines[0].to, (Point{4, 400}));
    chart.object.SetReverseUse(1);
    chart.Draw();
    const auto reversed = chart.dc.callsOf<LineCall>();
    ASSERT_EQ(reversed.size(), 2u);
    EXPECT_EQ(reversed[0].to, (Point{4, 0}));
}

TEST(LogCandleStyleTest, WickBandReachesThreeBelowTheLow) {
    LogCandleChart chart(1000, 10000, 100, 2000);
    // The wick column is x 4 (from x 0..10), the low on 400: the band ends at 403 inclusive.
    EXPECT_EQ(chart.object.IsSeletedDrawObject(chart.plot, {4, 303}), 1);
    EXPECT_EQ(chart.object.m_Log.IsSelectedLog(chart.plot, {5, 403}), 1);
    EXPECT_EQ(chart.object.m_Log.IsSelectedLog(chart.plot, {5, 404}), 0);
}

}  // namespace
