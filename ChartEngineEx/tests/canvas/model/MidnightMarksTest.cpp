// Marks placed by time on a five-minute chart that spans midnight, in bar-end mode and with bars
// that carry their start: news marks, signal marks and the bar a position is put on. Ticks and
// marks are fed as the chart screen feeds them: the date to the main time axis, then the time.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ChartEngineEx/series/CDataCell.h"
#include "canvas/model/DayEndChart.h"

namespace midnight_marks_test {

using canvas_test::DayEndChart;
using canvas_test::DayTick;
using Bar = std::pair<int32_t, int32_t>;  // date, time
constexpr int32_t kDay = DayEndChart::kDay;
constexpr int32_t kNextDay = DayEndChart::kNextDay;
constexpr int32_t kNone = CDataCell::kEmptySlot;

const std::vector<DayTick> kBeforeMidnight = {{kDay, 235210}, {kDay, 235501}, {kDay, 235959}};
const std::vector<DayTick> kAcrossMidnight = {{kDay, 235210}, {kDay, 235501}, {kDay, 235959},
                                              {kNextDay, 0},  {kNextDay, 1},  {kNextDay, 430},
                                              {kNextDay, 501}};

// The bars (date and time) whose slot holds a value other than `blank`; the slots are cleared.
std::vector<Bar> TakeMarked(DayEndChart& chart, int32_t* values, int32_t blank) {
    std::vector<Bar> marked;
    for (int32_t slot = 0; slot < chart.Axis().GetDataCnt(); ++slot) {
        if (values[slot] != blank) {
            marked.emplace_back(chart.DateAt(slot), chart.TimeAt(slot));
            values[slot] = blank;
        }
    }
    return marked;
}

TEST(MidnightMarksTest, MarksFindTheBarOfTheirOwnDay) {
    struct Mark {
        int32_t date;  // the date given to the axis before the mark; 0: none given
        int32_t time;
        std::vector<Bar> bar;  // the bar that holds it, or none
    };
    struct Case {
        const char* name;
        int32_t realMode;
        std::vector<int32_t> history;  // bar times on kDay, newest first
        std::vector<DayTick> ticks;
        std::vector<Mark> marks;
    };
    const std::vector<Case> cases = {
        {"bar ends, the day's last bar open",
         1,
         {235000, 234500, 234000},
         kBeforeMidnight,
         {{kDay, 235700, {{kDay, 240000}}},
          {kNextDay, 0, {{kDay, 240000}}},
          {kDay, 234200, {{kDay, 234500}}},
          {kNextDay, 100, {}}}},
        {"bar ends, the next day begun",
         1,
         {235000, 234500, 234000},
         kAcrossMidnight,
         {{kDay, 235700, {{kDay, 240000}}},
          {kNextDay, 0, {{kDay, 240000}}},
          {kNextDay, 300, {{kNextDay, 500}}},
          {kNextDay, 800, {{kNextDay, 1000}}},
          {kDay, 234200, {{kDay, 234500}}},
          {kNextDay, 1200, {}},
          {kDay, 233000, {}}}},
        {"bar starts, the day's last bar open",
         0,
         {234500, 234000, 233500},
         kBeforeMidnight,
         {{kDay, 235700, {{kDay, 235500}}}, {kDay, 234200, {{kDay, 234000}}}, {kNextDay, 0, {}}}},
        {"bar starts, the next day begun",
         0,
         {234500, 234000, 233500},
         kAcrossMidnight,
         {{kDay, 235700, {{kDay, 235500}}},
          {kNextDay, 0, {{kNextDay, 0}}},
          {kNextDay, 300, {{kNextDay, 0}}},
          {kNextDay, 800, {{kNextDay, 500}}},
          {kDay, 234200, {{kDay, 234000}}},
          {kNextDay, 1200, {}},
          {kDay, 233000, {}}}},
        // Without a date from the feed a time is one of the newest bar's day.
        {"bar ends, history only",
         1,
         {240000, 235500, 235000},
         {},
         {{0, 235700, {{kDay, 240000}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DayEndChart chart(c.history, {800, 600}, 20, c.realMode);
        // A signal series on the price bars: 0 where a bar has no signal.
        const std::vector<int32_t> none(c.history.size(), 0);
        const int32_t signal =
            chart.canvas.AddData(none.data(), static_cast<int32_t>(none.size()), 0, chart.timeId,
                                 CDataCell::kSignal, 1, "", 0, 0, 0, 0, "", 0);
        ASSERT_GE(signal, 0);
        for (const DayTick& tick : c.ticks) {
            chart.Feed(tick);
        }
        // The price series' own axis dates its new bars as the main axis does.
        const CTimeDataCell* own = chart.canvas.GetDataCell(chart.price)->GetTimeDataCell();
        for (int32_t slot = chart.Newest(); slot < chart.Axis().GetDataCnt(); ++slot) {
            EXPECT_EQ(own->GetDateData()[slot], chart.DateAt(slot)) << chart.TimeAt(slot);
        }
        int32_t* signals = chart.canvas.GetDataCell(signal)->GetData()[0];
        for (int32_t slot = 0; slot < chart.Axis().GetDataCnt(); ++slot) {
            signals[slot] = 0;
        }
        int32_t* news = chart.canvas.GetDataCell(chart.price)->GetNewsData()[0];
        for (const Mark& m : c.marks) {
            SCOPED_TRACE(testing::Message() << m.date << " " << m.time);
            if (m.date != 0) {
                chart.canvas.MainTimeDataCell().SetMinTodayBase(m.date);
            }
            chart.canvas.AddNewsDataPoint(chart.price, m.time, 1, kNone, kNone, kNone);
            EXPECT_EQ(TakeMarked(chart, news, kNone), m.bar);
            EXPECT_EQ(chart.canvas.SetSignalCell(m.time, 1), m.bar.empty() ? 0 : 1);
            EXPECT_EQ(TakeMarked(chart, signals, 0), m.bar);
            if (m.date != 0) {
                // A position at that moment goes on the same bar.
                int32_t index = -1;
                for (int32_t slot = chart.Newest(); slot < chart.Axis().GetDataCnt(); ++slot) {
                    if (!m.bar.empty() && Bar{chart.DateAt(slot), chart.TimeAt(slot)} == m.bar[0]) {
                        index = chart.IndexOf(slot);
                    }
                }
                EXPECT_EQ(chart.Axis().GetIndexByTime(m.date, m.time), index);
            }
        }
    }
}

}  // namespace midnight_marks_test
