// The line style: pens, per-column reduction, gaps, the base and condition lines, dots and
// shadows, on recorded calls.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <variant>
#include <vector>

#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/styles/CLine.h"
#include "panes/model/PaneTestSeries.h"
#include "platform/ui/RecordingContext.h"

using platform::ui::ArcCall;
using platform::ui::FixedPitchMeasurer;
using platform::ui::LineCall;
using platform::ui::Pen;
using platform::ui::PenStyle;
using platform::ui::Point;
using platform::ui::RecordingContext;
using platform::ui::Rect;
using platform::ui::TextOutCall;

namespace {

// One line series in a 100-pixel-high plot from x 0 where a value v lands on y 100 - v.
struct LineChart {
    // Members are destroyed in reverse order, so options outlives the series that was given its
    // address. The dc initialiser uses measurer, which therefore has to be declared first.
    CProperties options;
    std::unique_ptr<PaneTestSeries> series;
    CDrawObject object;
    FixedPitchMeasurer measurer{6, 12};
    RecordingContext dc{Rect{-50, -50, 400, 200}, measurer};
    Rect plot{0, 0, 100, 100};

    // The arrays hold one line each, oldest value first. The bar count comes from the first array,
    // so there must be at least one and the others should be as long. Every bar is visible, and
    // bar i is centred on x (i + 0.5) * xs.
    LineChart(const std::vector<std::vector<int32_t>>& arrays, float xs, int32_t kind = 0) {
        series = std::make_unique<PaneTestSeries>(&options, kind, arrays);
        object = series->Template(0, 0);
        const int32_t n = static_cast<int32_t>(arrays.front().size());
        object.SetTimeDataCnt(n);
        object.SetDrawStartP(0);
        object.SetDispCnt(n);
        object.SetXScale(xs);
        object.SetYScale(1.0f);
        object.SetMin(0);
        object.SetMinMaxMask(1);
    }
    // Clears the record first, so the result holds this pass only. Only line calls are returned;
    // texts and arcs of the same pass stay in dc for the caller to query.
    std::vector<LineCall> Draw() {
        dc.clear();
        object.DrawChart(plot, &dc, 1, 0, 0, 0);
        return dc.callsOf<LineCall>();
    }
};

// Direction counts: a segment recorded from its far end back does not match. The pen is not
// compared.
bool SameLine(const LineCall& call, Point from, Point to) {
    return call.from == from && call.to == to;
}

// Thickness 4 is the last checked value that gives a solid pen of that width; 5 already turns into
// a dotted pen 1 pixel wide. The drawn chart with 7 shows that the record's thickness reaches the
// recorded calls by the same rule.
TEST(LineChartStyleTest, ThicknessGivesSolidOrDottedPens) {
    EXPECT_EQ(CLine::PenOf(0x123456, 4), Pen::solid(0x123456, 4));
    EXPECT_EQ(CLine::PenOf(0x123456, 5), (Pen{PenStyle::Dot, 1, 0x123456}));
    LineChart chart({{10, 20}}, 10.0f);
    chart.object.GetLineProps()->m_Line[0].m_nThickness = 7;
    for (const LineCall& call : chart.Draw()) {
        EXPECT_EQ(call.pen.style, PenStyle::Dot);
        EXPECT_EQ(call.pen.width, 1);
    }
}

// Five lines are three vertical extents and the two joins between them. Column 1 holds 30, 50 and
// 40, so its extent runs from y 50 to 70, but the join to column 2 leaves from y 60, the value 40
// that came last.
TEST(LineChartStyleTest, PointsInOneColumnWidenItsExtent) {
    // 0.4 pixels a bar: bars 0-1 share column 0, bars 2-4 column 1, bars 5-6 column 2 (the last
    // visible position, whose extent is still drawn).
    LineChart chart({{10, 20, 30, 50, 40, 60, 45}}, 0.4f);
    const auto lines = chart.Draw();
    ASSERT_EQ(lines.size(), 5u) << chart.dc.dump();
    EXPECT_TRUE(SameLine(lines[0], {0, 80}, {0, 90}));
    EXPECT_TRUE(SameLine(lines[1], {0, 80}, {1, 70}));  // from the column's last point
    EXPECT_TRUE(SameLine(lines[2], {1, 50}, {1, 70}));
    EXPECT_TRUE(SameLine(lines[3], {1, 60}, {2, 40}));  // from the last of three, not an extreme
    EXPECT_TRUE(SameLine(lines[4], {2, 40}, {2, 55}));
}

// The second bar holds the largest int32_t, which marks a missing value. Unlike in a fill, where
// such markers are joined over, the line stops and starts afresh at the third bar, (25, 70).
TEST(LineChartStyleTest, GapBreaksTheLine) {
    LineChart chart({{10, 2147483647, 30, 40}}, 10.0f);
    const auto lines = chart.Draw();
    for (const LineCall& call : lines) {
        EXPECT_NE(call.to, (Point{25, 70})) << chart.dc.dump();  // nothing joins into the gap
    }
    bool after = false;
    for (const LineCall& call : lines) {
        after = after || SameLine(call, {25, 70}, {35, 60});
    }
    EXPECT_TRUE(after) << chart.dc.dump();
}

// Both records hold the colour 0x00AA00, but only the one with the zero line's name passes it on
// to the base line; under another name the base line keeps 0x37922D.
TEST(LineChartStyleTest, BaseLineTakesTheZeroLineRecord) {
    struct Case {
        const char* name;
        Pen pen;
    };
    for (const Case& c :
         {Case{"ゼロライン", Pen::solid(0x00AA00, 3)}, Case{"other", Pen::solid(0x37922D, 2)}}) {
        LineChart chart({{10, 20}}, 10.0f);
        DLINEPROP& record = chart.object.GetLineProps()->m_Line[0];
        record.m_strName = c.name;
        record.m_crLine = 0x00AA00;
        // The name is a plain char pointer, so one side has to be a std::string for the text to be
        // compared and not the addresses.
        record.m_nThickness = c.name == std::string("other") ? 2 : 3;
        chart.object.SetBaseValueProperty(0, 1, 0);
        const auto lines = chart.Draw();
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(SameLine(lines[0], {0, 100}, {100, 100})) << c.name;
        EXPECT_EQ(lines[0].pen, c.pen) << c.name;
        const auto texts = chart.dc.callsOf<TextOutCall>();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].origin, (Point{0, 85}));  // not above the minimum: 15 above the line
    }
}

// With two lines in the series, conditions drawn for each line would be counted twice. The lines
// are recognised by the whole pen, colour and width, because the series' own segments are in the
// same record.
TEST(LineChartStyleTest, ConditionLinesOnLineZeroOnly) {
    LineChart chart({{10, 20}, {30, 40}}, 10.0f, 3);
    chart.object.RegisterSell(50);
    chart.object.RegisterBuy(20);
    const auto lines = chart.Draw();
    int32_t sell = 0;
    int32_t buy = 0;
    for (const LineCall& call : lines) {
        sell += call.pen == Pen::solid(0xFF0000, 2) ? 1 : 0;
        buy += call.pen == Pen::solid(0x0000FF, 2) ? 1 : 0;
    }
    EXPECT_EQ(sell, 1);
    EXPECT_EQ(buy, 1);
    const auto texts = chart.dc.callsOf<TextOutCall>();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "売り条件 : 50");
    // The sell value 50 lies on y 50 and its label starts 2 pixels below.
    EXPECT_EQ(texts[0].origin, (Point{0, 52}));
    EXPECT_EQ(texts[1].text, "買い条件 : 20");
}

// With both flags set, each of the three points becomes a circle and nothing joins them. The
// recorded rectangle is the circle's bounding box, so its width is twice the radius.
TEST(LineChartStyleTest, DotRadiusFollowsTheXScale) {
    for (const auto& [xs, radius] : std::vector<std::pair<float, int32_t>>{{2.0f, 1}, {12.0f, 3}}) {
        LineChart chart({{10, 20, 30}}, xs);
        chart.series->cell.m_bDotFlag = 1;
        chart.series->cell.m_bUseNoValue = 1;
        chart.Draw();
        const auto arcs = chart.dc.callsOf<ArcCall>();
        ASSERT_EQ(arcs.size(), 3u) << xs;
        EXPECT_EQ(arcs[0].rect.width(), 2 * radius) << xs;
        EXPECT_TRUE(chart.dc.callsOf<LineCall>().empty());
    }
}

// The step drawing is called directly with the first array, not through DrawChart. The values lie
// on y 90, 70 and 80 at x 5, 15 and 25; each level is held up to the next bar's centre before the
// riser.
TEST(LineChartStyleTest, StepLineReachesEachValueByARunAndARiser) {
    LineChart chart({{10, 30, 20}}, 10.0f);
    chart.dc.clear();
    chart.object.m_Line.DrawStepLine(chart.plot, &chart.dc, chart.series->cell.GetData()[0], 0);
    const auto lines = chart.dc.callsOf<LineCall>();
    for (const LineCall& call : lines) {
        EXPECT_TRUE(call.from.x == call.to.x || call.from.y == call.to.y)
            << "no slanted segment in a step line\n"
            << chart.dc.dump();
    }
    // Looks for a segment anywhere in the record, so these checks do not fix the drawing order.
    auto has = [&](Point from, Point to) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const LineCall& call) { return SameLine(call, from, to); });
    };
    EXPECT_TRUE(has({5, 90}, {15, 90})) << chart.dc.dump();   // level at the first value
    EXPECT_TRUE(has({15, 90}, {15, 70})) << chart.dc.dump();  // up to the second
    EXPECT_TRUE(has({15, 70}, {25, 70})) << chart.dc.dump();
    EXPECT_TRUE(has({25, 70}, {25, 80})) << chart.dc.dump();  // down to the third
}

// The base value's label ("50.00" on an oscillator) comes after the series' line, on a box of
// the chart's ground: the line once crossed it.
TEST(LineChartStyleTest, BaseValueLabelStandsOverTheLineOnTheGround) {
    LineChart chart({{10, 90, 10, 90}}, 10.0f);
    chart.options.m_crBack = 0x00281810;
    chart.object.SetBaseValueProperty(50, 1, 0);
    chart.Draw();
    // The full call list is walked because callsOf returns a single kind of call and would lose
    // the order between lines and texts.
    const auto& calls = chart.dc.calls();
    size_t lastLine = 0;
    // One past the end stands for no label found; the assertion on it must come before the index
    // is used.
    size_t label = calls.size();
    for (size_t i = 0; i < calls.size(); ++i) {
        if (std::holds_alternative<LineCall>(calls[i].call)) {
            lastLine = i;
        } else if (std::holds_alternative<TextOutCall>(calls[i].call)) {
            label = i;
        }
    }
    ASSERT_LT(label, calls.size()) << chart.dc.dump();
    EXPECT_GT(label, lastLine) << chart.dc.dump();
    const TextOutCall& text = std::get<TextOutCall>(calls[label].call);
    EXPECT_EQ(text.backgroundMode, platform::ui::BackgroundMode::Opaque);
    EXPECT_EQ(text.backgroundColor, 0x00281810u);
}

// Sets up what would change the joined line, a zero line record and the dot flags, and shows that
// the step form keeps the default base colour and puts short level dashes where circles would be.
TEST(LineChartStyleTest, StepLineKeepsTheBaseColourAndDrawsDashDots) {
    LineChart chart({{10, 20, 30}}, 12.0f);
    DLINEPROP& record = chart.object.GetLineProps()->m_Line[0];
    record.m_strName = "ゼロライン";  // the joined line would take this record's colour
    record.m_crLine = 0x00AA00;
    chart.object.SetBaseValueProperty(0, 1, 0);
    chart.series->cell.m_bDotFlag = 1;
    chart.series->cell.m_bUseNoValue = 1;  // the joined line would draw circles
    chart.dc.clear();
    chart.object.m_Line.DrawStepLine(chart.plot, &chart.dc, chart.series->cell.GetData()[0], 0);
    const auto lines = chart.dc.callsOf<LineCall>();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(SameLine(lines[0], {0, 100}, {100, 100}));
    EXPECT_EQ(lines[0].pen.color, 0x37922Du);
    const auto texts = chart.dc.callsOf<TextOutCall>();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "0(基準値)");  // as the log form marks it
    EXPECT_TRUE(chart.dc.callsOf<ArcCall>().empty()) << chart.dc.dump();
    // At 12 pixels a bar the third centre is x 30, and the value 30 lies on y 70, so the dash runs
    // 3 pixels to either side.
    EXPECT_TRUE(SameLine(lines.back(), {27, 70}, {33, 70})) << chart.dc.dump();  // radius 3
}

// The shadow is recorded before its line, so the line is painted over it. The level segment's
// shadow is moved 2 pixels down; the second segment, 10 wide and 20 high, has it moved 2 pixels to
// the right. The third has no length and records nothing, which leaves four calls.
TEST(LineChartStyleTest, ShadowBelowFlatAndRightOfSteepSegments) {
    LineChart chart({{10, 20}}, 10.0f);
    chart.object.GetLineProps()->m_Line[0].m_nEffect = 1;
    platform::ui::RecordingContext& dc = chart.dc;
    chart.object.m_Line.DrawLine(0, 50, 10, 50, 1, 1, &dc);
    chart.object.m_Line.DrawLine(0, 50, 10, 30, 1, 1, &dc);
    chart.object.m_Line.DrawLine(5, 5, 5, 5, 1, 1, &dc);
    const auto lines = dc.callsOf<LineCall>();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(SameLine(lines[0], {0, 52}, {10, 52}));
    EXPECT_TRUE(SameLine(lines[1], {0, 50}, {10, 50}));
    EXPECT_TRUE(SameLine(lines[2], {2, 50}, {12, 30}));
    EXPECT_TRUE(SameLine(lines[3], {0, 50}, {10, 30}));
}

}  // namespace
