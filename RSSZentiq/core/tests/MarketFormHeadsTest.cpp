// The heads of the chooser's item forms: the arguments in front of the item as the formula shows
// them, and the refreshing forms' two checks.
#include <gtest/gtest.h>

#include "RSSZentiq/core/MarketFormHeads.h"

namespace {

using rss::HeadValue;

// HeadValue shorthands: a chosen or typed value, and one picked from cells.
HeadValue L(const char* text) {
    return {"値", text, false};
}
HeadValue C(const char* caption, const char* text) {
    return {caption, text, true};
}

// Each price form's head, as its values come from its controls.
TEST(MarketFormHeads, EachFormsHeadAsTheFormulaShowsIt) {
    struct Case {
        const char* function;
        std::vector<HeadValue> values;
        const char* head;  // the head as typed, or the message it is refused with
    };
    const Case cases[] = {
        {"FXMARGININFO", {}, "=FXMARGININFO()"},
        {"FXPRODUCTINFO", {L("USD/JPY")}, R"(=FXPRODUCTINFO("USD/JPY"))"},
        {"FXPRODUCTINFO", {C("商品", "C4")}, "=FXPRODUCTINFO(C4)"},
        {"FXPRODUCTINFO", {C("商品", "Sheet2!C4")}, "=FXPRODUCTINFO(Sheet2!C4)"},
        {"FXMARKETINFO", {L("")}, R"(=FXMARKETINFO(""))"},
        // A double quote inside a value is doubled, so the formula still reads.
        {"FXMARKETINFO", {L("US\"D")}, R"(=FXMARKETINFO("US""D"))"},
        {"FXMARKETINFO", {C("商品", "'My sheet'!A1")}, "=FXMARKETINFO('My sheet'!A1)"},
        {"FXMARKETINFO2",
         {L(""), L("2024/01/05"), L("2024/01/05")},
         R"(=FXMARKETINFO2("","2024/01/05","2024/01/05"))"},
        {"FXMARKETINFO2",
         {L("P"), C("対象日付", "B1"), L("2024/01/05")},
         R"(=FXMARKETINFO2("P",B1,"2024/01/05"))"},
        {"FXMARKETINFO2AUTO",
         {L(""), L("2024/01/05"), L("2024/02/29"), C("更新間隔", "Sheet2!C1")},
         R"(=FXMARKETINFO2AUTO("","2024/01/05","2024/02/29",Sheet2!C1))"},
        {"FXHISTORICALRATEDATA",
         {L("P"), C("サマリ種別", "A2"), L("約定値")},
         R"(=FXHISTORICALRATEDATA("P",A2,"約定値"))"},
        {"FXHISTORICALRATEDATAAUTO",
         {L("P"), L("TICK"), L("買気配"), L("60秒")},
         R"(=FXHISTORICALRATEDATAAUTO("P","TICK","買気配","60秒"))"},
        // A picked value typed over into something that is no cell.
        {"FXHISTORICALRATEDATA",
         {L("P"), C("サマリ種別", "TICK?"), L("買気配")},
         "サマリ種別のセル参照を読めません。セルを選び直してください。"},
    };
    for (const Case& c : cases) {
        const auto head = rss::BuildFormHead(c.function, c.values);
        const std::string got =
            head ? platform::sheet::FormulaAsTyped(*head) : head.error().message;
        EXPECT_EQ(got, c.head) << c.function;
    }
}

// The refreshing forms judge only emptiness, the interval first; a typed interval under ten
// seconds is the worksheet function's to refuse.
TEST(MarketFormHeads, RefreshingFormsNeedAnIntervalThenADisplayStart) {
    struct Case {
        const char* interval;
        const char* displayStart;
        std::optional<std::string> message;
    };
    const Case cases[] = {
        {"", "", rss::kIntervalMessage},
        {"", "B5", rss::kIntervalMessage},
        {"10秒", "", rss::kDisplayStartMessage},
        {"10秒", "  ", rss::kDisplayStartMessage},
        {"5", "$B$5", std::nullopt},
        {"Sheet2!C1", "B5", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rss::CheckRefreshingForm(c.interval, c.displayStart), c.message)
            << c.interval << " / " << c.displayStart;
    }
    EXPECT_EQ(rss::FormDateText(2024, 3, 5), "2024/03/05");
    EXPECT_STREQ(rss::kUpdateIntervals[rss::kInitialUpdateInterval], "60秒");
}

}  // namespace
