#include "platform/core/WindowTimers.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace {

// The callback entry of the id, or where it would go.
auto CallbackAt(std::vector<std::pair<WindowTimers::TimerId, std::function<void()>>>& callbacks,
                WindowTimers::TimerId id) {
    return std::lower_bound(
        callbacks.begin(), callbacks.end(), id,
        [](const auto& entry, WindowTimers::TimerId key) { return entry.first < key; });
}

}  // namespace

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

bool WindowTimers::isRunning(TimerId id) const {
    return std::binary_search(running_.begin(), running_.end(), id);
}

void WindowTimers::noteRunning(TimerId id) {
    const auto at = std::lower_bound(running_.begin(), running_.end(), id);
    if (at == running_.end() || *at != id)
        running_.insert(at, id);
}

void WindowTimers::setCallback(TimerId id, const std::function<void()>& callback) {
    const auto at = CallbackAt(callbacks_, id);
    if (at != callbacks_.end() && at->first == id)
        at->second = callback;
    else
        callbacks_.insert(at, {id, callback});
}

bool WindowTimers::kill(TimerId id) {
    if (const auto callback = CallbackAt(callbacks_, id);
        callback != callbacks_.end() && callback->first == id)
        callbacks_.erase(callback);
    const auto at = std::lower_bound(running_.begin(), running_.end(), id);
    if (at == running_.end() || *at != id)
        return false;
    running_.erase(at);
    queue_.killTimer(window_, id);
    return true;
}

void WindowTimers::killAll() {
    for (TimerId id : running_)
        queue_.killTimer(window_, id);
    running_.clear();
    callbacks_.clear();
}

bool WindowTimers::dispatch(std::uintptr_t timerId) {
    const auto it = CallbackAt(callbacks_, timerId);
    if (it == callbacks_.end() || it->first != timerId)
        return false;
    // A copy: the callback may stop or destroy its own timer, or this object's other timers.
    const std::function<void()> callback = it->second;
    callback();
    return true;
}

ScopedTimer::ScopedTimer(ScopedTimer&& other) noexcept
    : owner_(std::move(other.owner_)),
      id_(std::exchange(other.id_, 0)),
      onFire_(std::move(other.onFire_)) {}

ScopedTimer& ScopedTimer::operator=(ScopedTimer&& other) noexcept {
    if (this != &other) {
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
