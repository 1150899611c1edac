/*
 * Keeps the in-flight flag and its time limit together, with one timer serving both the reply
 * phase and the notice phase. Locking sets the flag and starts the limit; Unlock or the timer
 * message ends both.
 */
#include "StreamingOrderLock.h"

#include <utility>

StreamingOrderLock::StreamingOrderLock(std::function<void()> onTimeLimit)
    : m_onTimeLimit(std::move(onTimeLimit)) {}

platform::MessageResult StreamingOrderLock::OnMessage(const platform::Message& message) {
    if (message.message != platform::kTimerMessage || !m_timer.isFor(message.wParam)) {
        return 0;
    }
    m_timer.stop();
    if (m_bOrderInFlight) {
        // Cleared before the callback, so the owner finds the lock ended and may lock again from
        // inside it.
        m_bOrderInFlight = false;
        if (m_onTimeLimit) {
            m_onTimeLimit();
        }
    }
    return 0;
}

void StreamingOrderLock::LockForOrder() {
    m_bOrderInFlight = true;
    StartTimeLimit(m_orderReplyLimit);
}

void StreamingOrderLock::AwaitNotice() {
    // If the lock has already ended, a late acceptance must not start a limit for it.
    if (m_bOrderInFlight) {
        StartTimeLimit(m_noticeLimit);
    }
}

void StreamingOrderLock::LockForContracts() {
    m_bOrderInFlight = true;
    StartTimeLimit(m_noticeLimit);
}

void StreamingOrderLock::Unlock() {
    m_timer.stop();
    m_bOrderInFlight = false;
}

void StreamingOrderLock::StartTimeLimit(std::chrono::milliseconds limit) {
    m_timer.start(limit);
}
