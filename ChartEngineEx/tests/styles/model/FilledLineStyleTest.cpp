// Filled and base-relative lines: areas from zero and between two lines, the up/down colours
// split at the base crossing, and markers inside a fill.

#include <gtest/gtest.h>

#include <algorithm>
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
using platform::ui::RegionCall;

namespace {

// These match none of the line colours expected below, so a region's brush colour shows which of
// the two fill records painted it.
constexpr uint32_t kFillUp = 0x00112233;
constexpr uint32_t kFillDown = 0x00445566;

// Puts a value v on y 100 - v and centres bar i on x 10 * i + 5, so expected pixels can be worked
// out by hand. The arrays run oldest first, which puts their first value at the left. Options is
// declared before the series and object that are set up with it, and so outlives both; measurer
// must precede dc, whose initialiser uses it.
struct FillChart {
    CProperties options;
    std::unique_ptr<PaneTestSeries> series;
    CDrawObject object;
    FixedPitchMeasurer measurer{6, 12};
    RecordingContext dc{Rect{-50, -50, 400, 200}, measurer};
    Rect plot{0, 0, 100, 100};

    FillChart(int32_t kind, const std::vector<std::vector<int32_t>>& arrays) {
        series = std::make_unique<PaneTestSeries>(&options, kind, arrays);
        options.m_pMainTimeData = &series->axis;  // no feed blanks: the newest bar is index 0
        object = series->Template(0, 0);
        const auto n = static_cast<int32_t>(arrays.front().size());
        object.SetTimeDataCnt(n);
        object.SetDrawStartP(0);
        object.SetDispCnt(n);
        object.SetXScale(10.0f);
        object.SetYScale(1.0f);
        object.SetMin(0);
        object.SetMinMaxMask(1);
        // Must follow the Template assignment, which replaces the whole object.
        object.GetLineProps()->m_Line[3].m_crLine = kFillUp;
        object.GetLineProps()->m_Line[4].m_crLine = kFillDown;
    }
    void Draw() {
        dc.clear();
        object.DrawChart(plot, &dc, 1, 0, 0, 0);
    }
};

// Leftmost and rightmost x over all spans. A region without spans gives the inverted pair {1000,
// -1000}, which cannot equal a real extent inside the plot.
std::pair<int32_t, int32_t> XRange(const RegionCall& region) {
    int32_t lo = 1000;
    int32_t hi = -1000;
    for (const auto& span : region.spans) {
        lo = std::min(lo, span.left);
        hi = std::max(hi, span.right);
    }
    return {lo, hi};
}

// Four bars make three intervals: the first, from x 5 to 15, appears as a plain line, and the
// other two as one region each.
TEST(FilledLineStyleTest, AreaFromZeroStrokesTheFirstInterval) {
    FillChart chart(6, {{10, 20, 30, 40}});
    chart.Draw();
    const auto lines = chart.dc.callsOf<LineCall>();
    ASSERT_EQ(lines.size(), 1u) << chart.dc.dump();
    EXPECT_EQ(lines[0].from, (Point{5, 90}));
    EXPECT_EQ(lines[0].to, (Point{15, 80}));
    const auto regions = chart.dc.callsOf<RegionCall>();
    ASSERT_EQ(regions.size(), 2u);
    for (const auto& region : regions) {
        EXPECT_EQ(region.brush.color, kFillUp);
    }
}

// The interval 5 to 15 is stroked, so the only region starts at the last real point, x 15, and
// runs over both marker bars to the next real one at x 45. The highest real value, 30, lies on y
// 70, hence the bound on each span.
TEST(FilledLineStyleTest, MarkersInsideTheFillAreJoinedOver) {
    FillChart chart(6, {{10, 20, 99999999, 2147483647, 30}});
    chart.Draw();
    const auto regions = chart.dc.callsOf<RegionCall>();
    ASSERT_EQ(regions.size(), 1u) << chart.dc.dump();
    EXPECT_EQ(XRange(regions[0]), (std::pair<int32_t, int32_t>{15, 45}));
    for (const auto& span : regions[0].spans) {
        EXPECT_GE(span.y, 70);  // nothing reaches towards the marker's value
    }
}

// Between x 15 and 25, span 3 falls from 60 to 40 (y 40 to 60) while span 4 rises from 40 to 60.
// They meet halfway at (20, 50), where the fill changes colour.
TEST(FilledLineStyleTest, CrossingSpansGiveTwoTriangles) {
    // Ichimoku with the cloud filled: spans 3 and 4 cross between the second and third bar.
    std::vector<int32_t> flat(3, 50);
    FillChart chart(31, {flat, flat, flat, {40, 60, 40}, {60, 40, 60}});
    chart.series->cell.m_Param.m_nValue[3] = 1;
    chart.object.GetLineProps()->m_nLineCnt = 5;
    chart.Draw();
    const auto regions = chart.dc.callsOf<RegionCall>();
    ASSERT_EQ(regions.size(), 2u) << chart.dc.dump();
    EXPECT_EQ(regions[0].brush.color, kFillUp);    // span 3 above before the crossing
    EXPECT_EQ(regions[1].brush.color, kFillDown);  // below after it
    EXPECT_EQ(CLine::GetCrossPt(Point{15, 40}, Point{25, 60}, Point{15, 60}, Point{25, 40}),
              (Point{20, 50}));
}

// A segment through the base is cut there so that each side keeps its own colour; one that starts
// on the base needs no cut, which is why the second case has a piece fewer.
TEST(FilledLineStyleTest, UpDownLineSplitsAtTheBase) {
    struct Case {
        const char* what;
        std::vector<int32_t> values;
        std::vector<uint32_t> colours;  // of the pieces after the base line
    };
    const std::vector<Case> cases = {
        {"above to below", {60, 40}, {0x0000CC, 0x0000CC, 0xCA6F47}},
        {"on the base to above", {50, 70}, {0x37922D, 0x0000CC}},
    };
    for (const Case& c : cases) {
        FillChart chart(0, {c.values});
        chart.object.SetBaseValueProperty(50, 1, 1);
        chart.Draw();
        const auto lines = chart.dc.callsOf<LineCall>();
        ASSERT_EQ(lines.size(), 1 + c.colours.size()) << c.what << chart.dc.dump();
        EXPECT_EQ(lines[0].pen.color, 0x37922Du);  // the base line
        for (size_t i = 0; i < c.colours.size(); ++i) {
            EXPECT_EQ(lines[1 + i].pen.color, c.colours[i]) << c.what << " piece " << i;
        }
    }
    // Above to below: red down to the crossing at y 50, blue from the far end back to it.
    FillChart chart(0, {{60, 40}});
    chart.object.SetBaseValueProperty(50, 1, 1);
    chart.Draw();
    const auto lines = chart.dc.callsOf<LineCall>();
    ASSERT_EQ(lines.size(), 4u);
    // From (5, 40) to (15, 60) the line passes y 50 at x 10. Both halves end on that point, so the
    // order of the end points matters here.
    EXPECT_EQ(lines[2].to, (Point{10, 50}));
    EXPECT_EQ(lines[3].from, (Point{15, 60}));
    EXPECT_EQ(lines[3].to, (Point{10, 50}));
}

// Base 50 lies on y 50 and its label starts 2 pixels lower. Base 5 lies on y 95, where a
// 12-pixel-high text below would leave the plot, so the label starts 15 pixels above the line, at
// 80.
TEST(FilledLineStyleTest, BaseLabelBelowUnlessAtTheBottom) {
    for (const auto& [base, labelY] : std::vector<std::pair<int32_t, int32_t>>{{50, 52}, {5, 80}}) {
        FillChart chart(0, {{60, 70}});
        chart.object.SetBaseValueProperty(base, 1, 1);
        chart.Draw();
        const auto texts = chart.dc.callsOf<platform::ui::TextOutCall>();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].origin.y, labelY) << base;
        EXPECT_EQ(texts[0].text[0], ' ');
    }
}

}  // namespace
