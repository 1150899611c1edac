#pragma once
// Log lines of the push channel: the common prefix, a tag, the text, a line end; written only
// when a logger is set and the channel's verbose level reaches the line's level. Any thread.
// Control characters in the formatted text are escaped (escapeControlCharacters), so one call
// writes exactly one line; callers cut long outside text themselves (loggableText) before it is
// formatted.

#include <atomic>
#include <cstdint>

namespace kxl {

class FileLogger;

class LumawaveLog {
public:
    void setLevel(int32_t level) { level_ = level; }
    int32_t level() const { return level_; }
    void setLogger(FileLogger* logger) { logger_ = logger; }

    bool enabled(int32_t level) const { return logger_.load() != nullptr && level_ >= level; }

    // "<prefix>[lumawave]<text>\n"
    void log(int32_t level, const char* format, ...) const __attribute__((format(printf, 3, 4)));
    // "<prefix>[<tag>]<text><lineEnd>"
    void logTagged(int32_t level, const char* tag, const char* lineEnd, const char* format,
                   ...) const __attribute__((format(printf, 5, 6)));
    // "<prefix><text>\n" (the frame lines carry no tag)
    void logUntagged(int32_t level, const char* format, ...) const
        __attribute__((format(printf, 3, 4)));

private:
    std::atomic<int32_t> level_{0};
    std::atomic<FileLogger*> logger_{nullptr};
};

}  // namespace kxl
