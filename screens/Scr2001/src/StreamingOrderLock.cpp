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
    m_timer.stop();
    m_bOrderInFlight = true;
}

void StreamingOrderLock::AwaitNotice() {
    if (m_bOrderInFlight) {
        StartTimeLimit();
    }
}

void StreamingOrderLock::LockForContracts() {
    m_bOrderInFlight = true;
    StartTimeLimit();
}

void StreamingOrderLock::Unlock() {
    m_timer.stop();
    m_bOrderInFlight = false;
}

void StreamingOrderLock::StartTimeLimit() {
    m_timer.start(m_limit);
}
