#pragma once
// The agent library's diagnostic log: a printf-style writer to one file, shared by threads.

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace kxl {

class FileLogger {
public:
    // Writes to standard output.
    FileLogger();
    // Creates (or empties) the file. When it cannot be created the logger writes to standard
    // output; no error is reported.
    explicit FileLogger(const char* fileName);
    explicit FileLogger(const std::string& fileName);
    ~FileLogger();
    FileLogger(const FileLogger&) = delete;
    FileLogger& operator=(const FileLogger&) = delete;

    // Formats, writes and flushes one whole entry under the logger's lock, so that entries of
    // different threads never interleave. Any thread. The format must be a constant of the
    // caller: outside text goes in through "%s".
    void log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void vlog(const char* format, va_list arguments) __attribute__((format(printf, 2, 0)));

    std::string getFileName() const { return fileName_; }

private:
    std::FILE* stream_;
    std::string fileName_;
    std::mutex mutex_;
};

}  // namespace kxl
