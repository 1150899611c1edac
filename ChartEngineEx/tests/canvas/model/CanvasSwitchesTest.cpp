// The chart window's switches over its panes and series: dragging series out of panes, the bar
// end mode, the saved-scale stack, the log option handed to a series' settings page and the
// up/down colouring of price series.
#include <gtest/gtest.h>

#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/seams/ChartDialogs.h"
#include "ChartEngineEx/seams/SeriesPages.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "canvas/model/CanvasTestSupport.h"

namespace canvas_switches_test {

using canvas_test::HeadlessCanvas;

struct DailyCanvas {
    HeadlessCanvas canvas;
    int32_t price = -1;
    int32_t volume = -1;
    explicit DailyCanvas(int32_t bars = 120) {
        canvas_test::CanvasLoadDaily(canvas, bars, price, volume);
    }
    // Whether the pane offers its drag handle anywhere along its bottom left.
    static int32_t OffersMoveHandle(const CRegionCanvas& pane) {
        const platform::ui::Rect r = pane.m_rcRegion;
        for (int32_t x = r.left - 120; x < r.left + 20; ++x) {
            if (pane.IsRegionMoveRect({x, r.bottom - 5}) != 0) {
                return 1;
            }
        }
        return 0;
    }
};

TEST(CanvasSwitchesTest, RegionMoveReachesEveryPaneAndTheOnesAddedLater) {
    DailyCanvas c;
    for (const int32_t flag : {0, 1}) {
        c.canvas.SetRegionMove(flag);
        const int32_t added = c.canvas.AddRegion(0, 1, 1);
        ASSERT_GE(added, 0);
        c.canvas.SetRect();
        for (int32_t position = 0; position < c.canvas.GetRegionCount(); ++position) {
            const CRegionCanvas* pane = c.canvas.GetRegionAt(position);
            ASSERT_NE(pane, nullptr);
            EXPECT_EQ(DailyCanvas::OffersMoveHandle(*pane), flag)
                << "pane at " << position << ", flag " << flag;
        }
        c.canvas.RemoveRegion(added);
    }
}

TEST(CanvasSwitchesTest, BarEndModeLeavesTheNewDayEmptyUntilItsFirstPrice) {
    for (const int32_t mode : {0, 1}) {
        DailyCanvas c;
        c.canvas.SetRealMode(mode);
        ASSERT_EQ(c.canvas.AddRealTime(20270101), 1);
        CDataCell* prices = c.canvas.GetDataCell(c.price);
        const int32_t newest = c.canvas.MainTimeDataCell().GetFeedBlankCnt();
        const int32_t close = prices->GetData()[3][newest];
        if (mode == 1) {
            EXPECT_EQ(close, 99999999);
        } else {
            EXPECT_EQ(close, prices->GetData()[3][newest + 1]);  // opened at the last close
        }
    }
}

TEST(CanvasSwitchesTest, RemovedSavedScalesCannotBeSteppedBackTo) {
    DailyCanvas c(300);
    const int32_t shown = c.canvas.m_nDispCnt;
    c.canvas.OnMagnify();
    ASSERT_LT(c.canvas.m_nDispCnt, shown);
    c.canvas.RemoveMagniData();
    const int32_t magnified = c.canvas.m_nDispCnt;
    EXPECT_EQ(c.canvas.GetPrivScale(), 0);
    EXPECT_EQ(c.canvas.m_nDispCnt, magnified);
}

TEST(CanvasSwitchesTest, LogOptionReachesTheSeriesSettingsPage) {
    DailyCanvas c;
    ScriptedChartDialogs scripted;
    ScopedChartDialogs scope(scripted);
    c.canvas.DispLogInDlg(0, 0, 1);
    c.canvas.DispLogInDlg(7, 0, 1);  // no such pane: nothing
    c.canvas.DispLogInDlg(0, 5, 1);  // no such series: nothing
    int32_t shown = -1;
    scripted.Queue<DDrawObjectProp>(chartdialogs::kDrawObjectProp, chartdialogs::kIdCancel,
                                    [&](DDrawObjectProp& page) { shown = page.m_bLogInDlg; });
    c.canvas.GetRegion(0)->GetDrawObject(0)->DoDlgProp(0);
    EXPECT_EQ(shown, 1);
}

TEST(CanvasSwitchesTest, UpDownColouringStopsAtTheFirstSeriesItCannotColour) {
    HeadlessCanvas empty;
    EXPECT_EQ(empty.IsChangeUpDownColor(), 2);

    DailyCanvas c;
    // The volume pane also shows the price series after its volume.
    DALLPROP prop;
    ASSERT_GE(c.canvas.AddDrawObject(1, c.price, 1, 0, &prop, 0, 0, "USDJPY"), 0);
    EXPECT_EQ(c.canvas.IsChangeUpDownColor(), 0);
    EXPECT_EQ(c.canvas.GetRegion(1)->IsChangeUpDownColor(), 2);  // a volume first
    c.canvas.SetChangeUpDownColor(1);
    EXPECT_EQ(c.canvas.IsChangeUpDownColor(), 1);
    EXPECT_EQ(c.canvas.GetRegion(0)->GetDrawObject(0)->m_bChangeUpDownColor, 1);
    // The walk of the volume pane ended at its volume: the price series after it is untouched.
    EXPECT_EQ(c.canvas.GetRegion(1)->GetDrawObject(1)->m_bChangeUpDownColor, 0);
    c.canvas.SetChangeUpDownColor(0);
    EXPECT_EQ(c.canvas.IsChangeUpDownColor(), 0);
}

}  // namespace canvas_switches_test

namespace canvas_switches_test {

// An owner that changed a series itself tells the parent: the selected series' id with the given
// series' highest/lowest-marks flag (for price, volume and plain series only) or its chart style.
TEST(CanvasSwitchesTest, OwnerNoticesCarryTheSelectedSeriesAndTheGivenSeriesValue) {
    DailyCanvas chart;
    HeadlessCanvas& canvas = chart.canvas;
    CRegionCanvas* pane = canvas.GetRegion(0);
    ASSERT_NE(nullptr, pane);
    const int32_t candlesIndex = pane->GetDrawObjectMap().GetOrder()[0];
    CDrawObject* candles = pane->GetDrawObject(candlesIndex);
    DJIPYOPROP bands;
    bands.m_Param.m_nValue[0] = 8;
    const int32_t id =
        canvas.AddJipyoEx(CDataCell::kVolumeByPrice, 1, bands, chart.price, chart.volume, 0, 1);
    ASSERT_GE(id, 0);
    CDrawObject* byPrice = pane->GetDrawObject(id >> 16);
    ASSERT_NE(nullptr, byPrice);
    candles->m_nDispMinMaxOpt = 1;
    canvas.SetActiveRegion(0, candlesIndex);
    canvas.sent.clear();
    canvas.InformPropertyChange2(candles);
    canvas.InformPropertyChange2(byPrice);  // an indicator: no notice
    canvas.InformPropertyChange2(nullptr);
    canvas.InformChartStyleChange(byPrice);
    canvas.InformChartStyleChange(nullptr);
    const platform::WParam selected = chartmsg::MakeLong(0, static_cast<uint32_t>(candlesIndex));
    const auto marks = canvas.SentOf(chartmsg::kMinMaxMarkChanged);
    ASSERT_EQ(1u, marks.size());
    EXPECT_EQ(selected, marks[0].wParam);
    EXPECT_EQ(1, marks[0].lParam);
    const auto styles = canvas.SentOf(chartmsg::kChartStyleChanged);
    ASSERT_EQ(1u, styles.size());
    EXPECT_EQ(selected, styles[0].wParam);
    EXPECT_EQ(byPrice->GetChartStyle(), styles[0].lParam);
    EXPECT_EQ(2u, canvas.sent.size());
}

// Emptying the chart frees its panes: a tool of the window's holder bound to one of them goes
// with it, and no tool selection or gesture keeps a freed pane; the window's other tools stay
// until every tool is taken off.
TEST(CanvasSwitchesTest, EmptyingTheChartDropsToolsBoundToItsPanes) {
    DailyCanvas chart;
    HeadlessCanvas& canvas = chart.canvas;
    CTrendInfo marker;
    marker.kind = trendkind::kCrossMarker;
    marker.otherPane = canvas.GetRegion(1);
    marker.otherPaneRegion = 1;
    canvas.CanvasTrend().AppendTrend(std::make_unique<CTrendInfo>(marker));
    CTrendInfo vertical;
    vertical.kind = trendkind::kVertical;
    canvas.CanvasTrend().AppendTrend(std::make_unique<CTrendInfo>(vertical));
    CRegionCanvas* price = canvas.GetRegion(0);
    auto line = std::make_unique<CTrendInfo>();
    line->kind = trendkind::kLine;
    CTrendInfo* selected = price->AppendTrend(std::move(line));
    canvas.m_nSelTrend = 1;
    canvas.m_posSelTrend = selected;
    canvas.m_pSelTrendRegion = price;
    canvas.m_pTrendRegion = price;
    canvas.RemoveChartAll();
    ASSERT_EQ(1, canvas.CanvasTrend().GetTrendCount());
    EXPECT_EQ(trendkind::kVertical, canvas.CanvasTrend().GetTrendList().front()->kind);
    EXPECT_EQ(0, canvas.m_nSelTrend);
    EXPECT_EQ(nullptr, canvas.m_posSelTrend);
    EXPECT_EQ(nullptr, canvas.m_pSelTrendRegion);
    EXPECT_EQ(nullptr, canvas.m_pTrendRegion);
    // Taking every tool off leaves no selection of the window's own tools either.
    canvas.m_nSelTrend = 2;
    canvas.m_posSelTrend = canvas.CanvasTrend().GetTrendList().front().get();
    canvas.m_pSelTrendInfo = canvas.m_posSelTrend;
    canvas.RemoveAllTrendTools();
    EXPECT_EQ(0, canvas.CanvasTrend().GetTrendCount());
    EXPECT_EQ(0, canvas.m_nSelTrend);
    EXPECT_EQ(nullptr, canvas.m_posSelTrend);
    EXPECT_EQ(nullptr, canvas.m_pSelTrendInfo);
}

}  // namespace canvas_switches_test
