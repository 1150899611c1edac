#pragma once
// The hidden window that receives the request pacer's timers, one per paced path under the path's
// fixed id (RequestPathTable.h): each tick goes to the callback with the timer id. Destroying
// the window kills every pacing timer, and none can start afterwards. The window knows nothing of
// the bridge; the bridge's request pacer owns it. UI thread only.
//
// Layer: Qt. Built into KXCommonLib over Qt Widgets; model code never includes it.

#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/core/MessageWindow.h"
#include "platform/core/WindowTimers.h"

#pragma GCC visibility push(default)

class CRequestTimerEventWnd {
public:
    using TickHandler = std::function<void(int32_t timerId)>;

    // Ticks go to onTick; whatever it reaches must outlive this window.
    explicit CRequestTimerEventWnd(TickHandler onTick);
    ~CRequestTimerEventWnd();
    CRequestTimerEventWnd(const CRequestTimerEventWnd&) = delete;
    CRequestTimerEventWnd& operator=(const CRequestTimerEventWnd&) = delete;

    platform::WindowHandle handle() const { return window_.handle(); }

    // Starts (or restarts) the timer with a path's id; false when it cannot run.
    bool SetTimer(int32_t id, std::chrono::milliseconds interval);
    // False when no such timer ran.
    bool KillTimer(int32_t id);
    // Kills the timers of every paced path.
    void KillAllRequestTimers() { timers_.killAll(); }
    // Destroys the hidden window now: its timers die and none can start afterwards.
    void DestroyWindow() { window_.destroy(); }

private:
    platform::MessageResult onMessage(platform::Message& message);

    TickHandler onTick_;
    platform::MessageWindow window_;
    // Only fixed ids (the paths' ids) are used: the allocated range lies above every one.
    platform::WindowTimers timers_;
};

#pragma GCC visibility pop
