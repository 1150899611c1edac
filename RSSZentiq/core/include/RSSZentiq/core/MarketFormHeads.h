#pragma once
// The price and account-value forms of the function chooser (products, rates, market tables,
// chart bars, margin status): what each writes in front of its item argument (the head), the
// lists it offers, and the two checks of the refreshing (AUTO) forms. The item argument, the
// display start cell and the cells the formulas go to are the item expansion's.
//
// A head is the function's call with the arguments that stand before the item, in the order the
// worksheet function takes them: a value chosen or typed is a literal, a value picked from cells
// (its control's flag holds) is a reference. Nothing else is judged here: products, dates, kinds
// and typed intervals go in as they stand and the worksheet function judges them when the sheet
// calculates the formula.
//
// Plain values, any thread. Layer: model.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"
#include "platform/sheet/FunctionCall.h"

namespace rss {

// The forms, numbered by their entry in the chooser's list (and their FunctionList.ini item
// list "Parameter_ret_%02d").
enum class ValueForm : int32_t {
    ProductInfo = 1,             // FXPRODUCTINFO: product
    MarketInfo = 2,              // FXMARKETINFO: product
    HistoricalRateData = 3,      // FXHISTORICALRATEDATA: product, summary type, rate type
    HistoricalRateDataAuto = 4,  // ... and the update interval
    MarketInfo2 = 5,             // FXMARKETINFO2: product, start date, end date
    MarketInfo2Auto = 6,         // ... and the update interval
    MarginInfo = 22,             // FXMARGININFO: nothing before the item
};

// A value as its control gives it: the text, and whether it names cells picked with セル参照.
struct FormValue {
    std::string text;
    bool fromCell = false;
};

inline constexpr std::array<const char*, 11> kSummaryTypes = {
    "TICK",    "1分足",   "5分足", "15分足", "30分足", "60分足",
    "120分足", "240分足", "日足",  "週足",   "月足"};
inline constexpr std::array<const char*, 2> kRateTypes = {"買気配", "約定値"};
inline constexpr std::array<const char*, 3> kUpdateIntervals = {"10秒", "30秒", "60秒"};
inline constexpr int32_t kInitialUpdateInterval = 2;  // 60秒

inline constexpr const char* kIntervalMessage = "更新間隔を10秒以上入力してください。";
inline constexpr const char* kDisplayStartMessage = "表示開始セルを入力してください。";

// The worksheet function the form writes.
const char* FormFunction(ValueForm form);
// True for the forms whose formulas end with a display start cell (the table functions); the
// others return one value into their own cell and are placed by direction.
bool HasDisplayStart(ValueForm form);
// The captions of the values that stand before the item, in formula order (the form's rows).
std::vector<std::string> HeadCaptions(ValueForm form);
// A date as the forms write it: year, month and day as "%d/%02d/%02d" (2024/01/05).
std::string FormDateText(int32_t year, int32_t month, int32_t day);

// The head of the form's formulas from its values (one per HeadCaptions entry) and the display
// start cell's text. Refused, with the message to show and nothing to write: an AUTO form's
// empty update interval (kIntervalMessage, judged first) or empty display start cell
// (kDisplayStartMessage); a picked value that no longer reads as cells ("<caption>のセル参照を
// 読めません。..."); a count of values that is not the form's (a programming error, named).
platform::Result<platform::sheet::FunctionCall> BuildFormHead(ValueForm form,
                                                              const std::vector<FormValue>& values,
                                                              std::string_view displayStart);

}  // namespace rss
