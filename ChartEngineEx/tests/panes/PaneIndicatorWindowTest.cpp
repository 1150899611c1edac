// The Fibonacci indicator and the automatic trend lines on the real chart window: added over the
// price as the chart screen adds them, painted in a light and a dark look (pictures under
// KX_CHART_SHOTS as pane_indicators_<look>.png), and selected by a click on their figures.
#include <gtest/gtest.h>

#include <QApplication>

#include "ChartEngineEx/canvas/CCanvas.h"
#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "ChartEngineEx/tools/CChartTrendBar.h"
#include "canvas/model/CanvasTestSupport.h"
#include "kit/ChartInput.h"
#include "kit/ParentStandIn.h"
#include "kit/ShotWriter.h"
#include "kxtest/TestApp.h"
#include "kxtest/WindowInput.h"
#include "platform/core/AppPath.h"
#include "platform/core/QtMessagePump.h"

namespace pane_indicator_window_test {

using charttest::InputScript;

struct IndicatorChart {
    IndicatorChart(COLORREF back, COLORREF support, COLORREF resistance) {
        kxtest::TestApp();
        // The bars' pictures come from the resources, read when a chart window is created.
        const std::string saved = platform::GetAppPath();
        // The resource path is process-wide, so it is changed only around Create and put back at
        // once.
        platform::SetAppPathForTesting(KX_RESOURCES_DIR);
        parent.resize(900, 600);
        canvas.Create(&parent);
        platform::SetAppPathForTesting(saved);
        canvas.setGeometry(0, 0, 900, 600);
        parent.show();
        kxtest::PumpUntil([&] { return canvas.isVisible(); });
        canvas_test::CanvasLoadDaily(canvas, 120, price, volume);
        canvas.SetBackColor(back);
        DJIPYOPROP fibo;
        fibo.m_Param.m_nValue = {1, 0, 0, 0, 0, 0};  // over the visible bars
        fibo.m_Param.m_nCount = 1;
        fibo.m_LineProps.m_nLineCnt = 5;
        const COLORREF levels[5] = {0x0000A0FF, 0x0000C000, 0x00C08000, 0x00FF40FF, 0x00808080};
        for (int i = 0; i < 5; ++i) {
            fibo.m_LineProps.m_Line[i].m_crLine = levels[i];
            fibo.m_LineProps.m_Line[i].m_nThickness = i == 2 ? 5 : 1;
        }
        // The returned number carries the object's key in its upper 16 bits, which Object() takes
        // out again.
        fiboPacked = canvas.AddJipyo(8, 1, fibo, price, 0, 0);
        DJIPYOPROP trend;
        trend.m_Param.m_nValue = {0, 6, 0, 0, 0, 0};  // a fixed 6-bar interval, every line
        trend.m_Param.m_nCount = 5;
        trend.m_LineProps.m_nLineCnt = 2;
        trend.m_LineProps.m_Line[0].m_crLine = support;
        trend.m_LineProps.m_Line[1].m_crLine = resistance;
        trend.m_LineProps.m_Line[1].m_nThickness = 2;
        trendPacked = canvas.AddJipyo(74, 1, trend, price, 0, 0);
        // Scaling comes after both indicators are added and before the paint, so that the paint
        // works with the final scale. The tests read results that only exist once this paint has
        // run.
        canvas.SetAutoScale();
        canvas.PaintNow();
        QApplication::processEvents();
        parent.clear();
    }
    CRegionCanvas& Pane() { return *canvas.GetRegion(0); }
    // A test must first check that the packed number is not negative: the -1 that the fields start
    // with would stay -1 after the shift and is no real key.
    CDrawObject* Object(int32_t packed) { return Pane().GetDrawObject(packed >> 16); }

    platform::QtMessagePump pump;
    charttest::ParentStandIn parent;
    // Members are destroyed in reverse order, so the canvas goes before its parent. A Qt parent
    // deletes the children still attached to it, which must not happen to a canvas that is a plain
    // member.
    CCanvas canvas;
    int32_t price = -1;
    int32_t volume = -1;
    int32_t fiboPacked = -1;
    int32_t trendPacked = -1;
};

// A fresh chart is built for each look, so the selection made in the first cannot carry over into
// the second.
TEST(PaneIndicatorWindowTest, BothIndicatorsPaintInBothLooksAndAClickSelectsThem) {
    struct Look {
        const char* name;
        COLORREF back, support, resistance;
    };
    for (const Look& look : {Look{"light", 0x00FFFFFF, 0x00C00000, 0x000000C0},
                             Look{"dark", 0x00201810, 0x00FFC040, 0x004040FF}}) {
        SCOPED_TRACE(look.name);
        IndicatorChart chart(look.back, look.support, look.resistance);
        ASSERT_GE(chart.fiboPacked, 0);
        ASSERT_GE(chart.trendPacked, 0);
        CDrawObject* fibo = chart.Object(chart.fiboPacked);
        CDrawObject* trend = chart.Object(chart.trendPacked);
        ASSERT_NE(fibo, nullptr);
        ASSERT_NE(trend, nullptr);
        ASSERT_EQ(fibo->GetDataKind(), CDataCell::kFibonacci);
        // The paint drew the automatic trend lines: some support or resistance line was kept.
        const auto& kept = trend->m_nAutoTrend;
        EXPECT_TRUE(kept[0] >= 0 || kept[2] >= 0);
        charttest::SaveShot(chart.canvas, std::string("pane_indicators_") + look.name);
        // The detail pictures serve only for viewing, so the extra work is skipped without a
        // folder. Both crops are enlarged three times, for example 300 x 140 to 900 x 420.
        if (!charttest::ShotFolder().empty()) {
            const QImage whole = chart.canvas.grab().toImage();
            charttest::SaveShot(whole.copy(0, 200, 300, 140).scaled(900, 420),
                                std::string("pane_indicators_detail_") + look.name);
            charttest::SaveShot(whole.copy(800, 0, 100, 200).scaled(300, 600),
                                std::string("pane_indicators_bar_") + look.name);
        }

        // A click on the middle of the Fibonacci figure selects the indicator (and marks it).
        const platform::ui::Rect r = chart.Pane().GetRealRegionRect();
        // The last index is inclusive, hence the -1: 60 bars shown from index 10 end at 69.
        const int32_t start = chart.canvas.m_nStartIndex;
        const int32_t end = start + chart.canvas.m_nDispCnt - 1;
        // The figure spans from its maximum at the first visible bar to its minimum at the last.
        // Averaging the two rows gives the middle, where the click goes.
        const platform::ui::Point p1 = chart.Pane().GetPointFromIndex(
            start, fibo->GetMax(1), fibo->GetMask(), r, start, end, chart.canvas.m_fXScale);
        const platform::ui::Point p2 = chart.Pane().GetPointFromIndex(
            end, fibo->GetMin(1), fibo->GetMask(), r, start, end, chart.canvas.m_fXScale);
        EXPECT_TRUE(chart.Pane().IsOnFibonacci({r.left + r.width() / 2, (p1.y + p2.y) / 2}));
        // Where no candle covers the middle row, the pane's walk reaches the indicator.
        const int32_t key = chart.fiboPacked >> 16;
        // A default QPoint is null, which serves as "not found yet" and ends the scan at the first
        // hit. The scan asks the pane which object it would pick at each column, because another
        // object may lie over the figure at some of them.
        QPoint at;
        for (int32_t x = r.left + 2; x < r.right - 2 && at.isNull(); ++x) {
            if (chart.Pane().IsSeletedDrawObject(platform::ui::Point{x, (p1.y + p2.y) / 2}) == key)
                at = QPoint(x, (p1.y + p2.y) / 2);
        }
        ASSERT_FALSE(at.isNull());
        // The click goes through the window's own input path, so it covers the selection on the
        // object as well as the canvas's record of the active key.
        InputScript().click(at).run(&chart.canvas);
        EXPECT_EQ(fibo->m_bActive, 1);
        EXPECT_EQ(chart.canvas.m_nActiveDrawObject, key);
        chart.canvas.PaintNow();
        QApplication::processEvents();
        charttest::SaveShot(chart.canvas, std::string("pane_indicators_selected_") + look.name);
    }
}

// The data window is opened first, so the change to the derived chart has to lay out the plot, the
// trend bar and the data window side by side.
TEST(PaneIndicatorWindowTest, DerivedChartWithTheDataWindowLeavesNoStripBesideTheTrendBar) {
    for (const COLORREF back : {COLORREF{0x00FFFFFF}, COLORREF{0x00201810}}) {
        IndicatorChart chart(back, 0x00C00000, 0x000000C0);
        platform::MessageQueue::ui().send(chart.canvas.handle(), chartmsg::kCommand, 2010, 0);
        QApplication::processEvents();
        DALLPROPNPARAM prop;
        ASSERT_NE(chart.canvas.ChangeExChart(1012, &prop, chart.price, -1), 0);
        chart.canvas.PaintNow();
        QApplication::processEvents();
        charttest::SaveShot(
            chart.canvas, back == 0x00FFFFFF ? "derived_trendbar_light" : "derived_trendbar_dark");
        // QRect::right() is the last column inside, left + width - 1, so adding 1 gives the first
        // column after the bar. A bar at 700 with width 20 ends at 719, and the data window must
        // start at 720. The plot's excluded area may touch the bar but not overlap it.
        const QRect bar = chart.canvas.TrendBar()->geometry();
        EXPECT_EQ(bar.right() + 1, chart.canvas.SearchDataWnd().geometry().left());
        EXPECT_LE(chart.canvas.m_rcExclu.right, bar.left());
    }
}

}  // namespace pane_indicator_window_test
