// A function call written into a cell: the form a user types (quoting, references, sheets) and
// reference texts read back.
#include <gtest/gtest.h>

#include "platform/sheet/FunctionCall.h"

namespace {

using namespace platform::sheet;

// Uses EXPECT and a default argument because a fatal assertion cannot be used in a function that
// returns a value; a bad text is reported and the test goes on without reading an empty optional.
CallArgument Ref(const char* text) {
    auto argument = ParseReferenceText(text);
    EXPECT_TRUE(argument.has_value()) << text;
    return argument.value_or(CallArgument{});
}

TEST(FunctionCall, CallsAreWrittenAsTypedWithQuotesDoubledAndSheetsQuotedWhereNeeded) {
    struct Case {
        FunctionCall call;
        const char* typed;
    };
    // Parsed references come back normalised: "b3:d9" in capitals, "$C$2" without its markers, and
    // "D5:B2" with its corners put in order. An empty argument still gets its comma, unlike an
    // empty literal, which is written as two quotes.
    const Case cases[] = {
        {{"FXREFRESH", {}}, "=FXREFRESH()"},
        {{"FXQUICKORDER", {CallArgument::Literal("USD/JPY"), CallArgument::Literal("")}},
         "=FXQUICKORDER(\"USD/JPY\",\"\")"},
        {{"F", {CallArgument::Literal("say \"hi\""), CallArgument::Empty()}},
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
        EXPECT_EQ(FormulaAsTyped(c.call), c.typed);
    }
}

TEST(FunctionCall, ReferenceTextsThatAreNoReferenceAreRefused) {
    // XFE1 is one column and A1048577 one row past the last cell; the others lack a part, carry
    // extra text or name a workbook.
    for (const char* text :
         {"", "B", "3", "B0", "XFE1", "A1048577", "B3:", "Sheet2!", "!B3", "'unclosed!B3", "''!B3",
          "[Book2]Sheet1!B3", "B3,C4", "=B3", "USD/JPY", "B3 C4"}) {
        EXPECT_FALSE(ParseReferenceText(text).has_value()) << text;
    }
    // Spaces around the text are ignored, and the last cell of the sheet is still accepted.
    const auto padded = ParseReferenceText("  XFD1048576 ");
    ASSERT_TRUE(padded.has_value());
    EXPECT_EQ(padded->reference.first.column, platform::sheet::kMaxColumn);
    EXPECT_EQ(padded->reference.first.row, platform::sheet::kMaxRow);
}

}  // namespace
