// The Fibonacci indicator and the automatic trend lines in a pane: the levels over the visible
// bars or all of the series, the selection marks' step by the x scale, the pointer tests, and
// the pane's dispatch of both kinds in its paint.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ChartEngineEx/canvas/RegionDrawing.h"
#include "ChartEngineEx/panes/CLocationUtil.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/tools/AutoTrend.h"
#include "PaneTestSeries.h"
#include "platform/ui/RecordingContext.h"

using platform::ui::EllipseCall;
using platform::ui::LineCall;
using platform::ui::Point;
using platform::ui::RecordingContext;
using platform::ui::RectangleCall;
using platform::ui::TextOutCall;

namespace {

const platform::ui::FixedPitchMeasurer& Measure() {
    static const platform::ui::FixedPitchMeasurer measurer(7, 14);
    return measurer;
}

std::vector<int32_t> Rising(int32_t offset) {
    std::vector<int32_t> v;
    for (int32_t i = 0; i < 20; ++i) {
        v.push_back(100 + 5 * i + offset);
    }
    return v;
}

// Twenty rising candles and a Fibonacci series of their highs and lows, in a pane from x 80 to
// 680; `flat` makes every high and low 150.
struct FiboPane {
    CProperties options;
    CRegionCanvas pane;
    PaneTestSeries candles;
    PaneTestSeries fibo;

    explicit FiboPane(int32_t rangeMode, bool flat = false)
        : candles(&options, 0, {Rising(0), Rising(2), Rising(-2), Rising(0)}),
          fibo(&options, CDataCell::kFibonacci,
               {flat ? std::vector<int32_t>(20, 150) : Rising(2),
                flat ? std::vector<int32_t>(20, 150) : Rising(-2)}) {
        pane.m_pProperties = &options;
        pane.SetRegionRect({80, 0, 680, 303});
        fibo.cell.m_Param.m_nValue[0] = rangeMode;
        pane.AddDrawObject(candles.Template(1, 0));
        pane.AddDrawObject(fibo.Template(0, 1));
    }
    void Show(float xScale, int32_t start, int32_t count) {
        pane.SetAutoRegionXScale(xScale, start, count, 20);
        pane.SetAutoRegionScale();
    }
    int32_t Row(int32_t value) const {
        return CLocationUtil(pane.GetDrawRegionRect(1))
            .ValueToY(value, pane.GetMax(), pane.GetMin(), pane.GetYScale(), 0, 0);
    }
};

std::vector<LineCall> HorizontalLines(const RecordingContext& dc) {
    std::vector<LineCall> lines;
    for (const LineCall& line : dc.callsOf<LineCall>()) {
        if (line.from.y == line.to.y) {
            lines.push_back(line);
        }
    }
    return lines;
}

TEST(PaneFibonacciTest, LevelsSpanThePlotAtTheRatiosOfTheRange) {
    struct Case {
        int32_t rangeMode;
        int32_t start;
        int32_t high, low;  // the range the levels are measured in
    };
    // Mode 1 follows the visible bars (10 to 19); any other mode spans the whole series.
    const std::vector<Case> cases = {{1, 10, 197, 148}, {0, 10, 197, 98}, {1, 0, 197, 98}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rangeMode << " from " << c.start);
        FiboPane p(c.rangeMode);
        p.Show(20.0f, c.start, 20 - c.start);
        RecordingContext dc({0, 0, 800, 400}, Measure());
        EXPECT_EQ(p.pane.DrawFibonacci(dc, c.start, 19, 20.0f, 0, *p.pane.GetDrawObject(1)), 1);
        const std::vector<LineCall> lines = HorizontalLines(dc);
        ASSERT_EQ(lines.size(), 4u) << dc.dump();
        const platform::ui::Rect plot = p.pane.GetDrawRegionRect(1);
        const int32_t span = c.high - c.low;
        const int32_t ratios[4] = {1272, 382, 500, 618};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(lines[i].from.x, plot.left);
            EXPECT_EQ(lines[i].to.x, plot.right);
            const int32_t value = static_cast<int32_t>(ratios[i] / 1000.0 * span) + c.low;
            EXPECT_EQ(lines[i].from.y, p.Row(value)) << i;
        }
        const auto texts = dc.callsOf<TextOutCall>();
        ASSERT_EQ(texts.size(), 5u);
        EXPECT_EQ(texts[0].text, "127.2%");
        EXPECT_EQ(texts[4].text, "フィボナッチ");
    }
}

TEST(PaneFibonacciTest, AFlatRangePutsEveryLevelOnOneRow) {
    FiboPane p(1, true);
    p.Show(20.0f, 0, 20);
    RecordingContext dc({0, 0, 800, 400}, Measure());
    p.pane.DrawFibonacci(dc, 0, 19, 20.0f, 0, *p.pane.GetDrawObject(1));
    const std::vector<LineCall> lines = HorizontalLines(dc);
    ASSERT_EQ(lines.size(), 4u);
    for (const LineCall& line : lines) {
        EXPECT_EQ(line.from.y, lines[0].from.y);
    }
}

TEST(PaneFibonacciTest, VisibleBarsPastTheSeriesStillDrawTheLevelsOnOneRow) {
    FiboPane p(1);
    p.Show(20.0f, 0, 20);
    // Bars 25 to 30 lie after the series' 20 bars: the range holds no value.
    RecordingContext dc({0, 0, 800, 400}, Measure());
    EXPECT_EQ(p.pane.DrawFibonacci(dc, 25, 30, 20.0f, 0, *p.pane.GetDrawObject(1)), 1);
    const std::vector<LineCall> lines = HorizontalLines(dc);
    ASSERT_EQ(lines.size(), 4u);
    for (const LineCall& line : lines) {
        EXPECT_EQ(line.from.y, p.Row(0));
    }
}

TEST(PaneFibonacciTest, SelectionMarksStandEveryTenFiveOrFourBarsByTheXScale) {
    struct Case {
        float xScale;
        int32_t step;
    };
    for (const Case c : {Case{0.0f, 10}, Case{7.0f, 5}, Case{10.0f, 4}, Case{3.0f, 11}}) {
        SCOPED_TRACE(c.xScale);
        EXPECT_EQ(autotrend::FibonacciMarkStep(c.xScale), c.step);
        FiboPane p(1);
        p.Show(c.xScale, 0, 20);
        const platform::ui::Rect rect = p.pane.GetCalcuRegionRect();
        RecordingContext dc({0, 0, 800, 400}, Measure());
        p.pane.ActivateFibonacci(dc, rect);
        const auto marks = dc.callsOf<RectangleCall>();
        ASSERT_EQ(marks.size(), static_cast<size_t>((19 / c.step) + 1));
        for (size_t i = 0; i < marks.size(); ++i) {
            const int32_t bar = static_cast<int32_t>(i) * c.step;
            const int32_t x = rect.left + static_cast<int32_t>((bar + 0.5f) * c.xScale);
            EXPECT_EQ(marks[i].rect,
                      (platform::ui::Rect{x - 3, marks[0].rect.top, x + 3, marks[0].rect.top + 6}));
            EXPECT_EQ(marks[i].brush.color, 0x00C8C8C8u);
        }
        EXPECT_EQ(dc.rasterOp(), platform::ui::RasterOp::CopyPen);
    }
}

TEST(PaneFibonacciTest, PointerOnTheMiddleOrAtAnEndSelectsTheIndicator) {
    FiboPane p(1);
    p.Show(20.0f, 0, 20);
    const platform::ui::Rect rect = p.pane.GetCalcuRegionRect();
    const CLocationUtil util(rect);
    const int32_t yHigh =
        util.ValueToY(197, p.pane.GetMax(), p.pane.GetMin(), p.pane.GetYScale(), 0, 0);
    const int32_t yLow =
        util.ValueToY(98, p.pane.GetMax(), p.pane.GetMin(), p.pane.GetYScale(), 0, 0);
    const int32_t middle = (yHigh + yLow) / 2;
    const int32_t x1 = util.IndexToX(0, 0, 19, 20.0f);
    EXPECT_TRUE(p.pane.IsOnFibonacci({x1 + 2, yHigh - 3}));  // near point 1
    EXPECT_FALSE(p.pane.IsOnFibonacci({x1 + 3, yHigh - 10}));
    EXPECT_TRUE(p.pane.IsOnFibonacci({400, middle + 4}));
    EXPECT_FALSE(p.pane.IsOnFibonacci({400, middle + 5}));
    // Through the pane's walk: the candles (key 0) are far, the indicator (key 1) answers.
    EXPECT_EQ(p.pane.IsSeletedDrawObject(Point{110, middle}), 1);
}

// Candles from 9000 to 10000 over a range down to 0, and automatic trend lines with a falling
// resistance line from the peak of bar 4 (5000) to the lower peak of bar 12 (3000).
struct TrendPane {
    CProperties options;
    CRegionCanvas pane;
    PaneTestSeries candles;
    PaneTestSeries trend;

    static std::vector<int32_t> Low() {
        std::vector<int32_t> v(20, 9000);
        v[0] = 0;
        return v;
    }
    static std::vector<int32_t> Peaks() {
        std::vector<int32_t> v(20, autotrend::kNoTurn);
        v[4] = 5000;
        v[12] = 3000;
        return v;
    }
    TrendPane()
        : candles(&options, 0,
                  {std::vector<int32_t>(20, 9500), std::vector<int32_t>(20, 10000), Low(),
                   std::vector<int32_t>(20, 9500)}),
          trend(&options, 74, {Peaks(), std::vector<int32_t>(20, autotrend::kNoTurn)}) {
        pane.m_pProperties = &options;
        options.m_pPriceDataCell = &candles.cell;
        pane.SetRegionRect({80, 0, 680, 303});
        pane.AddDrawObject(candles.Template(1, 0));
        pane.AddDrawObject(trend.Template(0, 4));
        pane.SetAutoRegionXScale(10.0f, 0, 20, 20);
        pane.SetAutoRegionScale();
    }
    // A turning point as the trend lines place it: the bar's centre, the value's row rounded to
    // the nearest pixel (array index j, newest first, one feed blank).
    Point At(int32_t j, int32_t value) {
        const CDrawObject& o = *pane.GetDrawObject(1);
        const platform::ui::Rect r = pane.GetCalcuRegionRect();
        const int32_t f = o.GetCurFeedBlankCnt();
        const double xs = o.GetXScale();
        const double x =
            (o.GetDataCnt() - o.GetDrawStartP() - 1) * xs + xs / 2 + r.left - f * xs + (f - j) * xs;
        const double y = r.bottom - (static_cast<double>(value) - o.GetMinDraw()) * o.GetYScale();
        return {static_cast<int32_t>(x), static_cast<int32_t>(y + 0.5)};
    }
};

// The point `distance` pixels off the segment's middle along its normal, and the distance it
// really lies at once rounded to whole pixels.
Point OffSegment(Point a, Point b, double distance, double* actual) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    const double nx = -dy / length;
    const double ny = dx / length;
    const Point pt{static_cast<int32_t>(std::lround((a.x + b.x) / 2.0 + nx * distance)),
                   static_cast<int32_t>(std::lround((a.y + b.y) / 2.0 + ny * distance))};
    *actual = std::abs((pt.x - a.x) * nx + (pt.y - a.y) * ny);
    return pt;
}

TEST(PaneFibonacciTest, FourPixelsFromATrendSegmentSelectItFiveDoNot) {
    TrendPane p;
    const Point newer = p.At(7, 3000);
    const Point older = p.At(15, 5000);
    for (const int32_t newestOnly : {0, 1}) {
        SCOPED_TRACE(newestOnly);
        p.trend.cell.m_Param.m_nValue[3] = newestOnly;
        if (newestOnly != 0) {
            // The newest-only switch tests the pair the last drawing kept.
            RecordingContext dc({0, 0, 800, 400}, Measure());
            CDrawObject& object = *p.pane.GetDrawObject(1);
            object.DrawAutoTrendLine(p.pane.GetCalcuRegionRect(), &dc, &p.candles.cell, 0, 0);
            EXPECT_EQ(object.m_nAutoTrend, (std::array<int32_t, 4>{-1, -1, 15, 7}));
        }
        for (const double side : {1.0, -1.0}) {
            double actual = 0.0;
            const Point near = OffSegment(newer, older, side * 4.4, &actual);
            ASSERT_GE(actual, 4.0);
            ASSERT_LT(actual, 5.0);
            EXPECT_EQ(p.pane.IsSeletedDrawObject(near), 1) << near.x << "," << near.y;
            const Point far = OffSegment(newer, older, side * 5.6, &actual);
            ASSERT_GE(actual, 5.0);
            ASSERT_LT(actual, 6.0);
            EXPECT_EQ(p.pane.IsSeletedDrawObject(far), -1) << far.x << "," << far.y;
        }
    }
    // The marker of a turning point answers by itself, whatever the segments.
    EXPECT_EQ(p.pane.IsSeletedDrawObject({newer.x + 3, newer.y + 8}), 1);
}

size_t GreyMarks(const RecordingContext& dc) {
    size_t n = 0;
    for (const RectangleCall& r : dc.callsOf<RectangleCall>()) {
        n += r.brush.color == 0x00C8C8C8u && r.rect.width() == 6 ? 1 : 0;
    }
    return n;
}

TEST(PaneFibonacciTest, PaneDrawsBothKindsThroughTheirOwnEntries) {
    TrendPane p;
    FiboPane f(1);
    f.Show(20.0f, 0, 20);
    for (CRegionCanvas* pane : {&p.pane, &f.pane}) {
        pane->GetDrawObject(1)->m_bActive = 1;
        RecordingContext work({0, 0, 800, 400}, Measure());
        std::vector<uint32_t> grid;
        regiondraw::DrawCharts(*pane, nullptr, &work, nullptr, 0, grid, nullptr, 20);
        if (pane == &p.pane) {
            // Two markers and the marks of the two turning points; no polyline of the arrays.
            EXPECT_EQ(work.callsOf<EllipseCall>().size(), 2u) << work.dump();
            EXPECT_EQ(GreyMarks(work), 2u);
        } else {
            // The levels with their labels and the marks every 2 bars at 20 pixels a bar.
            size_t labels = 0;
            for (const TextOutCall& text : work.callsOf<TextOutCall>()) {
                labels += text.text == "61.8%" ? 1 : 0;
            }
            EXPECT_EQ(labels, 1u);
            EXPECT_EQ(GreyMarks(work), 10u);
        }
    }
}

// The level labels stand on boxes of the chart's ground over the bars, each in a colour that
// reads on that ground: a dark teal level on black and a pink one on white were once drawn as
// they are, transparent over the candles.
TEST(PaneFibonacciTest, LevelLabelsReadOnTheirGround) {
    struct Case {
        COLORREF ground;
        COLORREF level;
    };
    const Case cases[] = {
        {0x00000000, 0x00808000},  // RGB(0, 128, 128) on black
        {0x00281810, 0x00A08228},  // a teal on the dark theme's navy
        {0x00FFFFFF, 0x00CBC0FF},  // RGB(255, 192, 203) on white
        {0x00FFFFFF, 0x000000C8},  // a red that already reads: kept
    };
    const auto luminance = [](COLORREF c) {
        return (299 * static_cast<int32_t>(c & 0xFF) + 587 * static_cast<int32_t>(c >> 8 & 0xFF) +
                114 * static_cast<int32_t>(c >> 16 & 0xFF)) /
               1000;
    };
    for (const Case& c : cases) {
        FiboPane f(1);
        f.Show(20.0f, 0, 20);
        DLINEPROPS* lines = f.pane.GetDrawObject(1)->GetLineProps();
        for (int32_t i = 0; i < 5; ++i) {
            lines->m_Line[i].m_crLine = c.level;
        }
        RecordingContext work({0, 0, 800, 400}, Measure());
        std::vector<uint32_t> grid;
        regiondraw::DrawCharts(f.pane, nullptr, &work, nullptr, c.ground, grid, nullptr, 20);
        int32_t labels = 0;
        for (const TextOutCall& text : work.callsOf<TextOutCall>()) {
            if (text.text.find('%') == std::string::npos) {
                continue;
            }
            ++labels;
            EXPECT_EQ(text.backgroundMode, platform::ui::BackgroundMode::Opaque) << text.text;
            EXPECT_EQ(text.backgroundColor, c.ground) << text.text;
            EXPECT_GE(std::abs(luminance(text.textColor) - luminance(c.ground)), 96)
                << text.text << " in " << std::hex << text.textColor;
            if (std::abs(luminance(c.level) - luminance(c.ground)) >= 96) {
                EXPECT_EQ(text.textColor, c.level);
            }
        }
        EXPECT_EQ(labels, 4) << work.dump();
    }
}

}  // namespace
