/*
 * Implements a date and time that is either checked as a whole or not valid at all. Every path
 * that makes a valid value here runs through the six-argument constructor, including Now and
 * AddDays, so its range checks hold for them too. Comparison looks at the status before the
 * fields.
 */
#include "KXBizManager/master/KXDateTime.h"

#include "platform/core/Clock.h"

namespace {

bool IsLeapYear(int32_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int32_t DaysInMonth(int32_t year, int32_t month) {
    static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

CKXDateTime::CKXDateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                         int32_t second) {
    // The month is tested before DaysInMonth because that uses it as an array index. A failed
    // check returns before any field is set, so a partly filled value cannot arise.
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
    // Counting in whole days handles month and year ends: 2024-02-28 plus 2 is 2024-03-01. The
    // time of day is carried over unchanged.
    platform::CivilFromDays(platform::DaysFromCivil(year_, month_, day_) + days, y, m, d);
    if (y < 100 || y > 9999)
        return {};
    return CKXDateTime(static_cast<int32_t>(y), static_cast<int32_t>(m), static_cast<int32_t>(d),
                       hour_, minute_, second_);
}

bool CKXDateTime::operator==(const CKXDateTime& other) const {
    if (status_ != other.status_)
        return false;
    // Two values that share a status other than Valid are equal without their fields being
    // compared.
    return !IsValid() ||
           (year_ == other.year_ && month_ == other.month_ && day_ == other.day_ &&
            hour_ == other.hour_ && minute_ == other.minute_ && second_ == other.second_);
}

std::tm CKXDateTime::ToTm() const {
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2. The
    // weekday, day of year and daylight saving fields stay 0 and are not worked out.
    tm.tm_year = GetYear() - 1900;
    tm.tm_mon = GetMonth() - 1;
    tm.tm_mday = GetDay();
    tm.tm_hour = GetHour();
    tm.tm_min = GetMinute();
    tm.tm_sec = GetSecond();
    return tm;
}
