// The chart window's indicator members: an indicator added into a pane that does not exist gets
// a new pane at the bottom, a real-time update of its source recomputes it, and changed
// parameters handed over with the draw object's properties recompute it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "canvas/model/CanvasTestSupport.h"
#include "kxtest/CpuTime.h"

namespace canvas_indicators_test {

using canvas_test::HeadlessCanvas;

constexpr int32_t kNoValue = 2147483647;

DJIPYOPROP IndicatorProp(int32_t p1, int32_t p2, int32_t count) {
    DJIPYOPROP prop;
    prop.m_Param.m_nValue = {p1, p2, 0, 20, 0, 0};
    prop.m_Param.m_nCount = count;
    return prop;
}

TEST(CanvasIndicatorsTest, IndicatorIntoAMissingPaneAddsOneAtTheBottom) {
    HeadlessCanvas canvas;
    int32_t price = -1;
    int32_t volume = -1;
    canvas_test::CanvasLoadDaily(canvas, 300, price, volume);
    ASSERT_EQ(canvas.GetRegionCount(), 2);
    const int32_t packed = canvas.AddJipyo(28, 0, IndicatorProp(14, 0, 1), price, 9, 1);
    ASSERT_GE(packed, 0);
    const int32_t pane = packed & 0xFFFF;
    const int32_t index = packed >> 16;
    ASSERT_EQ(canvas.GetRegionCount(), 3);
    EXPECT_EQ(canvas.GetRegionAt(2), canvas.GetRegion(pane));
    const CDrawObject* object = canvas.GetRegion(pane)->GetDrawObject(index);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetDataKind(), 28);
    EXPECT_EQ(object->GetDataCell()->m_strLabel[0], "RSI");
    // Into an existing pane: no new pane, the packed id names that pane.
    const int32_t onPrice = canvas.AddJipyo(2, 0, IndicatorProp(25, 999, 1), price, 0, 0);
    ASSERT_GE(onPrice, 0);
    EXPECT_EQ(onPrice & 0xFFFF, 0);
    EXPECT_EQ(canvas.GetRegionCount(), 3);
    // The volume kinds read their second source.
    EXPECT_GE(canvas.AddJipyoEx(19, 0, IndicatorProp(5, 10, 0), price, volume, 1, 0), 0);
}

TEST(CanvasIndicatorsTest, RefusedIndicatorsLeaveNoPaneOrSeries) {
    HeadlessCanvas canvas;
    int32_t price = -1;
    int32_t volume = -1;
    canvas_test::CanvasLoadDaily(canvas, 300, price, volume);
    const int32_t panes = canvas.GetRegionCount();
    const int32_t series = canvas.m_mapDataCell.GetSize();
    EXPECT_EQ(canvas.AddJipyo(28, 0, IndicatorProp(14, 0, 1), 77, 9, 1), -1);     // no source
    EXPECT_EQ(canvas.AddJipyo(22, 0, IndicatorProp(14, 0, 1), price, 9, 1), -1);  // no builder
    EXPECT_EQ(canvas.AddJipyo(19, 0, IndicatorProp(5, 0, 0), price, 9, 1), -1);   // no volume
    EXPECT_EQ(canvas.GetRegionCount(), panes);
    EXPECT_EQ(canvas.m_mapDataCell.GetSize(), series);
}

TEST(CanvasIndicatorsTest, RealTimeUpdateOfTheSourceRecomputesIt) {
    HeadlessCanvas canvas;
    int32_t price = -1;
    int32_t volume = -1;
    canvas_test::CanvasLoadDaily(canvas, 300, price, volume);
    const int32_t packed = canvas.AddJipyo(2, 0, IndicatorProp(5, 999, 1), price, 0, 0);
    ASSERT_GE(packed, 0);
    CDataCell* average =
        canvas.GetRegion(packed & 0xFFFF)->GetDrawObject(packed >> 16)->GetDataCell();
    CDataCell* prices = canvas.GetDataCell(price);
    ASSERT_EQ(canvas.AddRealTime(20270101), 1);
    const int32_t newest = canvas.MainTimeDataCell().GetFeedBlankCnt();
    const int32_t close = 16000000;
    const int32_t tick[4] = {close, close, close, close};
    ASSERT_EQ(canvas.AddRealData(price, tick, 4, 0), 1);
    // The new bar's five-bar average: its close and the four closes before it.
    int64_t sum = 0;
    for (int32_t k = newest; k < newest + 5; ++k) {
        sum += prices->GetData()[3][k];
    }
    EXPECT_EQ(average->GetData()[0][newest], static_cast<int32_t>((sum * 2 + 5) / 10));
    EXPECT_TRUE(average->m_bLastDataValid);
    const int32_t tick2[4] = {close, close + 5000, close, close + 5000};
    ASSERT_EQ(canvas.AddRealData(price, tick2, 4, 0), 1);
    EXPECT_EQ(average->GetData()[0][newest], static_cast<int32_t>((sum * 2 + 5 + 10000) / 10));
}

TEST(CanvasIndicatorsTest, ChangedParametersRecomputeTheIndicator) {
    HeadlessCanvas canvas;
    int32_t price = -1;
    int32_t volume = -1;
    canvas_test::CanvasLoadDaily(canvas, 300, price, volume);
    const int32_t packed = canvas.AddJipyo(2, 0, IndicatorProp(5, 999, 1), price, 0, 0);
    ASSERT_GE(packed, 0);
    CDataCell* average =
        canvas.GetRegion(packed & 0xFFFF)->GetDrawObject(packed >> 16)->GetDataCell();
    const int32_t newest = canvas.MainTimeDataCell().GetFeedBlankCnt();
    const int32_t before = average->GetData()[0][newest];
    // Only the line colour differs: nothing is recomputed.
    DJIPYOPROP same = IndicatorProp(5, 999, 1);
    same.m_LineProps.m_Line[0].m_crLine = 0x00123456;
    ASSERT_EQ(canvas.SetDrawObjectProp(packed, &same), 1);
    EXPECT_EQ(average->m_strLabel[0], "5 MA");
    CDrawObject* object = canvas.GetRegion(packed & 0xFFFF)->GetDrawObject(packed >> 16);
    EXPECT_EQ(object->GetAllProp()->m_LineProps.m_Line[0].m_crLine, 0x00123456u);
    const DJIPYOPROP longer = IndicatorProp(20, 999, 1);
    ASSERT_EQ(canvas.SetDrawObjectProp(packed, &longer), 1);
    EXPECT_EQ(average->m_strLabel[0], "20 MA");
    EXPECT_NE(average->GetData()[0][newest], before);
    const int32_t oldest = average->GetDataCnt() - 1;
    EXPECT_EQ(average->GetData()[0][oldest], kNoValue);
    EXPECT_EQ(canvas.SetDrawObjectProp(5, 0, &same), -1);
}

}  // namespace canvas_indicators_test

namespace canvas_indicators_test {

// One tick on a 20,000-bar chart with RCI 26, ten moving averages, Ichimoku and Bollinger:
// the update, the recompute of every indicator and the rescale fit in one 16 ms frame of
// processor time.
TEST(CanvasIndicatorsTest, OneTickOnALongChartWithItsIndicatorsFitsAFrame) {
    HeadlessCanvas canvas;
    const int32_t bars = 20000;
    std::vector<int32_t> times(bars);
    for (int32_t i = 0; i < bars; ++i) {
        times[static_cast<size_t>(i)] = 235900 - (i % 1440) / 60 * 10000 - (i % 60) * 100;
    }
    const canvas_test::CanvasOhlc p = canvas_test::CanvasPrices(bars);
    canvas.StopDraw();
    const int32_t time = canvas.AddTime(times.data(), bars, 0, 60, 0);
    ASSERT_GE(time, 0);
    const int32_t price =
        canvas.AddData(p.open.data(), p.high.data(), p.low.data(), p.close.data(), bars, 0, time, 0,
                       100000, "USD/JPY", 3, 0, 0, 0, "USDJPY", 0);
    const int32_t pane = canvas.AddRegion(0, 1, 0);
    DALLPROP candles;
    canvas.AddDrawObject(pane, price, 1, 0, &candles, 0, 0, "USDJPY");
    ASSERT_GE(canvas.AddJipyo(CDataCell::kRci, 0, IndicatorProp(26, 0, 1), price, 9, 1), 0);
    const int32_t types[] = {0, 2001, 2002, 2003, 2004, 0, 2001, 2002, 0, 0};
    for (int32_t i = 0; i < 10; ++i) {
        DJIPYOPROP average = IndicatorProp(5 + 10 * i, 999, 2);
        average.m_Param.m_nValue[2] = types[i];
        ASSERT_GE(canvas.AddJipyo(2, 0, average, price, pane, 0), 0);
    }
    DJIPYOPROP ichimoku = IndicatorProp(26, 9, 3);
    ichimoku.m_Param.m_nValue[2] = 52;
    ASSERT_GE(canvas.AddJipyo(CDataCell::kIchimoku, 0, ichimoku, price, pane, 0), 0);
    DJIPYOPROP bollinger = IndicatorProp(20, 1, 4);
    bollinger.m_Param.m_nValue[2] = 2;
    bollinger.m_Param.m_nValue[3] = 3;
    ASSERT_GE(canvas.AddJipyo(13, 0, bollinger, price, pane, 0), 0);
    canvas.StartDraw();
    canvas.SetAutoScale();
    std::chrono::nanoseconds worst{0};
    for (int32_t tick = 0; tick < 5; ++tick) {
        const int32_t close = 15000000 + 3000 * (tick + 1);
        const int32_t values[4] = {close, close + 500, close - 500, close};
        const auto spent =
            kxtest::ThreadCpuTimeOf([&] { ASSERT_EQ(canvas.AddRealData(price, values, 4, 0), 1); });
        worst = std::max(worst, spent);
    }
#ifndef KX_SANITIZED
    // The bound holds for the optimised library; the sanitizer build checks the work only.
    EXPECT_LT(worst, std::chrono::milliseconds(16))
        << std::chrono::duration<double, std::milli>(worst).count() << " ms";
#endif
}

// Where the newest bar stands in the view (0 = left edge), and how many slots the view shows
// right of it: the view's left edge reads slot n - start - 1 counted from the newest slot.
struct NewestInView {
    int32_t column;
    int32_t ahead;
};
NewestInView NewestOf(const HeadlessCanvas& canvas) {
    const int32_t n = canvas.m_MainTimeDataCell.GetDataCnt();
    const int32_t newest = canvas.m_MainTimeDataCell.GetFeedBlankCnt();
    const int32_t column = n - canvas.m_nStartIndex - 1 - newest;
    return {column, canvas.m_nDispCnt - 1 - column};
}

// Ichimoku's leading spans reach 25 slots past the newest bar. With 21 bars shown the view went
// to those empty slots only (no candle, a flat scale, an empty time axis); the newest bar stays
// in view at every count, when the count changes and when the view scrolls to its end, and the
// spans take the blank slots right of it (at most half the view; a view of every bar keeps all 25).
TEST(CanvasIndicatorsTest, IchimokuKeepsTheNewestBarInView) {
    struct Case {
        int32_t shown;
        int32_t ahead;
    };
    for (const Case c : {Case{21, 10}, Case{40, 20}, Case{100, 25}, Case{300, 25}}) {
        SCOPED_TRACE(c.shown);
        HeadlessCanvas canvas;
        int32_t price = -1;
        int32_t volume = -1;
        canvas_test::CanvasLoadDaily(canvas, 300, price, volume);
        canvas.SetDispCnt(c.shown);
        ASSERT_EQ(NewestOf(canvas).ahead, 0);
        DJIPYOPROP ichimoku = IndicatorProp(26, 9, 3);
        ichimoku.m_Param.m_nValue[2] = 52;
        ASSERT_GE(canvas.AddJipyo(CDataCell::kIchimoku, 0, ichimoku, price, 0, 0), 0);
        canvas.SetAutoScale();
        EXPECT_EQ(canvas.m_nDispCnt, c.shown);
        EXPECT_EQ(NewestOf(canvas).ahead, c.ahead);
        // Scrolled to the end, and with the count changed there, the newest bar stays in view.
        canvas.ScrollAction(chartmsg::kThumbPosition, 100000);
        EXPECT_EQ(NewestOf(canvas).ahead, c.ahead);
        canvas.SetDispCnt(21);
        EXPECT_EQ(NewestOf(canvas).ahead, 10);
        canvas.ScrollAction(chartmsg::kLineRight, 0);
        EXPECT_EQ(NewestOf(canvas).ahead, 10);
        // Widening the view keeps its right edge.
        canvas.SetDispCnt(c.shown);
        EXPECT_EQ(NewestOf(canvas).ahead, 10);
        EXPECT_EQ(canvas.m_nDispCnt, c.shown);
    }
}

}  // namespace canvas_indicators_test
