#pragma once
// A named mutex shared by the processes of one user.
//
// Rules
// - Open() makes the mutex on first use and opens it afterwards; every process of the user that
//   opens the same name shares one mutex. Its memory object has mode 0600 and is checked like a
//   SharedMemory (IpcCommon.h) by every process that did not make it.
// - The mutex is recursive: the thread that holds it may take it again and must release it as
//   often as it took it.
// - A process that dies while holding it does not leave it locked: the next lock() takes it and
//   says so (AcquiredOwnerDied), since what the mutex guarded may be half written.
// - lock() waits at most its time limit.
// Any thread; the holder releases it on the thread that took it.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/IpcCommon.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace platform {

enum class LockResult {
    Acquired,
    AcquiredOwnerDied,  // taken over from a process that died holding it
    TimedOut,
    Failed,  // the mutex cannot be used (a system error)
};

class ProcessMutex {
public:
    // Makes or opens the mutex name. Null with *error filled on failure (BadName, NotOwner,
    // WrongSize, SystemError).
    static std::unique_ptr<ProcessMutex> Open(std::string_view name, IpcError* error);

    // Removes the name: later Open() calls make a new mutex, while processes that hold the old
    // one keep using it. For clean-up when no process uses the mutex any more. False when
    // there was nothing to remove.
    static bool Remove(std::string_view name);

    // The mapping is released; a lock this process still holds stays held until it exits.
    ~ProcessMutex();
    ProcessMutex(const ProcessMutex&) = delete;
    ProcessMutex& operator=(const ProcessMutex&) = delete;

    LockResult lock(std::chrono::milliseconds timeLimit);
    // Releases one hold of the calling thread. False when it holds none.
    bool unlock();

    struct Shared;

private:
    ProcessMutex(std::string name, Shared* shared);

    std::string name_;
    Shared* shared_ = nullptr;
};

}  // namespace platform

#pragma GCC visibility pop
