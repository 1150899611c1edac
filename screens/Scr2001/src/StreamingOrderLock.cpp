#include "StreamingOrderLock.h"

#include <utility>

StreamingOrderLock::StreamingOrderLock(std::function<void()> onTimeLimit)
    : m_onTimeLimit(std::move(onTimeLimit)) {
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        if (!m_bOrderInFlight) {
            return;
        }
        m_bOrderInFlight = false;
        if (m_onTimeLimit) {
            m_onTimeLimit();
        }
    });
}

void StreamingOrderLock::LockForOrder() {
    m_bOrderInFlight = true;
    StartTimeLimit(m_orderReplyLimit);
}

void StreamingOrderLock::AwaitNotice() {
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
