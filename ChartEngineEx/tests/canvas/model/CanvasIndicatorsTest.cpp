// The chart window's indicator members: an indicator added into a pane that does not exist gets
// a new pane at the bottom, a real-time update of its source recomputes it, and changed
// parameters handed over with the draw object's properties recompute it.
#include <gtest/gtest.h>

#include <vector>

#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "canvas/model/CanvasTestSupport.h"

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
