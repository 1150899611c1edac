#pragma once
// TimeoutQueue: entries that each end the same fixed time after they were (last) started, and
// the one timer that ends them. Live data uses it for what shows for a while after a change: a
// grid cell's change highlight, a rate board row's tick arrows.
//
// Rules
// - An entry is a key, two numbers the owner gives a meaning to (a grid cell's row and column, a
//   board's display and row). A key is in the queue at most once. Starting a key that runs
//   already starts its full time again.
// - Every entry lasts as long, so a new end is never earlier than a running one: the entries are
//   kept in one flat list in the order they end, the earliest first. A timer pass takes what is
//   due from the front without walking the rest, and starting an entry appends it (taking out
//   the key's earlier entry) without allocating once the list has grown to the running count.
// - One timer, whatever the number of entries: (window, timerId) of a message queue, due at the
//   earliest end passed through the owner's rounding, and set again after each pass. A rounding
//   that moves the end later gives the timer that much slack (MessageQueue::setTimerAt's
//   earlyBy): it may come from the end on, in a pass of early timers. The UI uses
//   platform::ui::LiveDataEndDue, so that an end comes with whatever wakes the UI thread within
//   a frame interval after it (a frame, a notice), instead of waking the thread for its own.
//   With nothing running no timer runs. The window's handler passes the timer message on to
//   onTimer.
// - onTimer calls the end handler for each entry that is due, in the order they end, after
//   taking them all off the queue: the handler sees the queue without them and may start keys.
// - remap gives every entry a new key, or ends it without the end handler (rows sorted, inserted
//   or removed under a highlight).
// - Destroying the queue kills its timer. UI thread only (the queue's timers are).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/MessageQueue.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace platform {

class TimeoutQueue {
public:
    using Clock = MessageQueue::Clock;
    using Key = std::pair<std::int32_t, std::int32_t>;
    // Called for each entry that ends by time, after the due entries were taken off.
    using EndHandler = std::function<void(const Key& key)>;
    // Moves an end to the time its timer falls due (at or after it, the timer taking the
    // difference as slack); null: the end itself.
    using DueRounding = Clock::time_point (*)(Clock::time_point end);
    struct Entry {
        Key key;
        Clock::time_point end;
    };

    TimeoutQueue(WindowHandle window, std::uintptr_t timerId, std::chrono::milliseconds duration,
                 DueRounding rounding, EndHandler onEnd, MessageQueue& queue = MessageQueue::ui());
    ~TimeoutQueue();
    TimeoutQueue(const TimeoutQueue&) = delete;
    TimeoutQueue& operator=(const TimeoutQueue&) = delete;

    // The key's entry runs from now for the duration, replacing the one it had.
    void start(const Key& key);
    // The window's timer message: ends the entries that are due and sets the timer for the next.
    // False, doing nothing, when the id is not the queue's.
    bool onTimer(std::uintptr_t timerId);
    // Gives each entry the key newKeyOf returns for its key; nullopt ends it without the end
    // handler. The ends and their order stay; the new keys must be distinct.
    void remap(const std::function<std::optional<Key>(const Key& key)>& newKeyOf);
    // Ends every entry without the end handler and kills the timer.
    void clear();

    bool contains(const Key& key) const;
    std::size_t size() const { return running_.size(); }
    bool empty() const { return running_.empty(); }
    // The running entries, the earliest end first.
    const std::vector<Entry>& entries() const { return running_; }
    std::uintptr_t timerId() const { return timerId_; }

private:
    // Sets the timer for the earliest end, or kills it when nothing runs.
    void arm();

    MessageQueue& queue_;
    WindowHandle window_;
    std::uintptr_t timerId_;
    std::chrono::milliseconds duration_;
    DueRounding rounding_;
    EndHandler onEnd_;
    std::vector<Entry> running_;  // by end, the earliest first; a key at most once
    std::vector<Key> due_;        // onTimer's: the keys it ends, kept for its capacity
    bool armed_ = false;
};

}  // namespace platform

#pragma GCC visibility pop
