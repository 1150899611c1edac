#pragma once
// The timers of one message window, with one id allocator.
//
// A window uses two kinds of timer ids: fixed ids below firstAllocatedId that the owner names
// itself (a retry timer, a keep-alive), and ids it allocates for timers that exist once per
// request. Allocated ids count up from firstAllocatedId, skip ids still running, and wrap back to
// firstAllocatedId after the largest id, so an id is not handed out again while its timer runs.
// Destroying the owner kills every timer it started. UI thread only; delivery is MessageQueue's
// (kTimerMessage with wParam = id, to the window's handler).
//
// A ScopedTimer is one allocated timer as an object: start() allocates an id from its
// WindowTimers (stopping the timer it ran before), stop() or its destruction kills it. It outlives
// its WindowTimers and its window harmlessly: once either is gone it runs nothing and stop() does
// nothing. The handler asks the timer whether a kTimerMessage is its own (isFor(wParam)).
//
// A ScopedTimer made with a callback needs no such question: the window's handler passes each
// kTimerMessage to its WindowTimers' dispatch, which runs the callback of the running timer with
// that id. So an owner with one timer per request keeps the timer with the request and never
// looks requests up by timer id. The timer repeats like any other until it is stopped; the
// callback may stop, restart or destroy its own timer, or any other.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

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
    // (Re)starts a timer with a fixed id first due at `due`, then every interval
    // (MessageQueue::setTimerAt: timers due at the same time point come in one pass; with
    // earlyBy a run may come that much sooner, in a pass of early timers). False as for start.
    bool startAt(TimerId id, MessageQueue::Clock::time_point due,
                 std::chrono::milliseconds interval,
                 MessageQueue::Clock::duration earlyBy = MessageQueue::Clock::duration::zero());
    // Starts a timer with a newly allocated id and returns it; 0 when the window is gone or every
    // id of the range is running.
    TimerId startNew(std::chrono::milliseconds interval);
    // Kills a timer; false when it was not running.
    bool kill(TimerId id);
    void killAll();
    bool isRunning(TimerId id) const;
    std::size_t runningCount() const { return entries_.size() - stopped_; }
    // Runs the callback of the running callback ScopedTimer with this id (a kTimerMessage's
    // wParam). False, running nothing, when no such timer runs: the id is someone else's.
    bool dispatch(std::uintptr_t timerId);

    WindowHandle window() const { return window_; }

private:
    friend class ScopedTimer;
    // A timer this object started: running until killed, with the callback of a callback
    // ScopedTimer (empty for the others).
    struct Entry {
        TimerId id = 0;
        bool running = false;
        std::function<void()> callback;
    };
    std::vector<Entry>::iterator entryAt(TimerId id);
    std::vector<Entry>::const_iterator entryAt(TimerId id) const;
    bool inAllocatedRange(TimerId id) const { return id >= first_ && id <= last_; }
    // Notes a timer as running (once).
    void noteRunning(TimerId id);
    void setCallback(TimerId id, const std::function<void()>& callback);

    MessageQueue& queue_;
    WindowHandle window_;
    TimerId first_;
    TimerId last_;
    TimerId next_;
    // The timers, sorted by id. Flat, so that a timer started and killed again and again (a
    // button's one-second display) allocates nothing once the list has grown to the running
    // count. A killed timer's entry stays, marked stopped, until stopped entries are the majority
    // and go in one pass: killing the oldest of many timers moves no other entry.
    std::vector<Entry> entries_;
    std::size_t stopped_ = 0;  // entries marked stopped
    // Expires with this object, so a ScopedTimer never reaches a destroyed owner.
    std::shared_ptr<WindowTimers*> self_ = std::make_shared<WindowTimers*>(this);
};

// One timer with an allocated id of a window's WindowTimers. Movable, not copyable.
class ScopedTimer {
public:
    using TimerId = WindowTimers::TimerId;

    ScopedTimer() = default;
    explicit ScopedTimer(WindowTimers& timers) : owner_(timers.self_) {}
    // A timer whose ticks run onFire, through timers.dispatch.
    ScopedTimer(WindowTimers& timers, std::function<void()> onFire)
        : owner_(timers.self_), onFire_(std::move(onFire)) {}
    ~ScopedTimer() { stop(); }
    ScopedTimer(const ScopedTimer&) = delete;
    ScopedTimer& operator=(const ScopedTimer&) = delete;
    ScopedTimer(ScopedTimer&& other) noexcept;
    ScopedTimer& operator=(ScopedTimer&& other) noexcept;

    // Stops the running timer and starts it again with a newly allocated id, due every interval.
    // False (and not running) when the owner or its window is gone or every id is running.
    bool start(std::chrono::milliseconds interval);
    // Kills the timer; nothing happens when it is not running.
    void stop();
    bool isRunning() const;
    // The id of the running timer; 0 when not running.
    TimerId id() const { return isRunning() ? id_ : 0; }
    // True when a kTimerMessage with this wParam is this timer's.
    bool isFor(std::uintptr_t timerId) const { return timerId != 0 && timerId == id(); }

private:
    WindowTimers* owner() const;

    std::weak_ptr<WindowTimers*> owner_;
    TimerId id_ = 0;
    std::function<void()> onFire_;
};

}  // namespace platform

#pragma GCC visibility pop
