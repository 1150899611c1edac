#include "platform/core/WindowTimers.h"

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
    if (running_.erase(id) == 0)
        return false;
    queue_.killTimer(window_, id);
    return true;
}

void WindowTimers::killAll() {
    for (TimerId id : running_)
        queue_.killTimer(window_, id);
    running_.clear();
}

}  // namespace platform
