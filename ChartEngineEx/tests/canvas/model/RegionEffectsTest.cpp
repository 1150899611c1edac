// The smaller marks of a pane on recorded calls: the bar-colouring label of the title line, the
// selection squares cut by the pane's right limit, the XOR fill and the range-selection marks.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "ChartEngineEx/canvas/RegionDrawing.h"
#include "ChartEngineEx/marks/ChartMarkRecords.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/records/CProperties.h"
#include "platform/ui/RecordingContext.h"

namespace region_effects_test {

using platform::ui::LineCall;
using platform::ui::Point;
using platform::ui::RecordingContext;
using platform::ui::Rect;

// A pane from x 80 to 680 (rows 0 to 303) with the 10-pixel left scale and gaps: its drawing
// rectangle ends at 610 in pane-bitmap coordinates, so selection squares stop at 620. Sixty bars
// shown, ten pixels each.
struct EffectPane {
    CProperties options;
    CRegionCanvas pane;
    platform::ui::FixedPitchMeasurer measurer{6, 12};
    RecordingContext dc{Rect{0, 0, 800, 400}, measurer};

    EffectPane() {
        pane.m_pProperties = &options;
        pane.SetRegionRect({80, 0, 680, 303});
        pane.m_nDrawStart = 0;
        pane.m_nDrawCount = 60;
    }
    std::vector<LineCall> Lines() const { return dc.callsOf<LineCall>(); }
};

bool Same(const LineCall& call, Point from, Point to) {
    return call.from == from && call.to == to;
}

TEST(RegionEffectsTest, SelectionSquareIsLeftOpenWhereTheRightLimitCutsIt) {
    EffectPane p;
    regiondraw::DrawActivateEffect(p.pane, &p.dc, {100, 50});
    auto lines = p.Lines();
    ASSERT_EQ(lines.size(), 4u) << p.dc.dump();
    EXPECT_TRUE(Same(lines[0], {97, 47}, {97, 53}));
    EXPECT_TRUE(Same(lines[1], {97, 53}, {103, 53}));
    EXPECT_TRUE(Same(lines[2], {103, 53}, {103, 47}));
    EXPECT_TRUE(Same(lines[3], {103, 47}, {97, 47}));
    EXPECT_EQ(lines[0].pen.color, 0x00FF00FFu);
    EXPECT_EQ(p.dc.rasterOp(), platform::ui::RasterOp::CopyPen);  // put back

    // Two pixels left of the limit: the right side stays open, the top runs back from 618.
    p.dc.clear();
    regiondraw::DrawActivateEffect(p.pane, &p.dc, {618, 50});
    lines = p.Lines();
    ASSERT_EQ(lines.size(), 3u) << p.dc.dump();
    EXPECT_TRUE(Same(lines[1], {615, 53}, {619, 53}));
    EXPECT_TRUE(Same(lines[2], {618, 47}, {615, 47}));
    // At the limit nothing is drawn.
    p.dc.clear();
    regiondraw::DrawActivateEffect(p.pane, &p.dc, {623, 50});
    EXPECT_TRUE(p.Lines().empty());
}

TEST(RegionEffectsTest, TheFirstMarkWithAStateGetsTwoSquares) {
    EffectPane p;
    CPositionArray marks;
    for (const auto& [x, state] :
         std::vector<std::pair<int32_t, int32_t>>{{100, -1}, {200, 3}, {300, 2}}) {
        auto mark = std::make_unique<CPositionInfo>();
        mark->m_nIconX = x;
        mark->m_nIconY = 50;
        mark->m_nState = state;
        marks.items.push_back(std::move(mark));
    }
    p.pane.m_pPositionArray = &marks;
    regiondraw::DrawActivateEffects(p.pane, &p.dc);
    const auto lines = p.Lines();
    ASSERT_EQ(lines.size(), 8u) << p.dc.dump();
    // Around (188, 42) and (212, 58): the second mark's, none of the others'.
    EXPECT_TRUE(Same(lines[0], {185, 39}, {185, 45}));
    EXPECT_TRUE(Same(lines[4], {209, 55}, {209, 61}));
}

TEST(RegionEffectsTest, BarKindLabelNeedsItsCountAndRoom) {
    struct Case {
        int32_t count, x;
        const char* label;  // nullptr: nothing drawn
    };
    for (const Case& c :
         {Case{1, 100, "前日對比　終値　上昇/下落"}, Case{4, 100, "当日始値對比　終値　上昇/下落"},
          Case{5, 100, nullptr}, Case{0, 100, nullptr},
          Case{2, 590, nullptr}}) {  // 30 pixels of room left
        EffectPane p;
        DLINEPROPS lines;
        lines.m_nLineCnt = c.count;
        lines.m_Line[0].m_crLine = 0x00336699;
        regiondraw::DrawBarKind(p.pane, {10, 20, 610, 300}, &p.dc, &lines, c.x, 0);
        const auto texts = p.dc.callsOf<platform::ui::TextOutCall>();
        if (c.label == nullptr) {
            EXPECT_TRUE(texts.empty()) << c.count << " " << c.x;
            continue;
        }
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, c.label);
        EXPECT_EQ(texts[0].textColor, 0x00336699u);
        const int32_t cx = p.dc.textExtent(texts[0].text).cx;
        EXPECT_EQ(texts[0].origin, (Point{610 - cx + 10 - 5, 25}));  // right end, top + 5
    }
}

TEST(RegionEffectsTest, RangeSelectionMarksBarCentresAndTheBandBetween) {
    EffectPane p;
    // Bar 3's centre: 80 + 3.5 * 10 = 115; bar 8's: 165.
    regiondraw::EnterViewRangeProcess(p.pane, 3, 10.0f, &p.dc);
    auto lines = p.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(Same(lines[0], {115, 0}, {115, 303}));
    EXPECT_EQ(lines[0].pen.color, 0x00FFFFFFu);

    p.dc.clear();
    regiondraw::DragViewRangeProcess(p.pane, 3, 8, 10.0f, &p.dc);
    lines = p.Lines();
    ASSERT_EQ(lines.size(), 52u) << p.dc.dump();  // two marks and 50 band columns
    EXPECT_TRUE(Same(lines.front(), {165, 0}, {165, 303}));
    EXPECT_TRUE(Same(lines.back(), {115, 0}, {115, 303}));
    EXPECT_TRUE(Same(lines[1], {115, 0}, {115, 303}));
    EXPECT_EQ(lines[1].pen.color, 0x00202020u);
    EXPECT_TRUE(Same(lines[50], {164, 0}, {164, 303}));

    // Dragged past the left edge: the band is cut at the region and the pointer has no mark.
    p.dc.clear();
    regiondraw::DragViewRangeProcess(p.pane, 3, -20, 10.0f, &p.dc);
    lines = p.Lines();
    ASSERT_EQ(lines.size(), 36u) << p.dc.dump();  // 35 band columns from 80, the press mark
    EXPECT_TRUE(Same(lines.front(), {80, 0}, {80, 303}));

    p.dc.clear();
    regiondraw::ExitViewRangeProcess(p.pane, 3, 8, 10.0f, &p.dc);
    lines = p.Lines();
    ASSERT_EQ(lines.size(), 51u);
    EXPECT_TRUE(Same(lines.front(), {115, 0}, {115, 303}));

    // The volume-proportional layout without its edge tables places no bar: nothing is drawn.
    p.options.m_bEquiVolume = 1;
    p.dc.clear();
    regiondraw::DragViewRangeProcess(p.pane, 3, 8, 10.0f, &p.dc);
    regiondraw::ExitViewRangeProcess(p.pane, 3, 8, 10.0f, &p.dc);
    EXPECT_TRUE(p.Lines().empty()) << p.dc.dump();
}

}  // namespace region_effects_test
