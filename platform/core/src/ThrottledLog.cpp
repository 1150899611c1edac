/*
 * Lets at most linesPerInterval_ lines through per interval and counts the rest, a count that
 * waits for the first line() of a later interval, a flush() call or the destructor, since no timer
 * runs here.
 */
#include "platform/core/ThrottledLog.h"

#include <cstdio>

namespace platform {

ThrottledLog::ThrottledLog(std::string prefix, int linesPerInterval,
                           std::chrono::milliseconds interval)
    : prefix_(std::move(prefix)),
      linesPerInterval_(linesPerInterval),
      interval_(interval),
      now_([] { return Clock::now(); }) {}

ThrottledLog::~ThrottledLog() {
    flush();
}

bool ThrottledLog::line(std::string_view text) {
    ++total_;
    const Clock::time_point now = now_();
    if (!started_ || now - intervalStart_ >= interval_) {
        flush();
        started_ = true;
        // An interval starts at the line that opens it, so quiet time between intervals belongs to
        // none.
        intervalStart_ = now;
        lines_ = 0;
    }
    if (lines_ < linesPerInterval_) {
        ++lines_;
        write(text);
        return true;
    }
    ++unlogged_;
    return false;
}

void ThrottledLog::flush() {
    if (unlogged_ == 0) {
        return;
    }
    const uint64_t count = unlogged_;
    // Zeroed before the write, so a sink that calls flush() itself finds nothing left to report.
    unlogged_ = 0;
    write(std::to_string(count) + " more lines not logged (" + std::to_string(total_) + " in all)");
}

void ThrottledLog::write(std::string_view text) {
    if (sink_) {
        sink_(text);
    } else {
        std::fprintf(stderr, "%s%.*s\n", prefix_.c_str(), static_cast<int>(text.size()),
                     text.data());
    }
}

}  // namespace platform
