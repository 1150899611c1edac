// News marks written at the bars holding their times, the history members that draw a saved
// price series or indicator again (and leave nothing behind when they cannot), and the data
// window's rows of an indicator computed on the chart beyond its newest bar.

#include <gtest/gtest.h>

#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "canvas/model/CanvasTestSupport.h"

using canvas_test::CanvasDays;
using canvas_test::CanvasLoadDaily;
using canvas_test::HeadlessCanvas;

namespace {

// The slots of the series' news array `category` that hold a mark, with the bar time of each.
std::vector<std::pair<int32_t, int32_t>> NewsMarks(CCanvasBase& canvas, int32_t series,
                                                   int32_t category) {
    std::vector<std::pair<int32_t, int32_t>> marks;
    CDataCell* cell = canvas.GetDataCell(series);
    const int32_t* news = cell->GetNewsData()[category];
    const int32_t* times = cell->GetTimeDataCell()->GetTimeData();
    for (int32_t slot = 0; slot < cell->GetArrayLength(0); ++slot) {
        if (news[slot] != CDataCell::kEmptySlot) {
            marks.emplace_back(times[slot], news[slot]);
        }
    }
    return marks;
}

}  // namespace

TEST(CanvasNewsTest, NewsMarksLandOnTheBarsOfTheirTimes) {
    HeadlessCanvas canvas;
    int32_t price = -1;
    int32_t volume = -1;
    CanvasLoadDaily(canvas, 60, price, volume);
    const std::vector<int32_t> dates = CanvasDays(60);
    EXPECT_EQ(canvas.m_nNewsDataCell, -1);
    // Two bars with news, one time after the newest bar: no bar holds it.
    const int32_t times[3] = {dates[3], dates[10], 20270301};
    const int32_t first[3] = {1, CDataCell::kEmptySlot, 7};
    const int32_t third[3] = {CDataCell::kEmptySlot, 5, 7};
    canvas.AddNewsData(price, times, first, nullptr, third, nullptr, 3);
    EXPECT_EQ(canvas.m_nNewsDataCell, price);
    EXPECT_EQ(NewsMarks(canvas, price, 0),
              (std::vector<std::pair<int32_t, int32_t>>{{dates[3], 1}}));
    EXPECT_EQ(NewsMarks(canvas, price, 2),
              (std::vector<std::pair<int32_t, int32_t>>{{dates[10], 5}}));
    EXPECT_TRUE(NewsMarks(canvas, price, 1).empty());
    // One more mark by itself; a series that does not exist is left alone and the news series
    // stays.
    canvas.AddNewsDataPoint(price, dates[20], 2, 2, CDataCell::kEmptySlot, 9);
    EXPECT_EQ(NewsMarks(canvas, price, 3),
              (std::vector<std::pair<int32_t, int32_t>>{{dates[20], 9}}));
    EXPECT_EQ(NewsMarks(canvas, price, 0).size(), 2u);
    canvas.AddNewsDataPoint(99, dates[5], 1, 1, 1, 1);
    canvas.AddNewsData(99, times, first, first, first, first, 3);
    EXPECT_EQ(canvas.m_nNewsDataCell, price);
}

TEST(CanvasNewsTest, HistoryMembersDrawSavedSeriesAgain) {
    HeadlessCanvas empty;
    DHISTORYDATA record;
    EXPECT_EQ(empty.AddGeneralHistory(&record), -1);  // no price series
    EXPECT_EQ(empty.AddJipyoHistory(&record), -1);
    EXPECT_EQ(empty.GetRegionCount(), 0);

    HeadlessCanvas canvas;
    int32_t price = -1;
    int32_t volume = -1;
    CanvasLoadDaily(canvas, 80, price, volume);
    EXPECT_EQ(canvas.AddGeneralHistory(nullptr), -1);
    // The price series again, as a line in a pane of its own.
    record.m_nRegion = 7;
    record.m_nChartStyle = 0;
    const unsigned int before = canvas.GetDataCell(price)->GetReference();
    EXPECT_EQ(canvas.AddGeneralHistory(&record), price);
    EXPECT_EQ(canvas.GetRegionCount(), 3);
    // One reference more: the new draw object's.
    EXPECT_EQ(canvas.GetDataCell(price)->GetReference(), before + 1);
    // A moving average of it, in the pane just added.
    record.m_nJipyoKind = 2;
    record.m_nRegion = 2;
    record.m_Param.m_nValue = {5, 25, 0, 0, 0, 0};
    record.m_Param.m_nCount = 2;
    const int32_t average = canvas.AddJipyoHistory(&record);
    ASSERT_GE(average, 0);
    EXPECT_NE(average, price);
    EXPECT_EQ(canvas.GetDataCell(average)->GetDataKind(), 2);
    EXPECT_EQ(canvas.GetRegionCount(), 3);
    // An indicator kind the catalogue cannot compute leaves no pane and no series behind.
    record.m_nJipyoKind = 9999;
    record.m_nRegion = 40;
    EXPECT_EQ(canvas.AddJipyoHistory(&record), -1);
    EXPECT_EQ(canvas.GetRegionCount(), 3);
}

// The data window's rows of an Ichimoku on a chart: beyond the newest bar the leading spans give
// the values the line style draws there (one bar ahead: the next-to-last of the values ahead),
// the other lines none; a bar past the spans' reach gives no rows.
TEST(CanvasNewsTest, IchimokuRowsBeyondTheNewestBarShowTheLeadingSpans) {
    HeadlessCanvas canvas;
    int32_t price = -1;
    int32_t volume = -1;
    CanvasLoadDaily(canvas, 200, price, volume);
    DJIPYOPROP ichimoku;
    ichimoku.m_Param.m_nValue = {26, 9, 52, 0, 0, 0};
    ichimoku.m_Param.m_nCount = 3;
    const int32_t packed = canvas.AddJipyo(CDataCell::kIchimoku, 0, ichimoku, price, 0, 0);
    ASSERT_GE(packed, 0);
    CDrawObject* object = canvas.GetRegion(packed & 0xFFFF)->GetDrawObject(packed >> 16);
    ASSERT_NE(object, nullptr);
    CDataCell& cell = *object->GetDataCell();
    ASSERT_EQ(cell.GetSpanAheadCnt(), 26);
    const int32_t blanks = cell.GetFeedBlankCnt();
    const int32_t back = cell.GetBackIndex();
    // One bar beyond the newest: slot back - 1 when the chart keeps no blank bars in front.
    const int32_t ahead = blanks > 0 ? blanks - 1 : back - 1;
    CSearchDataList rows;
    object->GetSearchInfo(ahead, &rows);
    ASSERT_EQ(rows.size(), 5u + 1u + (cell.m_strTitle.empty() ? 0u : 1u));
    const size_t first = rows.size() - 5;
    for (size_t i = 0; i < 5; ++i) {
        const int32_t expected = i == 3   ? cell.GetSpanAhead1()[24]
                                 : i == 4 ? cell.GetSpanAhead2()[24]
                                          : CSearchData::kNoValue;
        EXPECT_EQ(rows[first + i]->value, expected) << i;
    }
    EXPECT_NE(rows[first + 3]->value, CSearchData::kNoValue);
    CSearchDataList tooFar;
    object->GetSearchInfo(ahead - 25, &tooFar);
    EXPECT_TRUE(tooFar.empty());
}
