/*
 * Holds a date and time that counts as valid only when each part is in range, and moves it by
 * whole days. The constructor is the one gate: Now and AddDays build their results through it.
 * AddDays turns the date into a day number, adds to it and turns it back, so month ends and leap
 * years need no handling of their own.
 */
#include "KXBizManager/KXDateTime.h"

#include "platform/core/Clock.h"

namespace {

bool IsLeapYear(int32_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// month must be 1 to 12 because it indexes the table; the constructor tests the month before it
// calls this.
int32_t DaysInMonth(int32_t year, int32_t month) {
    static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // January and February count with the year before, which puts a leap day at the end of its
    // counting year. Day 0 of that year is 1 March.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    y = yoe + era * 400 + (m <= 2);
}

}  // namespace

CKXDateTime::CKXDateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                         int32_t second) {
    // A part out of range leaves the members at their defaults, with no exception.
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59)
        return;
    status_ = Status::Valid;
    year_ = year;
    month_ = month;
    day_ = day;
    hour_ = hour;
    minute_ = minute;
    second_ = second;
}

CKXDateTime CKXDateTime::Now() {
    const platform::LocalTime now = platform::CurrentLocalTime();
    return CKXDateTime(now.year, now.month, now.day, now.hour, now.minute, now.second);
}

CKXDateTime CKXDateTime::AddDays(int32_t days) const {
    if (!IsValid())
        return {};
    int64_t y = 0, m = 0, d = 0;
    CivilFromDays(DaysFromCivil(year_, month_, day_) + days, y, m, d);
    if (y < 100 || y > 9999)
        return {};
    return CKXDateTime(static_cast<int32_t>(y), static_cast<int32_t>(m), static_cast<int32_t>(d),
                       hour_, minute_, second_);
}

bool CKXDateTime::operator==(const CKXDateTime& other) const {
    if (status_ != other.status_)
        return false;
    // Two values that are not valid are equal, whatever their other fields hold.
    return !IsValid() ||
           (year_ == other.year_ && month_ == other.month_ && day_ == other.day_ &&
            hour_ == other.hour_ && minute_ == other.minute_ && second_ == other.second_);
}
