/*
 * Checks formatting, parsing, arithmetic and clock readings of the date and time helpers. Expected
 * local times depend on the process time zone, so tests that need one set it through a guard
 * object that puts the old zone back. Broad agreement is checked against a table of cases read
 * from a data file, and the edge cases are written out by hand. The zone is an environment
 * variable shared by the whole process, so these tests must not run beside other threads that read
 * or change it.
 */
#include "tradeagent-api/DateTimeUtil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kxl::DateTimeUtil;

// Takes 64-bit numbers and casts them to the platform's field types, so the tables can use plain
// literals without narrowing errors.
timeval Tv(int64_t seconds, int64_t microseconds) {
    timeval t{};
    t.tv_sec = static_cast<time_t>(seconds);
    t.tv_usec = static_cast<suseconds_t>(microseconds);
    return t;
}

// Sets the local time zone for the life of the object.
class ZoneGuard {
public:
    // Remembers whether a zone was set at all as well as its text, so the destructor can restore
    // either state.
    explicit ZoneGuard(const std::string& zone) {
        // The text is copied at once because the pointer from getenv may become invalid when the
        // variable is set again.
        if (const char* old = std::getenv("TZ")) {
            old_ = old;
            hadOld_ = true;
        }
        Set(zone);
    }
    // Unsets the variable if there was none before, since a variable set to an empty text is not
    // the same as an absent one. The tzset call makes the C library take up the restored zone.
    ~ZoneGuard() {
        if (hadOld_) {
            ::setenv("TZ", old_.c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    // Can be called repeatedly. It does not touch the saved zone, so the destructor still goes
    // back to the one in force before the guard was made.
    void Set(const std::string& zone) {
        ::setenv("TZ", zone.c_str(), 1);
        ::tzset();
    }

private:
    std::string old_;
    bool hadOld_ = false;
};

// Empty fields between two tabs are kept, but an empty field after the last tab is dropped,
// because getline finds nothing more to read.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t')) {
        fields.push_back(field);
    }
    return fields;
}

// Formats and parses agree with Python's datetime and zoneinfo (gen_datetime_cases.py).
TEST(DateTimeUtil, AgreesWithPythonDatetime) {
    // Maps the layout name in the data file to the call it stands for. Where a layout takes a date
    // separator, the name ends with it, so "displayDate/" passes '/'.
    const std::map<std::string, std::function<std::string(const timeval&)>> layouts = {
        {"shortDisplayDateTime/",
         [](const timeval& t) { return DateTimeUtil::formatShortDisplayDateTime(t, '/'); }},
        {"displayDateTime-",
         [](const timeval& t) { return DateTimeUtil::formatDisplayDateTime(t, '-'); }},
        {"displayDateTime2.",
         [](const timeval& t) { return DateTimeUtil::formatDisplayDateTime2(t, '.'); }},
        {"displayDate/", [](const timeval& t) { return DateTimeUtil::formatDisplayDate(t, '/'); }},
        {"displayTime", [](const timeval& t) { return DateTimeUtil::formatDisplayTime(t); }},
        {"displayTime1", [](const timeval& t) { return DateTimeUtil::formatDisplayTime1(t); }},
        {"displayTime2", [](const timeval& t) { return DateTimeUtil::formatDisplayTime2(t); }},
        {"shortDateTime", [](const timeval& t) { return DateTimeUtil::formatShortDateTime(t); }},
        {"dateTime", [](const timeval& t) { return DateTimeUtil::formatDateTime(t); }},
        {"dateTime2", [](const timeval& t) { return DateTimeUtil::formatDateTime2(t); }},
        {"date", [](const timeval& t) { return DateTimeUtil::formatDate(t); }},
        {"time", [](const timeval& t) { return DateTimeUtil::formatTime(t); }},
        {"time1", [](const timeval& t) { return DateTimeUtil::formatTime1(t); }},
        {"time2", [](const timeval& t) { return DateTimeUtil::formatTime2(t); }},
        {"custom",
         [](const timeval& t) {
             return DateTimeUtil::formatTime(t, "%Y-%m-%dT%H:%M:%S %j %a %b %y %p");
         }},
    };
    // The macro must be a string literal, since it is joined with the path at compile time.
    std::ifstream in(KX_SOURCE_DIR "/tests/data/datetime_cases.txt");
    ASSERT_TRUE(in);
    ZoneGuard zone("UTC");
    std::string currentZone;
    size_t formats = 0;
    size_t parses = 0;
    std::string line;
    while (std::getline(in, line)) {
        const auto f = SplitTabs(line);
        // A line starting with F has six fields: kind, zone, seconds, microseconds, layout name
        // and expected text. Other lines are parse cases: kind, zone, text, expected seconds and
        // expected microseconds.
        ASSERT_GE(f.size(), 5u) << line;
        // The zone is switched only when it differs from the line before, so lines of one zone in
        // a row cost one switch.
        if (f[1] != currentZone) {
            currentZone = f[1];
            zone.Set(currentZone);
        }
        if (f[0] == "F") {
            ASSERT_EQ(f.size(), 6u) << line;
            const timeval t = Tv(std::stoll(f[2]), std::stoll(f[3]));
            ASSERT_TRUE(layouts.count(f[4])) << f[4];
            EXPECT_EQ(layouts.at(f[4])(t), f[5]) << line;
            ++formats;
        } else {
            // Starts from values unlike a normal result, so a parser that reports success without
            // filling both parts is caught.
            timeval parsed = Tv(-7, -7);
            ASSERT_TRUE(DateTimeUtil::parseDateTime(f[2].data(), f[2].size(), &parsed)) << line;
            EXPECT_EQ(parsed.tv_sec, std::stoll(f[3])) << line;
            EXPECT_EQ(parsed.tv_usec, std::stoll(f[4])) << line;
            ++parses;
        }
    }
    // Lower limits on the cases run, so an empty or shortened data file fails instead of passing
    // with nothing checked.
    EXPECT_GT(formats, 400u);
    EXPECT_GT(parses, 150u);
}

TEST(DateTimeUtil, ParserChoosesLayoutByLengthAndSeparators) {
    ZoneGuard zone("Asia/Tokyo");
    const timeval untouched = Tv(-7, -7);
    struct Case {
        const char* text;
        bool ok;
        int64_t seconds;  // checked when ok and the layout has a date
        int64_t microseconds;
    };
    // Seconds are for Tokyo, nine hours ahead of UTC: midnight on 2 January 2024 there is 15:00
    // UTC the day before, 1704121200. Adding 03:04:05, which is 11045 seconds, gives 1704132245.
    const Case withDate[] = {
        {"2024/01/02", true, 1704121200, 0},
        {"2024/01-02", false, 0, 0},  // second separator differs
        {"2024:01:02", false, 0, 0},  // not a date separator
        {"2024-01-02 03:04:05.123", true, 1704132245, 123000},
        {"2024_01_02 03:04:05.123456", false, 0, 0},
        {"2024/13/01", true, 1735657200, 0},  // month 13 rolls into the next year
        {"1234567", false, 0, 0},             // no layout of length 7
        {"", false, 0, 0},
        {"abcdefgh", false, 0, 0},
        {"20240102030405xyz", false, 0, 0},
    };
    for (const auto& c : withDate) {
        timeval t = untouched;
        EXPECT_EQ(DateTimeUtil::parseDateTime(c.text, std::strlen(c.text), &t), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(t.tv_sec, c.seconds) << c.text;
            EXPECT_EQ(t.tv_usec, c.microseconds) << c.text;
        } else {
            // Rejected text must leave the caller's seconds as they were.
            EXPECT_EQ(t.tv_sec, untouched.tv_sec) << c.text;
        }
    }
    // Time-only layouts take today's date.
    const struct {
        const char* text;
        int64_t microseconds;
    } timeOnly[] = {{"10:20:30", 0},          {"102030", 0},
                    {"102030123", 123000},    {"10:20:30.123", 123000},
                    {"102030123456", 123456}, {"10:20:30.123456", 123456}};
    for (const auto& c : timeOnly) {
        // The expected seconds come from the helper for today's date, so the table only has to
        // list the fraction.
        const timeval today = DateTimeUtil::getTimeOfToday(10, 20, 30);
        timeval t = untouched;
        ASSERT_TRUE(DateTimeUtil::parseDateTime(c.text, std::strlen(c.text), &t)) << c.text;
        EXPECT_EQ(t.tv_sec, today.tv_sec) << c.text;
        EXPECT_EQ(t.tv_usec, c.microseconds) << c.text;
    }
    // The text need not be terminated: only length bytes are read.
    const char unterminated[] = {'2', '0', '2', '4', '0', '1', '0', '2', '9', '9'};
    timeval t = untouched;
    EXPECT_TRUE(DateTimeUtil::parseDateTime(unterminated, 8, &t));
    // The trailing "99" lies beyond the given length of 8, so the text read is 20240102, midnight
    // in Tokyo again.
    EXPECT_EQ(t.tv_sec, 1704121200);
    EXPECT_FALSE(DateTimeUtil::parseDateTime(nullptr, 8, &t));
}

TEST(DateTimeUtil, Arithmetic) {
    const timeval a = Tv(100, 900000);
    const timeval b = Tv(101, 100000);
    // The result is the second argument minus the first. 100000 - 900000 microseconds is negative,
    // so one second is borrowed: 0 seconds and 200000 microseconds.
    const timeval diff = DateTimeUtil::timeDiffFrom(a, b);
    EXPECT_EQ(diff.tv_sec, 0);
    EXPECT_EQ(diff.tv_usec, 200000);
    EXPECT_EQ(DateTimeUtil::milliSecTimeDiffFrom(a, b), 200);

    struct AddCase {
        timeval start;
        int32_t ms;
        int64_t seconds;
        int64_t microseconds;
    };
    // Whole seconds and the rest are added separately, and only a sum of a million microseconds or
    // more carries. So 600000 + 500000 gives 100000 and one more second, while 600000 - 700000
    // stays at -100000.
    const AddCase adds[] = {
        {Tv(10, 600000), 1500, 12, 100000},
        {Tv(10, 600000), -700, 10, -100000},  // negative microseconds are not borrowed
        {Tv(10, 0), -1500, 9, -500000},
        {Tv(0, 999999), 1, 1, 999},
    };
    for (const auto& c : adds) {
        const timeval r = DateTimeUtil::addMilliSeconds(c.start, c.ms);
        EXPECT_EQ(r.tv_sec, c.seconds) << c.ms;
        EXPECT_EQ(r.tv_usec, c.microseconds) << c.ms;
    }

    // Microseconds below a whole millisecond are dropped: 12000 + 345, with the 678 lost.
    EXPECT_EQ(DateTimeUtil::timeToMilliSec(Tv(12, 345678)), 12345);
    const timeval back = DateTimeUtil::milliSecToTime(-1500);
    // Division rounds towards zero, so both parts of a negative time are negative: -1 second and
    // -500000 microseconds, not -2 and +500000.
    EXPECT_EQ(back.tv_sec, -1);
    EXPECT_EQ(back.tv_usec, -500000);
    // A day is a fixed 86400 seconds here and the microseconds are carried over unchanged.
    EXPECT_EQ(DateTimeUtil::relativeDate(Tv(5, 7), -1).tv_sec, 5 - 86400);
    EXPECT_EQ(DateTimeUtil::relativeDate(Tv(5, 7), -1).tv_usec, 7);
    EXPECT_EQ(DateTimeUtil::relativeTime(Tv(5, 7), 60).tv_sec, 65);

    // Extremes wrap instead of overflowing.
    const timeval huge = Tv(INT64_MAX, 0);
    EXPECT_EQ(DateTimeUtil::relativeTime(huge, 1).tv_sec, INT64_MIN);
    (void)DateTimeUtil::timeToMilliSec(huge);
    (void)DateTimeUtil::formatDateTime(huge);  // localtime cannot convert it: defined text
}

// The layouts were written into a 32-byte buffer: a text that would be longer (a ten-digit
// year) is cut to 31 characters.
TEST(DateTimeUtil, LayoutsAreCutAt31Characters) {
    ZoneGuard zone("UTC");
    // A billion average years of 31556952 seconds pushes the year to ten digits while staying
    // within 64 bits.
    const timeval far = Tv(int64_t(1000000000) * 31556952, 123456);
    const std::string millis = DateTimeUtil::formatDisplayDateTime(far, '/');
    ASSERT_EQ(millis.size(), 29u) << millis;
    // With all six fraction digits the text would have 32 characters. The limit of 31 removes the
    // last, so 123456 shows as 12345: the millisecond text plus "45".
    EXPECT_EQ(DateTimeUtil::formatDisplayDateTime2(far, '/'), millis + "45");
}

// The time zone changed while the program runs (here behind the library's back, as when the
// system's zone is switched): the clock's local fields follow within a second.
TEST(DateTimeUtil, AZoneChangedWhileRunningShowsInTheClockWithinASecond) {
    ZoneGuard zone("UTC");
    (void)DateTimeUtil::currentTime();
    ::setenv("TZ", "Asia/Tokyo", 1);
    // Three seconds leave slack over the one second promised, and the loop ends early once the
    // clock follows.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    std::string shown;
    std::string tokyo;
    do {
        const timeval now = DateTimeUtil::currentTime();
        // Hour and minute are the four characters after the eight of the date.
        shown = DateTimeUtil::formatDateTime(now).substr(8, 4);
        // Tokyo time is worked out by adding nine hours and converting as UTC, so the expected
        // text does not depend on the zone setting under test.
        const time_t seconds = now.tv_sec + 9 * 3600;
        tm fields{};
        ::gmtime_r(&seconds, &fields);
        char text[8];
        std::snprintf(text, sizeof text, "%02d%02d", fields.tm_hour, fields.tm_min);
        tokyo = text;
    } while (shown != tokyo && std::chrono::steady_clock::now() < deadline);
    EXPECT_EQ(shown, tokyo);
}

TEST(DateTimeUtil, ClockReadingsAgree) {
    ZoneGuard zone("America/New_York");
    const timeval now = DateTimeUtil::currentTime();
    const int64_t ms = DateTimeUtil::currentTimeMilliSec();
    // The second reading is taken later, so it may be equal or greater. The limit of two seconds
    // below leaves room for a slow machine.
    EXPECT_GE(ms, DateTimeUtil::timeToMilliSec(now));
    EXPECT_LT(ms - DateTimeUtil::timeToMilliSec(now), 2000);
    // The clock delivers whole milliseconds, so the microseconds are a multiple of 1000 and the
    // last three digits of the text show them in full.
    EXPECT_EQ(now.tv_usec % 1000, 0);
    const std::string text = DateTimeUtil::formatDateTime(now);
    ASSERT_EQ(text.size(), 17u);
    EXPECT_EQ(std::stoi(text.substr(14)), now.tv_usec / 1000);
    EXPECT_LT(std::llabs(static_cast<long long>(now.tv_sec - std::time(nullptr))), 2);

    platform::LocalTime fields;
    fields.year = 2024;
    fields.month = 7;
    fields.day = 4;
    fields.hour = 12;
    fields.millisecond = 250;
    // Noon on 4 July in New York is 16:00 UTC, as daylight saving time applies, which gives
    // 1720108800 seconds and then the 250 milliseconds. Minute and second are not set above, so
    // the result relies on their defaults being zero.
    EXPECT_EQ(DateTimeUtil::win32SystemTimeToMilliSec(fields), 1720108800250);
    EXPECT_EQ(DateTimeUtil::win32SystemTimeToTimeval(fields).tv_usec, 250000);

    timeval t{};
    DateTimeUtil::toEpochTime(2024, 7, 4, 12, 0, 0, 2500000, &t);
    // The 2500000 microseconds passed in exceed a second: two seconds carry over and 500000
    // remain.
    EXPECT_EQ(t.tv_sec, 1720108802);
    EXPECT_EQ(t.tv_usec, 500000);
    tm f{};
    DateTimeUtil::toTM(t, &f);
    EXPECT_EQ(f.tm_hour, 12);
    EXPECT_EQ(f.tm_isdst, 1);
    // Ten four-digit years and nine spaces make 49 characters. Text over the limit comes back
    // empty here, unlike the fixed layouts, which are cut.
    EXPECT_EQ(DateTimeUtil::formatTime(t, "%Y %Y %Y %Y %Y %Y %Y %Y %Y %Y"), "");  // over 39
}

}  // namespace
