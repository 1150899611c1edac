// The heads of the price and account-value forms: the arguments in front of the item as the
// formula shows them, and the refreshing forms' two checks.
#include <gtest/gtest.h>

#include "RSSZentiq/core/MarketFormHeads.h"

namespace {

using rss::FormValue;
using rss::ValueForm;

// FormValue shorthands: a chosen or typed value, and one picked from cells.
FormValue L(const char* text) {
    return {text, false};
}
FormValue C(const char* text) {
    return {text, true};
}

TEST(MarketFormHeads, EachFormsHeadAsTheFormulaShowsIt) {
    struct Case {
        ValueForm form;
        std::vector<FormValue> values;
        const char* displayStart;
        const char* head;  // the head as typed, or the message it is refused with
    };
    const Case cases[] = {
        {ValueForm::MarginInfo, {}, "", "=FXMARGININFO()"},
        {ValueForm::ProductInfo, {L("USD/JPY")}, "", R"(=FXPRODUCTINFO("USD/JPY"))"},
        {ValueForm::ProductInfo, {C("C4")}, "", "=FXPRODUCTINFO(C4)"},
        {ValueForm::ProductInfo, {C("Sheet2!C4")}, "", "=FXPRODUCTINFO(Sheet2!C4)"},
        {ValueForm::MarketInfo, {L("")}, "", R"(=FXMARKETINFO(""))"},
        // A double quote inside a value is doubled, so the formula still reads.
        {ValueForm::MarketInfo, {L("US\"D")}, "", R"(=FXMARKETINFO("US""D"))"},
        {ValueForm::MarketInfo, {C("'My sheet'!A1")}, "", "=FXMARKETINFO('My sheet'!A1)"},
        // The date pair, and the examples the forms' rules give.
        {ValueForm::MarketInfo2,
         {L(""), L("2024/01/05"), L("2024/01/05")},
         "",
         R"(=FXMARKETINFO2("","2024/01/05","2024/01/05"))"},
        {ValueForm::MarketInfo2,
         {L("P"), C("B1"), L("2024/01/05")},
         "B5",
         R"(=FXMARKETINFO2("P",B1,"2024/01/05"))"},
        {ValueForm::MarketInfo2Auto,
         {L("P"), L("2024/01/05"), L("2024/02/29"), L("60秒")},
         "B5",
         R"(=FXMARKETINFO2AUTO("P","2024/01/05","2024/02/29","60秒"))"},
        {ValueForm::HistoricalRateData,
         {L("P"), C("A2"), L("約定値")},
         "",
         R"(=FXHISTORICALRATEDATA("P",A2,"約定値"))"},
        {ValueForm::HistoricalRateDataAuto,
         {L("P"), L("TICK"), L("買気配"), L("60秒")},
         "B5",
         R"(=FXHISTORICALRATEDATAAUTO("P","TICK","買気配","60秒"))"},
        // A typed interval is not judged here; one from a cell is not empty.
        {ValueForm::HistoricalRateDataAuto,
         {L("P"), L("TICK"), L("買気配"), L("5")},
         "$B$5",
         R"(=FXHISTORICALRATEDATAAUTO("P","TICK","買気配","5"))"},
        {ValueForm::MarketInfo2Auto,
         {L(""), L("2024/01/05"), L("2024/01/05"), C("Sheet2!C1")},
         "B5",
         R"(=FXMARKETINFO2AUTO("","2024/01/05","2024/01/05",Sheet2!C1))"},
        // The refreshing forms' checks: the interval first, then the display start cell.
        {ValueForm::HistoricalRateDataAuto,
         {L("P"), L("TICK"), L("買気配"), L("")},
         "",
         "更新間隔を10秒以上入力してください。"},
        {ValueForm::MarketInfo2Auto,
         {L("P"), L("2024/01/05"), L("2024/01/05"), L("")},
         "B5",
         "更新間隔を10秒以上入力してください。"},
        {ValueForm::HistoricalRateDataAuto,
         {L("P"), L("TICK"), L("買気配"), L("10秒")},
         "",
         "表示開始セルを入力してください。"},
        {ValueForm::MarketInfo2Auto,
         {L("P"), L("2024/01/05"), L("2024/01/05"), L("10秒")},
         "  ",
         "表示開始セルを入力してください。"},
        // A picked value typed over into something that is no cell.
        {ValueForm::HistoricalRateData,
         {L("P"), C("TICK?"), L("買気配")},
         "",
         "サマリ種別のセル参照を読めません。セルを選び直してください。"},
        {ValueForm::MarketInfo, {}, "", "FXMARKETINFO takes 1 values before its item, not 0"},
    };
    for (const Case& c : cases) {
        const auto head = rss::BuildFormHead(c.form, c.values, c.displayStart);
        const std::string got =
            head ? platform::sheet::FormulaAsTyped(*head) : head.error().message;
        EXPECT_EQ(got, c.head) << rss::FormFunction(c.form);
    }
}

TEST(MarketFormHeads, DatesIntervalsAndPlacementRule) {
    EXPECT_EQ(rss::FormDateText(2024, 3, 5), "2024/03/05");
    EXPECT_EQ(rss::FormDateText(2026, 12, 31), "2026/12/31");
    EXPECT_STREQ(rss::kUpdateIntervals[rss::kInitialUpdateInterval], "60秒");
    for (ValueForm form : {ValueForm::ProductInfo, ValueForm::MarketInfo, ValueForm::MarginInfo}) {
        EXPECT_FALSE(rss::HasDisplayStart(form)) << rss::FormFunction(form);
    }
    for (ValueForm form : {ValueForm::HistoricalRateData, ValueForm::HistoricalRateDataAuto,
                           ValueForm::MarketInfo2, ValueForm::MarketInfo2Auto}) {
        EXPECT_TRUE(rss::HasDisplayStart(form)) << rss::FormFunction(form);
    }
}

}  // namespace
