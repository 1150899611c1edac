#pragma once
// The hidden window that receives the pacing timers of the client-agent bridge: each tick goes
// to the process-wide bridge's OnRequestTimer with the timer id. Destroying the window kills
// every pacing timer. UI thread only.

#include <chrono>
#include <cstdint>

#include "platform/core/MessageWindow.h"

#pragma GCC visibility push(default)

class CVodavoZeverWnd;

class CRequestTimerEventWnd {
public:
    // Ticks go to bridge->OnRequestTimer; bridge must outlive this window.
    explicit CRequestTimerEventWnd(CVodavoZeverWnd* bridge);
    ~CRequestTimerEventWnd();
    CRequestTimerEventWnd(const CRequestTimerEventWnd&) = delete;
    CRequestTimerEventWnd& operator=(const CRequestTimerEventWnd&) = delete;

    platform::WindowHandle handle() const { return window_.handle(); }

    // Starts (or restarts) the timer; false when it cannot run.
    bool SetTimer(int32_t id, std::chrono::milliseconds interval);
    // False when no such timer ran.
    bool KillTimer(int32_t id);
    // Kills the timers of every paced path.
    void KillAllRequestTimers();
    // Destroys the hidden window now: its timers die and none can start afterwards.
    void DestroyWindow() { window_.destroy(); }

private:
    platform::MessageResult onMessage(platform::Message& message);

    CVodavoZeverWnd* bridge_;
    platform::MessageWindow window_;
};

#pragma GCC visibility pop
