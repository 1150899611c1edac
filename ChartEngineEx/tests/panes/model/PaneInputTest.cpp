// What a pane answers the pointer besides its hit tests: the candle magnets of the logarithmic
// and averaged candles, and the re-fit of stored regression and division tools.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "ChartEngineEx/panes/CLocationUtil.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "PaneTestSeries.h"

using platform::ui::Point;

namespace {

// Twenty rising candles 10 pixels apart in a pane from x 80 to 680 (close 100 + 5 i, high and
// low 2 away), drawn in a chart style.
struct MagnetPane {
    CProperties options;
    CRegionCanvas pane;
    PaneTestSeries candles;
    static std::vector<int32_t> Rising(int32_t offset) {
        std::vector<int32_t> v;
        for (int32_t i = 0; i < 20; ++i) {
            v.push_back(100 + 5 * i + offset);
        }
        return v;
    }
    explicit MagnetPane(int32_t style)
        : candles(&options, 0, {Rising(0), Rising(2), Rising(-2), Rising(0)}) {
        pane.m_pProperties = &options;
        pane.SetRegionRect({80, 0, 680, 303});
        pane.AddDrawObject(candles.Template(style, 0));
        pane.SetAutoRegionXScale(10.0f, 0, 20, 20);
        pane.SetAutoRegionScale();
    }
    int32_t Row(int32_t value) const {
        return CLocationUtil(pane.GetRealRegionRect())
            .ValueToY(value, pane.GetMax(), pane.GetMin(), pane.GetYScale(), 0, 0);
    }
    int32_t ValueAt(int32_t row) const {
        return CLocationUtil(pane.GetRealRegionRect())
            .YToValue(row, pane.GetMax(), pane.GetMin(), pane.GetYScale(), 0, 0);
    }
};

// Logarithmic (4) and averaged (8) candles snap as the plain ones do: the pair lands on the
// centres of bars 3 and 8 and covers six bars (they were left where they were).
TEST(PaneInputTest, LogAndAveragedCandlesSnapThePair) {
    for (const int32_t style : {1, 4, 8}) {
        MagnetPane p(style);
        SCOPED_TRACE(style);
        Point p1{113, 0}, p2{167, 0}, p3{0, 5};
        EXPECT_EQ(p.pane.TransJapanPoint3(p1, p2, p3, 0, 1), 6);
        EXPECT_EQ(p1.x, 115);
        EXPECT_EQ(p2.x, 165);
        EXPECT_GT(p1.y, 5);
        // The magnet moves a point beside bar 7, at a height inside it, onto its centre column.
        Point a{152, 0}, b{152, 0}, c{0, 5};
        p.pane.TransJapanPoint3(a, b, c, 0, 0);
        const Point near = p.pane.TransJapanPoint({152, a.y});
        EXPECT_EQ(near.x, 155);
    }
}

TEST(PaneInputTest, StoredToolsRefitToTheData) {
    MagnetPane p(1);
    // The division lines from bar 15 to bar 5: the highest 177 and the lowest 123, as the pane
    // shows them.
    std::array<int32_t, 3> prices = {-1, -1, -1};
    EXPECT_EQ(p.pane.UpdateTransJapanPoint2(21, 15, 5, prices), 1);
    EXPECT_EQ(prices[0], p.ValueAt(p.Row(177)));
    EXPECT_EQ(prices[1], p.ValueAt(p.Row(123)));
    EXPECT_EQ(prices[2], -1);

    // The regression line: the point on the smaller bar takes the older end, whatever order.
    for (const auto& [b1, b2] : {std::array<int32_t, 2>{5, 15}, {15, 5}}) {
        prices = {-1, -1, -1};
        EXPECT_EQ(p.pane.UpdateTransJapanPoint2(17, b1, b2, prices), 1);
        EXPECT_EQ(prices[b1 < b2 ? 0 : 1], p.ValueAt(p.Row(125)));
        EXPECT_EQ(prices[b1 < b2 ? 1 : 0], p.ValueAt(p.Row(175)));
    }
    // The Raff channel's outer line lies 2 above the line.
    prices = {-1, -1, -1};
    EXPECT_EQ(p.pane.UpdateTransJapanPoint2(18, 5, 15, prices), 1);
    EXPECT_EQ(prices[2], p.ValueAt(p.Row(127)));

    // Other kinds and a missing bar leave the prices alone.
    prices = {7, 8, 9};
    EXPECT_EQ(p.pane.UpdateTransJapanPoint2(16, 5, 15, prices), 0);
    EXPECT_EQ(p.pane.UpdateTransJapanPoint2(17, -99999999, 15, prices), 0);
    EXPECT_EQ(prices, (std::array<int32_t, 3>{7, 8, 9}));
}

}  // namespace
