// The chart window as a window: created under the parent stand-in, fed from bar series, painted,
// and driven by the mouse on its bottom bar and splitters with the event loop running.
#include <gtest/gtest.h>

#include <QApplication>
#include <set>

#include "ChartEngineEx/canvas/CCanvas.h"
#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/canvas/ChartStrings.h"
#include "ChartEngineEx/canvas/RegionDrawing.h"
#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "canvas/model/CanvasTestSupport.h"
#include "kit/ChartInput.h"
#include "kit/ParentStandIn.h"
#include "kit/ShotWriter.h"
#include "kxtest/TestApp.h"
#include "kxtest/WindowInput.h"
#include "platform/core/AppPath.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/Color.h"

namespace {

using charttest::InputScript;
using charttest::ParentStandIn;
using platform::ui::Rgb;

// Both sides of the colour checks below go through QColor, which is opaque when built from three
// channels or from a QRgb, so an image's alpha cannot make equal colours differ.
QColor AsQColor(platform::ui::ColorRef c) {
    return QColor(platform::ui::RedOf(c), platform::ui::GreenOf(c), platform::ui::BlueOf(c));
}

// Members are destroyed in reverse order, so the canvas goes before the parent widget. A Qt parent
// deletes the children it still has, and the canvas is a member that must not be deleted that way.
struct ChartOnParent {
    // The tool bar choice has to be made before Create, which builds the bottom bar. After that
    // the window gets its size, and the constructor returns once the canvas is visible and the
    // queued events have run, so a test can measure controls and send mouse input at once.
    explicit ChartOnParent(int width = 800, int height = 600, bool toolBar = true) {
        kxtest::TestApp();
        parent.resize(width, height);
        canvas.SetToolBarNeed(toolBar ? 1 : 0);
        canvas.Create(&parent);
        canvas.setGeometry(0, 0, width, height);
        parent.show();
        kxtest::PumpUntil([&] { return canvas.isVisible(); });
        QApplication::processEvents();
    }
    // Stores the ids of the two new series in price and volume, then runs the events that loading
    // queued, so a test starts from a settled chart.
    void LoadDaily(int32_t bars) {
        canvas_test::CanvasLoadDaily(canvas, bars, price, volume);
        QApplication::processEvents();
    }
    CChartScrollBar* Scroll() { return canvas.BottomBar().ScrollBar(); }
    CChartSliderBar* Slider() { return canvas.BottomBar().SliderBar(); }
    // Gives null when the id has no control or the control is not a widget, so a test that loops
    // over ids checks the result first.
    QWidget* Button(int32_t id) { return dynamic_cast<QWidget*>(canvas.BottomBar().GetCtrl(id)); }

    // Declared first, so it is built before both windows and outlives them.
    platform::QtMessagePump pump;
    ParentStandIn parent;
    CCanvas canvas;
    // Series ids, -1 until LoadDaily has run.
    int32_t price = -1;
    int32_t volume = -1;
};

// ---------------------------------------------------------------------------- bottom bar

TEST(CanvasBarTest, CreateMakesTheBottomBarWithItsLengths) {
    ChartOnParent chart(600, 400);
    CChartBtmBar& bar = chart.canvas.BottomBar();
    // Eight is also the number of ids that EachButtonSendsItsCommandToTheChart clicks; the four
    // hidden ids checked below are not among them.
    EXPECT_EQ(bar.PushCount(), 8);
    EXPECT_EQ(bar.SeparatorCount(), 2);
    EXPECT_EQ(bar.SplitCount(), 0);
    EXPECT_EQ(bar.height(), 20);
    EXPECT_EQ(bar.width(), 600);
    // Of the 600 pixels the scroll bar takes 338 and the slider 100, which leaves 162 for the
    // buttons and separators.
    EXPECT_EQ(chart.Scroll()->width(), 338);
    EXPECT_EQ(chart.Slider()->width(), 100);
    for (const int32_t hidden : {2005, 2006, 2013, 2008}) {
        EXPECT_TRUE(chart.Button(hidden)->isHidden()) << hidden;
    }
    // An id that no control has is answered with -1 and a null pointer, so callers can ask about
    // any id.
    EXPECT_EQ(bar.GetCtrlKind(4242), -1);
    EXPECT_EQ(bar.GetButtonInfo(4242), nullptr);
    // The chart sits above the bar.
    EXPECT_EQ(chart.canvas.m_rcView.bottom, 380);
}

TEST(CanvasBarTest, SimpleModeLaysOutOnlyTheScrollBarAndSlider) {
    // The application object must exist before the first widget is built.
    kxtest::TestApp();
    platform::QtMessagePump pump;
    ParentStandIn parent;
    parent.resize(200, 150);
    CCanvas canvas;
    // The mode is set before Create. ChartOnParent calls Create in its constructor and leaves no
    // room for this step, so the set-up is written out here.
    canvas.SetSimpleMode(true);
    canvas.Create(&parent);
    canvas.setGeometry(0, 0, 200, 150);
    parent.show();
    kxtest::PumpUntil([&] { return canvas.isVisible(); });
    QApplication::processEvents();
    CChartBtmBar& bar = canvas.BottomBar();
    // 120 + 80 fills the whole width of 200, with nothing left for buttons.
    EXPECT_EQ(bar.ScrollBar()->width(), 120);
    EXPECT_EQ(bar.SliderBar()->width(), 80);
    // The button still exists in simple mode and is merely hidden, so GetCtrl finds it.
    EXPECT_TRUE(dynamic_cast<QWidget*>(bar.GetCtrl(2002))->isHidden());
    EXPECT_EQ(canvas.m_Properties.m_bSimpleMode, true);
}

TEST(CanvasBarTest, TheStringTableNamesTheBarCommands) {
    struct Case {
        int32_t id;
        const char* name;
    };
    for (const Case c :
         {Case{2000, "SCROLL"}, Case{2001, "MAGNIFY"}, Case{2002, "BASICVIEW"},
          Case{2003, "VIEWSTYLE"}, Case{2004, "SCALEOPTION"}, Case{2005, "LINESTYLE"},
          Case{2006, "COLOR"}, Case{2007, "CROSS CURSOR"}, Case{2008, "PART MAGNIFY"},
          Case{2009, "TREND"}, Case{2010, "TODAYDATA"}, Case{2011, "DATALIST"},
          Case{2014, "REVERSE"}, Case{2012, ""}, Case{1999, ""}}) {
        EXPECT_EQ(chartstrings::LoadChartString(c.id), c.name) << c.id;
    }
}

TEST(CanvasBarTest, EachButtonSendsItsCommandToTheChart) {
    ChartOnParent chart;
    chart.LoadDaily(300);
    // The clicks run on one chart, so their effects add up: the checks after the loop read the
    // state that all eight commands left behind.
    for (const int32_t id : {2002, 2003, 2004, 2014, 2007, 2010, 2011, 2012}) {
        QWidget* button = chart.Button(id);
        ASSERT_NE(button, nullptr);
        const QPoint centre = button->rect().center();
        // The pointer is moved onto the button before the click, as a real mouse would arrive
        // there.
        kxtest::MouseMove(button, centre);
        kxtest::MouseClick(button, centre);
        // Events are run before LastCommand is read, so each check sees the command of its own
        // click and not that of the button before.
        QApplication::processEvents();
        EXPECT_EQ(chart.canvas.LastCommand(), id);
    }
    // 2014 reversed the chart (and said so), 2010 and 2011 showed the data panels.
    EXPECT_EQ(chart.canvas.GetReverse(), 1);
    EXPECT_EQ(chart.parent.messagesOf(53).size(), 1u) << chart.parent.dump();
    const auto panels = chart.parent.messagesOf(86);
    // The parent's record is not cleared in this test, so the counts cover everything since the
    // chart was created. The size is asserted first because the next lines index into the list.
    ASSERT_EQ(panels.size(), 3u) << chart.parent.dump();
    EXPECT_EQ(panels[0].wParam, 0u);
    EXPECT_EQ(panels[0].lParam, 1);
}

TEST(CanvasBarTest, TipsShowInTheChartTooltip) {
    ChartOnParent chart;
    QWidget* button = chart.Button(2002);
    kxtest::MouseMove(button, button->rect().center());
    QApplication::processEvents();
    EXPECT_TRUE(chart.canvas.BottomBar().ToolTip().isVisible());
    // The point is relative to the button, so (-20, -20) lies outside its upper left corner and
    // the tip has to go.
    kxtest::MouseMove(chart.Button(2002), QPoint(-20, -20));
    QApplication::processEvents();
    EXPECT_FALSE(chart.canvas.BottomBar().ToolTip().isVisible());
}

// Builds the tool bar alone on a plain widget, without a chart: six buttons on an upright bar 20
// wide and 90 high, which is too short for them.
TEST(CanvasBarTest, ABarTooShortForItsButtonsShowsTheOverflowButton) {
    kxtest::TestApp();
    platform::QtMessagePump pump;
    QWidget host;
    host.resize(300, 90);
    // Owns the button records while the bar is handed raw pointers. It is declared before the bar,
    // so the records outlive it, and unique_ptr keeps their addresses fixed while the vector
    // grows.
    std::vector<std::unique_ptr<TBBUTTONPROP>> props;
    CChartToolBar bar;
    for (int32_t i = 0; i < 6; ++i) {
        auto prop = std::make_unique<TBBUTTONPROP>();
        prop->nKind = TBBUTTONPROP::kPush;
        prop->nID = 3000 + i;
        prop->nImage = i;
        prop->strTip = "tool";
        bar.AddButtons(prop.get());
        props.push_back(std::move(prop));
    }
    bar.SetChartLocation(1);
    bar.Create(&host);
    bar.setGeometry(280, 0, 20, 90);
    host.show();
    kxtest::PumpUntil([&] { return bar.isVisible(); });
    // Called once the bar has its final geometry and is visible; the overflow state is read after
    // this.
    bar.SetSize();
    ASSERT_TRUE(bar.OverflowShown());
    EXPECT_GT(bar.FirstLeftOut(), 0);
    // The Japanese tip reads "buttons that cannot be seen".
    EXPECT_EQ(bar.OverflowProp().strTip, "見えないボタン");
    QWidget* more = bar.OverflowButton();
    kxtest::MouseMove(more, more->rect().center());
    QApplication::processEvents();
    EXPECT_TRUE(bar.ToolTip().isVisible());
}

// A held arrow steps at once, after the 500 ms delay and then every 100 ms: the test plays the
// timers' ticks itself, as the queue would deliver them.
TEST(CanvasBarTest, AHeldArrowRepeatsAfterTheDelay) {
    ChartOnParent chart;
    chart.LoadDaily(300);
    // Shows 100 of the 300 bars and moves the view to start index 0. SetScroll then brings the
    // scroll bar in line with the chart, so the steps below count from a known place.
    chart.canvas.SetSliderPos(100);
    chart.canvas.ScrollAction(chartmsg::kThumbPosition, 0);
    chart.canvas.SetScroll();
    CChartScrollBar* scroll = chart.Scroll();
    // Five pixels from the right end, which is on the right arrow.
    const QPoint right(scroll->width() - 5, 10);
    auto& queue = platform::MessageQueue::ui();
    kxtest::MousePress(scroll, right);
    QApplication::processEvents();
    // The press itself steps once, from 0 to 1, before any timer has ticked.
    EXPECT_EQ(chart.canvas.m_nStartIndex, 1);
    // The test reads the timer's schedule instead of waiting for it, so the 500 ms and 100 ms are
    // checked without spending that time.
    const auto delay = queue.timerSchedule(scroll->handle(), CChartScrollBar::kDelayTimer);
    ASSERT_TRUE(delay.has_value());
    EXPECT_EQ(delay->interval.count(), 500);
    // The first tick of the delay timer ends that timer and starts the repeat timer.
    queue.send(scroll->handle(), platform::kTimerMessage, CChartScrollBar::kDelayTimer, 0);
    EXPECT_FALSE(queue.timerSchedule(scroll->handle(), CChartScrollBar::kDelayTimer));
    const auto repeat = queue.timerSchedule(scroll->handle(), CChartScrollBar::kRepeatTimer);
    ASSERT_TRUE(repeat.has_value());
    EXPECT_EQ(repeat->interval.count(), 100);
    for (int i = 0; i < 3; ++i) {
        queue.send(scroll->handle(), platform::kTimerMessage, CChartScrollBar::kRepeatTimer, 0);
        QApplication::processEvents();
    }
    // 1 from the press plus 3 repeat ticks gives 4. The delay tick adds no step of its own, or
    // this would be 5.
    EXPECT_EQ(chart.canvas.m_nStartIndex, 4);
    // Regression: with the pointer moved off the pressed arrow a tick sends nothing.
    kxtest::MouseMove(scroll, QPoint(scroll->width() / 2, 10));
    QApplication::processEvents();
    // Counted after the pointer move has been processed, so a difference after the tick can come
    // only from the tick.
    const size_t pending = queue.pendingCount();
    queue.send(scroll->handle(), platform::kTimerMessage, CChartScrollBar::kRepeatTimer, 0);
    EXPECT_EQ(queue.pendingCount(), pending);
    QApplication::processEvents();
    EXPECT_EQ(chart.canvas.m_nStartIndex, 4);
    kxtest::MouseRelease(scroll, QPoint(scroll->width() / 2, 10));
    QApplication::processEvents();
    // Letting go ends the repeat even though the pointer is no longer on the arrow.
    EXPECT_FALSE(queue.timerSchedule(scroll->handle(), CChartScrollBar::kRepeatTimer));
}

// Holding the button down on the track pages towards the pointer and must stop once the thumb is
// under it. With 1000 bars and 100 shown, the view starts at 0 and could go as far as 900.
TEST(CanvasBarTest, PagingStopsAtTheThumb) {
    ChartOnParent chart;
    chart.LoadDaily(1000);
    chart.canvas.SetSliderPos(100);
    chart.canvas.ScrollAction(chartmsg::kThumbPosition, 0);
    chart.canvas.SetScroll();
    CChartScrollBar* scroll = chart.Scroll();
    const QPoint at(scroll->width() / 2, 10);
    auto& queue = platform::MessageQueue::ui();
    kxtest::MousePress(scroll, at);
    // Thirty pages of 100 would be 3000 bars, far past the end, so a scroll bar that did not stop
    // at the thumb would run to 900 and fail the check below. The repeat ticks are sent directly,
    // without the delay tick.
    for (int i = 0; i < 30; ++i) {
        queue.send(scroll->handle(), platform::kTimerMessage, CChartScrollBar::kRepeatTimer, 0);
        QApplication::processEvents();
    }
    kxtest::MouseRelease(scroll, at);
    QApplication::processEvents();
    const platform::ui::Rect thumb = scroll->Model().m_rcThumb;
    EXPECT_TRUE(thumb.left <= at.x() && at.x() <= thumb.right) << thumb.left << ".." << thumb.right;
    EXPECT_GT(chart.canvas.m_nStartIndex, 0);
    EXPECT_LT(chart.canvas.m_nStartIndex, 900);
    // Moves are whole pages of 100 bars from 0, so the start index stays a multiple of 100.
    EXPECT_EQ(chart.canvas.m_nStartIndex % 100, 0);
}

TEST(CanvasBarTest, SliderMaximumPagingAndZoomKeepTheNewestBar) {
    ChartOnParent chart;
    chart.LoadDaily(5000);
    CChartSliderBar* slider = chart.Slider();
    // The maximum stays at 2000 although 5000 bars are loaded.
    EXPECT_EQ(slider->GetMax(), 2000);
    // Forgets the messages from loading, so the count of 101 below belongs to the next call alone.
    chart.parent.clear();
    // A position above the maximum is accepted and cut to it: 2500 becomes 2000, and the parent is
    // told the cut value.
    EXPECT_TRUE(chart.canvas.SetSliderPos(2500));
    QApplication::processEvents();
    EXPECT_EQ(chart.canvas.GetSliderPos(), 2000);
    const auto posted = chart.parent.messagesOf(101);
    ASSERT_EQ(posted.size(), 1u) << chart.parent.dump();
    EXPECT_EQ(posted[0].wLow, 2000);
    chart.parent.clear();
    EXPECT_TRUE(chart.canvas.SetSliderPos(1000));
    QApplication::processEvents();
    // A position within the range, set from code, sends no 101, unlike the cut request above and
    // the click below.
    EXPECT_TRUE(chart.parent.messagesOf(101).empty());
    // One past the last index in view. Zooming has to keep this edge in place and move the start
    // instead.
    const int32_t last = chart.canvas.m_nStartIndex + chart.canvas.m_nDispCnt;
    // A click right of the thumb: fewer bars, by a twentieth of the maximum.
    kxtest::MouseClick(slider, QPoint(slider->width() - 4, 10));
    QApplication::processEvents();
    // A twentieth of 2000 is 100, so 1000 bars become 900, and the start index rises by the same
    // 100 to keep the right edge.
    EXPECT_EQ(chart.canvas.m_nDispCnt, 900);
    EXPECT_EQ(chart.canvas.m_nStartIndex + chart.canvas.m_nDispCnt, last);
    const auto zoomed = chart.parent.messagesOf(101);
    // The click may send more than one 101, so only the last is compared, and the list must not be
    // empty for back().
    ASSERT_FALSE(zoomed.empty());
    EXPECT_EQ(zoomed.back().wLow, 900);
}

// With no bar there is no slider to ask: the position reads as 2000 even with 300 bars loaded,
// setting it is refused, and a wheel turn of 120, one notch, gives 0.
TEST(CanvasBarTest, WithoutTheBarTheSliderAnswersItsDefault) {
    ChartOnParent chart(800, 600, false);
    chart.LoadDaily(300);
    EXPECT_EQ(chart.canvas.GetSliderPos(), 2000);
    EXPECT_FALSE(chart.canvas.SetSliderPos(100));
    EXPECT_EQ(chart.canvas.SetSliderWheel(120), 0);
}

// -------------------------------------------------------------------------------- splitters

TEST(CanvasSplitterTest, DraggedPastTheUpperPanesTopBothMeetFourPixelsBelowIt) {
    ChartOnParent chart;
    chart.LoadDaily(300);
    // Two panes have two splitters. Number 1 lies between the panes and is visible, while number 0
    // stays hidden.
    ASSERT_EQ(chart.canvas.DivideWndCount(), 2);
    CDivideWnd* splitter = chart.canvas.DivideWnd(1);
    ASSERT_TRUE(splitter->isVisible());
    EXPECT_FALSE(chart.canvas.DivideWnd(0)->isVisible());
    // Kept as a number before the drag, as the fixed edge that the results are measured from.
    const int32_t upperTop = chart.canvas.GetRegionAt(0)->m_rcRegion.top;
    // The points are relative to the splitter. Going 500 pixels up in a chart 600 high leads past
    // the upper pane's top, so the lower limit of the pane's height decides where it stops.
    InputScript().drag(QPoint(50, 1), QPoint(50, -500)).run(splitter);
    const CRegionCanvas* upper = chart.canvas.GetRegionAt(0);
    const CRegionCanvas* lower = chart.canvas.GetRegionAt(1);
    EXPECT_EQ(upper->m_rcRegion.bottom, upperTop + 4);
    EXPECT_EQ(lower->m_rcRegion.top, upperTop + 4);
    // The splitter's window starts one pixel above the edge it moves.
    EXPECT_EQ(splitter->y(), upperTop + 4 - 1);
    // Style 1 sets the panes side by side, so there is no boundary between upper and lower panes
    // left to drag.
    chart.canvas.SetDisplayStyle(1);
    QApplication::processEvents();
    for (int32_t i = 0; i < chart.canvas.DivideWndCount(); ++i) {
        EXPECT_FALSE(chart.canvas.DivideWnd(i)->isVisible()) << i;
    }
}

// --------------------------------------------------------------------------------- painting

TEST(CanvasPaintTest, WithoutSeriesOnlyTheBackground) {
    ChartOnParent chart;
    const auto dates = canvas_test::CanvasDays(50);
    // The chart gets a time axis and a pane but no series, so StartDraw leaves the draw flag at 0.
    chart.canvas.AddTime(dates.data(), 50, 2, 0, 0);
    chart.canvas.AddRegion(0, 1, 0);
    chart.canvas.StartDraw();
    EXPECT_EQ(chart.canvas.GetDrawFlag(), 0);
    const QImage picture = chart.canvas.grab().toImage();
    const platform::ui::Rect view = chart.canvas.m_rcView;
    std::set<QRgb> colours;
    // Samples every seventh pixel in both directions. One single colour in the set means that no
    // sample hit a grid line, scale or label.
    for (int y = view.top; y < view.bottom; y += 7) {
        for (int x = view.left; x < view.right; x += 7) {
            colours.insert(picture.pixel(x, y));
        }
    }
    ASSERT_EQ(colours.size(), 1u);
    EXPECT_EQ(QColor(*colours.begin()), AsQColor(chart.canvas.m_crBack));
}

TEST(CanvasPaintTest, SecondBufferHoldsThePictureAndTheFrameIsSixPixels) {
    ChartOnParent chart;
    chart.LoadDaily(200);
    chart.canvas.PaintNow();
    const QImage& front = chart.canvas.FrontSurface().image();
    const QImage& view = chart.canvas.ViewBuffer()->image();
    const platform::ui::Rect v = chart.canvas.m_rcView;
    int differing = 0;
    // Compares every third pixel of the view in both directions; the bottom bar lies outside
    // m_rcView and is not compared.
    for (int y = v.top; y < v.bottom; y += 3) {
        for (int x = v.left; x < v.right; x += 3) {
            differing += front.pixel(x, y) != view.pixel(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0);
    const QColor frame = AsQColor(chart.canvas.m_Properties.m_crIndexBack);
    // Probes the outer and inner pixels of the frame on each side, such as 0 and 5 on the left and
    // top. The check after the loop shows that pixel 6 is already inside.
    for (const QPoint p :
         {QPoint(0, 100), QPoint(5, 100), QPoint(v.right - 1, 100), QPoint(v.right - 7, 100),
          QPoint(100, 0), QPoint(100, 5), QPoint(100, v.bottom - 1), QPoint(100, v.bottom - 6)}) {
        EXPECT_EQ(QColor(front.pixel(p)), frame) << p.x() << "," << p.y();
    }
    EXPECT_NE(QColor(front.pixel(6, 100)), frame);
}

TEST(CanvasPaintTest, SelectionMarksDrawnTwiceRestoreThePicture) {
    ChartOnParent chart;
    chart.LoadDaily(200);
    const auto p = canvas_test::CanvasPrices(200);
    // The series and its draw object are added between StopDraw and StartDraw, then the scale is
    // set and the chart painted, so the picture copied below already contains the new line.
    chart.canvas.StopDraw();
    const int32_t ma =
        chart.canvas.AddData(p.close.data(), 200, 0, 0, 2, 100000, "MA", 3, 0, 0, 0, "", 0);
    DLINEPROPS lines;
    lines.m_Line[0].m_strName = "MA";
    lines.m_BaseLine.m_nCount = 1;
    lines.m_BaseLine.m_fValue[0] = static_cast<float>(p.close[0]) / 100000.0f;  // shown units
    // The base value is passed here as the raw integer, while m_fValue above holds the same price
    // divided by 100000.
    const int32_t index = chart.canvas.AddDrawObject(0, ma, 0, 0, &lines, 1, p.close[0]);
    chart.canvas.StartDraw();
    chart.canvas.SetAutoScale();
    chart.canvas.PaintNow();
    CRegionCanvas* pane = chart.canvas.GetRegion(0);
    pane->GetDrawObject(index)->SetSelectedPart(1000);
    platform::ui::WindowSurface& front = chart.canvas.FrontSurface();
    // A deep copy, so drawing on the surface cannot alter the picture kept for comparison.
    const QImage before = front.image().copy();
    // Draws the marks straight onto the front surface. The second call has to undo the first pixel
    // for pixel, which works only if nothing repaints the surface in between.
    regiondraw::ActivateToggle(*pane, &front.dc(), index);
    EXPECT_NE(front.image(), before);
    EXPECT_EQ(pane->GetDrawObject(index)->m_bActive, 1);
    regiondraw::ActivateToggle(*pane, &front.dc(), index);
    EXPECT_EQ(front.image(), before);
    EXPECT_EQ(pane->GetDrawObject(index)->m_bActive, 0);
}

// Pictures of a three-pane chart and of the bottom bar, dark and light.
TEST(CanvasPaintTest, ThreePaneChartShots) {
    // The bar's button strip comes from the install's pictures.
    const std::string savedAppPath = platform::GetAppPath();
    // The path is shared by the whole process, so it is saved first and put back after the loop
    // for the tests that follow.
    platform::SetAppPathForTesting(KX_RESOURCES_DIR);
    for (const bool light : {false, true}) {
        // A new chart for each look, so no colour from the dark run is left in the light one.
        ChartOnParent chart(900, 600);
        if (light) {
            chart.canvas.SetBackColor(Rgb(255, 255, 255));
            chart.canvas.m_Properties.m_crIndexBack = Rgb(236, 236, 240);
            chart.canvas.m_Properties.m_crIndex = Rgb(30, 30, 30);
            chart.canvas.m_crTimeBack = Rgb(236, 236, 240);
            chart.canvas.m_crTimeFont = Rgb(30, 30, 30);
            chart.canvas.m_crTimeFrame = Rgb(160, 160, 160);
            chart.canvas.SetIndicatorColor(1, Rgb(200, 200, 200));
            chart.canvas.SetIndicatorColor(2, Rgb(200, 200, 200));
        } else {
            chart.canvas.m_crTimeBack = Rgb(37, 37, 37);
            chart.canvas.m_crTimeFont = Rgb(255, 255, 255);
            chart.canvas.m_crTimeFrame = Rgb(128, 128, 130);
            chart.canvas.SetIndicatorColor(1, Rgb(70, 70, 90));
            chart.canvas.SetIndicatorColor(2, Rgb(70, 70, 90));
        }
        chart.LoadDaily(120);
        const auto p = canvas_test::CanvasPrices(120);
        std::vector<int32_t> osc;
        for (size_t i = 0; i < p.close.size(); ++i) {
            // Made-up values that are the same on every run, from 5000 to 8999. For i = 7, 7 * 613
            // = 4291, and 4291 % 4000 = 291 gives 5291.
            osc.push_back(static_cast<int32_t>(5000 + (static_cast<int>(i) * 613) % 4000));
        }
        chart.canvas.StopDraw();
        const int32_t oscId =
            chart.canvas.AddData(osc.data(), 120, 0, 0, 40, 100, "RSI", 2, 0, 0, 0, "", 0);
        DLINEPROPS lines;
        lines.m_Line[0].m_strName = "RSI";
        lines.m_Line[0].m_crLine = light ? Rgb(200, 90, 0) : Rgb(255, 210, 60);
        lines.m_BaseLine.m_nCount = 1;
        lines.m_BaseLine.m_fValue[0] = 5000.0f;
        // LoadDaily has made two panes, and this one becomes the third. AddRegion returns the id
        // under which the draw object is added.
        const int32_t pane = chart.canvas.AddRegion(0, 1, 1);
        chart.canvas.AddDrawObject(pane, oscId, 0, 0, &lines, 1, 5000);
        chart.canvas.StartDraw();
        chart.canvas.SetAutoScale();
        chart.canvas.PaintNow();
        QApplication::processEvents();
        ASSERT_EQ(chart.canvas.GetRegionCount(), 3);
        const std::string look = light ? "light" : "dark";
        charttest::SaveShot(chart.canvas, "canvas_three_panes_" + look);
        charttest::SaveShot(chart.canvas.BottomBar(), "canvas_bottom_bar_" + look);
        // The panes paint their own scales: the right scale strip is not the chart background.
        const platform::ui::Rect r = chart.canvas.GetRegionAt(0)->m_rcRIndex;
        const QImage picture = chart.canvas.FrontSurface().image();
        // Looks five pixels in from the strip's right edge, at half the pane's height.
        EXPECT_EQ(QColor(picture.pixel(r.right - 5, (r.top + r.bottom) / 2)),
                  AsQColor(chart.canvas.m_Properties.m_crIndexBack));
    }
    platform::SetAppPathForTesting(savedAppPath);
}

// Side by side, each column's time strip lies under its own plot: both columns show the same
// bars, so under each plot the strip is the same picture, pixel for pixel (the right column's
// strip was once drawn 70 px to the left of its plot, and its labels over the left strip's
// labels left in the work image).
TEST(CanvasPaintTest, SideBySideTimeStripsLieUnderTheirPlots) {
    ChartOnParent chart(900, 500);
    // Back, frame and font get clearly different colours, so label pixels can be told from the
    // strip by exact colour.
    chart.canvas.m_crTimeBack = Rgb(0, 90, 40);
    chart.canvas.m_crTimeFrame = Rgb(128, 128, 130);
    chart.canvas.m_crTimeFont = Rgb(255, 255, 255);
    chart.LoadDaily(120);
    chart.canvas.SetDisplayStyle(1);
    chart.canvas.PaintNow();
    QApplication::processEvents();
    charttest::SaveShot(chart.canvas, "canvas_side_by_side");
    const QImage picture = chart.canvas.FrontSurface().image();
    const platform::ui::Rect left = chart.canvas.GetRegionAt(0)->m_rcRegion;
    const platform::ui::Rect right = chart.canvas.GetRegionAt(1)->m_rcRegion;
    // The comparison pairs pixels by their distance from each plot's left edge, so both plots must
    // be equally wide.
    ASSERT_EQ(left.width(), right.width());
    const platform::ui::Rect strip = chart.canvas.m_rcTime;
    int differing = 0;
    // Counts pixels in the exact font colour. Without this count, two strips with no labels would
    // be equal and the test would pass without comparing any text.
    int text = 0;
    for (int y = strip.top; y < strip.bottom; ++y) {
        for (int x = 0; x < left.width(); ++x) {
            // The same offset x is read from both plots' left edges, so a strip shifted against
            // its plot shows up as differing pixels.
            const QRgb l = picture.pixel(left.left + x, y);
            differing += l != picture.pixel(right.left + x, y) ? 1 : 0;
            text += QColor(l) == AsQColor(chart.canvas.m_crTimeFont) ? 1 : 0;
        }
    }
    EXPECT_GT(text, 20);  // the strip has labels to compare
    EXPECT_EQ(differing, 0);
}

}  // namespace
