// The chart window under a person's mouse and keys: the close buttons (also in simple mode),
// series selection, the view drag with its cursors, Escape and the wheel. The window is shown
// under the parent stand-in with the event loop running.
#include <gtest/gtest.h>

#include <QApplication>

#include "ChartEngineEx/canvas/CCanvas.h"
#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "canvas/model/CanvasTestSupport.h"
#include "kit/ChartInput.h"
#include "kit/ParentStandIn.h"
#include "kxtest/TestApp.h"
#include "kxtest/WindowInput.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/ListView.h"

namespace {

using charttest::InputScript;

struct InputChart {
    explicit InputChart(bool toolBar = true, int32_t bars = 300) {
        kxtest::TestApp();
        parent.resize(800, 600);
        canvas.SetToolBarNeed(toolBar ? 1 : 0);
        canvas.Create(&parent);
        canvas.setGeometry(0, 0, 800, 600);
        parent.show();
        kxtest::PumpUntil([&] { return canvas.isVisible(); });
        canvas_test::CanvasLoadDaily(canvas, bars, price, volume);
        canvas.PaintNow();  // places the close buttons
        QApplication::processEvents();
        parent.clear();
    }
    // A point of the price pane where the candles answer the hit test, or where nothing does.
    QPoint PricePoint(bool onSeries) {
        CRegionCanvas* pane = canvas.GetRegion(0);
        const platform::ui::Rect r = pane->GetCalcuRegionRect();
        for (int32_t x = r.left + 40; x < r.right - 40; x += 3) {
            for (int32_t y = r.top + 2; y < r.bottom - 2; y += 2) {
                if ((pane->IsSeletedDrawObject(platform::ui::Point{x, y}) != -1) == onSeries) {
                    return {x, y};
                }
            }
        }
        ADD_FAILURE() << "no such point";
        return {};
    }
    size_t Count(uint32_t message) const {
        return parent.messagesOf(static_cast<int32_t>(message - platform::kUserMessage)).size();
    }

    platform::QtMessagePump pump;
    charttest::ParentStandIn parent;
    CCanvas canvas;
    int32_t price = -1;
    int32_t volume = -1;
};

TEST(CanvasInputTest, CloseButtonClosesThePaneEvenInSimpleMode) {
    for (const bool simple : {false, true}) {
        InputChart chart;
        chart.canvas.SetSimpleMode(simple);
        chart.canvas.PaintNow();
        const platform::ui::Rect button = chart.canvas.GetRegion(1)->m_rcCloseBtn;
        ASSERT_FALSE(button.isEmpty());
        SCOPED_TRACE(simple);
        InputScript().click({button.left + 3, button.top + 3}).run(&chart.canvas);
        EXPECT_EQ(chart.canvas.GetRegionCount(), 1);
        const auto deleted = chart.parent.messagesOf(90);
        ASSERT_EQ(deleted.size(), 1u);
        EXPECT_EQ(deleted[0].wParam, 1u);  // the volume pane's first series
        EXPECT_EQ(static_cast<int32_t>(deleted[0].lParam), -1);
    }
}

TEST(CanvasInputTest, SimpleModeOnlyTakesTheFocus) {
    InputChart chart;
    chart.canvas.SetSimpleMode(true);
    chart.canvas.PaintNow();
    const int32_t start = chart.canvas.m_nStartIndex;
    const QPoint on = chart.PricePoint(true);
    InputScript().drag(on, on + QPoint(120, 0)).run(&chart.canvas);
    EXPECT_TRUE(chart.canvas.hasFocus());
    EXPECT_EQ(chart.Count(chartmsg::kRegionPressed), 0u);
    EXPECT_EQ(chart.canvas.GetFocusedJipyo(), -1);
    EXPECT_EQ(chart.canvas.m_nStartIndex, start);
}

TEST(CanvasInputTest, ClickSelectsASeriesAndKeepsItOnTheSecondClick) {
    InputChart chart;
    const QPoint on = chart.PricePoint(true);
    InputScript().click(on).run(&chart.canvas);
    EXPECT_EQ(chart.canvas.GetActiveRegion(), chart.canvas.GetRegion(0));
    EXPECT_EQ(chart.canvas.GetFocusedJipyo(), 0);
    EXPECT_EQ(chart.Count(chartmsg::kRegionPressed), 1u);
    InputScript().click(on).run(&chart.canvas);
    EXPECT_EQ(chart.canvas.GetFocusedJipyo(), 0);
    EXPECT_EQ(chart.canvas.GetRegion(0)->GetDrawObject(0)->m_bActive, 1);  // marks still on
    EXPECT_EQ(chart.Count(chartmsg::kRegionPressed), 2u);
}

TEST(CanvasInputTest, PressOnEmptySpaceDeactivatesAndDragsTheBars) {
    InputChart chart(true, 3000);
    // Zoomed in on the slider (clicks right of its thumb) so that older bars lie left of the
    // view.
    CChartSliderBar* slider = chart.canvas.BottomBar().SliderBar();
    ASSERT_NE(slider, nullptr);
    for (int i = 0; i < 12; ++i) {
        kxtest::MouseClick(slider, QPoint(slider->width() - 4, 10));
        QApplication::processEvents();
    }
    ASSERT_GT(chart.canvas.m_nStartIndex, 20) << chart.canvas.m_nDispCnt;
    InputScript().click(chart.PricePoint(true)).run(&chart.canvas);
    ASSERT_EQ(chart.canvas.GetFocusedJipyo(), 0);

    const QPoint from = chart.PricePoint(false);
    const int32_t start = chart.canvas.m_nStartIndex;
    const float xs = chart.canvas.m_fXScale;
    const QPoint to = from + QPoint(static_cast<int>(xs * 40.5f), 0);
    const int32_t bars = chart.canvas.GetIndexFromPt({to.x(), to.y()}, 1) -
                         chart.canvas.GetIndexFromPt({from.x(), from.y()}, 1);
    ASSERT_GT(bars, 0);

    InputScript().press(from).run(&chart.canvas);
    EXPECT_EQ(chart.canvas.GetFocusedJipyo(), -1);
    EXPECT_EQ(chart.canvas.GetRegion(0)->GetDrawObject(0)->m_bActive, 0);
    EXPECT_TRUE(chart.canvas.IsViewDragging());
    EXPECT_EQ(chart.canvas.GetCursorKind(), 3);  // the hand until the first step
    InputScript().move(to).run(&chart.canvas);
    EXPECT_EQ(chart.canvas.GetCursorKind(), 0);
    EXPECT_EQ(chart.canvas.m_nStartIndex, start - bars);  // older bars come in from the left
    InputScript().release(to).run(&chart.canvas);
    EXPECT_FALSE(chart.canvas.IsViewDragging());
    EXPECT_EQ(chart.canvas.GetCursorKind(), 4);
}

TEST(CanvasInputTest, WithActivationOffAPressOnASeriesDragsTheView) {
    InputChart chart;
    chart.canvas.ActivateEnable(0);
    InputScript().press(chart.PricePoint(true)).run(&chart.canvas);
    EXPECT_EQ(chart.canvas.GetFocusedJipyo(), -1);
    EXPECT_TRUE(chart.canvas.IsViewDragging());
    EXPECT_EQ(chart.Count(chartmsg::kRegionPressed), 0u);
}

// The bar's date in the data window's first row as it stands.
std::string ViewDragDataDate(CCanvas& canvas) {
    const platform::ui::ListView* list = canvas.SearchDataWnd().List();
    return list->rowCount() > 0 ? list->rowText(0, 1) : std::string();
}

// Guards the mouse order: the view drag's step returned before the data window's, so during a
// drag the data window stayed on the bar where it began. Dragged towards the newest bar, which
// already stands at the right, the bars stay and the pointer crosses them.
TEST(CanvasInputTest, TheDataWindowFollowsThePointerDuringAViewDrag) {
    InputChart chart;
    platform::MessageQueue::ui().send(chart.canvas.handle(), chartmsg::kCommand, 2010, 0);
    QApplication::processEvents();
    ASSERT_TRUE(chart.canvas.SearchDataWnd().isVisible());
    const QPoint from = chart.PricePoint(false);
    const QPoint to = from + QPoint(-static_cast<int>(chart.canvas.m_fXScale * 12.5f) - 20, 0);
    std::string atFrom;
    std::string during;
    InputScript()
        .move(from)
        .then([&](QWidget*) { atFrom = ViewDragDataDate(chart.canvas); })
        .press(from)
        .move(from + QPoint(-10, 0))
        .move(to)
        .then([&](QWidget*) {
            EXPECT_TRUE(chart.canvas.IsViewDragging());
            during = ViewDragDataDate(chart.canvas);
        })
        .release(to)
        .move(from)
        .move(to)
        .run(&chart.canvas);
    const std::string hovered = ViewDragDataDate(chart.canvas);
    ASSERT_FALSE(atFrom.empty());
    ASSERT_NE(hovered, atFrom) << "the two points must be on different bars";
    EXPECT_EQ(during, hovered);
}

TEST(CanvasInputTest, EscapeLeavesTheToolModeAndWheelNeedsTheBar) {
    InputChart chart;
    // A click in the text tool's mode would place a text and open its dialog: the mode is set
    // after the click that gives the window the focus.
    InputScript().click(chart.PricePoint(false)).run(&chart.canvas);
    chart.canvas.Properties().m_nTrendMode = 5;
    InputScript().key(Qt::Key_Escape).run(&chart.canvas);
    EXPECT_EQ(chart.canvas.Properties().m_nTrendMode, 0);

    InputChart bare(false);
    const float xs = bare.canvas.m_fXScale;
    InputScript().wheel(bare.PricePoint(false), 120).run(&bare.canvas);
    EXPECT_EQ(bare.canvas.m_fXScale, xs);
}

}  // namespace
