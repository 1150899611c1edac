// The end date of the chart screen: the day a day, week or month chart is taken to end on.
//
// The date is kept as the text "%d/%02d/%02d" (year, month, day), the form the views' toolbar
// section stores and compares. Only day, week and month charts have an end date of their own:
// every other period ends now, so its end date is the server's date. A chart that ends before
// today takes no real time: the feed's records belong to days it does not show.
//
// Qt-free; UI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace scr3002 {

struct CalendarDate {
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
};

// "%d/%02d/%02d" of a date.
std::string EndDateText(const CalendarDate& date);

// The date of an end-date text (year from characters 0-3, month 5-6, day 8-9); nothing for a
// text that is not such a date.
std::optional<CalendarDate> EndDateOf(std::string_view text);

// Whether the period (the form's period number: 101 day, 107 week, 130 month, others intraday
// or tick) lets the user choose its end date.
bool PeriodHasEndDate(int32_t data);

// Whether real-time records change a chart of the period that ends on endDate when the server's
// date is today (both "%d/%02d/%02d", compared as texts): always for intraday and tick charts,
// and for day, week and month charts unless they end before today.
bool TakesRealTime(int32_t data, std::string_view endDate, std::string_view today);

}  // namespace scr3002
