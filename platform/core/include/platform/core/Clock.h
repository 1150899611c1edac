#pragma once
// The local wall clock and a monotonic tick count.
//
// The wall clock gives calendar fields in the machine's local time zone, to the millisecond. The
// tick counts come from CLOCK_MONOTONIC: they never jump with the wall clock and are meant for
// measuring intervals. The 32-bit tick count wraps after about 49.7 days; compute intervals as
// unsigned differences (later - earlier), which stay right across one wrap.

#include <cstdint>

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace platform {

// Local calendar time to the millisecond.
struct LocalTime {
    int32_t year = 1970;
    int32_t month = 1;      // 1 to 12
    int32_t dayOfWeek = 4;  // 0 Sunday to 6 Saturday
    int32_t day = 1;        // 1 to 31
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    int32_t millisecond = 0;
};

// The local wall clock now.
LocalTime CurrentLocalTime();

// Milliseconds of the monotonic clock, wrapping at 2^32.
uint32_t TickCount32();

// Milliseconds of the monotonic clock, 64-bit (does not wrap in practice).
uint64_t TickCount64();

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar (month 1 to 12), exact for
// every year; negative before 1970. Calendar arithmetic (adding days, differences of dates)
// goes through this and CivilFromDays.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day);
// The date of a day count of DaysFromCivil.
void CivilFromDays(int64_t days, int64_t& year, int64_t& month, int64_t& day);

}  // namespace platform

#pragma GCC visibility pop
