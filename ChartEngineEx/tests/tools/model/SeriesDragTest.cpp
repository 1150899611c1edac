// Series dragged between panes and chart windows: the block a drag carries, the drop into the
// pane under the point (shared within one window, copied between windows) and its checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/seams/ChartDialogs.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "ChartEngineEx/tools/SeriesDrag.h"
#include "canvas/model/CanvasTestSupport.h"

namespace series_drag_test {

using canvas_test::HeadlessCanvas;

struct Loaded {
    int32_t pricePane = -1;
    int32_t lowerPane = -1;
    int32_t price = -1;
    int32_t line = -1;
};

// Five daily bars 2024-01-01 .. 2024-01-05 (newest first) behind three feed blanks: a price
// pane with the candles and a lower pane with an indicator of data kind 30.
Loaded LoadDays(CCanvasBase& canvas) {
    const std::vector<int32_t> dates = {20240105, 20240104, 20240103, 20240102, 20240101};
    const std::vector<int32_t> open = {101, 102, 103, 104, 105};
    const std::vector<int32_t> high = {201, 202, 203, 204, 205};
    const std::vector<int32_t> low = {51, 52, 53, 54, 55};
    const std::vector<int32_t> close = {151, 152, 153, 154, 155};
    const std::vector<int32_t> rsi = {70, 60, 50, 40, 30};
    Loaded l;
    canvas.StopDraw();
    const int32_t time = canvas.AddTime(dates.data(), 5, 2, 0, 8);
    l.price = canvas.AddData(open.data(), high.data(), low.data(), close.data(), 5, 0, time, 0, 100,
                             "USD/JPY", 2, 0, 0, 8, "USDJPY", 0);
    l.line = canvas.AddData(rsi.data(), 5, 0, time, 30, 1, "RSI", 0, 0, 0, 8, "", 0);
    l.pricePane = canvas.AddRegion(0, 1, 0);
    l.lowerPane = canvas.AddRegion(0, 1, 1);
    DALLPROP prop;
    prop.m_LineProps.m_Line[0].m_strName = "RSI 14";
    canvas.AddDrawObject(l.pricePane, l.price, 1, 0, &prop, 0, 0, "USDJPY");
    canvas.AddDrawObject(l.lowerPane, l.line, 0, 0, &prop, 1, 50, "");
    canvas.StartDraw();
    canvas.CalcXScale();
    canvas.SetAutoScale();
    return l;
}

platform::ui::Point CentreOf(const CCanvasBase& canvas, int32_t pane) {
    const platform::ui::Rect r = canvas.GetRegion(pane)->GetRegionRect();
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The draw objects of a pane in their order.
std::vector<CDrawObject*> ObjectsOf(const CCanvasBase& canvas, int32_t pane) {
    std::vector<CDrawObject*> out;
    CRegionCanvas* region = canvas.GetRegion(pane);
    for (const int32_t key : region->GetDrawObjectMap().GetOrder()) {
        out.push_back(region->GetDrawObject(key));
    }
    return out;
}

// A block of the active series of a pane.
SeriesDropBlock BlockOf(CCanvasBase& canvas, int32_t pane) {
    canvas.SetActiveRegion(pane, ObjectsOf(canvas, pane).empty() ? -1 : 0);
    canvas.m_nActiveDrawObject = canvas.GetRegion(pane)->GetDrawObjectMap().GetOrder().front();
    SeriesDropBlock block;
    EXPECT_EQ(canvas.MakeDragBlock(pane, &block), 0);
    return block;
}

TEST(SeriesDragTest, BlockOfADailySeriesHasNoDatesAndItsArraysFollowTheTimes) {
    HeadlessCanvas source;
    const Loaded l = LoadDays(source);
    const SeriesDropBlock block = BlockOf(source, l.pricePane);
    const std::vector<int32_t>& w = block.words;
    ASSERT_EQ(w.size(), 100u + (0 + 1 + 4) * 8u);  // room for N = 8 slots per array
    EXPECT_EQ(w[3], 5);                            // n: the bars, not the blanks
    EXPECT_EQ(w[4], 4);
    EXPECT_EQ(w[5], 1);
    EXPECT_EQ(w[6], 2);
    EXPECT_EQ(w[10], 0);
    EXPECT_EQ(w[11], 0);
    EXPECT_EQ(w[0], 0);     // no addresses of the sender's memory
    EXPECT_EQ(w[14], 100);  // the series' multiplier and decimals
    EXPECT_EQ(w[15], 2);
    EXPECT_EQ(w[16], 0);
    EXPECT_EQ(std::vector<int32_t>(w.begin() + 100, w.begin() + 105),
              (std::vector<int32_t>{20240105, 20240104, 20240103, 20240102, 20240101}));
    // Array 0 (open) starts right after the times, array 3 (close) three arrays later.
    EXPECT_EQ(w[105], 101);
    EXPECT_EQ(w[100 + 4 * 5], 151);
    SeriesDragShape shape;
    ASSERT_TRUE(SeriesDragShapeOf(w, &shape));
    EXPECT_EQ(shape.slotCount, 8);
    EXPECT_EQ(shape.dates, 0);
    // The style record travels by value.
    EXPECT_EQ(block.style.m_LineProps.m_Line[0].m_strName, "RSI 14");
}

TEST(SeriesDragTest, BlocksThatDoNotHoldWhatTheirHeaderSaysAreRefused) {
    HeadlessCanvas source;
    const Loaded l = LoadDays(source);
    const SeriesDropBlock good = BlockOf(source, l.pricePane);
    struct Case {
        const char* name;
        size_t word;
        int32_t value;
        size_t cut;
    };
    const Case cases[] = {
        {"n past the room", 3, 9, 0},
        {"n negative", 3, -1, 0},
        {"k above seven", 4, 8, 0},
        {"k zero", 4, 0, 0},
        {"dates announced but no room", 11, 1, 0},
        {"block cut short", 0, 0, 7},
        {"header only", 0, 0, good.words.size() - 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeriesDropBlock bad = good;
        bad.words[c.word] = c.value;
        bad.words.resize(bad.words.size() - c.cut);
        SeriesDragShape shape;
        EXPECT_FALSE(SeriesDragShapeOf(bad.words, &shape));
        HeadlessCanvas target;
        const Loaded t = LoadDays(target);
        ScriptedChartDialogs dialogs;
        ScopedChartDialogs scoped(dialogs);
        dialogs.Queue<DIndexOptionMembers>(seriesdrag::kIndexOptionDialog, chartdialogs::kIdOk);
        EXPECT_EQ(target.OnDropOccur(bad, CentreOf(target, t.lowerPane)), -1);
        EXPECT_EQ(ObjectsOf(target, t.lowerPane).size(), 1u);
    }
}

TEST(SeriesDragTest, DropOnAnotherWindowCopiesFourArraysAsOhlc) {
    HeadlessCanvas source;
    const Loaded l = LoadDays(source);
    const SeriesDropBlock block = BlockOf(source, l.pricePane);
    HeadlessCanvas target;
    const Loaded t = LoadDays(target);
    ScriptedChartDialogs dialogs;
    ScopedChartDialogs scoped(dialogs);
    int32_t preset = -1;
    dialogs.Queue<DIndexOptionMembers>(seriesdrag::kIndexOptionDialog, chartdialogs::kIdOk,
                                       [&preset](DIndexOptionMembers& m) {
                                           preset = m.m_nIndexOption;
                                           m.m_nIndexOption = 3;
                                       });
    ASSERT_EQ(target.OnDropOccur(block, CentreOf(target, t.lowerPane)), 0);
    EXPECT_EQ(preset, 2);  // the pane already shows a series
    const std::vector<CDrawObject*> objects = ObjectsOf(target, t.lowerPane);
    ASSERT_EQ(objects.size(), 2u);
    CDataCell* copy = objects[1]->GetDataCell();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, source.GetDataCell(l.price));  // a copy, not the sender's cell
    EXPECT_EQ(copy->GetDataArrayCnt(), 4);
    EXPECT_EQ(objects[1]->GetChartStyle(), 1);
    EXPECT_EQ(copy->GetReference(), 1u);
    // The newest bar's open and close as sent.
    const int32_t newest = copy->GetTimeDataCell()->GetFeedBlankCnt();
    EXPECT_EQ(copy->GetData()[0][newest], 101);
    EXPECT_EQ(copy->GetData()[3][newest], 151);
    EXPECT_EQ(source.GetDataCell(l.price)->GetReference(), 1u);  // the sender's is untouched
}

// A copied series keeps the sender's scale (a USD/JPY series stored times 100 with two decimals
// showed its stored integers); a block without the scale counts as multiplier 1.
TEST(SeriesDragTest, CopiedSeriesKeepsItsMultiplierAndDecimals) {
    for (const bool withScale : {true, false}) {
        HeadlessCanvas source;
        const Loaded l = LoadDays(source);
        SeriesDropBlock block = BlockOf(source, l.pricePane);
        if (!withScale) {
            block.words[seriesdrag::kMultiplierWord] = 0;
            block.words[seriesdrag::kDecimalsWord] = 0;
        }
        HeadlessCanvas target;
        const Loaded t = LoadDays(target);
        ScriptedChartDialogs dialogs;
        ScopedChartDialogs scoped(dialogs);
        dialogs.Queue<DIndexOptionMembers>(seriesdrag::kIndexOptionDialog, chartdialogs::kIdOk);
        ASSERT_EQ(target.OnDropOccur(block, CentreOf(target, t.lowerPane)), 0);
        const CDataCell* copy = ObjectsOf(target, t.lowerPane)[1]->GetDataCell();
        EXPECT_EQ(copy->m_nMultiplier, withScale ? 100 : 1);
        EXPECT_EQ(copy->m_nDecimal, withScale ? 2 : 0);
    }
}

TEST(SeriesDragTest, DropOnAnotherPaneOfTheSameWindowSharesTheSeries) {
    HeadlessCanvas canvas;
    const Loaded l = LoadDays(canvas);
    const SeriesDropBlock block = BlockOf(canvas, l.lowerPane);
    const unsigned cellBefore = canvas.GetDataCell(l.line)->GetReference();
    const unsigned axisBefore = canvas.GetTimeDataCell(block.words[8])->GetReference();
    ScriptedChartDialogs dialogs;
    ScopedChartDialogs scoped(dialogs);
    int32_t preset = -1;
    dialogs.Queue<DIndexOptionMembers>(
        seriesdrag::kIndexOptionDialog, chartdialogs::kIdOk,
        [&preset](DIndexOptionMembers& m) { preset = m.m_nIndexOption; });
    canvas.m_nDragSourceRegion = l.lowerPane;  // the drag loop of this window runs
    // On the drag's own pane: ignored, no dialog.
    EXPECT_EQ(canvas.OnDropOccur(block, CentreOf(canvas, l.lowerPane)), -1);
    EXPECT_TRUE(dialogs.runs().empty());
    ASSERT_EQ(canvas.OnDropOccur(block, CentreOf(canvas, l.pricePane)), 0);
    EXPECT_EQ(preset, 2);
    EXPECT_GT(canvas.GetDataCell(l.line)->GetReference(), cellBefore);
    EXPECT_GT(canvas.GetTimeDataCell(block.words[8])->GetReference(), axisBefore);
    const std::vector<CDrawObject*> objects = ObjectsOf(canvas, l.pricePane);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[1]->GetDataCell(), canvas.GetDataCell(l.line));  // the same cell
    // An indicator moves: it left its old pane (which closed) and the parent heard of the drop.
    EXPECT_EQ(canvas.GetRegion(l.lowerPane), nullptr);
    const std::vector<canvas_test::Sent> sent = canvas.SentOf(chartmsg::kSeriesDropped);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].wParam, 30u);
    EXPECT_EQ(sent[0].lParam & 0xFFFF, l.pricePane);
    EXPECT_EQ((sent[0].lParam >> 16) & 0xFFFF, 1);
}

TEST(SeriesDragTest, CancelledDialogOrNoPaneAddsNothing) {
    HeadlessCanvas source;
    const Loaded l = LoadDays(source);
    const SeriesDropBlock block = BlockOf(source, l.lowerPane);
    HeadlessCanvas target;
    const Loaded t = LoadDays(target);
    ScriptedChartDialogs dialogs;
    ScopedChartDialogs scoped(dialogs);
    dialogs.Queue<DIndexOptionMembers>(seriesdrag::kIndexOptionDialog, chartdialogs::kIdCancel);
    EXPECT_EQ(target.OnDropOccur(block, CentreOf(target, t.lowerPane)), -1);
    EXPECT_EQ(target.OnDropOccur(block, {-50, -50}), -1);
    EXPECT_EQ(ObjectsOf(target, t.lowerPane).size(), 1u);
    EXPECT_TRUE(target.SentOf(chartmsg::kSeriesDropped).empty());
}

TEST(SeriesDragTest, MinuteBarsCarryTheirDatesAfterTheTimes) {
    const std::vector<int32_t> times = {100000, 95900, 95800};
    const std::vector<int32_t> dates = {20240105, 20240105, 20240104};
    const std::vector<int32_t> values = {7, 8, 9};
    HeadlessCanvas source;
    source.StopDraw();
    const int32_t time = source.AddTimeEx(times.data(), dates.data(), 3, 1, 1, 1, 0);
    const int32_t series = source.AddData(values.data(), 3, 0, time, 30, 1, "x", 0, 0, 0, 0, "", 0);
    const int32_t pane = source.AddRegion(0, 1, 0);
    DALLPROP prop;
    source.AddDrawObject(pane, series, 0, 0, &prop, 0, 0, "");
    source.StartDraw();
    const SeriesDropBlock block = BlockOf(source, pane);
    EXPECT_EQ(block.words[11], 1);
    EXPECT_EQ(block.words[103], 20240105);  // dates after the three times
    EXPECT_EQ(block.words[106], 7);         // then the values
    EXPECT_EQ(source.GetDragDate(0), "2024/01/04");
}

TEST(SeriesDragTest, DragDateOfABarIsItsDayAsText) {
    HeadlessCanvas canvas;
    LoadDays(canvas);
    EXPECT_EQ(canvas.GetDragDate(4), "2024/01/05");
    EXPECT_EQ(canvas.GetDragDate(0), "2024/01/01");
    EXPECT_EQ(canvas.GetDragDate(-1), "");  // past the oldest bar
    EXPECT_EQ(canvas.GetDragDate(40), "");
}

}  // namespace series_drag_test
