// The saved trend-line manager's rules: which keys list, the period and code texts, the shared
// sort direction and the pending deletions.
#include "ChartEngineEx/dialogs/TrendHandleModel.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace trend_handle_model_test {

using namespace trendhandle;

// Fills the array with real, separately owned cells. Their contents don't matter to these tests,
// which look at how many there are.
std::unique_ptr<CTrendCellArray> Cells(size_t n) {
    auto cells = std::make_unique<CTrendCellArray>();
    for (size_t i = 0; i < n; ++i)
        cells->push_back(std::make_unique<CTrendInfoCell>());
    return cells;
}

// A key is a code padded to nine characters followed by the period and the interval, so "USD/JPY
// 01005" reads as code "USD/JPY  ", period 1 and interval 5. Keys too short to hold all of that
// are skipped, and so are entries without any cells.
TEST(TrendHandleModelTest, ShortKeysAndEmptyArraysGiveNoRow) {
    CTrendMap map;
    map["USD/JPY  01005"] = Cells(2);   // 14 characters: listed
    map["USD/JPY  0100"] = Cells(3);    // 13 characters
    map["EUR/USD  02000"] = Cells(0);   // empty array
    map["GBP/JPY  02000"] = nullptr;    // no array
    map["AUD/JPY  04000x"] = Cells(1);  // longer keys list
    const std::vector<TrendHandleRow> rows = TrendHandleRows(map);
    ASSERT_EQ(rows.size(), 2u);
    // Rows come out in key order, not in the order of insertion, so AUD/JPY is first although it
    // was added last.
    EXPECT_EQ(rows[0].key, "AUD/JPY  04000x");
    EXPECT_EQ(rows[0].periodIndex, 4);
    EXPECT_EQ(rows[0].countText, "1");
    EXPECT_EQ(rows[1].key, "USD/JPY  01005");
    // The row keeps the padding of the code; trimming is left to TrendCodeText.
    EXPECT_EQ(rows[1].code, "USD/JPY  ");
    EXPECT_EQ(rows[1].periodIndex, 1);
    EXPECT_EQ(rows[1].interval, 5);
    EXPECT_EQ(rows[1].countText, "2");
    EXPECT_EQ(rows[1].name, "");  // no name library
}

TEST(TrendHandleModelTest, PeriodTexts) {
    struct Case {
        int32_t period, interval, codeKind;
        const char* text;
    };
    // The interval counts for period 1 alone: period 3 with interval 7 is still "Week". Within
    // period 1, intervals 0 and 999 have texts of their own, and -1 depends on the code kind,
    // where kind 1 gives a special text and kind 0 prints the number as it is. Periods outside 0
    // to 4 give an empty text.
    const Case cases[] = {
        {0, 0, -1, "Tick"},       {1, 1, -1, "1Minite"}, {1, 0, -1, "30ﾃﾊ"},
        {1, 999, -1, "10ﾃﾊ"},     {1, -1, 1, "10ﾃﾊ"},    {1, -1, 0, "-1Minite"},
        {1, 5, -1, "5Minite"},    {2, 0, -1, "Day"},     {3, 7, -1, "Week"},
        {4, 0, -1, "Month"},      {5, 0, -1, ""},        {-1, 0, -1, ""},
        {1, 240, 2, "240Minite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TrendPeriodText(c.period, c.interval, c.codeKind), c.text);
    }
}

// Spaces go from both ends for the kinds tested. Kind 1 also loses its leading character, so
// "X1234567 " becomes "1234567".
TEST(TrendHandleModelTest, CodeTextIsTrimmedAndCodeKindOneDropsTheFirstCharacter) {
    EXPECT_EQ(TrendCodeText("USD/JPY  ", -1), "USD/JPY");
    EXPECT_EQ(TrendCodeText("X1234567 ", 1), "1234567");
    EXPECT_EQ(TrendCodeText("  7203   ", 0), "7203");
}

// Sorts row numbers instead of the rows themselves, so a test can state the expected order as a
// short list of indexes.
struct Sorted {
    std::vector<TrendHandleRow> rows;
    // The row numbers in the order the state sorts them.
    std::vector<int64_t> order(const TrendSortState& state) const {
        std::vector<int64_t> numbers;
        for (size_t i = 0; i < rows.size(); ++i)
            numbers.push_back(static_cast<int64_t>(i));
        // The sort is stable so that rows comparing equal keep their list order. The comparison
        // receives the row numbers as well as the rows, because column 0 sorts by number.
        std::stable_sort(numbers.begin(), numbers.end(), [&](int64_t a, int64_t b) {
            return CompareTrendRows(rows[static_cast<size_t>(a)], a, rows[static_cast<size_t>(b)],
                                    b, state) < 0;
        });
        return numbers;
    }
};

// The direction is shared by all columns and flips with each click, whichever column is clicked.
// The four clicks below therefore run ascending, descending, ascending, descending.
TEST(TrendHandleModelTest, OneSharedDirectionAndCountsSortedAsText) {
    Sorted s;
    const auto row = [](const char* code, const char* period, const char* count) {
        TrendHandleRow r;
        r.code = code;
        r.periodText = period;
        r.countText = count;
        return r;
    };
    s.rows = {row("USD/JPY  ", "Day", "9"), row("EUR/USD  ", "5Minite", "10"),
              row("GBP/JPY  ", "Week", "2")};
    // The sort state outlives a single test, so it is reset here to start from a known direction
    // and again at the end for whatever runs next.
    SharedTrendSort() = TrendSortState{};
    ClickTrendColumn(4);  // first click: ascending
    EXPECT_TRUE(SharedTrendSort().ascending);
    EXPECT_EQ(s.order(SharedTrendSort()), (std::vector<int64_t>{1, 2, 0}));  // "10" < "2" < "9"
    ClickTrendColumn(4);  // the same column again: reversed
    EXPECT_EQ(s.order(SharedTrendSort()), (std::vector<int64_t>{0, 2, 1}));
    ClickTrendColumn(1);  // after an even number of clicks another column starts ascending
    // By code the order is EUR, GBP, USD, which are rows 1, 2 and 0.
    EXPECT_EQ(s.order(SharedTrendSort()), (std::vector<int64_t>{1, 2, 0}));
    ClickTrendColumn(3);  // and after an odd number descending
    EXPECT_FALSE(SharedTrendSort().ascending);
    EXPECT_EQ(s.order(SharedTrendSort()), (std::vector<int64_t>{2, 0, 1}));  // Week, Day, 5Min
    // Row numbers run against the direction and never compare equal.
    EXPECT_EQ(s.order({true, 0}), (std::vector<int64_t>{2, 1, 0}));
    EXPECT_EQ(s.order({false, 0}), (std::vector<int64_t>{0, 1, 2}));
    // Even a row compared with itself does not give 0 in column 0.
    EXPECT_NE(CompareTrendRows(s.rows[0], 0, s.rows[0], 0, {true, 0}), 0);
    // A column number outside the list makes rows compare equal, so a stable sort leaves them
    // where they are.
    EXPECT_EQ(CompareTrendRows(s.rows[0], 0, s.rows[1], 1, {true, 7}), 0);
    SharedTrendSort() = TrendSortState{};
}

// The first four widths add up to 470 for each code kind, and the last column takes what is left
// after a further 20: 602 - 20 - 470 = 112. For a list of width 0 that would be negative, so it is
// held at 0.
TEST(TrendHandleModelTest, ColumnWidthsShareTheListByCodeKind) {
    EXPECT_EQ(TrendColumnWidths(602, -1), (std::vector<int32_t>{50, 140, 180, 100, 112}));
    EXPECT_EQ(TrendColumnWidths(602, 0), (std::vector<int32_t>{50, 120, 200, 100, 112}));
    EXPECT_EQ(TrendColumnWidths(602, 1), (std::vector<int32_t>{50, 70, 250, 100, 112}));
    EXPECT_EQ(TrendColumnWidths(0, -1).back(), 0);
}

// Delete and DeleteAll just record the wish, and the map changes in Apply. This lets a dialog drop
// the requests without touching the map.
TEST(TrendHandleModelTest, DeletionsApplyOnlyWhenAsked) {
    CTrendMap map;
    map["USD/JPY  02000"] = Cells(1);
    map["EUR/USD  02000"] = Cells(2);
    map["GBP/JPY  02000"] = Cells(1);
    TrendHandleDeletions deletions;
    deletions.Delete("USD/JPY  02000");
    deletions.Delete("GBP/JPY  02000");
    deletions.Delete("not in the map");
    EXPECT_EQ(map.size(), 3u);  // asked for, not applied
    // The key that is not in the map is passed over. Applying also empties the list of keys, so a
    // second Apply would not repeat them.
    deletions.Apply(&map);
    EXPECT_EQ(map.size(), 1u);
    EXPECT_EQ(map.count("EUR/USD  02000"), 1u);
    EXPECT_TRUE(deletions.deleted().empty());
    deletions.DeleteAll();
    deletions.Apply(&map);
    EXPECT_TRUE(map.empty());
    EXPECT_TRUE(deletions.deleteAll());  // the caller clears the flag
    // A null map must be accepted, even while the delete-all flag is still set.
    deletions.Apply(nullptr);
}

}  // namespace trend_handle_model_test
