#pragma once
// The lock of the streaming form's two price buttons, apart from the buttons.
//
// A click that passes the checks places an order and locks both buttons, so one click is one
// order. What unlocks them depends on how far the order got:
// - the order request is outstanding: its own failure (error reply, time-out, transport error)
//   unlocks (Unlock from the screen's reply handling);
// - the order was accepted (AwaitNotice): an order or execution notice of the product unlocks,
//   a rejection at once, an execution after the product's open contracts were asked for
//   (LockForContracts, then Unlock on the answer).
// Each phase has a time limit, after which the lock ends and the owner is told, as if the
// awaited answer had come: a notice that never arrives (a lost push connection) or an outcome
// the screen routed elsewhere (the user moved to another tab meanwhile) would otherwise leave
// the buttons locked for good. The limit of the first phase is longer than the client agent's
// request time-out (60 s), which always answers a request by then, so a slow reply can never
// let a second order out while the first is still undecided.
// The price-pending flag (a latest-price request of the screen is outstanding) also keeps the
// buttons as they are. The allowed flags say which button the screen may enable again after a
// failed order (with handed-over positions only the settling side).
// UI thread only; the time limit is a timer of the lock's own message window, stopped when it
// fires, so it runs once.

#include <chrono>
#include <functional>

#include "platform/core/MessageWindow.h"
#include "platform/core/WindowTimers.h"

class StreamingOrderLock {
public:
    // While the order request is outstanding, and while waiting for a notice.
    static constexpr std::chrono::milliseconds kOrderReplyLimit{90000};
    static constexpr std::chrono::milliseconds kNoticeLimit{10000};

    // onTimeLimit runs (after the lock has ended) when the time limit runs out.
    explicit StreamingOrderLock(std::function<void()> onTimeLimit);
    StreamingOrderLock(const StreamingOrderLock&) = delete;
    StreamingOrderLock& operator=(const StreamingOrderLock&) = delete;

    // An order was sent: locked, with the order-reply limit.
    void LockForOrder();
    // The order was accepted: stays locked (when it was), now with the notice limit.
    void AwaitNotice();
    // An execution notice asked for the open contracts: locked, with the notice limit.
    void LockForContracts();
    // The lock ends; the time limit stops.
    void Unlock();

    bool IsOrderInFlight() const { return m_bOrderInFlight; }
    bool IsTimeLimitRunning() const { return m_timer.isRunning(); }
    void SetTimeLimits(std::chrono::milliseconds orderReply, std::chrono::milliseconds notice) {
        m_orderReplyLimit = orderReply;
        m_noticeLimit = notice;
    }

    void SetPricePending(bool pending) { m_bPricePending = pending; }
    bool IsPricePending() const { return m_bPricePending; }
    // In flight or price pending: the buttons keep their state.
    bool IsLocked() const { return m_bOrderInFlight || m_bPricePending; }

    void SetAllowed(bool buy, bool sell) {
        m_bBuyAllowed = buy;
        m_bSellAllowed = sell;
    }
    bool IsBuyAllowed() const { return m_bBuyAllowed; }
    bool IsSellAllowed() const { return m_bSellAllowed; }

private:
    void StartTimeLimit(std::chrono::milliseconds limit);
    platform::MessageResult OnMessage(const platform::Message& message);

    std::function<void()> m_onTimeLimit;
    platform::MessageWindow m_window{
        [this](platform::Message& message) { return OnMessage(message); }};
    platform::WindowTimers m_timers{m_window.handle(), 1};
    platform::ScopedTimer m_timer{m_timers};
    std::chrono::milliseconds m_orderReplyLimit = kOrderReplyLimit;
    std::chrono::milliseconds m_noticeLimit = kNoticeLimit;
    bool m_bOrderInFlight = false;
    bool m_bPricePending = false;
    bool m_bBuyAllowed = true;
    bool m_bSellAllowed = true;
};
