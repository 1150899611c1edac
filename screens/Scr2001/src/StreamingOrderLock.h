#pragma once
// The lock of the streaming form's two price buttons, apart from the buttons.
//
// A click that passes the checks places an order and locks both buttons, so one click is one
// order. What unlocks them depends on how far the order got:
// - the order request is outstanding: its own failure (error reply, time-out, transport error)
//   unlocks (Unlock from the screen's reply handling); the client agent always answers a request,
//   so this phase has no time limit of its own and a slow reply can never let a second order out;
// - the order was accepted (AwaitNotice): an order or execution notice of the product unlocks,
//   a rejection at once, an execution after the product's open contracts were asked for
//   (LockForContracts, then Unlock on the answer);
// - while waiting for a notice or for the contracts answer, a time limit runs: a notice that
//   never comes (a lost push connection, a fill reported for another product code) would
//   otherwise leave the buttons locked for good. When it runs out the lock ends and the owner
//   is told, as if the awaited answer had come.
// The price-pending flag (a latest-price request of the screen is outstanding) also keeps the
// buttons as they are. The allowed flags say which button the screen may enable again after a
// failed order (with handed-over positions only the settling side).
// UI thread only; the time limit is a Qt single-shot timer on the UI thread's event loop.

#include <QTimer>
#include <chrono>
#include <functional>

class StreamingOrderLock {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeLimit{10000};

    // onTimeLimit runs (after the lock has ended) when the time limit runs out.
    explicit StreamingOrderLock(std::function<void()> onTimeLimit);
    StreamingOrderLock(const StreamingOrderLock&) = delete;
    StreamingOrderLock& operator=(const StreamingOrderLock&) = delete;

    // An order was sent: locked, no time limit.
    void LockForOrder();
    // The order was accepted: stays locked (when it was) and the time limit starts.
    void AwaitNotice();
    // An execution notice asked for the open contracts: locked, the time limit (re)starts.
    void LockForContracts();
    // The lock ends; the time limit stops.
    void Unlock();

    bool IsOrderInFlight() const { return m_bOrderInFlight; }
    bool IsTimeLimitRunning() const { return m_timer.isActive(); }
    void SetTimeLimit(std::chrono::milliseconds limit) { m_limit = limit; }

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
    void StartTimeLimit();

    std::function<void()> m_onTimeLimit;
    QTimer m_timer;
    std::chrono::milliseconds m_limit = kDefaultTimeLimit;
    bool m_bOrderInFlight = false;
    bool m_bPricePending = false;
    bool m_bBuyAllowed = true;
    bool m_bSellAllowed = true;
};
