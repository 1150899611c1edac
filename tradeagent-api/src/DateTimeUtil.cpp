/*
 * Converts between timeval, millisecond counts, calendar fields in the process's local time zone,
 * and text. Formatting breaks a time into fields with LocalFields and prints them, mostly through
 * Format32; parsing runs the other way, from text through FieldsToTime to mktime. The current time
 * comes from LocalClockNow, which cuts it to whole milliseconds and also refreshes the C library's
 * time zone, the state that the conversions in both directions depend on. The fixed text layouts
 * differ mainly in length, and parseDateTime picks its layout by length alone or with one look for
 * a colon.
 */
#include "tradeagent-api/DateTimeUtil.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <string_view>

namespace kxl {
namespace {

// Wrapping 64-bit arithmetic: time values from outside may be anything.
int64_t Add(int64_t a, int64_t b) {
    // Unsigned overflow is defined to wrap, while the same overflow in signed arithmetic would be
    // undefined behaviour.
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
int64_t Sub(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
int64_t Mul(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

// Does not normalise: the microseconds are stored as given, so a caller that wants them below one
// second must carry the rest over first.
timeval MakeTime(int64_t seconds, int64_t microseconds) {
    timeval result{};
    result.tv_sec = static_cast<time_t>(seconds);
    result.tv_usec = static_cast<suseconds_t>(microseconds);
    return result;
}

// Seconds of local calendar fields; the C library normalises out-of-range fields.
int64_t LocalSeconds(int year, int month, int day, int hour, int minute, int second) {
    tm fields{};
    // tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // A negative flag makes mktime work out whether daylight saving applies on that date; zero
    // would read a summer time as standard time and shift it in zones that change their clocks.
    fields.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&fields));
}

tm LocalFields(const timeval& time) {
    tm fields{};
    const time_t seconds = time.tv_sec;
    if (::localtime_r(&seconds, &fields) == nullptr) {
        // A time whose year does not fit in tm has no local fields. They are all zeroed then,
        // which the formatters print as year 1900, month 01, day 00.
        fields = tm{};
    }
    return fields;
}

// The fixed layouts were written into a 32-byte buffer: at most 31 characters.
template <typename... Args>
std::string Format32(const char* format, Args... args) {
    char text[32];
    const int length = std::snprintf(text, sizeof text, format, args...);
    if (length <= 0) {
        return {};
    }
    // snprintf returns the length the whole text would have had, so a very long year can give more
    // than 31; without the cap the string would be built from bytes past the buffer.
    return std::string(text, std::min<std::size_t>(static_cast<std::size_t>(length), 31));
}

// Cuts rather than rounds: 999999 microseconds give 999, so the printed fraction never needs a
// carry into the seconds.
int Millis(const timeval& time) {
    return static_cast<int>(time.tv_usec / 1000);
}
int Micros(const timeval& time) {
    return static_cast<int>(time.tv_usec);
}

// Ends every conversion from calendar fields: whole seconds of the microseconds move over.
timeval FieldsToTime(int year, int month, int day, int hour, int minute, int second,
                     int microseconds) {
    const int64_t seconds = LocalSeconds(year, month, day, hour, minute, second);
    // For example, 1500000 microseconds add one second and leave 500000.
    return MakeTime(Add(seconds, microseconds / 1000000), microseconds % 1000000);
}

// The local clock to the millisecond, as seconds and milliseconds. Its calendar fields name
// these very seconds, so they are taken as they are rather than turned back from the fields with
// mktime, which reads the time-zone file's status on every call (a gateway request reads the
// clock each time). The zone is looked up again once a second, so that a changed zone shows in
// the local fields of later readings, as it did when mktime looked it up.
timeval LocalClockNow() {
    // Shared by all threads: the second in which the zone was last looked up.
    static std::atomic<int64_t> zoneSecond{0};
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const int64_t second = static_cast<int64_t>(now.tv_sec);
    // The exchange lets the first reader of a new second see the old value and call tzset, while
    // later readers in that second skip it. Relaxed order is enough because the value guards no
    // other data.
    if (zoneSecond.exchange(second, std::memory_order_relaxed) != second) {
        ::tzset();
    }
    // The integer division drops everything below a millisecond: 123456789 nanoseconds become 123,
    // then 123000 microseconds.
    return MakeTime(second, static_cast<int64_t>(now.tv_nsec / 1000000) * 1000);
}

}  // namespace

timeval DateTimeUtil::currentTime() {
    return LocalClockNow();
}

int64_t DateTimeUtil::currentTimeMilliSec() {
    return timeToMilliSec(LocalClockNow());
}

// mktime rolls over calendar fields that are out of range, but the millisecond is only scaled,
// with no carry into the seconds.
timeval DateTimeUtil::win32SystemTimeToTimeval(const platform::LocalTime& f) {
    return MakeTime(LocalSeconds(f.year, f.month, f.day, f.hour, f.minute, f.second),
                    static_cast<int64_t>(f.millisecond) * 1000);
}

// Same moment as win32SystemTimeToTimeval, but here the millisecond is added to one total, so a
// value of 1000 or more simply counts on.
int64_t DateTimeUtil::win32SystemTimeToMilliSec(const platform::LocalTime& f) {
    return Add(Mul(LocalSeconds(f.year, f.month, f.day, f.hour, f.minute, f.second), 1000),
               f.millisecond);
}

// Moves the present moment by the difference between the wanted and the current local fields. At
// 10:15:30, asking for 09:30:00 adds -3600, +900 and -30 seconds, 2730 back in all. Out-of-range
// arguments are accepted: hour 24 lands 86400 seconds after hour 0.
timeval DateTimeUtil::getTimeOfToday(int32_t hour, int32_t minute, int32_t second) {
    const timeval now = currentTime();
    const tm fields = LocalFields(now);
    int64_t seconds = now.tv_sec;
    seconds = Add(seconds, Mul(static_cast<int64_t>(hour) - fields.tm_hour, 3600));
    seconds = Add(seconds, Mul(static_cast<int64_t>(minute) - fields.tm_min, 60));
    seconds = Add(seconds, static_cast<int64_t>(second) - fields.tm_sec);
    return MakeTime(seconds, 0);
}

// Microseconds below a full millisecond are dropped: 1 s and 999999 us give 1999.
int64_t DateTimeUtil::timeToMilliSec(const timeval& time) {
    return Add(Mul(time.tv_sec, 1000), time.tv_usec / 1000);
}

// Division truncates toward zero, so both parts of a negative count are negative: -1500 gives -1 s
// and -500000 us, which timeToMilliSec turns back into -1500.
timeval DateTimeUtil::milliSecToTime(int64_t milliseconds) {
    const int64_t seconds = milliseconds / 1000;
    return MakeTime(seconds, (milliseconds - seconds * 1000) * 1000);
}

// Computes b minus a, positive when b is later. From 1.900000 to 3.100000 it adds 2000 and -800,
// giving 1200.
int64_t DateTimeUtil::milliSecTimeDiffFrom(const timeval& a, const timeval& b) {
    return Add(Mul(Sub(b.tv_sec, a.tv_sec), 1000), Sub(b.tv_usec, a.tv_usec) / 1000);
}

// Also b minus a, but borrows a second when the microseconds come out negative: from 1.900000 to
// 3.100000, 2 s and -800000 us become 1 s and 200000 us. When b is earlier, only the seconds carry
// the sign, so half a second back is -1 s and 500000 us.
timeval DateTimeUtil::timeDiffFrom(const timeval& a, const timeval& b) {
    int64_t seconds = Sub(b.tv_sec, a.tv_sec);
    int64_t microseconds = Sub(b.tv_usec, a.tv_usec);
    if (microseconds < 0) {
        microseconds = Add(microseconds, 1000000);
        seconds = Sub(seconds, 1);
    }
    return MakeTime(seconds, microseconds);
}

void DateTimeUtil::toTM(const timeval& time, tm* fields) {
    if (fields != nullptr) {
        *fields = LocalFields(time);
    }
}

// A day is a fixed 86400 seconds, not a calendar step, so the local clock reading can move across
// a daylight saving change. The cast comes before the multiplication because 32 bits overflow from
// 24856 days on.
timeval DateTimeUtil::relativeDate(const timeval& time, int32_t days) {
    return MakeTime(Add(time.tv_sec, static_cast<int64_t>(days) * 86400), time.tv_usec);
}

timeval DateTimeUtil::relativeTime(const timeval& time, int32_t seconds) {
    return MakeTime(Add(time.tv_sec, seconds), time.tv_usec);
}

timeval DateTimeUtil::addMilliSeconds(const timeval& time, int32_t milliseconds) {
    const int64_t whole = milliseconds / 1000;
    const int64_t micro =
        Add(time.tv_usec, (static_cast<int64_t>(milliseconds) - whole * 1000) * 1000);
    // Adding 1700 ms to a time with 600000 us gives one whole second plus 1300000 us; the carry
    // moves another second over and leaves 300000.
    const int64_t carry = micro / 1000000;
    return MakeTime(Add(Add(time.tv_sec, whole), carry), micro - carry * 1000000);
}

void DateTimeUtil::toEpochTime(int32_t year, int32_t month, int32_t day, int32_t hour,
                               int32_t minute, int32_t second, int32_t microseconds,
                               timeval* result) {
    // A null result is ignored. Fields out of range roll over in mktime, so 30 February 2023
    // becomes 2 March.
    if (result != nullptr) {
        *result = FieldsToTime(year, month, day, hour, minute, second, microseconds);
    }
}

// With a four-digit year this gives 19 characters, a length parseDateTime does not accept.
std::string DateTimeUtil::formatShortDisplayDateTime(const timeval& time, char sep) {
    const tm f = LocalFields(time);
    return Format32("%04d%c%02d%c%02d %02d:%02d:%02d", f.tm_year + 1900, sep, f.tm_mon + 1, sep,
                    f.tm_mday, f.tm_hour, f.tm_min, f.tm_sec);
}

// Gives 23 characters for a four-digit year; parseDateTime reads them back when sep is '/', '-' or
// '.'.
std::string DateTimeUtil::formatDisplayDateTime(const timeval& time, char sep) {
    const tm f = LocalFields(time);
    return Format32("%04d%c%02d%c%02d %02d:%02d:%02d.%03d", f.tm_year + 1900, sep, f.tm_mon + 1,
                    sep, f.tm_mday, f.tm_hour, f.tm_min, f.tm_sec, Millis(time));
}

std::string DateTimeUtil::formatDisplayDateTime2(const timeval& time, char sep) {
    const tm f = LocalFields(time);
    return Format32("%04d%c%02d%c%02d %02d:%02d:%02d.%06d", f.tm_year + 1900, sep, f.tm_mon + 1,
                    sep, f.tm_mday, f.tm_hour, f.tm_min, f.tm_sec, Micros(time));
}

std::string DateTimeUtil::formatDisplayDate(const timeval& time, char sep) {
    const tm f = LocalFields(time);
    return Format32("%04d%c%02d%c%02d", f.tm_year + 1900, sep, f.tm_mon + 1, sep, f.tm_mday);
}

// Gives 8 characters, as formatDate does; the colon at position 2 lets parseDateTime tell them
// apart.
std::string DateTimeUtil::formatDisplayTime(const timeval& time) {
    const tm f = LocalFields(time);
    return Format32("%02d:%02d:%02d", f.tm_hour, f.tm_min, f.tm_sec);
}

std::string DateTimeUtil::formatDisplayTime1(const timeval& time) {
    const tm f = LocalFields(time);
    return Format32("%02d:%02d:%02d.%03d", f.tm_hour, f.tm_min, f.tm_sec, Millis(time));
}

std::string DateTimeUtil::formatDisplayTime2(const timeval& time) {
    const tm f = LocalFields(time);
    return Format32("%02d:%02d:%02d.%06d", f.tm_hour, f.tm_min, f.tm_sec, Micros(time));
}

std::string DateTimeUtil::formatShortDateTime(const timeval& time) {
    const tm f = LocalFields(time);
    return Format32("%04d%02d%02d%02d%02d%02d", f.tm_year + 1900, f.tm_mon + 1, f.tm_mday,
                    f.tm_hour, f.tm_min, f.tm_sec);
}

std::string DateTimeUtil::formatDateTime(const timeval& time) {
    const tm f = LocalFields(time);
    return Format32("%04d%02d%02d%02d%02d%02d%03d", f.tm_year + 1900, f.tm_mon + 1, f.tm_mday,
                    f.tm_hour, f.tm_min, f.tm_sec, Millis(time));
}

// Gives 20 characters for a four-digit year, the digits-only layout that parseDateTime reads back
// to the microsecond.
std::string DateTimeUtil::formatDateTime2(const timeval& time) {
    const tm f = LocalFields(time);
    return Format32("%04d%02d%02d%02d%02d%02d%06d", f.tm_year + 1900, f.tm_mon + 1, f.tm_mday,
                    f.tm_hour, f.tm_min, f.tm_sec, Micros(time));
}

std::string DateTimeUtil::formatDate(const timeval& time) {
    const tm f = LocalFields(time);
    return Format32("%04d%02d%02d", f.tm_year + 1900, f.tm_mon + 1, f.tm_mday);
}

std::string DateTimeUtil::formatTime(const timeval& time) {
    const tm f = LocalFields(time);
    return Format32("%02d%02d%02d", f.tm_hour, f.tm_min, f.tm_sec);
}

std::string DateTimeUtil::formatTime1(const timeval& time) {
    const tm f = LocalFields(time);
    return Format32("%02d%02d%02d%03d", f.tm_hour, f.tm_min, f.tm_sec, Millis(time));
}

// Gives 12 characters, as formatDisplayTime1 does, but without colons.
std::string DateTimeUtil::formatTime2(const timeval& time) {
    const tm f = LocalFields(time);
    return Format32("%02d%02d%02d%06d", f.tm_hour, f.tm_min, f.tm_sec, Micros(time));
}

std::string DateTimeUtil::formatTime(const timeval& time, const char* format) {
    if (format == nullptr) {
        return {};
    }
    const tm f = LocalFields(time);
    std::array<char, 40> buffer{};
    // strftime returns 0 when the text and its terminator do not fit in the 40 bytes, so a result
    // over 39 characters comes back empty, not cut short.
    const size_t length = std::strftime(buffer.data(), buffer.size(), format, &f);
    return std::string(buffer.data(), length);
}

// Returns whether the text has a known layout; a null result makes it a pure check. Ranges are not
// checked, so month 13 matches and rolls into the next January. A text without a date gets today's
// local date, and one without a time means midnight.
bool DateTimeUtil::parseDateTime(const char* text, size_t length, timeval* result) {
    if (text == nullptr) {
        return false;
    }
    // sscanf needs a terminated text; every field has a width, so no number can overflow.
    const std::string input(text, length);
    const char* s = input.c_str();
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, fraction = 0;
    int fractionScale = 1;  // microseconds per unit of the fraction field
    bool dateFromText = true;
    bool matched = false;

    const auto isDateSeparator = [](char c) { return c == '/' || c == '-' || c == '.'; };
    // Reads positions 4 and 7, so it may be used only for layouts of at least 8 characters. Both
    // separators must be the same: 2024-03/05 is refused.
    const auto dateSeparatorOk = [&] { return isDateSeparator(input[4]) && input[7] == input[4]; };
    // Builds a scan format with the text's date separator in place of '/'.
    const auto withSeparator = [&](std::string format) {
        for (char& c : format) {
            if (c == '/') {
                c = input[4];
            }
        }
        return format;
    };

    switch (length) {
        case 26:
            // The separator check must come first: withSeparator puts the text's own character
            // into a scan format, where a '%' would start another conversion.
            matched = dateSeparatorOk() &&
                      std::sscanf(s, withSeparator("%04d/%02d/%02d %02d:%02d:%02d.%06d").c_str(),
                                  &year, &month, &day, &hour, &minute, &second, &fraction) == 7;
            break;
        case 23:
            matched = dateSeparatorOk() &&
                      std::sscanf(s, withSeparator("%04d/%02d/%02d %02d:%02d:%02d.%03d").c_str(),
                                  &year, &month, &day, &hour, &minute, &second, &fraction) == 7;
            // The text holds milliseconds: .250 is scanned as 250 and becomes 250000 microseconds.
            fractionScale = 1000;
            break;
        case 20:
            matched = std::sscanf(s, "%04d%02d%02d%02d%02d%02d%06d", &year, &month, &day, &hour,
                                  &minute, &second, &fraction) == 7;
            break;
        case 17:
            matched = std::sscanf(s, "%04d%02d%02d%02d%02d%02d%03d", &year, &month, &day, &hour,
                                  &minute, &second, &fraction) == 7;
            fractionScale = 1000;
            break;
        case 15:
            matched =
                std::sscanf(s, "%02d:%02d:%02d.%06d", &hour, &minute, &second, &fraction) == 4;
            dateFromText = false;
            break;
        case 14:
            matched = std::sscanf(s, "%04d%02d%02d%02d%02d%02d", &year, &month, &day, &hour,
                                  &minute, &second) == 6;
            break;
        case 12:
            // 09:07:02.123 and 090702123456 are both 12 characters long; the first ends in
            // milliseconds, the second in microseconds, so the scale differs too.
            if (input[2] == ':') {
                matched =
                    std::sscanf(s, "%02d:%02d:%02d.%03d", &hour, &minute, &second, &fraction) == 4;
                fractionScale = 1000;
            } else {
                matched =
                    std::sscanf(s, "%02d%02d%02d%06d", &hour, &minute, &second, &fraction) == 4;
            }
            dateFromText = false;
            break;
        case 10:
            matched = dateSeparatorOk() && std::sscanf(s, withSeparator("%04d/%02d/%02d").c_str(),
                                                       &year, &month, &day) == 3;
            break;
        case 9:
            matched = std::sscanf(s, "%02d%02d%02d%03d", &hour, &minute, &second, &fraction) == 4;
            fractionScale = 1000;
            dateFromText = false;
            break;
        case 8:
            // Separates a time such as 09:07:02 from a date such as 20240305.
            if (input[2] == ':') {
                matched = std::sscanf(s, "%02d:%02d:%02d", &hour, &minute, &second) == 3;
                dateFromText = false;
            } else {
                matched = std::sscanf(s, "%04d%02d%02d", &year, &month, &day) == 3;
            }
            break;
        case 6:
            matched = std::sscanf(s, "%02d%02d%02d", &hour, &minute, &second) == 3;
            dateFromText = false;
            break;
        default:
            break;
    }
    // On a mismatch the caller's result stays untouched.
    if (!matched || result == nullptr) {
        return matched;
    }
    if (!dateFromText) {
        // The date is taken from the local clock at the time of the call, so the same text gives
        // another moment on another day.
        const tm today = LocalFields(currentTime());
        year = today.tm_year + 1900;
        month = today.tm_mon + 1;
        day = today.tm_mday;
    }
    *result = FieldsToTime(year, month, day, hour, minute, second, fraction * fractionScale);
    return true;
}

}  // namespace kxl
