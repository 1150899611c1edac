#pragma once
// The rate panel's wait for an order's notices. While an order is out the panel's order buttons
// are off; they come back when the position panel has the order's execution, on any failure, and
// in any case when this wait runs out, so a lost notice never leaves the panel unusable.
//
// Arm starts (or restarts) the wait, End stops it; when it runs out the owner's callback runs
// once. The wait is a one-shot timer of its own message window: destroying the wait stops it, and
// nothing of it runs afterwards. UI thread only.

#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/core/MessageWindow.h"
#include "platform/core/WindowTimers.h"

class OrderNoticeWait {
public:
    explicit OrderNoticeWait(std::function<void()> onOver);
    OrderNoticeWait(const OrderNoticeWait&) = delete;
    OrderNoticeWait& operator=(const OrderNoticeWait&) = delete;

    void Arm();
    void End();
    bool IsArmed() const { return m_timer.isRunning(); }

    // How long every panel waits (default 30 s; at least 1 ms).
    static void SetWaitMs(int32_t milliseconds);
    static std::chrono::milliseconds Wait();

private:
    platform::MessageResult OnMessage(const platform::Message& message);

    std::function<void()> m_onOver;
    platform::MessageWindow m_window{
        [this](platform::Message& message) { return OnMessage(message); }};
    platform::WindowTimers m_timers{m_window.handle(), 1};
    platform::ScopedTimer m_timer{m_timers};
};
