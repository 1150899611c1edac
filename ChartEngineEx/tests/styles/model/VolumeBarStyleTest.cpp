// The bar style: layouts by slot width, merged columns, the colouring conditions, 3D faces,
// three-value bars, selection squares and the hit test.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/styles/CBar.h"
#include "panes/model/PaneTestSeries.h"
#include "platform/ui/RecordingContext.h"

using platform::ui::FillRectCall;
using platform::ui::FixedPitchMeasurer;
using platform::ui::LineCall;
using platform::ui::Point;
using platform::ui::RecordingContext;
using platform::ui::Rect;
using platform::ui::RegionCall;
using platform::ui::Rgb;

namespace {

// All three differ from the plain bar colour 0x00FFFF00, so a fill's colour shows which branch was
// taken.
constexpr uint32_t kBarUp = 0x0000FF;
constexpr uint32_t kBarDown = 0xFF0000;
constexpr uint32_t kBarFlat = 0x00FF00;

// A volume series (kind 1) in a plot `width` pixels wide and 100 high, one unit a pixel, with
// an optional price series for the colouring conditions.
struct BarChart {
    // Members are destroyed in reverse order, so the object goes before the series it was made
    // from, and the options go last.
    CProperties options;
    std::unique_ptr<PaneTestSeries> price;
    std::unique_ptr<PaneTestSeries> volume;
    CDrawObject object;
    FixedPitchMeasurer measurer{6, 12};
    RecordingContext dc{Rect{-50, -50, 900, 200}, measurer};
    Rect plot;

    BarChart(const std::vector<int32_t>& volumes, int32_t width,
             const std::vector<std::vector<int32_t>>& prices = {}) {
        const auto n = static_cast<int32_t>(volumes.size());
        plot = {0, 0, width, 100};
        // Without prices the options get no price cell here, and the bars have nothing to be
        // coloured by.
        if (!prices.empty()) {
            price = std::make_unique<PaneTestSeries>(&options, 0, prices);
            options.m_pPriceDataCell = &price->cell;
        }
        volume = std::make_unique<PaneTestSeries>(&options, 1,
                                                  std::vector<std::vector<int32_t>>{volumes});
        object = volume->Template(3, 0);
        DLINEPROPS* lines = object.GetLineProps();
        lines->m_Line[0].m_crLine = kBarUp;
        lines->m_Line[1].m_crLine = kBarDown;
        lines->m_Line[2].m_crLine = kBarFlat;
        object.SetTimeDataCnt(n);
        object.SetDrawStartP(0);
        object.SetDispCnt(n);
        // The plot's width divided by the number of bars sets the pixels per slot, and through it
        // the layout: 8 over 2 bars gives 4, 100 over 2 gives 50.
        object.SetXScale(static_cast<float>(width) / static_cast<float>(n));
        object.SetYScale(1.0f);
        object.SetMin(0);
        object.SetMax(100);
        object.SetMinMaxMask(1);
    }
    void Draw() {
        dc.clear();
        object.DrawChart(plot, &dc, 1, 0, 0, 0);
    }
};

TEST(VolumeBarStyleTest, LayoutsByPixelsPerSlot) {
    // Narrow (4 pixels a slot): plain bars are fills of the slot's width.
    BarChart narrow({10, 20}, 8);
    narrow.Draw();
    auto fills = narrow.dc.callsOf<FillRectCall>();
    ASSERT_EQ(fills.size(), 2u) << narrow.dc.dump();
    // A volume v has its top at y 100 - v, so 10 starts at 90.
    EXPECT_EQ(fills[0].rect, (Rect{0, 90, 3, 100}));
    EXPECT_EQ(fills[0].color, 0x00FFFF00u);
    // Wide (10 a slot): rectangles one pixel short on the right.
    BarChart wide({10, 20}, 20);
    wide.Draw();
    fills = wide.dc.callsOf<FillRectCall>();
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[1].rect, (Rect{10, 80, 19, 100}));
    // Above 20 a slot: 20 wide, centred.
    BarChart centred({10, 20}, 100);
    centred.Draw();
    fills = centred.dc.callsOf<FillRectCall>();
    ASSERT_EQ(fills.size(), 2u);
    // The 50-pixel slot has its middle at 25, so the bar spans 15 to 35, less one pixel on the
    // right.
    EXPECT_EQ(fills[0].rect, (Rect{15, 90, 34, 100}));
    // Coloured narrow bars are centred 1-pixel lines.
    BarChart coloured({10, 20}, 8, {{5, 6}});
    // For bars, m_nLineCnt holds the colouring condition and not a number of lines. Condition 1
    // compares a close with the one before: 6 after 5 is up.
    coloured.object.GetLineProps()->m_nLineCnt = 1;
    coloured.Draw();
    const auto lines = coloured.dc.callsOf<LineCall>();
    ASSERT_EQ(lines.size(), 2u) << coloured.dc.dump();
    // The second slot covers x 4 to 8, so its line stands on 6.
    EXPECT_EQ(lines[1].from, (Point{6, 80}));
    EXPECT_EQ(lines[1].to, (Point{6, 100}));
    EXPECT_EQ(lines[1].pen.color, kBarUp);
}

TEST(VolumeBarStyleTest, SlotsOnOneColumnMergeIntoTheTallest) {
    // 0.5 pixels a slot: slot 2 has no width and ends on slot 1's right edge, so the two merge
    // into one bar with the taller top.
    BarChart chart({10, 40, 30, 20}, 2);
    chart.Draw();
    std::vector<Rect> bars;
    for (const auto& fill : chart.dc.callsOf<FillRectCall>()) {
        // Fills without width are left out. Slot 0 covers 0 to 0.5, which is cut to 0..0, while
        // slot 1 covers 0.5 to 1 and becomes 0..1. Its volume of 40 sets the top at 60 and hides
        // the 30 of slot 2.
        if (fill.rect.width() > 0) {
            bars.push_back(fill.rect);
        }
    }
    ASSERT_EQ(bars.size(), 2u) << chart.dc.dump();
    EXPECT_EQ(bars[0], (Rect{0, 60, 1, 100}));
    EXPECT_EQ(bars[1], (Rect{1, 80, 2, 100}));
}

TEST(VolumeBarStyleTest, ColouringConditions) {
    struct Case {
        const char* what;
        int32_t condition;
        int32_t flatThickness;
        std::vector<std::vector<int32_t>> prices;  // oldest first
        std::vector<uint32_t> colours;             // per bar, oldest first; empty: plain bars
    };
    // Under condition 1 the first bar has no earlier close and counts as up, and an equal close is
    // flat or, with flat off, up. Condition 4 compares open with close. When they are equal and
    // flat is off, the previous close decides: 3 after 5 is down, 5 after 4 is up. There a first
    // bar with open equal to close counts as down. Condition 2 compares highs, so a series with a
    // single array falls back to plain bars.
    const std::vector<Case> cases = {
        {"close vs close, flat on", 1, 2, {{5, 5, 4}}, {kBarUp, kBarFlat, kBarDown}},
        {"close vs close, flat off", 1, 1, {{5, 5, 4}}, {kBarUp, kBarUp, kBarDown}},
        {"high vs high", 2, 1, {{1, 1}, {5, 7}, {1, 1}, {1, 1}}, {kBarUp, kBarUp}},
        {"open = close, flat off", 4, 1, {{5, 3}, {9, 9}, {1, 1}, {5, 3}}, {kBarDown, kBarDown}},
        {"open = close after lower close",
         4,
         1,
         {{3, 5}, {9, 9}, {1, 1}, {4, 5}},
         {kBarUp, kBarUp}},
        {"high without four arrays", 2, 1, {{5, 6}}, {}},
    };
    for (const Case& c : cases) {
        const auto n = c.prices.front().size();
        std::vector<int32_t> volumes(n);
        for (size_t i = 0; i < n; ++i) {
            // Volumes of 10, 20 and 30 give every bar some height, so each one yields a fill.
            volumes[i] = 10 * static_cast<int32_t>(i + 1);
        }
        // At 40 pixels a slot, coloured bars are filled rectangles. In a narrow layout they would
        // be lines, and the fill count below would fail.
        BarChart chart(volumes, 40 * static_cast<int32_t>(n), c.prices);
        chart.object.GetLineProps()->m_nLineCnt = c.condition;
        chart.object.GetLineProps()->m_Line[0].m_nThickness = c.flatThickness;
        chart.Draw();
        const auto fills = chart.dc.callsOf<FillRectCall>();
        ASSERT_EQ(fills.size(), n) << c.what << chart.dc.dump();
        for (size_t i = 0; i < n; ++i) {
            const uint32_t expected = c.colours.empty() ? 0x00FFFF00u : c.colours[i];
            EXPECT_EQ(fills[i].color, expected) << c.what << " bar " << i;
        }
    }
}

TEST(VolumeBarStyleTest, ThreeDFacesBySize) {
    struct Case {
        int32_t width;
        int32_t front;
        int32_t faceHeight;
    };
    // The front takes four fifths of the width: 24 of 30, 16 of 20, 160 of 200. The face's height
    // is half of the rest, 6 giving 3 and 4 giving 2, but the 40 left over from 200 gives only 10.
    for (const Case& c : {Case{30, 24, 3}, Case{20, 16, 2}, Case{200, 160, 10}}) {
        FixedPitchMeasurer measurer{6, 12};
        RecordingContext dc{Rect{-10, -30, 400, 200}, measurer};
        CBar::Draw3DBar(&dc, 0, 50, c.width, 100, Rgb(200, 100, 50), 1);
        const auto fills = dc.callsOf<FillRectCall>();
        ASSERT_EQ(fills.size(), 1u);
        EXPECT_EQ(fills[0].rect, (Rect{0, 50, c.front, 100})) << c.width;
        const auto regions = dc.callsOf<RegionCall>();
        ASSERT_EQ(regions.size(), 1u);
        // One region holds the shaded faces, and its highest row shows how far they rise above the
        // front's top at y 50.
        int32_t top = 1000;
        for (const auto& span : regions[0].spans) {
            top = std::min(top, span.y);
        }
        EXPECT_EQ(top, 50 - c.faceHeight) << c.width;
        // Each channel is halved: 200, 100, 50 become 100, 50, 25.
        EXPECT_EQ(regions[0].brush.color, Rgb(100, 50, 25));
    }
    // Halving 1 in integers would give black, and mid grey is returned instead. With 2 the halves
    // are 1, which is kept.
    EXPECT_EQ(CBar::ShadeOf(Rgb(1, 1, 1)), Rgb(127, 127, 127));
    EXPECT_EQ(CBar::ShadeOf(Rgb(2, 2, 2)), Rgb(1, 1, 1));
}

TEST(VolumeBarStyleTest, ThreeValueBars) {
    BarChart chart({10}, 20);
    chart.volume->cell.m_nDataArrayCnt = 1;
    std::vector<int32_t> a{30}, b{60}, c{90};
    // The constructor has already stored 10 as the first array. These calls add 60 and 90 as
    // arrays 1 and 2, and the count is then raised to 3 so that all of them are drawn.
    chart.volume->cell.AddData(b.data(), 1, 0, 1, 1, 1);
    chart.volume->cell.AddData(c.data(), 1, 0, 2, 1, 1);
    chart.volume->cell.m_nDataArrayCnt = 3;
    chart.object.GetAllProp()->m_BarProp.m_nBarStyle = 2;
    chart.Draw();
    const auto fills = chart.dc.callsOf<FillRectCall>();
    ASSERT_EQ(fills.size(), 3u) << chart.dc.dump();
    // Slot 0..20 moved right by one: thirds of 6 from x 1.
    EXPECT_EQ(fills[0].rect, (Rect{1, 90, 7, 100}));
    EXPECT_EQ(fills[0].color, 0xFF0000u);
    // The second and third values, 60 and 90, have their tops at 40 and 10.
    EXPECT_EQ(fills[1].rect, (Rect{7, 40, 13, 100}));
    EXPECT_EQ(fills[2].rect, (Rect{13, 10, 19, 100}));
    EXPECT_EQ(fills[2].color, 0x00FF00u);
}

TEST(VolumeBarStyleTest, HitTestAndSquares) {
    BarChart narrow({10, 50}, 8);
    struct Case {
        Point pt;
        int32_t hit;
    };
    // First bar: x 0..4, top at 90, narrow layout.
    for (const Case& c : std::vector<Case>{{{-2, 95}, 1},
                                           {{-3, 95}, 0},
                                           {{1, 88}, 1},
                                           {{1, 87}, 0},
                                           {{1, 99}, 1},
                                           {{1, 100}, 0}}) {
        // The left and top edges allow two pixels: -2 and 88 hit, -3 and 87 miss. The bottom edge
        // allows none, so 99 hits and 100 misses.
        EXPECT_EQ(narrow.object.IsSeletedDrawObject(narrow.plot, c.pt), c.hit)
            << c.pt.x << "," << c.pt.y;
    }
    BarChart wide({10, 50}, 100);
    // The second slot covers x 50 to 100 and its bar starts at y 50, so (60, 40) lies above it.
    EXPECT_EQ(wide.object.IsSeletedDrawObject(wide.plot, {60, 70}), 1);
    EXPECT_EQ(wide.object.IsSeletedDrawObject(wide.plot, {95, 70}), 1);  // side face
    EXPECT_EQ(wide.object.IsSeletedDrawObject(wide.plot, {60, 40}), 0);

    wide.object.SetActiveFlag();
    wide.Draw();
    const auto squares = wide.dc.callsOf<platform::ui::RectangleCall>();
    ASSERT_EQ(squares.size(), 2u);
    // Four fifths of the 50-pixel slot make the front x 50 to 90, with its middle at 70. Halfway
    // between the top at 50 and the bottom at 100 is 75, and the square reaches 3 pixels each way.
    EXPECT_EQ(squares[1].rect, (Rect{67, 72, 73, 78}));  // on the front face
    EXPECT_EQ(wide.dc.rasterOp(), platform::ui::RasterOp::CopyPen);
}

}  // namespace
