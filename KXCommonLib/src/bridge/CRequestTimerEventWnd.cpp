#include "KXCommonLib/CRequestTimerEventWnd.h"

#include "KXCommonLib/CVodavoZeverWnd.h"
#include "KXCommonLib/RequestPathTable.h"

CRequestTimerEventWnd::CRequestTimerEventWnd(CVodavoZeverWnd* bridge)
    : bridge_(bridge), window_([this](platform::Message& message) { return onMessage(message); }) {}

CRequestTimerEventWnd::~CRequestTimerEventWnd() {
    KillAllRequestTimers();
}

bool CRequestTimerEventWnd::SetTimer(int32_t id, std::chrono::milliseconds interval) {
    return window_.handle() != 0 && platform::SetWindowTimer(window_.handle(), id, interval);
}

bool CRequestTimerEventWnd::KillTimer(int32_t id) {
    return window_.handle() != 0 && platform::KillWindowTimer(window_.handle(), id);
}

void CRequestTimerEventWnd::KillAllRequestTimers() {
    for (int32_t id : REQUEST_TIMER_IDS)
        KillTimer(id);
}

platform::MessageResult CRequestTimerEventWnd::onMessage(platform::Message& message) {
    if (message.message == platform::kTimerMessage && bridge_ != nullptr)
        bridge_->OnRequestTimer(static_cast<int32_t>(message.wParam));
    return 0;
}
