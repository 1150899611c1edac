#include "platform/core/WindowTimers.h"

#include <utility>

namespace platform {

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
    running_.insert(id);
    return true;
}

bool WindowTimers::startAt(TimerId id, MessageQueue::Clock::time_point due,
                           std::chrono::milliseconds interval) {
    if (inAllocatedRange(id) || !queue_.setTimerAt(window_, id, due, interval))
        return false;
    running_.insert(id);
    return true;
}

WindowTimers::TimerId WindowTimers::startNew(std::chrono::milliseconds interval) {
    const TimerId span = last_ - first_;
    for (TimerId tries = 0; tries <= span; ++tries) {
        const TimerId id = next_;
        next_ = next_ == last_ ? first_ : next_ + 1;
        if (running_.count(id))
            continue;
        if (!queue_.setTimer(window_, id, interval))
            return 0;
        running_.insert(id);
        return id;
    }
    return 0;
}

bool WindowTimers::kill(TimerId id) {
    callbacks_.erase(id);
    if (running_.erase(id) == 0)
        return false;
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
    const auto it = callbacks_.find(timerId);
    if (it == callbacks_.end())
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
        timers->callbacks_[id_] = onFire_;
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
