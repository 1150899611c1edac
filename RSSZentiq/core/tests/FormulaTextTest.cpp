// The address arithmetic of the input pages, against openpyxl's column letters.
#include <gtest/gtest.h>

#include <sstream>

#include "RSSZentiq/core/FormulaText.h"
#include "kxtest/PythonRunner.h"

namespace {

// Every column from A to XFD steps to the one openpyxl names next; the last column and row have
// no next cell.
TEST(FormulaText, NextCellFollowsTheSpreadsheetColumnLettersToTheSheetsEdge) {
    // Python's range excludes its end, so this prints columns 1 to 16384, A to XFD, one on each
    // line.
    const auto letters =
        kxtest::runPython({"-c",
                           "from openpyxl.utils import get_column_letter\n"
                           "print('\\n'.join(get_column_letter(i) for i in range(1, 16385)))"},
                          "");
    ASSERT_EQ(letters.exitCode, 0) << letters.errors;
    std::istringstream lines(letters.output);
    std::vector<std::string> columns;
    for (std::string line; std::getline(lines, line);) {
        columns.push_back(line);
    }
    ASSERT_EQ(columns.size(), 16384u);
    // Stops one short of the end because XFD has no right neighbour. With true the step goes right
    // and with false down, so from column Z "Z7" becomes "AA7" or "Z8".
    for (size_t i = 0; i + 1 < columns.size(); ++i) {
        ASSERT_EQ(rss::NextCellAddress(columns[i] + "7", true), columns[i + 1] + "7") << columns[i];
        ASSERT_EQ(rss::NextCellAddress(columns[i] + "7", false), columns[i] + "8") << columns[i];
    }
    // The limits are separate: the last column still allows a step down, and the last row a step
    // right. Addresses with $ markers or without a row number are refused.
    EXPECT_EQ(rss::NextCellAddress("XFD7", true), std::nullopt);
    EXPECT_EQ(rss::NextCellAddress("C1048575", false), "C1048576");
    EXPECT_EQ(rss::NextCellAddress("C1048576", false), std::nullopt);
    EXPECT_EQ(rss::NextCellAddress("C1048576", true), "D1048576");
    EXPECT_EQ(rss::NextCellAddress("$C$2", true), std::nullopt);
    EXPECT_EQ(rss::NextCellAddress("C", true), std::nullopt);
}

TEST(FormulaText, AbsoluteAddressesAndRowNumbers) {
    // The first flag marks the column, the second the row. Without a row number the row marker is
    // still appended, which gives "AB$".
    EXPECT_EQ(rss::MakeAbsoluteAddress("AB12", true, true), "$AB$12");
    EXPECT_EQ(rss::MakeAbsoluteAddress("AB12", true, false), "$AB12");
    EXPECT_EQ(rss::MakeAbsoluteAddress("AB12", false, true), "AB$12");
    EXPECT_EQ(rss::MakeAbsoluteAddress("AB", false, true), "AB$");
    EXPECT_TRUE(rss::HasRowNumber("AB12"));
    EXPECT_FALSE(rss::HasRowNumber("AB"));
}

}  // namespace
