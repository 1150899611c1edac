/*
 * Runs many timeouts of equal length on a single window timer. start() appends to running_, which
 * stays sorted by end time because duration_ is the same for each entry, so arm() need only look
 * at the front. When the timer fires, onTimer() takes out the ended entries, hands their keys to
 * onEnd_ and arms for the new front.
 */
#include "platform/core/TimeoutQueue.h"

#include <algorithm>

namespace platform {

TimeoutQueue::TimeoutQueue(WindowHandle window, std::uintptr_t timerId,
                           std::chrono::milliseconds duration, DueRounding rounding,
                           EndHandler onEnd, MessageQueue& queue)
    : queue_(queue),
      window_(window),
      timerId_(timerId),
      duration_(duration),
      rounding_(rounding),
      onEnd_(std::move(onEnd)) {}

TimeoutQueue::~TimeoutQueue() {
    clear();
}

void TimeoutQueue::start(const Key& key) {
    const auto same = std::find_if(running_.begin(), running_.end(),
                                   [&](const Entry& e) { return e.key == key; });
    if (same != running_.end()) {
        running_.erase(same);
    }
    // Every entry lasts as long: the new one ends last.
    running_.push_back({key, Clock::now() + duration_});
    // An armed timer is left alone, being set for an older entry. If the restart above removed
    // that entry, the timer comes too soon at worst, and onTimer() arms it again.
    if (!armed_) {
        arm();
    }
}

bool TimeoutQueue::contains(const Key& key) const {
    return std::any_of(running_.begin(), running_.end(),
                       [&](const Entry& e) { return e.key == key; });
}

bool TimeoutQueue::onTimer(std::uintptr_t timerId) {
    if (timerId != timerId_) {
        return false;
    }
    const auto now = Clock::now();
    const auto firstRunning =
        std::find_if(running_.begin(), running_.end(), [&](const Entry& e) { return e.end > now; });
    // The ended keys leave running_ before a handler runs, so a handler may start() the same key
    // again; the arm() after the loop covers such new entries.
    due_.clear();
    for (auto it = running_.begin(); it != firstRunning; ++it) {
        due_.push_back(it->key);
    }
    running_.erase(running_.begin(), firstRunning);
    if (onEnd_) {
        for (const Key& key : due_) {
            onEnd_(key);
        }
    }
    arm();
    return true;
}

void TimeoutQueue::remap(const std::function<std::optional<Key>(const Key& key)>& newKeyOf) {
    // In place: an entry's new place is never after its old one.
    auto kept = running_.begin();
    for (const Entry& e : running_) {
        if (const auto key = newKeyOf(e.key)) {
            *kept++ = Entry{*key, e.end};
        }
    }
    running_.erase(kept, running_.end());
    if (running_.empty()) {
        arm();  // kills the timer
    }
}

void TimeoutQueue::clear() {
    running_.clear();
    arm();  // kills the timer
}

void TimeoutQueue::arm() {
    if (running_.empty()) {
        if (armed_) {
            queue_.killTimer(window_, timerId_);
            armed_ = false;
        }
        return;
    }
    const auto end = running_.front().end;
    // Rounding can only delay: a result before end is raised to it. An end at 1000 ms rounded to
    // 1200 ms gives a due time of 1200 and passes 200 ms as the last argument.
    const auto due = rounding_ != nullptr ? std::max(rounding_(end), end) : end;
    armed_ = queue_.setTimerAt(window_, timerId_, due, duration_, due - end);
}

}  // namespace platform
