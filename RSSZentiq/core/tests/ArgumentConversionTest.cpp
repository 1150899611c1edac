// The bodies' argument conversions: date arguments, the close-condition table's extent and the
// item-name lookup.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "RSSZentiq/core/ArgumentConversion.h"

namespace rss {
namespace {

// The day is the whole part of the serial: 30000.75 gives 30000. The lowest accepted serial is
// 30000, so 29999.9 is refused, not rounded up. The upper limit applies before the fraction is
// dropped, since 2147483647.5 is refused although its whole part fits an int32_t.
TEST(ArgumentConversionTest, DateArguments) {
    struct Case {
        double serial;
        std::optional<int32_t> day;
    };
    const Case cases[] = {
        {30000, 30000},
        {30000.75, 30000},
        {29999.9, std::nullopt},
        {0, std::nullopt},
        {-30000, std::nullopt},
        {2147483647, 2147483647},
        {2147483647.5, std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConvertDateArgument(c.serial), c.day) << c.serial;
    }
    EXPECT_EQ(DateArgumentError("DateTo"), "#ERROR: Expected date for DateTo");
}

TEST(ArgumentConversionTest, CloseConditionTableExtent) {
    struct Case {
        const char* what;
        TextTable cells;
        TextTable table;
    };
    // The table is the block of filled cells that starts at the top-left cell, so an empty first
    // cell gives an empty table whatever else is filled. In the third case "x" and "y" lie beyond
    // an empty column and an empty row, which leaves the 2 by 2 block. Short rows are padded with
    // empty text.
    const Case cases[] = {
        {"an empty top-left cell", {{"", "a"}, {"b", "c"}}, {}},
        {"nothing at all", {}, {}},
        {"a block with empty cells around it",
         {{"1", "2", "", "x"}, {"3", "4", "", ""}, {"", "", "", ""}, {"y", "", "", ""}},
         {{"1", "2"}, {"3", "4"}}},
        // A cell beside the block's second row: the whole argument less its empty edges.
        {"a cell beside the block",
         {{"1", "2", ""}, {"3", "4", "5"}, {"", "", ""}},
         {{"1", "2", ""}, {"3", "4", "5"}}},
        {"a cell beneath the block",
         {{"1", "2"}, {"3", "", ""}, {"", "6", ""}, {"", "", ""}},
         {{"1", "2"}, {"3", ""}, {"", "6"}}},
        {"ragged rows", {{"1", "2"}, {"3"}}, {{"1", "2"}, {"3", ""}}},
        {"one cell", {{"USD/JPY"}}, {{"USD/JPY"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CloseConditionTable(c.cells), c.table) << c.what;
    }
}

TEST(ArgumentConversionTest, FindDataItemNumber) {
    DataDictionary dictionary;
    dictionary.push_back({27, 9, "買気配", "Bid"});
    dictionary.push_back({21, 4, "通貨ペア", "Symbol"});
    dictionary.push_back({27, 8, "通貨ペア", "Symbol"});
    // Differs from the second name of item 9 only in case, so "BID" fits both items. An answer of
    // 12 would mean that the order of the dictionary no longer decides.
    dictionary.push_back({27, 12, "bid", "Second"});
    EXPECT_EQ(FindDataItemNumber(dictionary, "買気配", 27), 9u);
    EXPECT_EQ(FindDataItemNumber(dictionary, "BID", 27), 9u);  // the first of two, any case
    // Item 4 has the same names and comes earlier, but it is passed over because its first number
    // is 21.
    EXPECT_EQ(FindDataItemNumber(dictionary, "symbol", 27), 8u);
    EXPECT_EQ(FindDataItemNumber(dictionary, "Symbol", 21), 4u);
    EXPECT_EQ(FindDataItemNumber(dictionary, "Bid", 26), kNoDataItem);
    EXPECT_EQ(FindDataItemNumber({}, "Bid", 27), kNoDataItem);
}

}  // namespace
}  // namespace rss
