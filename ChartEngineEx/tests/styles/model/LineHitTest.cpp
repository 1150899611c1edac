// Line hit tests and selection marks: the 7/8-pixel tolerance, gaps, vertical segments, the
// order of the Ichimoku's lines, the selected part and the spacing of the XOR squares.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/styles/CLine.h"
#include "panes/model/PaneTestSeries.h"
#include "platform/ui/RecordingContext.h"

using platform::ui::FixedPitchMeasurer;
using platform::ui::Point;
using platform::ui::RecordingContext;
using platform::ui::Rect;

namespace {

struct HitChart {
    CProperties options;
    std::unique_ptr<PaneTestSeries> series;
    CDrawObject object;
    Rect plot{0, 0, 400, 100};

    HitChart(int32_t kind, const std::vector<std::vector<int32_t>>& arrays, float xs) {
        series = std::make_unique<PaneTestSeries>(&options, kind, arrays);
        options.m_pMainTimeData = &series->axis;
        object = series->Template(0, 0);
        const auto n = static_cast<int32_t>(arrays.front().size());
        object.SetTimeDataCnt(n);
        object.SetDrawStartP(0);
        object.SetDispCnt(n);
        object.SetXScale(xs);
        object.SetYScale(1.0f);
        object.SetMin(0);
        object.SetMinMaxMask(1);
    }
};

TEST(LineHitTest, ToleranceAroundAFlatSegment) {
    // Bars at x 5, 15, 25 on y 50.
    HitChart chart(3, {{50, 50, 50}}, 10.0f);
    struct Case {
        Point pt;
        int32_t hit;
    };
    for (const Case& c : std::vector<Case>{{{20, 43}, 1},
                                           {{20, 42}, 0},
                                           {{20, 56}, 1},
                                           {{20, 57}, 0},     // the box leaves out its bottom edge
                                           {{33, 50}, 0}}) {  // past the box, on the line
        EXPECT_EQ(chart.object.IsSeletedDrawObject(chart.plot, c.pt), c.hit)
            << c.pt.x << "," << c.pt.y;
    }
}

TEST(LineHitTest, GapsNeverHit) {
    HitChart chart(3, {{50, 2147483647, 50, 50}}, 10.0f);
    EXPECT_EQ(chart.object.IsSeletedDrawObject(chart.plot, {15, 50}), 0);
    EXPECT_EQ(chart.object.IsSeletedDrawObject(chart.plot, {25, 50}), 0);  // the bar before
    EXPECT_EQ(chart.object.IsSeletedDrawObject(chart.plot, {35, 50}), 1);
}

TEST(LineHitTest, SeriesOnItsBaseLineIsPickedAsTheSeries) {
    // Bars on y 50 with a base line at 50: the series answers before its base line does; off
    // the series the base line is still hit.
    HitChart chart(3, {{50, 50, 50}}, 10.0f);
    chart.object.SetMax(100);
    DBASELINE& base = chart.object.GetAllProp()->m_LineProps.m_BaseLine;
    base.m_nCount = 1;
    base.m_fValue[0] = 50.0f;
    chart.object.SetSelectedPart(7);
    EXPECT_EQ(chart.object.IsSeletedDrawObject(chart.plot, {15, 50}), 1);
    EXPECT_EQ(chart.object.GetSelectedPart(), 0);
    EXPECT_EQ(chart.object.IsSeletedDrawObject(chart.plot, {300, 52}), 1);  // past the bars
    EXPECT_EQ(chart.object.GetSelectedPart(), 1000);
}

TEST(LineHitTest, VerticalSegmentIsHitInsideItsBox) {
    EXPECT_EQ(CLine::CalculateDistance({15, 30}, {10, 10}, {10, 50}, 7), 0);
    EXPECT_EQ(CLine::CalculateDistance({17, 30}, {10, 10}, {10, 50}, 7), 107);
    EXPECT_EQ(CLine::CalculateDistance({10, 10}, {10, 10}, {10, 10}, 7), 0);
    EXPECT_EQ(CLine::CalculateDistance({5, 13}, {0, 10}, {10, 10}, 7), 3);
}

TEST(LineHitTest, SelectedPartOfPriceAndIchimoku) {
    HitChart price(0, {{40, 40}, {70, 70}, {30, 30}, {50, 50}}, 10.0f);
    price.object.SetSelectedPart(5);
    EXPECT_EQ(price.object.IsSeletedDrawObject(price.plot, {10, 50}), 1);
    EXPECT_EQ(price.object.GetSelectedPart(), 0);  // though the close is the fourth array

    // Span 1 (line 3) and the conversion line (line 0) on the same values: line 3 wins.
    std::vector<int32_t> same(3, 50);
    std::vector<int32_t> away(3, 10);
    HitChart ichimoku(31, {same, away, away, same, away}, 10.0f);
    EXPECT_EQ(ichimoku.object.IsSeletedDrawObject(ichimoku.plot, {10, 50}), 1);
    EXPECT_EQ(ichimoku.object.GetSelectedPart(), 3);
}

TEST(LineHitTest, SquaresAboutEveryThirtyPixelsAndXorTwice) {
    for (const auto& [xs, every] : std::vector<std::pair<float, int32_t>>{{3.0f, 11}, {40.0f, 1}}) {
        HitChart chart(3, {std::vector<int32_t>(30, 50)}, xs);
        chart.object.SetActiveFlag();
        FixedPitchMeasurer measurer{6, 10};
        RecordingContext dc{Rect{0, 0, 2000, 200}, measurer};
        chart.object.Activate(&dc, {0, 0, 2000, 100});
        const auto squares = dc.callsOf<platform::ui::RectangleCall>();
        ASSERT_GE(squares.size(), 2u) << xs;
        const int32_t gap = squares[1].rect.left - squares[0].rect.left;
        EXPECT_EQ(gap, static_cast<int32_t>(every * xs)) << xs;
        for (const auto& recorded : dc.calls()) {
            EXPECT_EQ(recorded.rasterOp, platform::ui::RasterOp::XorPen);
        }
        EXPECT_EQ(dc.rasterOp(), platform::ui::RasterOp::CopyPen);
    }
}

}  // namespace
