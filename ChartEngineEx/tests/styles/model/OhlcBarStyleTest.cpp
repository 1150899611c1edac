// The OHLC bar style: stroke widths by bar width, the close tick, skipped bars, the hit test.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/styles/CAmerica.h"
#include "panes/model/PaneTestSeries.h"
#include "platform/ui/RecordingContext.h"

using platform::ui::FixedPitchMeasurer;
using platform::ui::LineCall;
using platform::ui::Point;
using platform::ui::RecordingContext;
using platform::ui::Rect;

namespace {

// A price p lands on y 100 - p, since the minimum is 0 and one unit is one pixel. Each bar
// therefore runs from y 30 (high 70) to y 70 (low 30), and only the close differs between bars.
struct OhlcChart {
    CProperties options;
    std::unique_ptr<PaneTestSeries> series;
    CDrawObject object;
    FixedPitchMeasurer measurer{6, 12};
    RecordingContext dc{Rect{-50, -50, 400, 200}, measurer};
    Rect plot{0, 0, 100, 100};

    // Bars of open 40, high 70, low 30, close `closes[i]`, oldest first.
    OhlcChart(const std::vector<int32_t>& closes, float xs) {
        const size_t n = closes.size();
        std::vector<int32_t> open(n, 40), high(n, 70), low(n, 30);
        series = std::make_unique<PaneTestSeries>(
            &options, 0, std::vector<std::vector<int32_t>>{open, high, low, closes});
        object = series->Template(2, 0);
        object.SetTimeDataCnt(static_cast<int32_t>(n));
        object.SetDrawStartP(0);
        object.SetDispCnt(static_cast<int32_t>(n));
        object.SetXScale(xs);
        object.SetYScale(1.0f);
        object.SetMin(0);
        object.SetMinMaxMask(1);
    }
    std::vector<LineCall> Draw() {
        dc.clear();
        object.DrawChart(plot, &dc, 1, 0, 0, 0);
        return dc.callsOf<LineCall>();
    }
};

TEST(OhlcBarStyleTest, StrokesWidenWithTheBar) {
    // The close tick ends at three quarters of the slot: 12 gives 9, 16 gives 12 and 24 gives 18.
    struct Case {
        float xs;
        int32_t strokes;
        int32_t tickEnd;
    };
    for (const Case& c : {Case{12.0f, 1, 9}, Case{16.0f, 2, 12} /* 4 pixels before the next bar */,
                          Case{24.0f, 3, 18}}) {
        OhlcChart chart({50}, c.xs);
        const auto lines = chart.Draw();
        // Every stroke adds one vertical line and one tick line. The vertical ones are recorded
        // first, so the ticks start at index c.strokes.
        ASSERT_EQ(lines.size(), static_cast<size_t>(2 * c.strokes)) << c.xs;
        for (int32_t i = 0; i < c.strokes; ++i) {
            const int32_t shift = i == 0 ? 0 : i;  // 0, 1, 2 pixels left / up
            // Extra strokes of the vertical move left, while those of the tick move up from the
            // close's y 50.
            EXPECT_EQ(lines[i].from, (Point{-shift, 30})) << c.xs;
            EXPECT_EQ(lines[i].to, (Point{-shift, 70})) << c.xs;
            EXPECT_EQ(lines[c.strokes + i].from, (Point{0, 50 - shift})) << c.xs;
            EXPECT_EQ(lines[c.strokes + i].to, (Point{c.tickEnd, 50 - shift})) << c.xs;
        }
        EXPECT_EQ(lines[0].pen.color, 0x002068FFu);
    }
}

TEST(OhlcBarStyleTest, BarWithoutAPriceIsSkipped) {
    // The middle close removes its whole bar, range and tick, so two bars of two lines remain. The
    // third bar keeps its own slot at 2 * 12 = 24.
    OhlcChart chart({50, 99999999, 60}, 12.0f);
    const auto lines = chart.Draw();
    ASSERT_EQ(lines.size(), 4u) << chart.dc.dump();
    EXPECT_EQ(lines[0].from.x, 0);
    EXPECT_EQ(lines[2].from.x, 24);
}

TEST(OhlcBarStyleTest, HitTestAroundStrokeAndTick) {
    // A close of 60 puts the second tick on y 40, and it ends at 16 + 12 = 28. One pixel past the
    // low or the tick's end still hits, two pixels do not.
    OhlcChart chart({50, 60}, 16.0f);
    struct Case {
        Point pt;
        int32_t hit;
    };
    // Second bar: stroke at x 16 (2 pixels), tick to 28 on y 40.
    for (const Case& c : std::vector<Case>{{{13, 60}, 0},
                                           {{17, 50}, 1},
                                           {{16, 71}, 1},
                                           {{16, 72}, 0},
                                           {{29, 40}, 1},
                                           {{30, 40}, 0},
                                           {{25, 43}, 0}}) {
        EXPECT_EQ(chart.object.IsSeletedDrawObject(chart.plot, c.pt), c.hit)
            << c.pt.x << "," << c.pt.y;
    }
    // A scale of 0 leaves the slots without width. A point that lies on the second bar's stroke at
    // the earlier scale must then give 0.
    chart.object.SetXScale(0.0f);
    EXPECT_EQ(chart.object.m_America.IsSelectedAmerica(chart.plot, {16, 50}), 0);
}

TEST(OhlcBarStyleTest, SelectionSquaresAreXorAndRestoreCopy) {
    OhlcChart chart({50, 60}, 40.0f);
    chart.object.SetActiveFlag();
    chart.Draw();
    const auto squares = chart.dc.callsOf<platform::ui::RectangleCall>();
    ASSERT_EQ(squares.size(), 2u);
    // The square is 6 pixels wide around (20, 50): the middle of the 40-pixel slot and the close
    // of 50.
    EXPECT_EQ(squares[0].rect, (Rect{17, 47, 23, 53}));
    // If XOR stayed selected, whatever is drawn next on this context would be mixed with the
    // pixels below it.
    EXPECT_EQ(chart.dc.rasterOp(), platform::ui::RasterOp::CopyPen);
}

}  // namespace
