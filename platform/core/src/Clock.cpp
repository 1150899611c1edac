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

uint32_t TickCount32() {
    return static_cast<uint32_t>(TickCount64());
}

}  // namespace platform
