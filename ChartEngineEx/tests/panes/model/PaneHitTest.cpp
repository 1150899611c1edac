// Where a point lies in a pane: the pane itself, its close button and move handle, and the
// candle magnets the drawing tools place their points with; the date-time split of tool records.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ChartEngineEx/panes/CLocationUtil.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "PaneTestSeries.h"

using platform::ui::Point;

namespace {

// A pane from x 80 to 680 with the 10-pixel left scale, values on rows 20 to 300.
struct HitPane {
    CProperties options;
    CRegionCanvas pane;

    HitPane() {
        pane.m_pProperties = &options;
        pane.SetRegionRect({80, 0, 680, 303});
        pane.m_rcCloseBtn = {679, 8, 687, 16};  // where the paint puts it
    }
};

TEST(PaneHitTest, RegionCloseButtonAndMoveHandle) {
    struct Case {
        Point pt;
        int32_t showClose, regionMove;
        int32_t region, close, handle;
    };
    const std::vector<Case> cases = {
        {{80, 0}, 1, 1, 1, 0, 0},     // top-left corner is inside
        {{680, 100}, 1, 1, 0, 0, 0},  // the right edge is outside
        {{300, 303}, 1, 1, 0, 0, 0},  // so is the bottom edge
        {{682, 10}, 1, 1, 0, 1, 0},   // on the button, right of the plot
        {{682, 10}, 0, 1, 0, 0, 0},   // no button shown: its old place answers nothing
        {{679, 8}, 1, 1, 1, 1, 0},    // the button overlaps the pane's last column
        {{70, 302}, 1, 1, 0, 0, 1},   // bottom-left corner of the left scale
        {{89, 283}, 1, 1, 1, 0, 1},   // the 20 x 20 square reaches into the plot
        {{90, 283}, 1, 1, 1, 0, 0},  {{70, 282}, 1, 1, 0, 0, 0},
        {{70, 302}, 1, 0, 0, 0, 0},  // moving off: never the handle
    };
    for (const Case& c : cases) {
        HitPane p;
        p.pane.SetShowCloseBtn(c.showClose);
        p.pane.m_bRegionMove = c.regionMove;
        SCOPED_TRACE(testing::Message() << c.pt.x << "," << c.pt.y);
        EXPECT_EQ(p.pane.IsInRegion(c.pt), c.region);
        EXPECT_EQ(p.pane.PtInRegionRect(c.pt), c.region);
        EXPECT_EQ(p.pane.IsInCloseBtn(c.pt), c.close);
        EXPECT_EQ(p.pane.IsRegionMoveRect(c.pt), c.handle);
    }
}

// Twenty candles 10 pixels apart, each from 100 (low) to 200 (high), open 120, close 180.
struct HitCandlePane : HitPane {
    PaneTestSeries candles;
    explicit HitCandlePane(int32_t chartStyle = 1)
        : candles(&options, 0,
                  {std::vector<int32_t>(20, 120), std::vector<int32_t>(20, 200),
                   std::vector<int32_t>(20, 100), std::vector<int32_t>(20, 180)}) {
        pane.AddDrawObject(candles.Template(chartStyle, 0));
        pane.SetAutoRegionXScale(10.0f, 0, 20, 20);
        pane.SetAutoRegionScale();
    }
};

TEST(PaneHitTest, PairSnapsIntoTheCandlesAndCountsTheBars) {
    HitCandlePane p;
    // Bars 3 and 8: five bars apart, six covered.
    Point p1{113, 0}, p2{167, 0}, p3{0, 5};
    EXPECT_EQ(p.pane.TransJapanPoint3(p1, p2, p3, 0, 1), 6);
    EXPECT_EQ(p1.x, 115);  // the centre column of bar 3
    EXPECT_EQ(p2.x, 165);
    EXPECT_EQ(p1.y, p2.y);
    EXPECT_GT(p1.y, 5);  // kept within the candle, below the top of the plot

    // Without the flag the x values stay, the y values still move onto the candles.
    Point q1{113, 0}, q2{167, 0}, q3{0, 5};
    EXPECT_EQ(p.pane.TransJapanPoint3(q1, q2, q3, 0, 0), 6);
    EXPECT_EQ(q1.x, 113);
    EXPECT_EQ(q2.x, 167);
    EXPECT_EQ(q1.y, p1.y);

    // In reverse order the count is the same.
    Point r1{167, 0}, r2{113, 0}, r3{0, 5};
    EXPECT_EQ(p.pane.TransJapanPoint3(r1, r2, r3, 0, 1), 6);
}

TEST(PaneHitTest, MagnetMovesOntoTheNearestPrice) {
    HitCandlePane p;
    const Point near = p.pane.TransJapanPoint({115, 10});
    EXPECT_EQ(near.x, 115);
    EXPECT_NE(near.y, 10);  // onto the high of the candle under the point
    EXPECT_EQ(p.pane.GetCandleDrawObject(), p.pane.GetDrawObject(0));
}

TEST(PaneHitTest, NoCandlesLeaveThePointsAlone) {
    HitPane p;
    PaneTestSeries line(&p.options, 2, {std::vector<int32_t>(20, 50)});
    p.pane.AddDrawObject(line.Template(0, 0));
    p.pane.SetAutoRegionScale();
    p.pane.SetAutoRegionXScale(10.0f, 0, 20, 20);
    EXPECT_EQ(p.pane.GetCandleDrawObject(), nullptr);
    EXPECT_EQ(p.pane.TransJapanPoint({115, 10}), (Point{115, 10}));
    Point p1{113, 0}, p2{167, 1}, p3{0, 40};
    EXPECT_EQ(p.pane.TransJapanPoint3(p1, p2, p3, 0, 1), 0);
    EXPECT_EQ(p1, (Point{113, 40}));  // the pair still takes the third point's height
    EXPECT_EQ(p2, (Point{167, 40}));
}

// Twenty rising candles 10 pixels apart: close 100 + 5 i, high 2 above, low 2 below.
struct RisingPane : HitPane {
    PaneTestSeries candles;
    static std::vector<int32_t> Closes(int32_t offset) {
        std::vector<int32_t> v;
        for (int32_t i = 0; i < 20; ++i) {
            v.push_back(100 + 5 * i + offset);
        }
        return v;
    }
    RisingPane() : candles(&options, 0, {Closes(0), Closes(2), Closes(-2), Closes(0)}) {
        pane.AddDrawObject(candles.Template(1, 0));
        pane.SetAutoRegionXScale(10.0f, 0, 20, 20);
        pane.SetAutoRegionScale();
    }
    int32_t Row(int32_t value) const {
        return CLocationUtil(pane.GetRealRegionRect())
            .ValueToY(value, pane.GetMax(), pane.GetMin(), pane.GetYScale(), 0, 0);
    }
};

TEST(PaneHitTest, RegressionToolsFitTheCandlesBetweenTheirPoints) {
    RisingPane p;
    // Drawn right to left from bar 15 to bar 5: the line runs through the closes 175 and 125,
    // the older end on the point with the smaller bar.
    Point p1{238, 0}, p2{131, 0}, p3{0, 0};
    p.pane.TransJapanPoint2(p1, p2, p3, 17, 0);
    EXPECT_EQ(p1, (Point{235, p.Row(175)}));
    EXPECT_EQ(p2, (Point{135, p.Row(125)}));
    EXPECT_EQ(p3, (Point{0, 0}));  // a plain regression line has no channel

    // A point beyond the right edge takes the last shown bar (19, close 195); keepX keeps x.
    Point q1{131, 0}, q2{700, 0}, q3{0, 0};
    p.pane.TransJapanPoint2(q1, q2, q3, 17, 1);
    EXPECT_EQ(q1, (Point{131, p.Row(125)}));
    EXPECT_EQ(q2, (Point{700, p.Row(195)}));

    // The division lines go to the range's highest and lowest whatever the points' order.
    for (const auto& [a, b] : {std::pair<int32_t, int32_t>{238, 131}, {131, 238}}) {
        Point d1{a, 0}, d2{b, 0}, d3{0, 0};
        p.pane.TransJapanPoint2(d1, d2, d3, 21, 0);
        EXPECT_EQ(d1, (Point{a, p.Row(177)}));
        EXPECT_EQ(d2, (Point{b, p.Row(123)}));
    }

    // Other kinds change nothing.
    Point o1{238, 7}, o2{131, 8}, o3{1, 9};
    p.pane.TransJapanPoint2(o1, o2, o3, 16, 0);
    EXPECT_EQ(o1, (Point{238, 7}));
    EXPECT_EQ(o2, (Point{131, 8}));
}

TEST(PaneHitTest, RegressionChannelPlacesItsOuterLine) {
    RisingPane p;
    // Bars 5 to 15, closes 125 to 175 on a straight line with highs and lows 2 away: the Raff
    // channel lies 2 above the line, the deviation channel two deviations of the closes (250
    // squared) plus one above it, and the error channel on it (no residuals).
    struct Case {
        int32_t kind, outer;
    };
    for (const Case& c : {Case{18, 127}, Case{19, 157}, Case{20, 125}}) {
        Point p1{131, 0}, p2{238, 0}, p3{0, 0};
        p.pane.TransJapanPoint2(p1, p2, p3, c.kind, 0);
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(p1.y, p.Row(125));
        EXPECT_EQ(p2.y, p.Row(175));
        EXPECT_EQ(p3.y, p.Row(c.outer));
    }
}

TEST(PaneHitTest, DateTimeTextSplits) {
    long date = 0, time = 0;
    CRegionCanvas::GetDateTime("2024/03/15 09:30:45", date, time);
    EXPECT_EQ(date, 20240315);
    EXPECT_EQ(time, 93045);
    CRegionCanvas::GetDateTime("", date, time);
    EXPECT_EQ(date, 0);
    EXPECT_EQ(time, 0);
}

}  // namespace
