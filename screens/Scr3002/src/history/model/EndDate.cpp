/*
 * Converts end dates between calendar values and slash-separated text, and decides from the period
 * code and that text whether a chart has an end date and still takes real-time prices.
 */
#include "Scr3002/history/EndDate.h"

#include <cstdio>

namespace scr3002 {

namespace {

std::optional<int32_t> Digits(std::string_view text, std::size_t at, std::size_t count) {
    // Tested first, so the loop never reads past the text; signs and blanks are refused as well.
    if (text.size() < at + count)
        return std::nullopt;
    int32_t value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

std::string EndDateText(const CalendarDate& date) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d/%02d/%02d", date.year, date.month, date.day);
    return buffer;
}

std::optional<CalendarDate> EndDateOf(std::string_view text) {
    // The fixed layout comes first because the digit positions below depend on it: "2026/9/5" is
    // refused, "2026/09/05" is read.
    if (text.size() != 10 || text[4] != '/' || text[7] != '/')
        return std::nullopt;
    const std::optional<int32_t> year = Digits(text, 0, 4);
    const std::optional<int32_t> month = Digits(text, 5, 2);
    const std::optional<int32_t> day = Digits(text, 8, 2);
    if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31)
        return std::nullopt;
    return CalendarDate{*year, *month, *day};
}

bool PeriodHasEndDate(int32_t data) {
    return data == 101 || data == 107 || data == 130;
}

bool TakesRealTime(int32_t data, std::string_view endDate, std::string_view today) {
    // Compares the dates as text, which follows the calendar only while both are zero-padded as
    // EndDateText writes them: "2026/09/30" sorts before "2026/12/15". An end date equal to today
    // still takes real time; an empty one sorts before today and does not.
    return !PeriodHasEndDate(data) || !(endDate < today);
}

}  // namespace scr3002
