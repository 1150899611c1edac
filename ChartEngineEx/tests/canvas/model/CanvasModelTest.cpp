// The chart window's plain part: layout of panes and strips, the data feed with its ids and
// reference counts, real time, the display window, options, the bar controls' arithmetic and the
// pane titles.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "ChartEngineEx/canvas/ChartBarModels.h"
#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/canvas/RegionDrawing.h"
#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "canvas/model/CanvasTestSupport.h"
#include "kit/model/BarFixtures.h"
#include "platform/ui/RecordingContext.h"

namespace {

using canvas_test::HeadlessCanvas;
using platform::ui::Rect;

// All four edges go into one string, so a failed EXPECT_EQ prints both whole rectangles instead of
// the first edge that differs.
std::string RectText(const Rect& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}

// Walks the panes by position with GetRegionAt(), not by id, and writes each as its rectangle, a
// colon and its share of the chart height. std::to_string() gives the share six decimals and a
// space follows every pane, so the expected texts must end in a space too.
std::string Panes(const CCanvasBase& canvas) {
    std::string out;
    for (int32_t i = 0; i < canvas.GetRegionCount(); ++i) {
        const CRegionCanvas* pane = canvas.GetRegionAt(i);
        out += RectText(pane->m_rcRegion) + ":" + std::to_string(pane->GetScreenScale()) + " ";
    }
    return out;
}

// ------------------------------------------------------------------------------------ layout

TEST(CanvasLayoutTest, StackedPanesShareTheChartAsTheyAreAdded) {
    // In an 800 x 600 window a 6 pixel margin leaves a chart from 6 to 794 across. The time strip
    // is 18 high (576 to 594) and starts exactly where the chart ends, so the panes above it must
    // end at 576.
    HeadlessCanvas canvas({800, 600});
    canvas.SetRect();
    EXPECT_EQ(RectText(canvas.m_rcChart), "(6,6,794,576)");
    EXPECT_EQ(RectText(canvas.m_rcTime), "(16,576,734,594)");
    struct Case {
        const char* panes;
    };
    // A new pane takes its share from the ones already there, in proportion. The second takes 0.25
    // and leaves 0.75; the third takes 0.2 and scales the others by 0.8, giving 0.6 and 0.2. Edges
    // are whole pixels: 0.75 of the 570 rows is 427.5, and the first pane ends at 6 + 427 = 433.
    // The last pane ends on the chart bottom, so no row is lost to truncation.
    const Case steps[] = {
        {"(16,6,734,576):1.000000 "},
        {"(16,6,734,433):0.750000 (16,433,734,576):0.250000 "},
        {"(16,6,734,347):0.600000 (16,347,734,461):0.200000 (16,461,734,576):0.200000 "},
    };
    // The steps build on one canvas: row n holds the layout after n + 1 panes, so the rows cannot
    // be reordered or run alone.
    for (const Case& step : steps) {
        canvas.AddRegion(0, 1, 0);
        EXPECT_EQ(Panes(canvas), step.panes);
    }
}

TEST(CanvasLayoutTest, SideBySideThreePanesPutOneLeftAndTwoRight) {
    HeadlessCanvas canvas({800, 600});
    canvas.SetRect();
    for (int i = 0; i < 3; ++i) {
        canvas.AddRegion(0, 1, 0);
    }
    // The view becomes the left half of the window, 400 wide. The right column repeats the left
    // one 394 pixels further on (16 to 410, 340 to 734), and its two panes split the 570 rows at 6
    // + 285 = 291.
    canvas.SetDisplayStyle(1);
    EXPECT_EQ(RectText(canvas.m_rcView), "(0,0,400,600)");
    EXPECT_EQ(RectText(canvas.GetRegionAt(0)->m_rcRegion), "(16,6,340,576)");
    EXPECT_EQ(RectText(canvas.GetRegionAt(1)->m_rcRegion), "(410,6,734,291)");
    EXPECT_EQ(RectText(canvas.GetRegionAt(2)->m_rcRegion), "(410,291,734,576)");
}

TEST(CanvasLayoutTest, SideBySideTimeStripRectangles) {
    HeadlessCanvas canvas({800, 600});
    canvas.SetRightIndexWidth(60);
    // A column's strip is half of what remains after one left and one right scale: (1000 - 10 -
    // 60) / 2 = 465. The next column starts past both scales, 340 + 60 + 10 = 410, and keeps the
    // width of the strip passed in, 324, so it ends at 734.
    canvas.SetLeftIndexGap(10);  // the narrow left width: no series on the left scale
    const platform::ui::Rect strip{0, 0, 1000, 20};
    EXPECT_EQ(RectText(canvas.MakeVeiwVertTimeRect(strip)), "(0,0,465,20)");
    EXPECT_EQ(RectText(canvas.GetNextVertTimeRect({16, 576, 340, 594})), "(410,576,734,594)");
    // With 80 in place of 10 the same sums give (1000 - 80 - 60) / 2 = 430 and a next column from
    // 340 + 60 + 80 = 480.
    canvas.SetIndexDisplayOpt(1);  // the left scale keeps its full width (80)
    EXPECT_EQ(RectText(canvas.MakeVeiwVertTimeRect(strip)), "(0,0,430,20)");
    EXPECT_EQ(RectText(canvas.GetNextVertTimeRect({86, 576, 340, 594})), "(480,576,734,594)");

    // Two panes side by side: each column's time strip spans its pane.
    HeadlessCanvas two({800, 600});
    two.SetRect();
    two.AddRegion(0, 1, 0);
    two.AddRegion(0, 1, 0);
    two.SetDisplayStyle(1);
    // In this style m_rcTime holds the left column's strip alone; the right one is derived from it
    // on demand. Code that draws or hit-tests the time strip therefore has to ask for both.
    const platform::ui::Rect right = two.GetNextVertTimeRect(two.m_rcTime);
    EXPECT_EQ(two.m_rcTime.left, two.GetRegionAt(0)->m_rcRegion.left);
    EXPECT_EQ(two.m_rcTime.right, two.GetRegionAt(0)->m_rcRegion.right);
    EXPECT_EQ(right.left, two.GetRegionAt(1)->m_rcRegion.left);
    EXPECT_EQ(right.right, two.GetRegionAt(1)->m_rcRegion.right);
}

TEST(CanvasLayoutTest, ScaleWidthsAndTimeHeightMoveThePanes) {
    HeadlessCanvas canvas({800, 600});
    canvas.SetRect();
    canvas.AddRegion(0, 1, 0);
    // The three sizes show up in the rectangles after SetRect(): the right edge is 794 - 90 = 704,
    // the left edge 6 + 14 = 20, and the chart bottom 594 - 24 = 570.
    canvas.SetRightIndexWidth(90);
    canvas.SetLeftIndexGap(14);
    canvas.SetTimeRegionHeight(24);
    canvas.SetRect();
    EXPECT_EQ(RectText(canvas.GetRegionAt(0)->m_rcRegion), "(20,6,704,570)");
    EXPECT_EQ(RectText(canvas.m_rcTime), "(20,570,704,594)");
    canvas.SetLeftIndexWidth(70);
    // Option 1 swaps the narrow left gap for the full left width, so the pane starts at 6 + 70 =
    // 76 instead of 20. No SetRect() call follows here, unlike after the width setters above.
    canvas.SetIndexDisplayOpt(1);  // lays out at once
    EXPECT_EQ(RectText(canvas.GetRegionAt(0)->m_rcRegion), "(76,6,704,570)");
    // The market hours are read back from the main time axis, which is where the canvas puts them.
    canvas.SetMarketTime(83000, 160000);
    EXPECT_EQ(canvas.MainTimeDataCell().GetMarketOpenTime(), 83000);
    EXPECT_EQ(canvas.MainTimeDataCell().GetMarketCloseTime(), 160000);
}

TEST(CanvasLayoutTest, RemovalThatLeavesExactlyOneKeepsTheRectangles) {
    HeadlessCanvas canvas({800, 600});
    canvas.SetRect();
    for (int i = 0; i < 3; ++i) {
        canvas.AddRegion(0, 1, 0);
    }
    // The two panes that will stay are given shares that add up to exactly 1.0. That sum is the
    // condition for RemoveRegion() to leave their rectangles alone, and the rectangles are copied
    // after this change so that the comparison covers the removal by itself.
    canvas.GetRegion(0)->SetScreenPercent(0.5f);
    canvas.GetRegion(1)->SetScreenPercent(0.5f);
    const Rect first = canvas.GetRegion(0)->m_rcRegion;
    const Rect second = canvas.GetRegion(1)->m_rcRegion;
    EXPECT_EQ(canvas.RemoveRegion(2), 2);
    EXPECT_EQ(RectText(canvas.GetRegion(0)->m_rcRegion), RectText(first));
    EXPECT_EQ(RectText(canvas.GetRegion(1)->m_rcRegion), RectText(second));
    // Otherwise the rest is spread again, truncated, the last pane to the chart bottom.
    EXPECT_EQ(canvas.RemoveRegion(1), 1);
    // The remaining pane held a share of 0.5, which no longer fills the chart, so it is stretched
    // to the full height and its share becomes 1.
    EXPECT_EQ(RectText(canvas.GetRegion(0)->m_rcRegion), "(16,6,734,576)");
    EXPECT_FLOAT_EQ(canvas.GetRegion(0)->GetScreenScale(), 1.0f);
    // An id without a pane answers -1 here and null from GetRegion(), negative ids included, so
    // callers can pass an id without checking it first.
    EXPECT_EQ(canvas.RemoveRegion(7), -1);
    EXPECT_EQ(canvas.GetRegion(-1), nullptr);
}

TEST(CanvasLayoutTest, SavedOrderReachingPointNineNineRescalesTheRest) {
    HeadlessCanvas canvas({800, 600});
    canvas.SetRect();
    for (int i = 0; i < 3; ++i) {
        canvas.AddRegion(0, 1, 0);
    }
    std::vector<uint32_t> order;
    std::vector<float> shares;
    canvas.GetRegionTrakingOrder(order, shares);
    // The first two saved shares already add up to 1.0 and leave no room for the third pane. It
    // gets 0.25 instead of its saved 0.3, and the earlier two are scaled by 0.75, so 0.5 becomes
    // 0.375 and the total stays at 1.
    canvas.SetRegionTrakingOrder(order, {0.5f, 0.5f, 0.3f});
    EXPECT_FLOAT_EQ(canvas.GetRegionAt(0)->GetScreenScale(), 0.375f);
    EXPECT_FLOAT_EQ(canvas.GetRegionAt(1)->GetScreenScale(), 0.375f);
    EXPECT_FLOAT_EQ(canvas.GetRegionAt(2)->GetScreenScale(), 0.25f);
}

TEST(CanvasLayoutTest, DataWindowAndListTakeTheirStrips) {
    HeadlessCanvas canvas({800, 600});
    canvas.SetDataWindowShown(1);
    canvas.SetDataListShown(1);
    // The list takes 90 rows along the whole bottom first, and the data window, 155 wide, stops
    // where the list begins at 510. The chart is fitted into the rest: its right edge is 646 - 6 =
    // 640, and its bottom is 510 less the 6 pixel margin and the 18 pixel time strip, 486.
    canvas.SetRect();
    EXPECT_EQ(RectText(canvas.m_rcSearchList), "(0,510,800,600)");
    EXPECT_EQ(canvas.m_rcSearchWnd.width(), 155);
    EXPECT_EQ(RectText(canvas.m_rcSearchWnd), "(646,0,801,510)");
    EXPECT_EQ(RectText(canvas.m_rcChart), "(6,6,640,486)");
}

// Regression: the first stacked pane started at the previous chart top, so switching the
// current-price band on left the panes under the band.
TEST(CanvasLayoutTest, CurrentPriceBandMovesThePaneTopsDown) {
    HeadlessCanvas canvas({800, 600});
    canvas.SetRect();
    canvas.AddRegion(0, 1, 0);
    canvas.AddRegion(0, 1, 0);
    // The band is switched on after the panes have been laid out, since the case depends on an
    // earlier layout being there. The band takes rows 6 to 31, and the lower pane must still end
    // at 576: the panes shrink rather than slide down.
    canvas.SetMainCurPriceUse(1);
    canvas.SetRect();
    EXPECT_EQ(RectText(canvas.m_rcCurPrice), "(6,6,794,31)");
    EXPECT_EQ(canvas.m_rcChart.top, 31);
    EXPECT_EQ(canvas.GetRegionAt(0)->m_rcRegion.top, 31);
    EXPECT_EQ(canvas.GetRegionAt(1)->m_rcRegion.bottom, 576);
}

// ------------------------------------------------------------------------------------- feed

TEST(CanvasFeedTest, TimeAxesSharedCellsAndReferences) {
    HeadlessCanvas canvas;
    const auto dates = canvas_test::CanvasDays(300);
    // The first axis added gets id 0 and becomes the main one, and the display window opens over
    // all of its 300 bars.
    const int32_t time = canvas.AddTime(dates.data(), 300, 2, 0, 0);
    ASSERT_EQ(time, 0);
    EXPECT_EQ(canvas.m_nStartIndex, 0);
    EXPECT_EQ(canvas.m_nDispCnt, 300);
    // A second axis of another kind does not fit the main axis.
    EXPECT_EQ(canvas.AddTime(dates.data(), 300, 1, 60, 0), -1);
    const auto p = canvas_test::CanvasPrices(300);
    const int32_t price = canvas.AddData(p.open.data(), p.high.data(), p.low.data(), p.close.data(),
                                         300, 0, time, 0, 100000, "P", 3, 0, 0, 0, "K", 0);
    const int32_t ma =
        canvas.AddData(p.close.data(), 300, 0, time, 2, 100000, "MA", 3, 0, 0, 0, "", 0);
    EXPECT_EQ(canvas.AddData(p.close.data(), 300, 0, 9, 2, 1, "", 0, 0, 0, 0, "", 0), -1);
    // One reference is the axis's own and each of the two series adds one. The AddData() call that
    // named the missing axis 9 failed without leaving a reference behind.
    EXPECT_EQ(canvas.GetTimeDataCell(time)->GetReference(), 3u);
    // Each series counts its bars and knows its extremes.
    EXPECT_EQ(canvas.GetDataCell(price)->GetDataCnt(), 300);
    EXPECT_EQ(canvas.GetDataCell(ma)->GetDataCnt(), 300);
    // Its first (oldest) and last (newest) bar, as slots of the newest-first arrays.
    EXPECT_EQ(canvas.GetDataCell(price)->GetFrontIndex(), 299);
    EXPECT_EQ(canvas.GetDataCell(price)->GetBackIndex(), 0);
    // Row 1 is the high: the rows follow the order of the AddData() arguments, open, high, low,
    // close.
    EXPECT_EQ(canvas.GetDataCell(price)->m_lMax[1],
              *std::max_element(p.high.begin(), p.high.end()));
    const int32_t pane = canvas.AddRegion(0, 1, 0);
    DALLPROP prop;
    EXPECT_EQ(canvas.AddDrawObject(pane, price, 1, 0, &prop, 0, 0, "K"), 0);
    const int32_t maIndex = canvas.AddDrawObject(pane, ma, 0, 0, &prop.m_LineProps, 0, 0);
    EXPECT_EQ(maIndex, 1);
    // An unknown series (42) or an unknown pane (9) gives -1. On success the result is the
    // object's index within its pane, which is why the average drawn after the price got 1.
    EXPECT_EQ(canvas.AddDrawObject(pane, 42, 0, 0, &prop, 0, 0, ""), -1);
    EXPECT_EQ(canvas.AddDrawObject(9, ma, 0, 0, &prop, 0, 0, ""), -1);
    // Drawing a series does not count as a reference: the average is already in a pane and still
    // has one. A further user of the series has to announce itself with AddDataReference().
    EXPECT_EQ(canvas.GetDataCell(ma)->GetReference(), 1u);
    canvas.AddDataReference(ma);
    EXPECT_EQ(canvas.GetDataCell(ma)->GetReference(), 2u);
    EXPECT_EQ(canvas.RemoveData(ma), 1);
    // The removed average gives its reference on the axis back, so the count drops from 3 to 2.
    EXPECT_EQ(canvas.GetTimeDataCell(time)->GetReference(), 2u);
    // The price series is refused.
    EXPECT_EQ(canvas.RemoveData(price), -1);
    EXPECT_NE(canvas.GetDataCell(price), nullptr);
}

// Regression: the series was freed while its draw object still stood in the pane (the
// sanitizer build sees any later touch of it).
TEST(CanvasFeedTest, RemovingThePanesLastDrawObjectRemovesThePaneAndNotifies) {
    HeadlessCanvas canvas;
    int32_t price = 0;
    int32_t volume = 0;
    canvas_test::CanvasLoadDaily(canvas, 120, price, volume);
    const auto p = canvas_test::CanvasPrices(120);
    const int32_t osc =
        canvas.AddData(p.close.data(), 120, 0, 0, 2, 100000, "MA", 3, 0, 0, 0, "", 0);
    const int32_t pane = canvas.AddRegion(0, 1, 1);
    DLINEPROPS lines;
    const int32_t index = canvas.AddDrawObject(pane, osc, 0, 0, &lines, 0, 0);
    ASSERT_EQ(canvas.GetRegionCount(), 3);
    // The average is the only object in its pane, so the pane goes with it, and the series is
    // released because nothing else uses it.
    EXPECT_EQ(canvas.RemoveDrawObject(index, pane, 1, 1), 2);
    EXPECT_EQ(canvas.GetRegionCount(), 2);
    EXPECT_EQ(canvas.GetDataCell(osc), nullptr);
    const auto removed = canvas.SentOf(chartmsg::kSeriesRemoved);
    ASSERT_EQ(removed.size(), 1u);
    // The parent learns which object went from one packed word, the draw object index in the high
    // 16 bits and the pane id in the low 16. Both are the values from before the removal, so they
    // must not be looked up again.
    EXPECT_EQ(removed[0].wParam, static_cast<platform::WParam>((index << 16) | pane));
    EXPECT_EQ(removed[0].lParam, 2);
    // Rescaling goes over the remaining panes and their series, which makes it the later touch
    // that would reach a freed one.
    canvas.SetAutoScale();
    EXPECT_EQ(canvas.RemoveDrawObject(0, pane, 0, 1), -1);
}

TEST(CanvasFeedTest, RealTimeOnADailyAxis) {
    const chart_bars::BarFixture days = chart_bars::ReadBars("days");
    ASSERT_GT(days.size(), 10u);  // more bars than the blanks kept for real time
    HeadlessCanvas canvas;
    const int32_t n = static_cast<int32_t>(days.size());
    const int32_t time = canvas.AddTime(days.date.data(), n, 2, 0, 0);
    const int32_t price =
        canvas.AddData(days.open.data(), days.high.data(), days.low.data(), days.close.data(), n, 0,
                       time, 0, 100000, "P", 3, 0, 0, 0, "K", 0);
    const int32_t volume =
        canvas.AddData(days.volume.data(), n, 0, time, 1, 1, "V", 0, 0, 0, 0, "", 0);
    const int32_t pane = canvas.AddRegion(0, 1, 0);
    DALLPROP prop;
    canvas.AddDrawObject(pane, price, 1, 0, &prop, 0, 0, "K");
    // Drawing off: the real-time members are silent.
    EXPECT_EQ(canvas.AddRealTime(20270111), 0);
    // The order is open, high, low, close, the same as the rows of the series.
    const int32_t tick[4] = {15127500, 15128000, 15127000, 15127900};
    EXPECT_EQ(canvas.AddRealData(price, tick, 4, 0), 0);
    canvas.StartDraw();
    ASSERT_EQ(canvas.GetDrawFlag(), 1);
    // A date within the newest bar's day: no bar, and the need comes back as the axis answers
    // it (-1), as it does for minute bars.
    EXPECT_EQ(canvas.AddRealTime(20270108), -1);
    EXPECT_EQ(canvas.AddRealTime(20270111), 1);  // the next business day
    const CTimeDataCell& main = canvas.MainTimeDataCell();
    // The arrays run newest first, but slots kept free for coming bars lie in front, so the newest
    // bar is at GetFeedBlankCnt() and not at 0. The value is taken after the new bar was opened;
    // it stays valid below because no later call in this test opens another one.
    const int32_t newest = main.GetFeedBlankCnt();
    EXPECT_EQ(main.GetTimeData()[newest], 20270111);
    // Every series opened the new bar in step with the axis: the price bar starts from the
    // last close, the volume bar from nothing, and the day before keeps its values.
    CDataCell* prices = canvas.GetDataCell(price);
    CDataCell* volumes = canvas.GetDataCell(volume);
    EXPECT_EQ(prices->GetData()[3][newest], days.close[0]);
    EXPECT_EQ(prices->GetData()[3][newest + 1], days.close[0]);
    EXPECT_EQ(volumes->GetData()[0][newest], 0);
    EXPECT_EQ(volumes->GetData()[0][newest + 1], days.volume[0]);
    EXPECT_EQ(canvas.AddRealTime(20270111), -1);  // the same day again: no bar
    EXPECT_EQ(canvas.AddRealData(price, tick, 4, 0), 1);
    EXPECT_EQ(canvas.GetDataCell(price)->GetData()[3][newest], 15127900);
    // A burst of updates rescales once, before the next paint.
    const int32_t spike[4] = {15127500, 16000000, 15127000, 15990000};
    EXPECT_EQ(canvas.AddRealData(price, spike, 4, 0), 1);
    EXPECT_TRUE(canvas.RescalePending());
    canvas.FollowRealData();
    EXPECT_FALSE(canvas.RescalePending());
    EXPECT_GE(canvas.GetRegionAt(0)->m_lMaxR, 16000000);
}

TEST(CanvasFeedTest, TickStreamKeepsTheNewestBarShown) {
    const chart_bars::BarFixture ticks = chart_bars::ReadBars("ticks");
    HeadlessCanvas canvas;
    const int32_t n = static_cast<int32_t>(ticks.size());
    const int32_t time = canvas.AddTimeEx(ticks.time.data(), ticks.date.data(), n, 1, 0, 0, 0);
    const int32_t price =
        canvas.AddData(ticks.close.data(), n, 0, time, 0, 100000, "P", 3, 0, 0, 0, "K", 0);
    canvas.AddRegion(0, 1, 0);
    canvas.StartDraw();
    // The stream adds 35 bars to a window of 20, so the window has to scroll along to pass. A
    // shorter stream could succeed without any scrolling.
    canvas.SetDispCnt(20);
    // Times are written as hhmmss numbers and raised by one. 35 steps from 93100 end at 93134, so
    // the seconds stay below 60 and each value is a real time that opens its own bar.
    int32_t t = 93100;
    for (int32_t i = 0; i < 35; ++i, ++t) {
        ASSERT_EQ(canvas.AddRealTime(t), 1);
        const int32_t value = 15130000 + i * 10;
        canvas.AddRealData(price, &value, 1, 0);
        const CTimeDataCell& main = canvas.MainTimeDataCell();
        // The display window counts bars from the oldest, while the arrays start at the newest.
        // With 40 slots, 5 of them free, the newest bar is at position 40 - 1 - 5 = 34 for the
        // window but in slot 5 of the arrays, which is the slot the last check reads.
        const int32_t newest = main.GetDataCnt() - 1 - main.GetFeedBlankCnt();
        EXPECT_GE(newest, canvas.m_nStartIndex) << "tick " << i;
        EXPECT_LT(newest, canvas.m_nStartIndex + canvas.m_nDispCnt) << "tick " << i;
        EXPECT_EQ(canvas.GetDataCell(price)->GetData()[0][main.GetFeedBlankCnt()], value);
    }
}

// Intraday ticks as the chart window feeds them: the bars a tick opens and the time the newest
// bar carries. In bar-end mode the history carries each bar's end and so does a bar opened in
// real time: the ticks of one bar open it once, a tick on a boundary belongs to the bar ending
// there, and the day's last bar ends at 240000. Without the option a bar carries its start.
TEST(CanvasFeedTest, IntradayTicksOpenOneBarPerTerm) {
    struct Tick {
        int32_t time;
        int32_t newest;  // the newest bar's time after the tick
        int32_t opened;  // bars opened since the history
    };
    // The term is in seconds (300 is five minutes), while the times are hhmmss numbers without
    // leading zeros: 100 is one minute past midnight and 0 is midnight itself.
    struct Case {
        const char* name;
        int32_t barEnd;
        int32_t term;
        std::vector<int32_t> history;  // newest first
        std::vector<Tick> ticks;
    };
    // The end of a bar is the tick rounded up to a multiple of the term counted from midnight:
    // 134010 gives 134500, 134500 stays, and 134501 gives 135000. Seventy-minute bars end at
    // 221000 and 232000; the next end would be 24:30, so it is cut to 240000 and the new day
    // starts over with 11000. Midnight as a tick, 0, still belongs to the bar named 240000.
    const std::vector<Case> cases = {
        {"bar end, five minutes",
         1,
         300,
         {134000, 133500, 133000},
         {{134010, 134500, 1},
          {134100, 134500, 1},
          {134459, 134500, 1},
          {134500, 134500, 1},
          {134501, 135000, 2},
          {134730, 135000, 2},
          {135000, 135000, 2},
          {135200, 135500, 3},
          {135459, 135500, 3},
          {140100, 140500, 4}}},  // a gap opens one bar
        {"bar end, one minute over midnight",
         1,
         60,
         {235800, 235700},
         {{235805, 235900, 1},
          {235859, 235900, 1},
          {235900, 235900, 1},
          {235901, 240000, 2},
          {235959, 240000, 2},
          {0, 240000, 2},
          {1, 100, 3},
          {30, 100, 3},
          {100, 100, 3},
          {101, 200, 4}}},
        {"bar end, hours",
         1,
         3600,
         {140000, 130000},
         {{140001, 150000, 1}, {145959, 150000, 1}, {150000, 150000, 1}, {150001, 160000, 2}}},
        {"bar end, seventy minutes: the day's last bar ends at midnight",
         1,
         4200,
         {232000, 221000},
         {{232001, 240000, 1}, {235959, 240000, 1}, {100, 11000, 2}}},
        {"bar start, five minutes",
         0,
         300,
         {134000, 133500, 133000},
         {{134010, 134000, 0},
          {134459, 134000, 0},
          {134500, 134500, 1},
          {134730, 134500, 1},
          {135000, 135000, 2},
          {135459, 135000, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessCanvas canvas;
        // The mode is set before the axis is loaded, so the history and the ticks that follow it
        // are read under the same rule.
        canvas.SetRealMode(c.barEnd);
        const int32_t loaded = static_cast<int32_t>(c.history.size());
        const int32_t time =
            canvas.AddTimeEx(c.history.data(), nullptr, loaded, 0, 1, c.term, loaded + 20);
        const std::vector<int32_t> closes(static_cast<size_t>(loaded), 15000000);
        canvas.AddData(closes.data(), loaded, 0, time, 0, 100000, "P", 3, 0, 0, 0, "K", 0);
        canvas.AddRegion(0, 1, 0);
        canvas.StartDraw();
        const CTimeDataCell& main = canvas.MainTimeDataCell();
        // Slots less free slots is the number of bars in use. Counting this way stays right
        // whether a new bar takes a free slot or the array grows.
        const int32_t before = main.GetDataCnt() - main.GetFeedBlankCnt();
        for (const Tick& tick : c.ticks) {
            // The result is not checked because many ticks rightly open nothing; what counts is
            // the state of the axis after the tick.
            canvas.AddRealTime(tick.time);
            EXPECT_EQ(main.GetTimeData()[main.GetFeedBlankCnt()], tick.newest)
                << "tick " << tick.time;
            EXPECT_EQ(main.GetDataCnt() - main.GetFeedBlankCnt() - before, tick.opened)
                << "tick " << tick.time;
        }
    }
}

// ---------------------------------------------------------------------------------- options

TEST(CanvasOptionsTest, DisplayCountKeepsTheLastBarAndTheZoomStackRestores) {
    HeadlessCanvas canvas;
    int32_t price = 0;
    int32_t volume = 0;
    canvas_test::CanvasLoadDaily(canvas, 300, price, volume);
    canvas.SetDispCnt(100);
    canvas.ScrollAction(chartmsg::kThumbPosition, 100);
    EXPECT_EQ(canvas.m_nStartIndex, 100);
    canvas.PutPrivScale();
    // Narrowing keeps the last visible bar. The window covered bars 100 to 199, so 50 bars must
    // start at 150.
    canvas.SetDispCnt(50);
    EXPECT_EQ(canvas.m_nStartIndex, 150);
    EXPECT_EQ(canvas.m_nDispCnt, 50);
    // GetPrivScale() takes the saved start and count back off the stack and answers 1. With the
    // stack empty it answers 0 and leaves the window as it is.
    EXPECT_EQ(canvas.GetPrivScale(), 1);
    EXPECT_EQ(canvas.m_nStartIndex, 100);
    EXPECT_EQ(canvas.m_nDispCnt, 100);
    EXPECT_EQ(canvas.GetPrivScale(), 0);
    canvas.ScrollAction(chartmsg::kThumbPosition, 0);
    // A count above the number of bars is cut to 300, with the window starting at 0.
    canvas.SetDispCnt(1000);
    EXPECT_EQ(canvas.m_nStartIndex, 0);
    EXPECT_EQ(canvas.m_nDispCnt, 300);
    // Scrolling is clamped to 0 .. total - count whatever the bar reports.
    canvas.SetDispCnt(100);
    canvas.ScrollAction(chartmsg::kThumbPosition, 5000);
    EXPECT_EQ(canvas.m_nStartIndex, 200);
    // From 200, three pages to the left reach the oldest bar, and the start stops at 0 instead of
    // turning negative.
    canvas.ScrollAction(chartmsg::kPageLeft, 0);
    canvas.ScrollAction(chartmsg::kPageLeft, 0);
    canvas.ScrollAction(chartmsg::kPageLeft, 0);
    EXPECT_EQ(canvas.m_nStartIndex, 0);
}

TEST(CanvasOptionsTest, ReverseAndEqualDividedDisplay) {
    HeadlessCanvas bare;
    bare.ApplyReverse(1);
    // The queue is run before the check, so a notice that was merely waiting in it would be
    // caught. A canvas without data takes over the setting but does not tell the parent.
    platform::MessageQueue::ui().dispatchPending();
    EXPECT_EQ(bare.GetReverse(), 1);
    EXPECT_TRUE(bare.SentOf(chartmsg::kReverseChanged).empty());

    HeadlessCanvas canvas;
    int32_t price = 0;
    int32_t volume = 0;
    canvas_test::CanvasLoadDaily(canvas, 300, price, volume);
    canvas.ApplyReverse(1);
    platform::MessageQueue::ui().dispatchPending();
    const auto reversed = canvas.SentOf(chartmsg::kReverseChanged);
    ASSERT_EQ(reversed.size(), 1u);
    EXPECT_EQ(reversed[0].wParam, 1u);
    EXPECT_EQ(canvas.GetRegion(0)->m_bReverseR, 1);

    canvas.SetDispCnt(100);
    const int32_t first = canvas.m_nStartIndex;
    // The start moves by one bar less than the number passed, 26 giving 25. Del must be called
    // with the same number to undo the move exactly.
    canvas.SetEQUALDIVIDEDDisplay(26, 0);
    EXPECT_EQ(canvas.m_nStartIndex, first + 25);
    canvas.DelEQUALDIVIDEDDisplay(26, 0);
    EXPECT_EQ(canvas.m_nStartIndex, first);
}

TEST(CanvasOptionsTest, CandleStylesNeedFourArrays) {
    HeadlessCanvas canvas;
    const auto dates = canvas_test::CanvasDays(50);
    const auto p = canvas_test::CanvasPrices(50);
    const int32_t time = canvas.AddTime(dates.data(), 50, 2, 0, 0);
    // This series has high, low and close but no open. Styles 1, 4, 5, 6 and 8 need all four
    // arrays and are refused with 0, while 2, 3 and 0 are accepted.
    const int32_t three = canvas.AddData(p.high.data(), p.low.data(), p.close.data(), 50, time, 5,
                                         1, "HLC", 0, 0, 0, 0, "", 0);
    const int32_t pane = canvas.AddRegion(0, 1, 0);
    DLINEPROPS lines;
    const int32_t index = canvas.AddDrawObject(pane, three, 0, 0, &lines, 0, 0);
    struct Case {
        int32_t style;
        int32_t result;
    };
    for (const Case c : {Case{1, 0}, Case{4, 0}, Case{5, 0}, Case{6, 0}, Case{8, 0}, Case{2, 1},
                         Case{3, 1}, Case{0, 1}}) {
        EXPECT_EQ(canvas.SetDrawObjectChartStyle(index, pane, c.style), c.result)
            << "style " << c.style;
    }
    // The packed form, index in the high 16 bits and pane in the low 16, reaches the same object
    // as the separate arguments. The loop ended on style 0, so reading back 2 proves that this
    // call made the change.
    EXPECT_EQ(canvas.SetDrawObjectChartStyle((index << 16) | pane, 2), 1);
    EXPECT_EQ(canvas.GetRegion(pane)->GetDrawObject(index)->GetChartStyle(), 2);
    EXPECT_EQ(canvas.SetDrawObjectChartStyle(index, 7, 0), 0);
}

TEST(CanvasOptionsTest, MinMaxOptionCycles) {
    HeadlessCanvas canvas;
    const int32_t start = canvas.GetRegionMinMaxOpt();
    // Three steps bring the option back to its first value, whichever value a new canvas starts
    // with.
    for (int i = 0; i < 3; ++i) {
        canvas.ChangeRegionMinMaxOpt(-1, 0);
    }
    EXPECT_EQ(canvas.GetRegionMinMaxOpt(), start);
}

// ------------------------------------------------------------------------------ bar models

TEST(ChartBarModelTest, LengthsOfTheScrollBarAndSlider) {
    struct Case {
        int32_t width, push, sep, split;
        bool simple;
        int32_t scroll, slider;
    };
    // In the wide rows the slider gets 100 and the scroll bar the rest: 438 - 100 = 338 and 1000 -
    // 100 = 900. The simple row splits its 200 into 120 and 80. In the short row 300 - 152 - 10
    // leaves 138, the scroll bar is held at 100, and the two lengths together exceed the space.
    const Case cases[] = {
        {600, 8, 2, 0, false, 338, 100},  // a = 600 - 152 - 10 = 438
        {200, 8, 2, 0, true, 120, 80},    // simple mode: a = 200
        {300, 8, 2, 0, false, 100, 66},   // too short: the smallest scroll bar
        {1000, 0, 0, 0, false, 900, 100},
    };
    for (const Case& c : cases) {
        const chartbar::BarLengths l =
            chartbar::ComputeLengths(c.width, c.push, c.sep, c.split, c.simple);
        EXPECT_EQ(l.scroll, c.scroll) << c.width;
        EXPECT_EQ(l.slider, c.slider) << c.width;
    }
}

TEST(ChartBarModelTest, PagingStopsAtTheThumb) {
    chartbar::ScrollModel bar;
    bar.SetRect({0, 0, 338, 20});
    bar.SetInfo(0, 1000, 100, 0);
    // Action() works only while the pointer is still over the pressed part, so both fields have to
    // be set. Part 6 is the track to the right of the thumb, part 2 the left arrow.
    bar.m_nPressed = bar.m_nHover = 6;
    bar.m_ptLast = {200, 10};
    std::vector<int32_t> positions;
    // Action() moves the thumb itself and answers nothing once the thumb lies under the pointer.
    // The limit of 20 keeps a thumb that never arrives from hanging the test; the size check below
    // then fails.
    for (int i = 0; i < 20; ++i) {
        const auto step = bar.Action();
        if (!step) {
            break;
        }
        EXPECT_EQ(step->code, chartmsg::kPageRight);
        positions.push_back(step->position);
    }
    ASSERT_FALSE(positions.empty());
    EXPECT_LT(positions.size(), 20u);
    EXPECT_TRUE(bar.m_rcThumb.contains({200, 10}));
    // A left-arrow press at the minimum sends the same position.
    bar.SetPos(0);
    bar.m_nPressed = bar.m_nHover = 2;
    const auto left = bar.Action();
    ASSERT_TRUE(left.has_value());
    EXPECT_EQ(left->position, 0);
    EXPECT_EQ(left->code, chartmsg::kLineLeft);
    // Regression: with the pointer off the pressed arrow nothing is sent.
    bar.m_nHover = 0;
    EXPECT_FALSE(bar.Action().has_value());
}

TEST(ChartBarModelTest, SliderPagesByATwentiethOfItsMaximum) {
    chartbar::SliderModel slider;
    slider.SetRect({0, 0, 100, 20});
    slider.SetMax(2000);
    slider.SetPos(1000);
    EXPECT_EQ(slider.PageStep(), 100);
    slider.m_nPressed = slider.m_nHover = 6;
    slider.m_ptLast = {95, 10};
    const auto step = slider.Action();
    ASSERT_TRUE(step.has_value());
    // Paging to the right lowers the slider's position, 1000 - 2000 / 20 = 900, the opposite of
    // the scroll bar above.
    EXPECT_EQ(step->position, 900);
    EXPECT_EQ(step->code, chartmsg::kPageRight);
    slider.SetMax(30);
    EXPECT_EQ(slider.PageStep(), 1);
}

// ----------------------------------------------------------------------------- pane drawing

const platform::ui::FixedPitchMeasurer& CanvasMeasure() {
    static const platform::ui::FixedPitchMeasurer measure(6, 12);
    return measure;
}

// Regression: the reverse order visited lines before the first when five or more were in use.
TEST(RegionDrawingTest, TitlesVisitOnlyTheLinesInUse) {
    CRegionCanvas pane;
    DLINEPROPS lines;
    // All lines get a name, including those beyond the count in use, so a visit to an unused line
    // shows up as an extra text.
    for (int32_t i = 0; i < DLINEPROPS::kMaxLines; ++i) {
        lines.m_Line[static_cast<size_t>(i)].m_strName = "L" + std::to_string(i);
    }
    struct Case {
        int32_t count;
        bool reverse;
        std::vector<std::string> drawn;
    };
    // With four or more lines the reverse order runs from the last one down to L3 and then takes
    // L0, L1, L2 forwards. Seven lines give L6, L5, L4, L3, L0, L1, L2.
    const Case cases[] = {
        {4, true, {"L3", "L0", "L1", "L2"}},
        {3, true, {"L2", "L1", "L2"}},
        {5, true, {"L4", "L3", "L0", "L1", "L2"}},
        {7, true, {"L6", "L5", "L4", "L3", "L0", "L1", "L2"}},
        {5, false, {"L0", "L1", "L2", "L3", "L4"}},
    };
    for (const Case& c : cases) {
        platform::ui::RecordingContext dc({0, 0, 400, 100}, CanvasMeasure());
        lines.m_nLineCnt = c.count;
        int32_t x = 0;
        int32_t y = 0;
        // The rectangle is 4000 wide, so nothing wraps and the recorded calls stand in the order
        // in which the lines were visited.
        regiondraw::DrawTitle(pane, {0, 0, 4000, 100}, &dc, &lines, x, y, c.reverse);
        std::vector<std::string> drawn;
        for (const auto& call : dc.callsOf<platform::ui::TextOutCall>()) {
            drawn.push_back(call.text);
        }
        EXPECT_EQ(drawn, c.drawn) << c.count << (c.reverse ? " reverse" : "");
    }
}

TEST(RegionDrawingTest, TitlesWrapAtTheRightEdge) {
    CRegionCanvas pane;
    DLINEPROPS lines;
    lines.m_nLineCnt = 3;
    lines.m_Line[0].m_strName = "SMA(5)";
    lines.m_Line[1].m_strName = "SMA(25)";
    lines.m_Line[2].m_strName = "SMA(75)";
    platform::ui::RecordingContext dc({0, 0, 200, 100}, CanvasMeasure());
    int32_t x = 0;
    int32_t y = 0;
    regiondraw::DrawTitle(pane, {60, 0, 180, 100}, &dc, &lines, x, y, false);
    const auto texts = dc.callsOf<platform::ui::TextOutCall>();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].origin.y, 5);
    EXPECT_EQ(texts[0].origin.x, 61 + 19);
    EXPECT_EQ(texts[1].origin.y, 5 + 12 + 5);  // wrapped below the first line
    EXPECT_EQ(texts[1].origin.x, 61 + 19);
}

TEST(RegionDrawingTest, IndicatorHeaderSkipsUnsetParametersButKeepsTheSeparator) {
    CRegionCanvas pane;
    DLINEPROPS lines;
    lines.m_nLineCnt = 2;
    lines.m_Line[0].m_strName = "MACD";
    lines.m_Line[1].m_strName = "Signal";
    struct Case {
        int32_t first, second;
        const char* header;
    };
    // A parameter of 0 prints nothing, and the separator belongs to the second parameter, not to
    // the gap between two printed ones. So 25 and 0 give "(25)", while 0 and 25 give "(, 25)".
    for (const Case c : {Case{25, 0, "MACD (25)"}, Case{0, 25, "MACD (, 25)"}}) {
        DJIPYOPARAM param;
        param.m_nCount = 2;
        param.m_nValue = {c.first, c.second, 0, 0, 0, 0};
        platform::ui::RecordingContext dc({0, 0, 800, 100}, CanvasMeasure());
        int32_t x = 0;
        int32_t y = 0;
        regiondraw::DrawParameter(pane, {0, 0, 800, 100}, &dc, &param, "MACD", &lines, x, y);
        const auto texts = dc.callsOf<platform::ui::TextOutCall>();
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts[0].text, c.header);
    }
}

TEST(RegionDrawingTest, CloseButtonHitBox) {
    CRegionCanvas pane;
    pane.SetRegionRect({100, 200, 500, 400});
    platform::ui::RecordingContext dc({0, 0, 600, 300}, CanvasMeasure());
    const Rect d1 = pane.GetDrawRegionRect(1);
    regiondraw::DrawCloseBtn(pane, d1, &dc);
    // The button is drawn in the pane's own coordinates, but the hit box is kept in those of the
    // window. The pane starts at y 200, so the rows 8 to 16 that are painted become 208 to 216 for
    // the hit test.
    EXPECT_EQ(RectText(pane.m_rcCloseBtn), "(499,208,507,216)");
    const auto fills = dc.callsOf<platform::ui::FillRectCall>();
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(RectText(fills[0].rect), RectText({d1.right + 1, 8, d1.right + 9, 16}));
    EXPECT_EQ(dc.callsOf<platform::ui::LineCall>().size(), 2u);
}

}  // namespace

namespace {

TEST(CanvasMembersTest, MainKeysTitlesSignalsAndAxisBounds) {
    HeadlessCanvas canvas;
    int32_t price = 0;
    int32_t volume = 0;
    canvas_test::CanvasLoadDaily(canvas, 100, price, volume);
    int32_t first = -1;
    int32_t last = -1;
    canvas.GetFrontBackIndex(0, &first, &last);
    EXPECT_EQ(first, 99);
    EXPECT_EQ(last, 0);
    std::vector<std::string> keys;
    canvas.GetRegionMainKey(&keys);
    // A pane without a main key gives an empty text instead of being left out, so the position in
    // the list still tells which pane a key belongs to.
    EXPECT_EQ(keys, (std::vector<std::string>{"USDJPY", ""}));
    canvas.ChangeTitle(0, 0, "ドル円");
    EXPECT_EQ(canvas.GetRegion(0)->GetDrawObject(0)->GetLineProps()->m_Line[0].m_strName, "ドル円");
    const std::string volumeTitle =
        canvas.GetRegion(1)->GetDrawObject(0)->GetLineProps()->m_Line[0].m_strName;
    canvas.ChangeTitle(1, 0, "ignored");  // a volume drawn as bars (style 3) keeps its title
    EXPECT_EQ(canvas.GetRegion(1)->GetDrawObject(0)->GetLineProps()->m_Line[0].m_strName,
              volumeTitle);
    // The draw object comes first and the pane second here, while ChangeTitle() above takes the
    // pane first. Success is 0 and a missing object -1, unlike ModifyData() below, which answers 1
    // and 0.
    EXPECT_EQ(canvas.ModifyScaleOption(0, 1, 1), 0);
    EXPECT_EQ(canvas.GetRegion(1)->GetDrawObject(0)->m_nScaleMode, 1);
    EXPECT_EQ(canvas.ModifyScaleOption(5, 1, 1), -1);
    canvas.SetDrawObjectDispMinMaxOpt(0, 0, 1);
    EXPECT_EQ(canvas.m_nDispMinMaxOpt, 1);
    // A signal on a bar between two bar times; none beyond the newest bar.
    const auto dates = canvas_test::CanvasDays(100);
    EXPECT_EQ(canvas.SetSignalCell(dates[10], 1), 1);
    EXPECT_EQ(canvas.SetSignalCell(dates[0] + 1, 1), 0);
    // Options stored in a series.
    canvas.SetFixMinMax(volume, 1, 0, 5000);
    canvas.SetDotOpt(volume, 1);
    canvas.SetOscillationOpt(volume, 1);
    const CDataCell* cell = canvas.GetDataCell(volume);
    EXPECT_EQ(cell->m_Param.m_nFixFlag, 1);
    EXPECT_EQ(cell->m_Param.m_nFixMax, 5000);
    EXPECT_EQ(cell->m_bDotFlag, 1);
    EXPECT_EQ(cell->m_bOscFlag, 1);
    // A finished bar rewritten through the series at position 0 (a day axis's time is its
    // date).
    const auto p = canvas_test::CanvasPrices(100);
    // The values are open, high, low and close, then the bar's date; the last argument picks the
    // series. The bar is the one before the newest, slot 1 in the source arrays, which is slot
    // newest + 1 in the series because of the free slots in front.
    EXPECT_EQ(canvas.ModifyData(p.close[1], p.close[1] + 900, p.close[1] - 900, p.close[1] + 100,
                                dates[1], 0, 0),
              1);
    CDataCell* prices = canvas.GetDataCell(price);
    const int32_t newest = prices->GetFeedBlankCnt();
    EXPECT_EQ(prices->GetData()[1][newest + 1], p.close[1] + 900);
    EXPECT_EQ(canvas.ModifyData(1, 2, 3, 4, 0, 0, 7), 0);
    // The pane with this key loses its objects but stays in place, so pane 1 can still be reached
    // under its old id.
    canvas.RemoveMainKeyOfRegion("USDJPY");
    EXPECT_EQ(canvas.GetRegion(0)->GetSizeDrawObject(), 0);
    EXPECT_EQ(canvas.GetRegion(1)->GetSizeDrawObject(), 1);
}

}  // namespace

// Regression: the volume-by-price chart spreads the whole history over its plot, but its time
// strip labelled the panes' window of bars at that spacing, so every label bunched at the left
// ("5 6 7 8 9 10 12"). The labels span the strip as the chart spans the plot.
TEST(CanvasLayoutTest, VolumeByPriceTimeStripLabelsTheWholeHistory) {
    HeadlessCanvas canvas({800, 600});
    int32_t price = -1;
    int32_t volume = -1;
    canvas_test::CanvasLoadDaily(canvas, 300, price, volume);
    // The panes show 60 of the 300 bars. Labels for that window at the whole history's spacing
    // would fill about a fifth of the strip, which is what the three-quarter check below tells
    // apart.
    canvas.SetDispCnt(60);
    canvas.CalcXScale();
    canvas.SetAutoScale();
    DALLPROPNPARAM prop;
    prop.m_Param.m_nValue[0] = 10;
    ASSERT_EQ(canvas.ChangeExChart(1005, &prop, -1, -1), 1);
    static const platform::ui::FixedPitchMeasurer measure(7, 12);
    platform::ui::RecordingContext window({0, 0, 800, 600}, measure);
    platform::ui::RecordingContext work({0, 0, 800, 600}, measure);
    platform::ui::RecordingContext view({0, 0, 800, 600}, measure);
    canvas.DrawCharts(window, work, nullptr, view);
    // The strip is drawn into the work picture, rows counted from its top.
    const platform::ui::Rect strip = canvas.m_rcTime;
    int32_t labels = 0;
    int32_t rightmost = strip.left;
    for (const auto& text : work.callsOf<platform::ui::TextCall>()) {
        // The work picture also receives other texts. The ones that start within the strip's
        // height, counted from 0, are taken as time labels, and the left edge of the furthest one
        // is kept.
        if (text.rect.top >= 0 && text.rect.top < strip.height()) {
            ++labels;
            rightmost = std::max(rightmost, text.rect.left);
        }
    }
    EXPECT_GE(labels, 3) << work.dump();
    EXPECT_GT(rightmost, strip.left + strip.width() * 3 / 4) << work.dump();
    // Back to the panes: the strip labels their window again.
    canvas.ChangeExChart(-1, nullptr, -1, -1);
    // The time axis has a display count of its own, so leaving the special chart must put back the
    // 60 bars set at the start.
    EXPECT_EQ(canvas.MainTimeDataCell().GetDispCnt(), 60);
}
