// The line style on a logarithmic scale: values on the 400-step log axis, no merging per pixel
// column, values without a logarithm on the base edge, and the base label.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/styles/CLine.h"
#include "panes/model/PaneTestSeries.h"
#include "platform/ui/RecordingContext.h"

using platform::ui::FixedPitchMeasurer;
using platform::ui::LineCall;
using platform::ui::Point;
using platform::ui::RecordingContext;
using platform::ui::Rect;

namespace {

// A line on a pane 400 pixels high from 100 to 10000.
struct LogLineChart {
    CProperties options;
    // The series is built with a pointer to options, so options is declared first and destroyed
    // last.
    std::unique_ptr<PaneTestSeries> series;
    CDrawObject object;
    FixedPitchMeasurer measurer{6, 12};
    // Members are initialised in declaration order, so the measurer must stand before the context
    // that takes it.
    RecordingContext dc{Rect{-50, -50, 400, 500}, measurer};
    Rect plot{0, 0, 100, 400};

    LogLineChart(const std::vector<int32_t>& values, float xs) {
        series = std::make_unique<PaneTestSeries>(&options, 3,
                                                  std::vector<std::vector<int32_t>>{values});
        object = series->Template(0, 0);
        // Two decades, 100 to 10000, share the 400 pixels below, so each takes 200: a value v
        // lands on y 400 - 200 * log10(v / 100).
        object.SetLogFlag(1);
        const auto n = static_cast<int32_t>(values.size());
        object.SetTimeDataCnt(n);
        object.SetDrawStartP(0);
        object.SetDispCnt(n);
        object.SetXScale(xs);
        object.SetYScale(1.0f);
        object.SetMin(100);
        object.SetMax(10000);
        object.SetMinMaxMask(1);
    }
    std::vector<LineCall> Draw() {
        // Clearing first makes a second Draw return its own lines alone.
        dc.clear();
        object.DrawChart(plot, &dc, 1, 0, 0, 0);
        return dc.callsOf<LineCall>();
    }
};

TEST(LogLineStyleTest, ValuesOnTheLogSteps) {
    LogLineChart chart({100, 1000, 10000}, 10.0f);
    const auto lines = chart.Draw();
    // Line i ends on value i, since the first line ends on the first point. The ends lie in the
    // middle of their 10-pixel slots: 5, 15 and 25.
    ASSERT_EQ(lines.size(), 3u) << chart.dc.dump();
    EXPECT_EQ(lines[0].to, (Point{5, 400}));
    EXPECT_EQ(lines[1].to, (Point{15, 200}));
    EXPECT_EQ(lines[2].to, (Point{25, 0}));
}

TEST(LogLineStyleTest, OneColumnValuesAreJoinedNotMerged) {
    LogLineChart chart({100, 1000, 10000}, 0.3f);  // all three in column 0
    const auto lines = chart.Draw();
    // Each neighbouring pair gives one line here, and there is no extra line for the first point.
    ASSERT_EQ(lines.size(), 2u) << chart.dc.dump();
    EXPECT_EQ(lines[0].from, (Point{0, 400}));
    EXPECT_EQ(lines[0].to, (Point{0, 200}));
    EXPECT_EQ(lines[1].from, (Point{0, 200}));  // from the last point, not the column's extent
    EXPECT_EQ(lines[1].to, (Point{0, 0}));
}

TEST(LogLineStyleTest, ValueWithoutALogarithmOnTheBaseEdge) {
    LogLineChart chart({1000, 0, -5}, 10.0f);
    const auto lines = chart.Draw();
    // Values 0 and -5 still count as points: they are joined on the bottom edge and not treated as
    // gaps.
    ASSERT_EQ(lines.size(), 3u) << chart.dc.dump();
    EXPECT_EQ(lines[1].to, (Point{15, 400}));
    EXPECT_EQ(lines[2].to, (Point{25, 400}));
}

TEST(LogLineStyleTest, BaseLabelIsMarkedAsTheBaseValue) {
    LogLineChart chart({1000, 2000}, 10.0f);
    chart.object.SetBaseValueProperty(1000, 1, 0);
    const auto lines = chart.Draw();
    ASSERT_FALSE(lines.empty());
    // The base line is recorded before the series' own strokes, and 1000 lies on y 200. Its label
    // starts two pixels lower.
    EXPECT_EQ(lines[0].from, (Point{0, 200}));
    EXPECT_EQ(lines[0].pen.color, 0x37922Du);
    const auto texts = chart.dc.callsOf<platform::ui::TextOutCall>();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "1000(基準値)");
    EXPECT_EQ(texts[0].origin, (Point{0, 202}));
}

}  // namespace
