/*
 * Turns a calendar reply into the texts of the grid. ReadCalendarRows keeps the records of the
 * requested month and builds a row from each, taking the weekday from CalendarWeekdayText;
 * CalendarCells then lays a row out in columns. The functions keep no state, and the date helpers
 * check little themselves, so CalendarWeekdayText has to validate a text before it calls them.
 */
#include "CalendarRows.h"

#include <cstdlib>

#include "KXBizManager/reply/ReplyList.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/text/KXCommonUtil.h"

namespace {

// An empty text passes as well, so the caller checks the length first.
bool AllDigits(std::string_view text) {
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// Expects digits only, and few of them: there is no check for other characters or for overflow.
// The caller passes two or four.
int Number3018(std::string_view text) {
    int value = 0;
    for (char c : text)
        value = value * 10 + (c - '0');
    return value;
}

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month indexes the table, so it must lie within 1 to 12.
int DaysInMonth(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a civil date (H. Hinnant's algorithm).
long DaysFromCivil(int y, int m, int d) {
    // January and February count as the end of the year before, which puts the leap day last. For
    // 1970-01-01 that gives year 1969, era 4, year 369 of the era and day 306; 584388 + 135080 -
    // 719468 is 0.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// "MM/DD" of a "YYYYMMDD" text: characters 5 to 9 of its YYYY/MM/DD form.
std::string MonthDay(const std::string& ymd) {
    const std::string date = GetDateString(ymd);
    return date.size() > 5 ? date.substr(5, 5) : std::string();
}

}  // namespace

std::string CalendarWeekdayText(std::string_view ymd) {
    static const char* const kDays[7] = {"日", "月", "火", "水", "木", "金", "土"};
    if (ymd.size() != 8 || !AllDigits(ymd))
        return " (-)";
    const int year = Number3018(ymd.substr(0, 4));
    const int month = Number3018(ymd.substr(4, 2));
    const int day = Number3018(ymd.substr(6, 2));
    // The month is tested before DaysInMonth is called, since the short circuit keeps a bad month
    // away from its table.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return " (-)";
    // 1970-01-01 was a Thursday.
    const long days = DaysFromCivil(year, month, day);
    // Thursday has index 4. The added 7 keeps dates before 1970 from giving a negative index: day
    // -1 gives (-1 + 7 + 4) % 7 = 3, a Wednesday.
    const long weekday = ((days % 7) + 7 + 4) % 7;
    return std::string(" (") + kDays[weekday] + ")";
}

std::vector<COpeCalendarData> ReadCalendarRows(const kxl::RecordData& reply, int year, int month,
                                               const CalendarDay& businessDate) {
    std::vector<COpeCalendarData> rows;
    const kxl::ListData* list = ReplyListOf(reply, "prodOpeCalendarList");
    if (!list)
        return rows;
    ForEachReplyRecord(*list, [&](const kxl::RecordData& record) {
        const std::string basis = GetStringValue(record, "basisYmdDate", true);
        if (basis.empty())
            return;
        const int y = std::atoi(basis.substr(0, 4).c_str());
        // A date cut short gives 0 for the part it lacks. "202403" still matches March 2024, but
        // its day is 0 and its weekday " (-)".
        const int m = basis.size() > 4 ? std::atoi(basis.substr(4, 2).c_str()) : 0;
        const int d = basis.size() > 6 ? std::atoi(basis.substr(6, 2).c_str()) : 0;
        if (y != year || m != month)
            return;
        COpeCalendarData row;
        row.productId = GetStringValue(record, "productId");
        row.tradeDay = MonthDay(basis);
        row.weekday = CalendarWeekdayText(basis);
        const std::string spot = GetStringValue(record, "spotYmdDate", true);
        row.settlementDay = spot.empty() ? "-" : MonthDay(spot);
        row.swapDayCount = GetStringValue(record, "swapDayCount");
        row.swapAmount = GetStringValue(record, "swapAmount");
        row.isBusinessDate =
            y == businessDate.year && m == businessDate.month && d == businessDate.day ? 1 : 0;
        rows.push_back(std::move(row));
    });
    return rows;
}

std::vector<std::string> CalendarCells(const COpeCalendarData& row) {
    // The weekday brings its own leading space, so the first cell reads "03/05 (火)".
    return {row.tradeDay + row.weekday, row.settlementDay.substr(0, 10), row.swapDayCount,
            row.swapAmount};
}
