// The data tip's rows as the tooltip splits them, and a series moved to another pane through
// the index-option dialog.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CanvasTestSupport.h"
#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/seams/ChartDialogs.h"
#include "ChartEngineEx/tools/SeriesDrag.h"

namespace {

std::string TipRowText(const std::string& label, const std::string& value) {
    return label + "\x14\x14" + value + "\x15\x15\x16\x16";
}

CSearchData TipRecord(const std::string& label, int32_t value, int32_t timeKind, int32_t date = 0) {
    CSearchData row;
    row.label = label;
    row.value = value;
    row.timeKind = timeKind;
    row.date = date;
    return row;
}

TEST(CanvasTipsTest, DataTipRowsCarryTheMarkers) {
    canvas_test::HeadlessCanvas canvas;
    const std::array<int32_t, 4> key = {1, 0, 0, 1};
    struct Case {
        CSearchData row;
        std::string text;
    };
    const std::vector<Case> cases = {
        // A minute bar with a date: a date row with the base date's year comes first.
        {TipRecord("日付", 1231093000, 1, 261231),
         TipRowText("日付", "26/12/31") + TipRowText("時間", "09:30:00")},
        // Market-close slots are 199900 and 999900; the date row then has no value.
        {TipRecord("日付", 1231199900, 1, 261231),
         TipRowText("日付", "") + TipRowText("時間", "12/31 MarketClose")},
        {TipRecord("日付", 999900, 1), TipRowText("時間", "MarketClose")},
        {TipRecord("日付", 199900, 0), TipRowText("時間", "MarketClose")},
        // 20:00:00 is a time of day, not a market close.
        {TipRecord("日付", 1231200000, 1, 261231),
         TipRowText("日付", "26/12/31") + TipRowText("時間", "20:00:00")},
        {TipRecord("日付", 20261231, 2), TipRowText("日付", "26/12/31")},
        {TipRecord("日付", 20261231, 4), TipRowText("日付", "26/12月")},
        // Records without a label or a value add nothing.
        {TipRecord("", 5, 2), ""},
        {TipRecord("終値", 99999999, 2), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.value);
        EXPECT_EQ(canvas.DataTipRows(c.row, key), c.text);
    }
    CSearchData close = TipRecord("終値", 15012345, 0);
    close.unit = 100000;
    close.decimals = 3;
    EXPECT_EQ(canvas.DataTipRows(close, key), TipRowText("終値", "150.123"));
}

TEST(CanvasTipsTest, MoveDrawObjectAsksForTheScalePlacement) {
    for (int32_t choice = 0; choice <= 4; ++choice) {
        canvas_test::HeadlessCanvas canvas;
        int32_t price = -1;
        int32_t volume = -1;
        canvas_test::CanvasLoadDaily(canvas, 60, price, volume);
        ScriptedChartDialogs dialogs;
        ScopedChartDialogs scope(dialogs);
        int32_t preset = -1;
        dialogs.Queue<DIndexOptionMembers>(seriesdrag::kIndexOptionDialog, chartdialogs::kIdOk,
                                           [&](DIndexOptionMembers& members) {
                                               preset = members.m_nIndexOption;
                                               members.m_nIndexOption = choice;
                                           });
        SCOPED_TRACE(choice);
        const int32_t moved = canvas.MoveDrawObject(0, 1, 0);
        EXPECT_EQ(preset, 1);  // the price pane already holds a series
        ASSERT_EQ(moved, 1);
        EXPECT_EQ(canvas.GetRegion(0)->GetSizeDrawObject(), 2);
        EXPECT_EQ(canvas.GetRegion(1)->GetSizeDrawObject(), 0);
        EXPECT_EQ(canvas.GetRegion(0)->GetDrawObject(moved)->m_nScaleMode, choice);
        EXPECT_EQ(canvas.GetRegion(0)->GetDrawObject(moved)->GetDataKind(), 1);
    }
    // Cancel changes nothing.
    canvas_test::HeadlessCanvas canvas;
    int32_t price = -1;
    int32_t volume = -1;
    canvas_test::CanvasLoadDaily(canvas, 60, price, volume);
    ScriptedChartDialogs dialogs;
    ScopedChartDialogs scope(dialogs);
    EXPECT_EQ(canvas.MoveDrawObject(0, 1, 0), -1);
    EXPECT_EQ(dialogs.runs().size(), 1u);
    EXPECT_EQ(canvas.GetRegion(1)->GetSizeDrawObject(), 1);
    EXPECT_EQ(canvas.MoveDrawObject(5, 1, 0), -1);  // no such series: no dialog
    EXPECT_EQ(dialogs.runs().size(), 1u);
}

}  // namespace
