#pragma once
// Runs the UI thread's message queue (the grids' highlight timers live there) until done() holds
// or the deadline passes; these tests run no Qt message pump.

#include <chrono>
#include <thread>

#include "kxtest/FunctionRef.h"
#include "platform/core/MessageQueue.h"

inline bool PumpMessagesUntil(kxtest::FunctionRef<bool()> done, int deadlineMs = 2000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        platform::MessageQueue::ui().dispatchPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
