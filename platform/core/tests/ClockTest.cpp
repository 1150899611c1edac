#include "platform/core/Clock.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <ctime>
#include <thread>

namespace {

// Brackets the read with the same clock CurrentLocalTime reads. time() is not a substitute:
// it returns the seconds of the last timer tick, which can still be the previous second for a
// few milliseconds after the precise clock has moved on.
time_t PreciseSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec;
}

TEST(Clock, LocalTimeMatchesTheCLibrary) {
    const time_t before = PreciseSeconds();
    const platform::LocalTime now = platform::CurrentLocalTime();
    const time_t after = PreciseSeconds();

    tm fields{};
    fields.tm_year = now.year - 1900;
    fields.tm_mon = now.month - 1;
    fields.tm_mday = now.day;
    fields.tm_hour = now.hour;
    fields.tm_min = now.minute;
    fields.tm_sec = now.second;
    fields.tm_isdst = -1;
    const time_t seconds = std::mktime(&fields);
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);
    EXPECT_EQ(fields.tm_wday, now.dayOfWeek);
    EXPECT_GE(now.millisecond, 0);
    EXPECT_LE(now.millisecond, 999);
}

TEST(Clock, TicksAdvanceMonotonically) {
    const uint64_t start64 = platform::TickCount64();
    const uint32_t start32 = platform::TickCount32();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const uint64_t elapsed64 = platform::TickCount64() - start64;
    const uint32_t elapsed32 = platform::TickCount32() - start32;
    EXPECT_GE(elapsed64, 19u);
    EXPECT_LT(elapsed64, 5000u);
    EXPECT_GE(elapsed32, 19u);
    EXPECT_LT(elapsed32, 5000u);
    // The 32-bit count is the low half of the 64-bit one.
    const auto low = static_cast<uint32_t>(platform::TickCount64());
    EXPECT_LE(platform::TickCount32() - low, 5u);
}

TEST(ClockTest, CivilDaysMatchTheSystemCalendarAndRoundTrip) {
    // Against timegm for dates around leap days, century rules and before 1970.
    const int dates[][3] = {{1970, 1, 1},  {1969, 12, 31}, {2000, 2, 29},  {2000, 3, 1},
                            {1900, 2, 28}, {1900, 3, 1},   {2024, 12, 31}, {2100, 3, 1},
                            {1601, 1, 1},  {9999, 12, 31}};
    for (const auto& [y, m, d] : dates) {
        std::tm tm{};
        tm.tm_year = y - 1900;
        tm.tm_mon = m - 1;
        tm.tm_mday = d;
        const int64_t days = platform::DaysFromCivil(y, m, d);
        EXPECT_EQ(days * 86400, static_cast<int64_t>(::timegm(&tm))) << y << "-" << m << "-" << d;
        int64_t y2 = 0, m2 = 0, d2 = 0;
        platform::CivilFromDays(days, y2, m2, d2);
        EXPECT_EQ((std::array<int64_t, 3>{y, m, d}), (std::array<int64_t, 3>{y2, m2, d2}));
    }
}

}  // namespace
