/*
 * Gives its owner timers that are identified by number and report to a single tick handler. A
 * private message window receives the timer messages, and onMessage passes the id of each on to
 * the handler.
 */
#include "KXCommonLib/bridge/CRequestTimerEventWnd.h"

#include <limits>
#include <utility>

namespace {

// The paths' ids are four-digit numbers; nothing here allocates ids, so the allocated range is
// one id no path uses.
constexpr platform::WindowTimers::TimerId kUnusedAllocatedId = std::numeric_limits<uint32_t>::max();

}  // namespace

// timers_ is given the handle of window_, so window_ has to be constructed first.
CRequestTimerEventWnd::CRequestTimerEventWnd(TickHandler onTick)
    : onTick_(std::move(onTick)),
      window_([this](platform::Message& message) { return onMessage(message); }),
      timers_(window_.handle(), kUnusedAllocatedId, kUnusedAllocatedId) {}

CRequestTimerEventWnd::~CRequestTimerEventWnd() = default;

bool CRequestTimerEventWnd::SetTimer(int32_t id, std::chrono::milliseconds interval) {
    // An id of 0 or below is refused before the cast to TimerId, and without a window no timer is
    // started.
    return id > 0 && window_.handle() != 0 &&
           timers_.start(static_cast<platform::WindowTimers::TimerId>(id), interval);
}

bool CRequestTimerEventWnd::KillTimer(int32_t id) {
    return id > 0 && timers_.kill(static_cast<platform::WindowTimers::TimerId>(id));
}

platform::MessageResult CRequestTimerEventWnd::onMessage(platform::Message& message) {
    // The message's wParam carries the id of the timer that fired; an empty handler ignores the
    // tick.
    if (message.message == platform::kTimerMessage && onTick_)
        onTick_(static_cast<int32_t>(message.wParam));
    return 0;
}
