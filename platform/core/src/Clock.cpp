/*
 * Reads the wall clock and a monotonic millisecond counter, and converts between calendar dates
 * and day numbers counted from 1970-01-01. The two conversions are inverses for valid dates.
 */
#include "platform/core/Clock.h"

#include <ctime>

namespace platform {

LocalTime CurrentLocalTime() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const time_t seconds = now.tv_sec;
    tm fields{};
    ::localtime_r(&seconds, &fields);
    LocalTime result;
    result.year = fields.tm_year + 1900;
    result.month = fields.tm_mon + 1;
    // Counts from 0 for Sunday.
    result.dayOfWeek = fields.tm_wday;
    result.day = fields.tm_mday;
    result.hour = fields.tm_hour;
    result.minute = fields.tm_min;
    result.second = fields.tm_sec;
    result.millisecond = static_cast<int32_t>(now.tv_nsec / 1000000);
    return result;
}

uint64_t TickCount64() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u +
           static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

// Wraps to 0 after 2^32 ms, about 49.7 days; an unsigned difference of two values stays right
// across one wrap.
uint32_t TickCount32() {
    return static_cast<uint32_t>(TickCount64());
}

// H. Hinnant's algorithms over 400-year eras.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Years run from March, which puts the leap day last. 1970-01-01 counts as year 1969, day 306.
    y -= m <= 2;
    // Rounds down for negative years too, keeping yoe within 0 to 399.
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
    // Takes out the leap days before dividing by 365. Day 0 gives doe 135080 and yoe 369.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = yoe + era * 400 + (m <= 2);
}

}  // namespace platform
