#include "push/LumawaveLog.h"

#include <cstdarg>

#include "common/FileLogger.h"
#include "common/LogLine.h"
#include "tradeagent-api/StringUtil.h"

namespace kxl {

namespace {

// The formatted text is escaped as a whole: its arguments are mostly outside text (payloads,
// headers, close reasons), and the line end is the only line break an entry may hold.
void write(FileLogger* logger, const char* tag, const char* lineEnd, const char* format,
           va_list arguments) {
    std::string text = escapeControlCharacters(StringUtil::vformat(format, arguments));
    std::string prefix = logLinePrefix();
    if (tag != nullptr) {
        logger->log("%s[%s]%s%s", prefix.c_str(), tag, text.c_str(), lineEnd);
    } else {
        logger->log("%s%s%s", prefix.c_str(), text.c_str(), lineEnd);
    }
}

}  // namespace

void LumawaveLog::log(int32_t level, const char* format, ...) const {
    FileLogger* logger = logger_.load();
    if (logger == nullptr || level_ < level) {
        return;
    }
    va_list arguments;
    va_start(arguments, format);
    write(logger, "lumawave", "\n", format, arguments);
    va_end(arguments);
}

void LumawaveLog::logTagged(int32_t level, const char* tag, const char* lineEnd, const char* format,
                            ...) const {
    FileLogger* logger = logger_.load();
    if (logger == nullptr || level_ < level) {
        return;
    }
    va_list arguments;
    va_start(arguments, format);
    write(logger, tag, lineEnd, format, arguments);
    va_end(arguments);
}

void LumawaveLog::logUntagged(int32_t level, const char* format, ...) const {
    FileLogger* logger = logger_.load();
    if (logger == nullptr || level_ < level) {
        return;
    }
    va_list arguments;
    va_start(arguments, format);
    write(logger, nullptr, "\n", format, arguments);
    va_end(arguments);
}

}  // namespace kxl
