#pragma once
// The timers of one message window, with one id allocator.
//
// A window uses two kinds of timer ids: fixed ids below firstAllocatedId that the owner names
// itself (a retry timer, a keep-alive), and ids it allocates for timers that exist once per
// request. Allocated ids count up from firstAllocatedId, skip ids still running, and wrap back to
// firstAllocatedId after the largest id, so an id is not handed out again while its timer runs.
// Destroying the owner kills every timer it started. UI thread only; delivery is MessageQueue's
// (kTimerMessage with wParam = id, to the window's handler).

#include <chrono>
#include <cstdint>
#include <set>

#include "platform/core/MessageQueue.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace platform {

class WindowTimers {
public:
    using TimerId = std::uintptr_t;

    WindowTimers(WindowHandle window, TimerId firstAllocatedId,
                 TimerId lastAllocatedId = UINT32_MAX, MessageQueue& queue = MessageQueue::ui());
    ~WindowTimers();
    WindowTimers(const WindowTimers&) = delete;
    WindowTimers& operator=(const WindowTimers&) = delete;

    // (Re)starts a timer with a fixed id. False when the window is gone or the id lies in the
    // allocated range.
    bool start(TimerId id, std::chrono::milliseconds interval);
    // Starts a timer with a newly allocated id and returns it; 0 when the window is gone or every
    // id of the range is running.
    TimerId startNew(std::chrono::milliseconds interval);
    // Kills a timer; false when it was not running.
    bool kill(TimerId id);
    void killAll();
    bool isRunning(TimerId id) const { return running_.count(id) != 0; }
    std::size_t runningCount() const { return running_.size(); }

    WindowHandle window() const { return window_; }

private:
    bool inAllocatedRange(TimerId id) const { return id >= first_ && id <= last_; }

    MessageQueue& queue_;
    WindowHandle window_;
    TimerId first_;
    TimerId last_;
    TimerId next_;
    std::set<TimerId> running_;
};

}  // namespace platform

#pragma GCC visibility pop
