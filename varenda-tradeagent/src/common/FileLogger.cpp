/*
 * Sends formatted entries to a stdio stream chosen at construction and kept until destruction; log
 * only packs its arguments, and vlog does the locked writing.
 */
#include "common/FileLogger.h"

namespace kxl {

FileLogger::FileLogger() : stream_(stdout) {}

// A null name becomes an empty one, which selects standard output.
FileLogger::FileLogger(const char* fileName) : FileLogger(std::string(fileName ? fileName : "")) {}

FileLogger::FileLogger(const std::string& fileName) : stream_(stdout), fileName_(fileName) {
    if (!fileName_.empty()) {
        if (std::FILE* file = std::fopen(fileName_.c_str(), "wb")) {
            stream_ = file;
        }
    }
}

FileLogger::~FileLogger() {
    // Standard output belongs to the process, so only a file opened here is closed.
    if (stream_ != nullptr && stream_ != stdout) {
        std::fclose(stream_);
    }
}

void FileLogger::log(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    vlog(format, arguments);
    va_end(arguments);
}

void FileLogger::vlog(const char* format, va_list arguments) {
    std::lock_guard lock(mutex_);
    std::vfprintf(stream_, format, arguments);
    std::fflush(stream_);
}

}  // namespace kxl
