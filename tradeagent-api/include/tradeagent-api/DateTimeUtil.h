#pragma once
// Clock readings, conversions, fixed text layouts and their parser over one time value type,
// timeval (seconds since 1970-01-01 00:00:00 UTC and microseconds 0 to 999999). The seconds are
// 64-bit, so time values do not end in 2038.
//
// Calendar fields are always those of the machine's local time zone: fields to seconds with
// mktime (daylight saving decided by the C library), seconds to fields with localtime_r.
// Arithmetic wraps instead of overflowing, so absurd inputs give absurd but defined results.

#include <sys/time.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include "platform/core/Clock.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

class DateTimeUtil {
public:
    // Time value of the local clock; microseconds are its milliseconds × 1000.
    static timeval currentTime();
    // Milliseconds of the local clock.
    static int64_t currentTimeMilliSec();
    // Calendar fields taken as local time.
    static timeval win32SystemTimeToTimeval(const platform::LocalTime& fields);
    static int64_t win32SystemTimeToMilliSec(const platform::LocalTime& fields);
    // That clock time on the current local date; microseconds 0.
    static timeval getTimeOfToday(int32_t hour, int32_t minute, int32_t second);

    static int64_t timeToMilliSec(const timeval& time);
    static timeval milliSecToTime(int64_t milliseconds);
    // b - a in milliseconds.
    static int64_t milliSecTimeDiffFrom(const timeval& a, const timeval& b);
    // b - a as a time value, microseconds borrowed into 0..999999 for normalised inputs.
    static timeval timeDiffFrom(const timeval& a, const timeval& b);
    // Local calendar fields of the seconds; all zero when the C library cannot convert them.
    static void toTM(const timeval& time, tm* fields);
    static timeval relativeDate(const timeval& time, int32_t days);
    static timeval relativeTime(const timeval& time, int32_t seconds);
    // Adds milliseconds; a negative microsecond result is left negative (not borrowed).
    static timeval addMilliSeconds(const timeval& time, int32_t milliseconds);
    // Local calendar fields (month 1 to 12; out-of-range fields roll over) to a time value.
    static void toEpochTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                            int32_t second, int32_t microseconds, timeval* result);

    // Fixed layouts of the local calendar fields; sep separates year, month and day.
    static std::string formatShortDisplayDateTime(const timeval& time, char sep);  // Y/M/D h:m:s
    static std::string formatDisplayDateTime(const timeval& time, char sep);       // ... .mmm
    static std::string formatDisplayDateTime2(const timeval& time, char sep);      // ... .uuuuuu
    static std::string formatDisplayDate(const timeval& time, char sep);           // Y/M/D
    static std::string formatDisplayTime(const timeval& time);                     // hh:mm:ss
    static std::string formatDisplayTime1(const timeval& time);                    // hh:mm:ss.mmm
    static std::string formatDisplayTime2(const timeval& time);   // hh:mm:ss.uuuuuu
    static std::string formatShortDateTime(const timeval& time);  // YYYYMMDDhhmmss
    static std::string formatDateTime(const timeval& time);       // YYYYMMDDhhmmssmmm
    static std::string formatDateTime2(const timeval& time);      // YYYYMMDDhhmmssuuuuuu
    static std::string formatDate(const timeval& time);           // YYYYMMDD
    static std::string formatTime(const timeval& time);           // hhmmss
    static std::string formatTime1(const timeval& time);          // hhmmssmmm
    static std::string formatTime2(const timeval& time);          // hhmmssuuuuuu
    // strftime of the local calendar fields; empty when the result would exceed 39 characters.
    static std::string formatTime(const timeval& time, const char* format);

    // Reads one of the fixed layouts, chosen by the text's length (26, 23, 20, 17, 15, 14, 12,
    // 10, 9, 8 or 6 bytes). Layouts without a date take the current local date. Returns false
    // and leaves *result untouched when the text has none of the layouts.
    static bool parseDateTime(const char* text, size_t length, timeval* result);
};

}  // namespace kxl

#pragma GCC visibility pop
