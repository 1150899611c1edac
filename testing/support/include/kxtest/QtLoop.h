#pragma once
// The Qt core application and the message pump of a test that drives the agent or its services
// (which deliver their results as window messages on the UI thread's Qt event loop).

#include <QCoreApplication>
#include <chrono>
#include <memory>

#include "kxtest/FunctionRef.h"
#include "platform/core/QtMessagePump.h"

namespace kxtest {

// A QCoreApplication (unless one exists already) and the message pump for the life of a test.
class QtLoop {
public:
    QtLoop();
    ~QtLoop();
    QtLoop(const QtLoop&) = delete;
    QtLoop& operator=(const QtLoop&) = delete;
    // Runs the event loop until done() holds; false when the deadline passed first.
    bool runUntil(FunctionRef<bool()> done,
                  std::chrono::milliseconds deadline = std::chrono::seconds(10));
    // Runs the event loop for the given time, whatever happens.
    void runFor(std::chrono::milliseconds time);

private:
    std::unique_ptr<QCoreApplication> app_;
    std::unique_ptr<platform::QtMessagePump> pump_;
};

}  // namespace kxtest
