#include "OrderNoticeWait.h"

#include <algorithm>
#include <utility>

namespace {

std::chrono::milliseconds g_wait{30000};

}  // namespace

OrderNoticeWait::OrderNoticeWait(std::function<void()> onOver) : m_onOver(std::move(onOver)) {}

void OrderNoticeWait::SetWaitMs(int32_t milliseconds) {
    g_wait = std::chrono::milliseconds(std::max(1, milliseconds));
}

std::chrono::milliseconds OrderNoticeWait::Wait() {
    return g_wait;
}

void OrderNoticeWait::Arm() {
    m_timer.start(g_wait);
}

void OrderNoticeWait::End() {
    m_timer.stop();
}

platform::MessageResult OrderNoticeWait::OnMessage(const platform::Message& message) {
    if (message.message == platform::kTimerMessage && m_timer.isFor(message.wParam)) {
        // One shot: stopped before the owner hears of it, so the owner may arm it again.
        m_timer.stop();
        if (m_onOver)
            m_onOver();
    }
    return 0;
}
