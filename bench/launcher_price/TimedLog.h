#pragma once
// One line of the start-up log: "<what> <monotonic nanoseconds>", appended to an open descriptor
// in one write so lines of several processes sharing the file do not interleave. A failed write
// is reported on stderr under `who`; a closed log (fd < 0) writes nothing.

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace launcher_price {

inline long long MonotonicNs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

inline void AppendTimedLine(int fd, const std::string& what, const char* who) {
    const std::string line = what + " " + std::to_string(MonotonicNs()) + "\n";
    if (fd >= 0 && ::write(fd, line.data(), line.size()) < 0)
        std::perror(who);
}

}  // namespace launcher_price
