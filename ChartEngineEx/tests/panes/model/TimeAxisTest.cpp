// The time axis's labels in its five schemes, the grid it hands back, and the conversions
// between dates and bar indexes. Labels are measured with a fixed-pitch measurer (6 pixels a
// character), so collisions are exact.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChartEngineEx/panes/TimeAxisDrawer.h"
#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/series/CTimeDataCell.h"
#include "platform/ui/RecordingContext.h"

using platform::ui::FixedPitchMeasurer;
using platform::ui::LineCall;
using platform::ui::RecordingContext;
using platform::ui::Rect;
using platform::ui::TextCall;

namespace {

// An axis of bars given oldest first, shown whole at `spacing` pixels a bar under a
// 1200-pixel time strip; the left scale is 10 wide, so labels start at x = 10.
struct Axis {
    CProperties options;
    CTimeDataCell axis;
    FixedPitchMeasurer measurer{6, 12};
    RecordingContext dc{Rect{0, 0, 1400, 18}, measurer};
    std::vector<uint32_t> grid;

    Axis(int32_t kind, const std::vector<int32_t>& oldestFirst, float spacing,
         const std::vector<int32_t>& datesOldestFirst = {}) {
        const int32_t n = static_cast<int32_t>(oldestFirst.size());
        std::vector<int32_t> values(oldestFirst.rbegin(), oldestFirst.rend());
        axis.AddData(values.data(), n, 1, n);
        if (!datesOldestFirst.empty()) {
            std::vector<int32_t> dates(datesOldestFirst.rbegin(), datesOldestFirst.rend());
            axis.AddDateData(dates.data(), n, 1, n);
            axis.SetDateDataUse(1);
        }
        axis.SetTimeKind(kind);
        axis.SetPropPoint(&options);
        axis.CreateTime();
        axis.SetXScale(spacing, 0, n);
    }
    void Draw() {
        axis.DrawTime({16, 300, 1216, 318}, nullptr, &dc, nullptr, 0x000000, 0x808080, 0xFFFFFF,
                      grid, nullptr);
    }
    std::vector<std::string> Labels() const {
        std::vector<std::string> out;
        for (const TextCall& call : dc.callsOf<TextCall>()) {
            out.push_back(call.text);
        }
        return out;
    }
    int32_t X(int32_t bar, float spacing) const {
        return 10 + static_cast<int32_t>(static_cast<float>(bar) * spacing);
    }
};

std::vector<int32_t> Days(int32_t fromYear, int32_t fromMonth, int32_t months) {
    std::vector<int32_t> out;
    int32_t y = fromYear;
    int32_t m = fromMonth;
    for (int32_t i = 0; i < months; ++i) {
        for (int32_t d = 1; d <= 28; d += 3) {
            out.push_back(y * 10000 + m * 100 + d);
        }
        if (++m == 13) {
            m = 1;
            ++y;
        }
    }
    return out;
}

TEST(TimeAxisDrawerTest, MakeTimeDrawerGivesTheLabelDrawer) {
    EXPECT_NE(dynamic_cast<TimeAxisDrawer*>(MakeTimeDrawer().get()), nullptr);
}

TEST(TimeAxisDrawerTest, DailyAxisAcrossNewYear) {
    Axis a(CTimeDataCell::kDaily, Days(2023, 11, 4), 8.0f);  // ten bars a month
    a.Draw();
    EXPECT_EQ(a.Labels(), (std::vector<std::string>{"23/11", "12", "24/01", "2"}));
    const auto texts = a.dc.callsOf<TextCall>();
    EXPECT_EQ(texts[1].rect.left, a.X(10, 8.0f) + 2);
}

TEST(TimeAxisDrawerTest, MonthlyAxisWritesTwoDigitMonths) {
    Axis a(CTimeDataCell::kMonthly, {202311, 202312, 202401, 202402, 202403}, 60.0f);
    a.Draw();
    EXPECT_EQ(a.Labels(), (std::vector<std::string>{"23/11", "12", "24/01", "02"}));
}

TEST(TimeAxisDrawerTest, GridThinningOverThirteenMonthStarts) {
    for (const int32_t thinning : {0, 1}) {
        Axis a(CTimeDataCell::kDaily, Days(2024, 1, 13), 8.0f);
        a.options.m_nIndicatorStyle[1] = thinning;
        a.Draw();
        std::vector<uint32_t> expected;
        for (int32_t month = 0; month < 13; ++month) {
            if (thinning != 0 || month % 3 == 0) {
                expected.push_back(static_cast<uint32_t>(a.X(month * 10, 8.0f)));
            }
        }
        EXPECT_EQ(a.grid, expected) << "thinning " << thinning;
    }
}

TEST(TimeAxisDrawerTest, MinuteAxisNeverLabelsMidnightOrMarketClose) {
    // 23:50 to 00:10 with a market-close slot at 23:59's place.
    std::vector<int32_t> times;
    for (int32_t m = 50; m < 60; ++m) {
        times.push_back(230000 + m * 100);
    }
    times[9] = 199900;
    for (int32_t m = 0; m <= 10; ++m) {
        times.push_back(m * 100);
    }
    Axis a(CTimeDataCell::kIntraday, times, 8.0f);  // slot 35 px: q 4, every 5 minutes
    a.Draw();
    for (const std::string& label : a.Labels()) {
        EXPECT_NE(label, "0:00");
        EXPECT_EQ(label.find("199"), std::string::npos);
    }
    // 23:50 starts at the axis's edge, so 23:55 would run into it.
    EXPECT_EQ(a.Labels(), (std::vector<std::string>{"23:50", "0:05"}));
}

// 4-pixel bars and a 35-pixel slot ("00:00" and 5): every 10 minutes; the hour change after a
// gap is labelled off the interval, and a label that would run into the last one is dropped
// (9:10 into 9:00, which starts at the axis's left edge instead of under the left scale).
TEST(TimeAxisDrawerTest, MinuteIntervalAndHourChange) {
    std::vector<int32_t> times;
    for (int32_t m = 0; m < 50; ++m) {
        times.push_back(90000 + m * 100);
    }
    for (int32_t m = 7; m <= 40; ++m) {
        times.push_back(100000 + m * 100);
    }
    Axis a(CTimeDataCell::kIntraday, times, 4.0f);
    a.Draw();
    EXPECT_EQ(a.Labels(), (std::vector<std::string>{"9:00", "9:20", "9:30", "9:40", "10:07",
                                                    "10:20", "10:30"}));
}

// No two labels of a scheme overlap (a 6-pixel-a-character measure makes the test exact), and
// none starts left of the axis.
TEST(TimeAxisDrawerTest, LabelsNeverOverlap) {
    std::vector<int32_t> minutes;
    for (int32_t m = 0; m < 300; ++m) {
        minutes.push_back(90000 + (m / 60) * 10000 + (m % 60) * 100);
    }
    std::vector<int32_t> numbers;
    for (int32_t i = 1; i <= 300; ++i) {
        numbers.push_back(i * 7);
    }
    struct Case {
        int32_t kind;
        std::vector<int32_t> values;
        float spacing;
        std::vector<int32_t> dates = {};
    };
    const Case cases[] = {
        {CTimeDataCell::kTick, minutes, 3.0f},
        {CTimeDataCell::kIntraday, minutes, 2.0f},
        {CTimeDataCell::kIntraday, minutes, 2.0f, std::vector<int32_t>(minutes.size(), 20240105)},
        {CTimeDataCell::kDaily, Days(2023, 1, 30), 1.5f},
        {CTimeDataCell::kMonthly, {202301, 202302, 202303, 202304, 202305}, 9.0f},
        {5, numbers, 3.0f}};
    for (const Case& c : cases) {
        Axis a(c.kind, c.values, c.spacing, c.dates);
        a.axis.SetMaxValLength("0000");  // the number sample the chart window sets
        a.Draw();
        const auto texts = a.dc.callsOf<TextCall>();
        ASSERT_FALSE(texts.empty()) << c.kind;
        // The first label starts inside the axis: one centred on the first bar lost its left
        // part under the left scale ("2:31" for 22:31).
        EXPECT_GE(texts[0].rect.left, 10) << "kind " << c.kind << ": " << texts[0].text;
        for (size_t i = 1; i < texts.size(); ++i) {
            const int32_t previousEnd =
                texts[i - 1].rect.left + a.dc.textExtent(texts[i - 1].text).cx;
            EXPECT_GT(texts[i].rect.left, previousEnd - 1)
                << "kind " << c.kind << ": " << texts[i - 1].text << " / " << texts[i].text;
        }
    }
}

TEST(TimeAxisDrawerTest, YearStartTakesThePlaceOfAMonthJustBeforeIt) {
    std::vector<int32_t> days;
    for (int32_t d = 1; d <= 28; d += 3) {
        days.push_back(20231100 + d);
    }
    days.push_back(20231230);  // December starts two bars before the year
    days.push_back(20231231);
    days.push_back(20240102);
    days.push_back(20240103);
    days.push_back(20240104);
    Axis a(CTimeDataCell::kDaily, days, 8.0f);
    a.Draw();
    EXPECT_EQ(a.Labels(), (std::vector<std::string>{"23/11", "24/01"}));
}

TEST(TimeAxisDrawerTest, DatedMinutesGiveWayToTheDateLabel) {
    std::vector<int32_t> times;
    std::vector<int32_t> dates;
    for (int32_t m = 40; m < 60; ++m) {
        times.push_back(230000 + m * 100);
        dates.push_back(20240105);
    }
    for (int32_t m = 0; m < 20; ++m) {
        times.push_back(m * 100);
        dates.push_back(20240106);
    }
    times.push_back(10000);
    dates.push_back(20240106);
    Axis a(CTimeDataCell::kIntraday, times, 6.0f, dates);
    a.Draw();
    const auto labels = a.Labels();
    ASSERT_FALSE(labels.empty());
    EXPECT_NE(std::find(labels.begin(), labels.end(), "1/6"), labels.end());
    for (const std::string& label : labels) {
        EXPECT_EQ(label.find(" 0:"), std::string::npos) << label;
    }
    for (const TextCall& call : a.dc.callsOf<TextCall>()) {
        if (call.text == "1/6") {
            EXPECT_EQ(call.font.weight, platform::ui::kWeightBold);
        }
    }
}

TEST(TimeAxisDrawerTest, TickAxisSkipsMidnightAndRepeats) {
    std::vector<int32_t> ticks = {235958, 235959, 235959, 0, 1, 2, 100, 101, 200};
    Axis a(CTimeDataCell::kTick, ticks, 20.0f);
    a.Draw();
    for (const std::string& label : a.Labels()) {
        EXPECT_NE(label, "00:00");
    }
    EXPECT_EQ(a.Labels().front(), "23:59");
}

TEST(TimeAxisDrawerTest, NumberedAxisStopsAtTheRightEdge) {
    std::vector<int32_t> numbers;
    for (int32_t i = 1; i <= 200; ++i) {
        numbers.push_back(i);
    }
    Axis a(5, numbers, 10.0f);
    a.axis.SetMaxValLength("000");
    a.axis.SetIndexAddString("P");
    a.Draw();
    const auto labels = a.Labels();
    ASSERT_GE(labels.size(), 2u);
    EXPECT_EQ(labels[0], "1P");
    for (const TextCall& call : a.dc.callsOf<TextCall>()) {
        EXPECT_LE(call.rect.right, 1210);
    }
}

TEST(TimeAxisDrawerTest, DrawingStateIsRestored) {
    Axis a(CTimeDataCell::kDaily, Days(2024, 1, 2), 8.0f);
    const auto font = a.dc.font();
    const auto pen = a.dc.pen();
    a.Draw();
    EXPECT_EQ(a.dc.font(), font);
    EXPECT_EQ(a.dc.pen(), pen);
    EXPECT_EQ(a.dc.textColor(), 0u);
}

// Date to bar index and back over a daily axis of 10 bars with 2 blanks after the newest.
struct IndexAxis {
    CTimeDataCell axis;
    IndexAxis() {
        std::vector<int32_t> values = {99999999, 99999999};
        for (int32_t d = 20; d >= 13; --d) {
            values.push_back(20240100 + d);
        }
        axis.AddData(values.data() + 2, 8, 1, 10);
        axis.SetTimeKind(CTimeDataCell::kDaily);
    }
};

TEST(TimeAxisIndexTest, DateToIndexAndBack) {
    IndexAxis a;
    int32_t index = -5;
    EXPECT_EQ(TransDateToIndex(a.axis, 20240115, 0, 0, index), 0);
    EXPECT_EQ(index, 2);  // the third oldest bar
    EXPECT_EQ(TransDateToIndex(a.axis, 20240121, 0, 0, index), 1);
    EXPECT_EQ(TransDateToIndex(a.axis, 20240110, 0, 0, index), -1);
    index = -5;
    EXPECT_EQ(TransDateToIndex(a.axis, 99999999, 0, 0, index), -1);
    EXPECT_EQ(index, -5);

    int32_t date = 0;
    int32_t time = -1;
    int32_t offset = -1;
    TransIndexToDate(a.axis, 2, date, time, offset);
    EXPECT_EQ(date, 20240115);
    EXPECT_EQ(time, 0);
    EXPECT_EQ(offset, 0);
    TransIndexToDate(a.axis, 9, date, time, offset);  // two bars right of the newest
    EXPECT_EQ(date, 20240120);
    EXPECT_EQ(offset, -2);

    CTimeDataCell ticks;
    ticks.SetTimeKind(CTimeDataCell::kTick);
    index = 7;
    EXPECT_EQ(TransDateToIndex(ticks, 20240115, 0, 0, index), 0);
    EXPECT_EQ(index, 7);
}

TEST(TimeAxisIndexTest, MinuteDateToIndex) {
    CTimeDataCell axis;
    const int32_t times[] = {100200, 100100, 100000};
    axis.AddData(times, 3, 1, 3);
    const int32_t dates[] = {20240105, 20240105, 20240105};
    axis.AddDateData(dates, 3, 1, 3);
    axis.SetDateDataUse(1);
    axis.SetTimeKind(CTimeDataCell::kIntraday);
    int32_t index = -1;
    EXPECT_EQ(TransDateToIndex(axis, 20240105, 100100, 0, index), 0);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(TransDateToIndex(axis, 20240105, 100300, 0, index), 1);
    EXPECT_EQ(TransDateToIndex(axis, 20240105, 100130, 0, index), -1);
    // The bars carry their start: 10:01:30 is in the 10:01 bar.
    EXPECT_EQ(FindTimeDataIndexNew(&axis, 100130, 20240105), 1);
    EXPECT_EQ(FindTimeDataIndexNew(nullptr, 100130, 20240105), -1);
}

}  // namespace
