/*
 * Turns form input into parts of a sheet formula: a date text, a function head with its arguments,
 * and the first complaint about a refreshing form. The functions share no state and can be called
 * in any order.
 */
#include "RSSZentiq/core/MarketFormHeads.h"

#include <cstdio>

namespace rss {

using platform::sheet::CallArgument;
using platform::sheet::FunctionCall;

std::string FormDateText(int32_t year, int32_t month, int32_t day) {
    char text[40];
    // Month and day are padded to two digits: 2024, 5, 1 gives 2024/05/01.
    std::snprintf(text, sizeof text, "%d/%02d/%02d", year, month, day);
    return text;
}

// Arguments keep the order of values. One unreadable reference ends the build with an error that
// starts with its caption, so no partial head is returned.
platform::Result<FunctionCall> BuildFormHead(std::string function,
                                             const std::vector<HeadValue>& values) {
    FunctionCall head{std::move(function), {}};
    for (const HeadValue& value : values) {
        if (!value.fromCell) {
            head.arguments.push_back(CallArgument::Literal(value.text));
            continue;
        }
        auto reference = platform::sheet::ParseReferenceText(value.text);
        if (!reference) {
            return platform::Error{value.caption +
                                   "のセル参照を読めません。セルを選び直してください。"};
        }
        head.arguments.push_back(*reference);
    }
    return head;
}

std::optional<std::string> CheckRefreshingForm(std::string_view interval,
                                               std::string_view displayStart) {
    // The interval is judged first: with both empty its message is the one shown.
    if (interval.empty()) {
        return kIntervalMessage;
    }
    // Blanks and tabs alone count as missing here, while the interval is tested only for empty
    // text.
    if (displayStart.find_first_not_of(" \t") == std::string_view::npos) {
        return kDisplayStartMessage;
    }
    return std::nullopt;
}

}  // namespace rss
