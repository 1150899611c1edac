// The day's last bar in bar-end mode: it carries 240000 (it ends at midnight) and the day it
// ends. Ticks across midnight, fed as the chart screen feeds them, against a history that ends
// before that bar, at its start or with it; then everything that reads a bar's time: the axis
// labels, the data list, the cross's time tip, the spreadsheet export, the bar a position mark
// is put on, and a drawing tool's saved point read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChartEngineEx/canvas/ChartExport.h"
#include "ChartEngineEx/panes/PixelMath.h"
#include "ChartEngineEx/panes/SearchWndModel.h"
#include "ChartEngineEx/panes/TimeAxisDrawer.h"
#include "ChartEngineEx/tools/CTrendInfo.h"
#include "ChartEngineEx/tools/TrendFile.h"
#include "canvas/model/DayEndChart.h"
#include "platform/ui/RecordingContext.h"

namespace day_end_bar_test {

using canvas_test::DayEndChart;
using canvas_test::DayTick;
constexpr int32_t kDay = DayEndChart::kDay;
constexpr int32_t kNextDay = DayEndChart::kNextDay;

// The ticks of the evening: the day's last bar opens at 23:55:01, 00:00:00 still falls into it,
// and the next day's first bar ends at 00:05.
const std::vector<DayTick> kEvening = {{kDay, 235210}, {kDay, 235501}, {kDay, 235959},
                                       {kNextDay, 0},  {kNextDay, 1},  {kNextDay, 430},
                                       {kNextDay, 501}};

// The newest bar after each tick, the bars opened since the history and the day-change flag.
// The flag goes up with the first tick after midnight, not with the one at midnight, which ends
// the day before's last bar; the next day's first bar takes the tick's date either way.
TEST(DayEndBarTest, TicksAcrossMidnightEndTheDayAt240000) {
    struct Step {
        DayTick tick;
        int32_t time;
        int32_t date;
        int32_t opened;
        int32_t dayChanged;
    };
    struct Case {
        const char* name;
        std::vector<int32_t> history;  // bar ends on kDay, newest first
        std::vector<Step> steps;
        int32_t gapAt = -1;  // the bar end after which the data has a gap
    };
    const std::vector<Case> cases = {
        {"the evening's ticks open the day's last bar",
         {235000, 234500, 234000},
         {{kEvening[0], 235500, kDay, 1, 0},
          {kEvening[1], 240000, kDay, 2, 0},
          {kEvening[2], 240000, kDay, 2, 0},
          {kEvening[3], 240000, kDay, 2, 0},
          {kEvening[4], 500, kNextDay, 3, 1},
          {kEvening[5], 500, kNextDay, 3, 1},
          {kEvening[6], 1000, kNextDay, 4, 1}}},
        {"a tick at midnight opens the day's last bar, dated the day it ends",
         {235500, 235000},
         {{{kNextDay, 0}, 240000, kDay, 1, 0}, {{kNextDay, 2}, 500, kNextDay, 2, 1}}},
        {"a tick at midnight after a gap opens the day's last bar",
         {234500, 234000},
         {{{kNextDay, 0}, 240000, kDay, 1, 0}, {{kNextDay, 300}, 500, kNextDay, 2, 1}},
         234500},
        {"the history ends with the day's last bar",
         {240000, 235500},
         {{{kNextDay, 0}, 240000, kDay, 0, 0}, {{kNextDay, 1}, 500, kNextDay, 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DayEndChart chart(c.history);
        const int32_t before = chart.Bars();
        for (const Step& step : c.steps) {
            chart.Feed(step.tick);
            const int32_t newest = chart.Newest();
            EXPECT_EQ(chart.TimeAt(newest), step.time) << "tick " << step.tick.time;
            EXPECT_EQ(chart.DateAt(newest), step.date) << "tick " << step.tick.time;
            EXPECT_EQ(chart.Bars() - before, step.opened) << "tick " << step.tick.time;
            EXPECT_EQ(chart.Axis().GetDayChanged(), step.dayChanged) << "tick " << step.tick.time;
        }
        // The bars stay in time order, one term apart: no bar twice, none missing.
        const auto end = [&](int32_t at) {
            return (chart.DateAt(at) - kDay) * 86400 +
                   CTimeDataCell::ConvertSecUnit(chart.TimeAt(at));
        };
        for (int32_t p = chart.Newest(); p + 1 < chart.Axis().GetDataCnt(); ++p) {
            const int32_t gap = end(p) - end(p + 1);
            EXPECT_TRUE(chart.TimeAt(p + 1) == c.gapAt ? gap > DayEndChart::kTerm
                                                       : gap == DayEndChart::kTerm)
                << "bars at " << chart.TimeAt(p + 1) << " and " << chart.TimeAt(p);
        }
    }
}

// Every reader of the time of the day's last bar shows it as the end of its own day (12/17
// 24:00), never as midnight of that day or as a bar of the next; the axis writes no time under it
// (midnight is never labelled) and writes the new day's date under the next day's first bar.
TEST(DayEndBarTest, ReadersShowTheDaysLastBarAsTheEndOfItsDay) {
    // Bars wide enough for a label under each.
    DayEndChart chart({235000, 234500, 234000, 233500, 233000, 232500}, {1200, 600}, 6);
    for (const DayTick& tick : kEvening) {
        chart.Feed(tick);
    }
    const int32_t nextFirst = chart.Newest(1);  // 000500 on the next day
    const int32_t dayEnd = chart.Newest(2);     // 240000
    const int32_t dayBefore = chart.Newest(3);  // 235500
    ASSERT_EQ(chart.TimeAt(nextFirst), 500);
    ASSERT_EQ(chart.TimeAt(dayEnd), 240000);
    ASSERT_EQ(chart.TimeAt(dayBefore), 235500);
    CTimeDataCell& axis = chart.canvas.MainTimeDataCell();

    // The axis labels.
    {
        platform::ui::FixedPitchMeasurer measurer{6, 12};
        platform::ui::RecordingContext dc{platform::ui::Rect{0, 0, 1200, 18}, measurer};
        std::vector<uint32_t> grid;
        axis.DrawTime({60, 500, 700, 518}, nullptr, &dc, nullptr, 0, 0x808080, 0xFFFFFF, grid,
                      nullptr);
        std::vector<std::string> labels;
        int32_t dateLeft = -1;
        for (const platform::ui::TextCall& call : dc.callsOf<platform::ui::TextCall>()) {
            labels.push_back(call.text);
            if (call.text == "12/18") {
                dateLeft = call.rect.left;
            }
        }
        for (const std::string& label : labels) {
            EXPECT_TRUE(label != "24:00" && label != "0:00" && label != " 0:00") << label;
        }
        const CProperties& options = *axis.GetProperties();
        const int32_t x =
            options.GetIndexWidth(1) +
            chartpx::ToPixel(static_cast<float>(chart.IndexOf(nextFirst) - axis.GetDispStart()) *
                             axis.GetXScale());
        EXPECT_EQ(dateLeft, x - 15) << "the date of 12/18 stands under its first bar";
    }

    // The data list, from the next day's first bar on: its date column and time column.
    {
        CSearchWndModel list;
        axis.GetSearchDataList(&list.Rows());
        list.MakeColumns();
        list.ShowBars(nextFirst, 0);
        const auto& table = list.Table();
        ASSERT_GE(table.size(), 3u);
        EXPECT_EQ(table[1][1], "24:00:00");
        EXPECT_EQ(table[1][0], table[2][0]);  // the date of 23:55, the same day
        EXPECT_NE(table[1][0], table[0][0]);
    }

    // The cross's time tip over every bar of the price pane.
    {
        std::string dayEndTip;
        std::string dayBeforeTip;
        for (int32_t x = 0; x < 1200; ++x) {
            CCanvasBase::CrossTips tips;
            chart.canvas.MakeCrossTips({x, 200}, 1, &tips);
            EXPECT_EQ(tips.time.find("00:00:00"), std::string::npos) << tips.time;
            if (tips.time.size() > 9 && tips.time.ends_with(" 24:00:00")) {
                dayEndTip = tips.time;
            } else if (tips.time.ends_with(" 23:55:00")) {
                dayBeforeTip = tips.time;
            }
        }
        ASSERT_FALSE(dayEndTip.empty());
        ASSERT_FALSE(dayBeforeTip.empty());
        EXPECT_EQ(dayEndTip.substr(0, dayEndTip.size() - 8),
                  dayBeforeTip.substr(0, dayBeforeTip.size() - 8));
    }

    // The spreadsheet export: row 1 is the newest bar.
    {
        CSearchDataList columns;
        ChartExportFormat format;
        chart.canvas.GetExportColumns(&columns, &format);
        const std::vector<ChartExportCell> cells =
            BuildChartExportCells(columns, axis.GetFeedBlankCnt(), format);
        const auto cell = [&](int32_t position, uint16_t column) {
            const auto row = static_cast<uint32_t>(position - axis.GetFeedBlankCnt() + 1);
            for (const ChartExportCell& c : cells) {
                if (c.row == row && c.column == column) {
                    return c.text;
                }
            }
            return std::string("(none)");
        };
        EXPECT_EQ(cell(dayEnd, 1), "24:00:00");
        EXPECT_EQ(cell(dayEnd, 0), cell(dayBefore, 0));
        EXPECT_NE(cell(dayEnd, 0), cell(nextFirst, 0));
    }

    // The bar a position mark goes on: a bar holds the moments after the bar before it up to
    // its own end.
    {
        struct Moment {
            int32_t date;
            int32_t time;
            int32_t position;  // -1: on no bar
        };
        const std::vector<Moment> moments = {
            {kDay, 235730, dayEnd},     {kDay, 235501, dayEnd},          {kNextDay, 0, dayEnd},
            {kDay, 235500, dayBefore},  {kDay, 235001, dayBefore},       {kNextDay, 1, nextFirst},
            {kNextDay, 500, nextFirst}, {kNextDay, 501, chart.Newest()}, {kNextDay, 1001, -1},
            {kDay, 230000, -1},
        };
        for (const Moment& m : moments) {
            EXPECT_EQ(axis.GetIndexByTime(m.date, m.time),
                      m.position < 0 ? -1 : chart.IndexOf(m.position))
                << m.date << " " << m.time;
        }
    }

    // A drawing tool's point on the day's last bar: kept over a rebuild by its date and time,
    // and saved in a trend file as a 14-digit stamp.
    {
        int32_t date = 0;
        int32_t time = 0;
        int32_t offset = 0;
        TransIndexToDate(axis, chart.IndexOf(dayEnd), date, time, offset);
        EXPECT_EQ(date, kDay);
        EXPECT_EQ(time, 240000);
        int32_t index = -1;
        EXPECT_EQ(TransDateToIndex(axis, date, time, offset, index), 0);
        EXPECT_EQ(index, chart.IndexOf(dayEnd));
        CTrendInfo tool;
        tool.kind = 1;
        tool.dateTime[0] = "20261217240000";
        tool.dateTime[1] = "20261218000500";
        EXPECT_EQ(GetIndexFromTimeData(0, &tool, nullptr, axis.GetDateData(), axis.GetTimeData(),
                                       axis.GetDataCnt(), 1),
                  chart.IndexOf(dayEnd));
        EXPECT_EQ(GetIndexFromTimeData(1, &tool, nullptr, axis.GetDateData(), axis.GetTimeData(),
                                       axis.GetDataCnt(), 1),
                  chart.IndexOf(nextFirst));
    }
}

}  // namespace day_end_bar_test
