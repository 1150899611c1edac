// The texts of the data window and the table of the data list, from records as the time axis
// and the series hand them over.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ChartEngineEx/panes/SearchWndModel.h"

namespace {

// Checks how CSearchWndModel turns records into text, both as label and value items and as a table
// of bars. SearchRow builds one record, which a test moves into Rows(). ShowRows then yields
// Items(), while MakeColumns followed by ShowBars yields Columns() and Table(). ListModel prepares
// the second path by filling the rows and making the columns in its constructor, so its tests can
// call ShowBars at once. The record's unit has two uses here: a count of bars beyond the last for
// a time row, a divisor for a price row.
std::unique_ptr<CSearchData> SearchRow(const std::string& label, int32_t value, int32_t kind = 2,
                                       int32_t unit = 0) {
    auto row = std::make_unique<CSearchData>();
    row->label = label;
    row->value = value;
    row->timeKind = kind;
    row->unit = unit;
    return row;
}

TEST(SearchWndModelTest, TimeRowsOfTheDataWindow) {
    struct Case {
        int32_t kind;
        int32_t value;
        // Passed as the row's unit; 3 with kind 3 comes out as the suffix "+3".
        int32_t beyond;
        const char* label;
        const char* text;
    };
    const std::vector<Case> cases = {
        {0, 93015, 0, "時間", "09:30:15"},
        {1, 93015, 0, "時間", "09:30:15"},
        {1, 1231093000, 0, "日付(時間)", "12/31 09:30:00"},
        {2, 20261231, 0, "日付", "26/12/31"},
        {3, 20261231, 3, "日付", "26/12/31+3"},
        {4, 20261231, 0, "日付", "26/12月"},
        // Market-close slots: 199900 and 999900 (not 200000, a time of day).
        {0, 199900, 0, "時間", "MarketClose"},
        {1, 999900, 0, "時間", "MarketClose"},
        {1, 1231199900, 0, "日付(時間)", "12/31 MarketClose"},
        {0, 200000, 0, "時間", "20:00:00"},
    };
    for (const Case& c : cases) {
        CSearchWndModel model;
        // Each row goes in labelled 日付, so the other expected labels must come from the kind and
        // the size of the value: with kind 1, 93015 is a time alone, while 1231093000 splits into
        // 12/31 and 09:30:00.
        model.Rows().push_back(SearchRow("日付", c.value, c.kind, c.beyond));
        model.ShowRows();
        SCOPED_TRACE(c.value);
        ASSERT_EQ(model.Items().size(), 1u);
        EXPECT_EQ(model.Items()[0].label, c.label);
        EXPECT_EQ(model.Items()[0].value, c.text);
    }
}

TEST(SearchWndModelTest, SeriesRowsAndEmptyLabels) {
    CSearchWndModel model;
    auto close = SearchRow("終値", 15012345);
    // 15012345 / 100000 is 150.12345, which three decimals show as 150.123.
    close->unit = 100000;
    close->decimals = 3;
    model.Rows().push_back(std::move(close));
    model.Rows().push_back(SearchRow("", 5));  // no item
    // Three values that mean no data. Unlike the row with an empty label, these rows keep their
    // items and only the text is empty, so five rows give four items.
    for (const int32_t none : {99999999, 2147483647, -2147483647 - 1}) {
        model.Rows().push_back(SearchRow("高値", none));
    }
    model.ShowRows();
    ASSERT_EQ(model.Items().size(), 4u);
    EXPECT_EQ(model.Items()[0].label, "終値");
    EXPECT_EQ(model.Items()[0].value, "150.123");
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(model.Items()[i].value, "");
    }
}

// A data list over 8 slots (2 blank ones first, newest first) with a price close column.
struct ListModel {
    // The three arrays run in parallel: one index is the same bar in each. The rows keep pointers
    // into them, so they must not be resized once the constructor has run.
    std::vector<int32_t> dates = {99999999, 99999999, 20261231, 20261230,
                                  20261229, 20261228, 20261227, 20261226};
    std::vector<int32_t> times = {99999999, 99999999, 93000, 92900, 92800, 92700, 92600, 92500};
    std::vector<int32_t> close = {99999999, 99999999, 150100, 150200,
                                  150300,   150400,   150500, 150600};
    CSearchWndModel model;

    explicit ListModel(bool minuteWithDates) {
        auto first = SearchRow("日付", 0, minuteWithDates ? 1 : 2, minuteWithDates ? 1 : 0);
        first->values = dates.data();
        first->valueCount = 8;
        model.Rows().push_back(std::move(first));
        if (minuteWithDates) {
            auto time = SearchRow("時間", 0, 1, 1);
            time->values = times.data();
            time->valueCount = 8;
            model.Rows().push_back(std::move(time));
        }
        auto column = SearchRow("終値", 0);
        column->values = close.data();
        column->valueCount = 8;
        column->unit = 1000;
        column->decimals = 3;
        // The columns are made from the rows, so the last row has to be in place before
        // MakeColumns.
        model.Rows().push_back(std::move(column));
        model.MakeColumns();
    }
};

TEST(SearchWndModelTest, DailyAndMinuteColumns) {
    ListModel daily(false);
    ASSERT_EQ(daily.model.Columns().size(), 2u);
    EXPECT_EQ(daily.model.Columns()[0].title, "日付");
    EXPECT_EQ(daily.model.Columns()[0].width, 70);
    EXPECT_EQ(daily.model.Columns()[1].width, 65);
    // No bar is shown yet: five rows starting at -5 would end at -1, just short of slot 0.
    EXPECT_EQ(daily.model.m_nCurIndex, -5);

    ListModel minute(true);
    ASSERT_EQ(minute.model.Columns().size(), 3u);
    EXPECT_EQ(minute.model.Columns()[0].title, "日付");
    EXPECT_EQ(minute.model.Columns()[1].title, "時間");
    // Slot 2 holds the newest bar, after the two blanks; its close 150100 / 1000 reads 150.100.
    ASSERT_TRUE(minute.model.ShowBars(2, 2));
    ASSERT_FALSE(minute.model.Table().empty());
    const std::vector<std::string> row = minute.model.Table()[0];
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(row[0], "26/12/31");
    EXPECT_EQ(row[1], "09:30:00");
    EXPECT_EQ(row[2], "150.100");
}

TEST(SearchWndModelTest, FiveRowsRefilledOnlyOutsideThem) {
    ListModel list(false);
    ASSERT_TRUE(list.model.ShowBars(2, 2));
    EXPECT_EQ(list.model.Table().size(), 5u);
    EXPECT_EQ(list.model.TablePositions().front(), 2);
    EXPECT_EQ(list.model.Table()[0][0], "26/12/31");
    // The fill count is kept because the return value alone would not show a refill that went
    // unreported.
    const int32_t fills = list.model.m_nFills;
    // Positions 2 to 6 are shown: moving over them refills nothing.
    for (int32_t s = 2; s <= 6; ++s) {
        EXPECT_FALSE(list.model.ShowBars(s, 2)) << s;
    }
    EXPECT_EQ(list.model.m_nFills, fills);
    // One bar further refills from there; near the oldest bar fewer rows remain (8 - 7).
    EXPECT_TRUE(list.model.ShowBars(7, 2));
    EXPECT_EQ(list.model.Table().size(), 1u);
    // Positions before the first shown one (the blank future slots) are not listed.
    EXPECT_TRUE(list.model.ShowBars(0, 2));
    // Five rows from 0 would cover slots 0 to 4; dropping 0 and 1 leaves 2, 3 and 4.
    EXPECT_EQ(list.model.Table().size(), 3u);
    EXPECT_EQ(list.model.TablePositions().front(), 2);
}

}  // namespace
