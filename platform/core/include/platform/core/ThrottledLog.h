#pragma once
// A log whose lines another process can cause: at most a fixed number of lines in each interval
// reach the sink; the lines past that are counted, and the count is written as one line ("N more
// lines not logged (T in all)") when the next interval's first line comes, when flush() is
// called (an owner's timer) or when the log is destroyed. A peer that floods therefore grows the
// log by a bounded number of lines a second, and the log still says how much it dropped.
// One thread at a time; plain C++, no Qt.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace platform {

class ThrottledLog {
public:
    using Clock = std::chrono::steady_clock;
    using Sink = std::function<void(std::string_view line)>;

    // The default sink writes "<prefix>line\n" to standard error.
    explicit ThrottledLog(std::string prefix, int linesPerInterval = 10,
                          std::chrono::milliseconds interval = std::chrono::seconds(1));
    // Reports what is still counted.
    ~ThrottledLog();
    ThrottledLog(const ThrottledLog&) = delete;
    ThrottledLog& operator=(const ThrottledLog&) = delete;

    void setSink(Sink sink) { sink_ = std::move(sink); }
    // The clock the intervals are measured on (tests).
    void setClock(std::function<Clock::time_point()> now) { now_ = std::move(now); }

    // Logs the line, or counts it when this interval's lines are used up. True when logged.
    bool line(std::string_view text);
    // Writes the count of the lines not logged, if any.
    void flush();

    uint64_t total() const { return total_; }
    uint64_t unlogged() const { return unlogged_; }

private:
    void write(std::string_view text);

    std::string prefix_;
    int linesPerInterval_;
    std::chrono::milliseconds interval_;
    Sink sink_;
    std::function<Clock::time_point()> now_;
    Clock::time_point intervalStart_{};
    bool started_ = false;
    int lines_ = 0;
    uint64_t unlogged_ = 0;
    uint64_t total_ = 0;
};

}  // namespace platform

#pragma GCC visibility pop
