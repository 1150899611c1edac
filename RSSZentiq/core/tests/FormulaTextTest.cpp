// The formula text of the input pages: the call as typed (quoting, references, sheets), reference
// texts read back, and the address arithmetic against openpyxl's column letters.
#include <gtest/gtest.h>

#include <sstream>

#include "RSSZentiq/core/FormulaText.h"
#include "kxtest/PythonRunner.h"

namespace {

using rss::FormulaArgument;
using rss::FormulaCall;

FormulaArgument Ref(const char* text) {
    auto argument = rss::ParseReferenceText(text);
    EXPECT_TRUE(argument.has_value()) << text;
    return argument.value_or(FormulaArgument{});
}

TEST(FormulaText, CallsAreWrittenAsTypedWithQuotesDoubledAndSheetsQuotedWhereNeeded) {
    struct Case {
        FormulaCall call;
        const char* typed;
    };
    const Case cases[] = {
        {{"FXREFRESH", {}}, "=FXREFRESH()"},
        {{"FXQUICKORDER", {FormulaArgument::Literal("USD/JPY"), FormulaArgument::Literal("")}},
         "=FXQUICKORDER(\"USD/JPY\",\"\")"},
        {{"F", {FormulaArgument::Literal("say \"hi\""), FormulaArgument::Empty()}},
         "=F(\"say \"\"hi\"\"\",)"},
        {{"F", {Ref("B3"), Ref("b3:d9"), Ref("$C$2")}}, "=F(B3,B3:D9,C2)"},
        {{"F", {Ref("Sheet2!B3"), Ref("'My sheet'!B3:C4"), Ref("'It''s'!A1")}},
         "=F(Sheet2!B3,'My sheet'!B3:C4,'It''s'!A1)"},
        // names a formula would read as something else are quoted too
        {{"F", {Ref("'A1'!B2"), Ref("'2024'!B2"), Ref("'True'!B2"), Ref("'売買'!B2")}},
         "=F('A1'!B2,'2024'!B2,'True'!B2,'売買'!B2)"},
        {{"F", {Ref("D5:B2")}}, "=F(B2:D5)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rss::FormulaAsTyped(c.call), c.typed);
    }
}

TEST(FormulaText, ReferenceTextsThatAreNoReferenceAreRefused) {
    for (const char* text :
         {"", "B", "3", "B0", "XFE1", "A1048577", "B3:", "Sheet2!", "!B3", "'unclosed!B3", "''!B3",
          "[Book2]Sheet1!B3", "B3,C4", "=B3", "USD/JPY", "B3 C4"}) {
        EXPECT_FALSE(rss::ParseReferenceText(text).has_value()) << text;
    }
    const auto padded = rss::ParseReferenceText("  XFD1048576 ");
    ASSERT_TRUE(padded.has_value());
    EXPECT_EQ(padded->reference.first.column, platform::sheet::kMaxColumn);
    EXPECT_EQ(padded->reference.first.row, platform::sheet::kMaxRow);
}

// Every column from A to XFD steps to the one openpyxl names next; the last column and row have
// no next cell.
TEST(FormulaText, NextCellFollowsTheSpreadsheetColumnLettersToTheSheetsEdge) {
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
    for (size_t i = 0; i + 1 < columns.size(); ++i) {
        ASSERT_EQ(rss::NextCellAddress(columns[i] + "7", true), columns[i + 1] + "7") << columns[i];
        ASSERT_EQ(rss::NextCellAddress(columns[i] + "7", false), columns[i] + "8") << columns[i];
    }
    EXPECT_EQ(rss::NextCellAddress("XFD7", true), std::nullopt);
    EXPECT_EQ(rss::NextCellAddress("C1048575", false), "C1048576");
    EXPECT_EQ(rss::NextCellAddress("C1048576", false), std::nullopt);
    EXPECT_EQ(rss::NextCellAddress("C1048576", true), "D1048576");
    EXPECT_EQ(rss::NextCellAddress("$C$2", true), std::nullopt);
    EXPECT_EQ(rss::NextCellAddress("C", true), std::nullopt);
}

TEST(FormulaText, AbsoluteAddressesAndRowNumbers) {
    EXPECT_EQ(rss::MakeAbsoluteAddress("AB12", true, true), "$AB$12");
    EXPECT_EQ(rss::MakeAbsoluteAddress("AB12", true, false), "$AB12");
    EXPECT_EQ(rss::MakeAbsoluteAddress("AB12", false, true), "AB$12");
    EXPECT_EQ(rss::MakeAbsoluteAddress("AB", false, true), "AB$");
    EXPECT_TRUE(rss::HasRowNumber("AB12"));
    EXPECT_FALSE(rss::HasRowNumber("AB"));
}

}  // namespace
