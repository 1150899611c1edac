/*
 * Records the timers one window has in the message queue and allocates ids for those that bring
 * none. start() and startAt() take ids outside first_ to last_, startNew() picks them inside it,
 * and each notes the timer in entries_, kept sorted by id for the binary search in entryAt().
 * dispatch() runs the callback stored for a fired id. ScopedTimer holds one allocated id and
 * reaches its WindowTimers through a weak pointer, so it can tell when that is gone.
 */
#include "platform/core/WindowTimers.h"

#include <algorithm>
#include <utility>

namespace platform {

// A last id below the first shrinks the range to one id, so the span in startNew() is never
// negative.
WindowTimers::WindowTimers(WindowHandle window, TimerId firstAllocatedId, TimerId lastAllocatedId,
                           MessageQueue& queue)
    : queue_(queue),
      window_(window),
      first_(firstAllocatedId),
      last_(lastAllocatedId < firstAllocatedId ? firstAllocatedId : lastAllocatedId),
      next_(firstAllocatedId) {}

WindowTimers::~WindowTimers() {
    killAll();
}

bool WindowTimers::start(TimerId id, std::chrono::milliseconds interval) {
    // Ids of the allocated range are refused, so a fixed id cannot take over a timer that
    // startNew() handed out.
    if (inAllocatedRange(id) || !queue_.setTimer(window_, id, interval))
        return false;
    noteRunning(id);
    return true;
}

bool WindowTimers::startAt(TimerId id, MessageQueue::Clock::time_point due,
                           std::chrono::milliseconds interval,
                           MessageQueue::Clock::duration earlyBy) {
    if (inAllocatedRange(id) || !queue_.setTimerAt(window_, id, due, interval, earlyBy))
        return false;
    noteRunning(id);
    return true;
}

WindowTimers::TimerId WindowTimers::startNew(std::chrono::milliseconds interval) {
    const TimerId span = last_ - first_;
    // One round over the range at most: ids 100 to 102 give a span of 2 and three tries. next_
    // moves on after each try, so a killed id comes up again only after the rest of the range. A
    // return of 0 means failure.
    for (TimerId tries = 0; tries <= span; ++tries) {
        const TimerId id = next_;
        next_ = next_ == last_ ? first_ : next_ + 1;
        if (isRunning(id))
            continue;
        if (!queue_.setTimer(window_, id, interval))
            return 0;
        noteRunning(id);
        return id;
    }
    return 0;
}

std::vector<WindowTimers::Entry>::iterator WindowTimers::entryAt(TimerId id) {
    return std::lower_bound(entries_.begin(), entries_.end(), id,
                            [](const Entry& entry, TimerId key) { return entry.id < key; });
}

std::vector<WindowTimers::Entry>::const_iterator WindowTimers::entryAt(TimerId id) const {
    return std::lower_bound(entries_.begin(), entries_.end(), id,
                            [](const Entry& entry, TimerId key) { return entry.id < key; });
}

bool WindowTimers::isRunning(TimerId id) const {
    const auto at = entryAt(id);
    return at != entries_.end() && at->id == id && at->running;
}

void WindowTimers::noteRunning(TimerId id) {
    const auto at = entryAt(id);
    // Inserting at the lower bound keeps entries_ sorted. A stopped entry of the same id is
    // revived instead, without its old callback, which kill() cleared.
    if (at == entries_.end() || at->id != id) {
        entries_.insert(at, Entry{id, true, {}});
    } else if (!at->running) {
        at->running = true;
        --stopped_;
    }
}

void WindowTimers::setCallback(TimerId id, const std::function<void()>& callback) {
    // Set right after the timer started, so its entry is there.
    const auto at = entryAt(id);
    if (at != entries_.end() && at->id == id && at->running)
        at->callback = callback;
}

bool WindowTimers::kill(TimerId id) {
    const auto at = entryAt(id);
    if (at == entries_.end() || at->id != id || !at->running)
        return false;
    // Marked, not erased: allocated ids count up, so the timers killed first sit at the front,
    // and erasing each there would move every later entry. The stopped entries go in one pass
    // once they are the majority.
    at->running = false;
    at->callback = nullptr;
    queue_.killTimer(window_, id);
    // With four entries the second kill leaves them in place (4 > 4 fails) and the third sweeps
    // them out (6 > 4).
    if (++stopped_ * 2 > entries_.size()) {
        std::erase_if(entries_, [](const Entry& entry) { return !entry.running; });
        stopped_ = 0;
    }
    return true;
}

void WindowTimers::killAll() {
    for (const Entry& entry : entries_) {
        if (entry.running)
            queue_.killTimer(window_, entry.id);
    }
    entries_.clear();
    stopped_ = 0;
}

bool WindowTimers::dispatch(std::uintptr_t timerId) {
    const auto at = entryAt(timerId);
    // A killed timer has no callback, so a message of it that was still under way runs nothing and
    // gets false.
    if (at == entries_.end() || at->id != timerId || !at->callback)
        return false;
    // A copy: the callback may stop or destroy its own timer, or this object's other timers.
    const std::function<void()> callback = at->callback;
    callback();
    return true;
}

// The source is left with id 0, so its stop() cannot kill the timer that now belongs here.
ScopedTimer::ScopedTimer(ScopedTimer&& other) noexcept
    : owner_(std::move(other.owner_)),
      id_(std::exchange(other.id_, 0)),
      onFire_(std::move(other.onFire_)) {}

ScopedTimer& ScopedTimer::operator=(ScopedTimer&& other) noexcept {
    if (this != &other) {
        // Must come before owner_ is replaced: stop() needs the old owner to kill the old id.
        stop();
        owner_ = std::move(other.owner_);
        id_ = std::exchange(other.id_, 0);
        onFire_ = std::move(other.onFire_);
    }
    return *this;
}

WindowTimers* ScopedTimer::owner() const {
    const std::shared_ptr<WindowTimers*> owner = owner_.lock();
    return owner ? *owner : nullptr;
}

bool ScopedTimer::start(std::chrono::milliseconds interval) {
    // Ends the previous run first; otherwise its id would be overwritten below and that timer
    // could no longer be stopped from here.
    stop();
    WindowTimers* timers = owner();
    if (timers == nullptr)
        return false;
    id_ = timers->startNew(interval);
    if (id_ != 0 && onFire_)
        timers->setCallback(id_, onFire_);
    return id_ != 0;
}

void ScopedTimer::stop() {
    if (id_ == 0)
        return;
    // When the owner is gone there is nothing to kill, and only the id is reset.
    if (WindowTimers* timers = owner())
        timers->kill(id_);
    id_ = 0;
}

bool ScopedTimer::isRunning() const {
    const WindowTimers* timers = owner();
    // A destroyed window took its timers with it, although its WindowTimers still lists them.
    return id_ != 0 && timers != nullptr && timers->isRunning(id_) &&
           timers->queue_.isWindow(timers->window_);
}

}  // namespace platform
