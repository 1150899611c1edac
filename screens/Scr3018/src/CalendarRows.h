#pragma once
// The rows of the trading calendar from its reply, and the weekday of a date. Plain logic,
// Qt-free.
//
// The weekday is worked out on the proleptic Gregorian calendar from the date's own digits, so
// it is the same on every machine and in every time zone; a text that is not eight digits of a
// real day ("20240231") has none.

#include <string>
#include <string_view>
#include <vector>

#include "COpeCalendarData.h"
#include "tradeagent-api/RecordData.h"

struct CalendarDay {
    int year = 0;
    int month = 0;
    int day = 0;
};

// " (日)" ... " (土)" of a "YYYYMMDD" date, " (-)" when it is no calendar day.
std::string CalendarWeekdayText(std::string_view ymd);

// The days of a market/GetProdOpeCalendarListWithSwapAmount reply that lie in the requested year
// and month, in reply order; the business date's day carries the flag. Records without
// "basisYmdDate" are skipped; a reply without the list gives none.
std::vector<COpeCalendarData> ReadCalendarRows(const kxl::RecordData& reply, int year, int month,
                                               const CalendarDay& businessDate);

// The texts of the grid's four columns.
std::vector<std::string> CalendarCells(const COpeCalendarData& row);
