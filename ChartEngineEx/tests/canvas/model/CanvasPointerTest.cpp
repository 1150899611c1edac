// What lies under the pointer in a chart window (the bar, the pane, the chart area) and the
// series a click makes active.

#include <gtest/gtest.h>

#include <vector>

#include "CanvasTestSupport.h"
#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"

using canvas_test::HeadlessCanvas;
using platform::ui::Point;

namespace {

// The daily chart of the test support with a series of a kind and name in a pane; its index in
// that pane.
int32_t PointerAddSeries(HeadlessCanvas& canvas, int32_t pane, int32_t kind,
                         const std::string& name, int32_t bars) {
    std::vector<int32_t> values(static_cast<size_t>(bars), 15000000);
    const int32_t id =
        canvas.AddData(values.data(), bars, 0, 0, kind, 100000, name, 3, 0, 0, 0, "", 0);
    DALLPROP prop;
    prop.m_LineProps.m_Line[0].m_strName = name;
    return canvas.AddDrawObject(pane, id, 0, 1, &prop, 0, 0, "");
}

TEST(CanvasPointerTest, BarUnderThePoint) {
    HeadlessCanvas canvas({800, 600});
    int32_t price = 0, volume = 0;
    canvas_test::CanvasLoadDaily(canvas, 300, price, volume);
    const CRegionCanvas* pane = canvas.GetRegion(0);
    ASSERT_NE(pane, nullptr);
    const int32_t left = pane->m_rcRegion.left;
    const float xs = canvas.m_fXScale;
    ASSERT_GT(xs, 0.0f);
    EXPECT_EQ(canvas.GetIndexFromPt({left, 100}, 1), 0);
    EXPECT_EQ(canvas.GetIndexFromPt({left + static_cast<int32_t>(xs * 5.5f), 100}, 1), 5);
    // Left of the plot: negative without the clamp, the first bar with it.
    EXPECT_LT(canvas.GetIndexFromPt({left - static_cast<int32_t>(xs * 3) - 1, 100}, 0), 0);
    EXPECT_EQ(canvas.GetIndexFromPt({left - 30, 100}, 1), 0);
    // Right of the last bar: the last shown bar with the clamp.
    EXPECT_EQ(canvas.GetIndexFromPt({pane->m_rcRegion.right + 200, 100}, 1), canvas.m_nDispCnt - 1);

    HeadlessCanvas empty({800, 600});
    empty.SetRect();
    EXPECT_EQ(empty.GetIndexFromPt({300, 100}, 0), 0);  // no scale yet
}

TEST(CanvasPointerTest, PaneUnderThePoint) {
    HeadlessCanvas canvas({800, 600});
    int32_t price = 0, volume = 0;
    canvas_test::CanvasLoadDaily(canvas, 300, price, volume);
    const CRegionCanvas* top = canvas.GetRegion(0);
    const CRegionCanvas* bottom = canvas.GetRegion(1);
    CRegionCanvas* found = nullptr;
    EXPECT_EQ(canvas.GetRegionFromPt({300, top->m_rcRegion.top + 5}, &found), 0);
    EXPECT_EQ(found, top);
    EXPECT_EQ(canvas.GetRegionFromPt({300, bottom->m_rcRegion.top + 5}, &found), 1);
    EXPECT_EQ(found, bottom);
    found = nullptr;
    EXPECT_EQ(canvas.GetRegionFromPt({2, 2}, &found), -1);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(canvas.GetRegionIndex(Point{300, bottom->m_rcRegion.top + 5}), 1);
    EXPECT_EQ(canvas.GetRegionIndex(Point{2, 2}), -1);

    EXPECT_EQ(canvas.IsPtInVeiwRect({300, 100}), 1);
    EXPECT_EQ(canvas.IsPtInVeiwRect({2, 2}), 0);
    canvas.SetDisplayStyle(2);
    EXPECT_EQ(canvas.IsPtInVeiwRect({300, 100}), 0);
}

TEST(CanvasPointerTest, OverlayKindsBelongToThePricePane) {
    HeadlessCanvas canvas({800, 600});
    int32_t price = 0, volume = 0;
    canvas_test::CanvasLoadDaily(canvas, 300, price, volume);
    // A third pane whose first series is a moving average, and one in the price pane.
    const int32_t third = canvas.AddRegion(0, 1, 1);
    PointerAddSeries(canvas, third, 2, "MA", 300);
    EXPECT_EQ(canvas.GetRegionIndex(2), third);
    PointerAddSeries(canvas, 0, 2, "MA", 300);
    EXPECT_EQ(canvas.GetRegionIndex(2), 0);
    EXPECT_EQ(canvas.GetRegionIndex(1), 1);  // volume: not an overlay, the pane that leads with it
    EXPECT_EQ(canvas.GetRegionIndex(40), -1);
}

TEST(CanvasPointerTest, FocusedSeriesKind) {
    HeadlessCanvas canvas({800, 600});
    int32_t price = 0, volume = 0;
    canvas_test::CanvasLoadDaily(canvas, 300, price, volume);
    const int32_t ema = PointerAddSeries(canvas, 0, 2, "EMA", 300);
    const int32_t ma = PointerAddSeries(canvas, 0, 2, "MA", 300);
    EXPECT_EQ(canvas.GetFocusedJipyo(), -1);
    EXPECT_EQ(canvas.GetActiveRegion(), nullptr);

    canvas.SetActiveRegion(0, ema);
    EXPECT_EQ(canvas.GetFocusedJipyo(), 73);
    EXPECT_EQ(canvas.GetActiveRegion(), canvas.GetRegion(0));
    EXPECT_EQ(canvas.GetRegion(0)->GetDrawObject(ema)->m_bActive, 1);

    canvas.SetActiveRegion(0, ma);
    EXPECT_EQ(canvas.GetFocusedJipyo(), 2);
    EXPECT_EQ(canvas.GetRegion(0)->GetDrawObject(ema)->m_bActive, 0);  // marks of the old gone

    canvas.SetActiveObjectInTopRegion(73, 0);
    EXPECT_EQ(canvas.GetFocusedJipyo(), 73);
    EXPECT_EQ(canvas.GetRegion(0)->GetDrawObject(ma)->m_bActive, 0);

    canvas.DeactivateAll();
    EXPECT_EQ(canvas.GetFocusedJipyo(), -1);
    EXPECT_EQ(canvas.GetRegion(0)->GetDrawObject(ema)->m_bActive, 0);
}

}  // namespace
