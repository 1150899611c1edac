#pragma once
// Drives a MessageQueue from Qt's event loop, so the GUI program and headless tests (with a
// QCoreApplication) share one dispatch path.

#include <chrono>
#include <functional>
#include <memory>

#include "platform/core/MessageQueue.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace platform {

// While it exists, posted records and due timers of the queue are dispatched by the event loop of
// the UI thread. Before the loop waits it runs a pass of early timers
// (MessageQueue::dispatchEarlyTimers): a timer set with slack whose slack has begun comes in the
// wake that is ending rather than in one of its own. Create it on the UI thread after the
// QCoreApplication; destroy it before.
class QtMessagePump {
public:
    explicit QtMessagePump(MessageQueue& queue = MessageQueue::ui());
    ~QtMessagePump();
    QtMessagePump(const QtMessagePump&) = delete;
    QtMessagePump& operator=(const QtMessagePump&) = delete;

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// True while a QtMessagePump drives the queue: its records and timers are then dispatched by Qt's
// event loop. UI thread.
bool IsDrivenByQt(const MessageQueue& queue = MessageQueue::ui());

// Runs Qt's event loop of the calling thread until done() holds or the time limit passes.
// Returns done(). Meant for tests and for start-up code that waits on the whole program.
bool RunEventLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds timeLimit);

// The same for a condition that only the calling thread's own event handling changes (its timers
// and posted events, not another thread): done() is checked after each event handled instead of
// every 2 ms, so the wait itself costs no CPU time. For benchmarks that time by the thread's CPU
// time; a condition another thread changes may be seen only at the time limit.
bool RunEventLoopUntilOwnEvent(const std::function<bool()>& done,
                               std::chrono::milliseconds timeLimit);

}  // namespace platform

#pragma GCC visibility pop
