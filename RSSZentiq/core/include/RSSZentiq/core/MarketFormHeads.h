#pragma once
// The item forms of the function chooser (products, rates, market tables, chart bars, margin
// status, the account inquiries): what each writes in front of its item argument (the head), the
// fixed lists of the price forms, and the two checks of the refreshing (AUTO) forms. The item
// argument, the display start cell and the cells the formulas go to are the item expansion's
// (ItemExpansion.h).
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
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"
#include "platform/sheet/FunctionCall.h"

namespace rss {

// A value before the item as its control gives it: the control's caption (for messages), the
// text, and whether it names cells picked with セル参照.
struct HeadValue {
    std::string caption;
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

// A date as the forms write it: year, month and day as "%d/%02d/%02d" (2024/01/05).
std::string FormDateText(int32_t year, int32_t month, int32_t day);

// The head of a form's formulas: the function with the values before the item, a value picked
// from cells as a reference, any other as a literal. Refused, with the message to show, when a
// picked value no longer reads as cells ("<caption>のセル参照を読めません。...").
platform::Result<platform::sheet::FunctionCall> BuildFormHead(std::string function,
                                                              const std::vector<HeadValue>& values);

// The refreshing (AUTO) forms' checks before anything is written: an empty update interval
// (kIntervalMessage) is judged before an empty or blank display start cell
// (kDisplayStartMessage); nullopt when both are given. Only emptiness is judged here.
std::optional<std::string> CheckRefreshingForm(std::string_view interval,
                                               std::string_view displayStart);

}  // namespace rss
