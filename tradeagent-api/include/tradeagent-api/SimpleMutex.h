#pragma once

#include <mutex>

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

// A plain mutex that the owning thread may lock again while holding it (each lock needs its
// unlock). No thread owns it at creation; `lock` waits without time limit.
class SimpleMutex {
public:
    SimpleMutex() = default;
    SimpleMutex(const SimpleMutex&) = delete;
    SimpleMutex& operator=(const SimpleMutex&) = delete;

    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }
    std::recursive_mutex* getImpl() { return &mutex_; }

private:
    std::recursive_mutex mutex_;
};

}  // namespace kxl

#pragma GCC visibility pop
