/*
 * Gives a test an event loop to wait on, creating the application object only when the process has
 * none yet.
 */
#include "kxtest/QtLoop.h"

namespace kxtest {
namespace {

// QCoreApplication keeps references to these, so they must outlive it.
int g_argc = 1;
char g_arg0[] = "kx-tests";
char* g_argv[] = {g_arg0, nullptr};

}  // namespace

QtLoop::QtLoop() {
    if (QCoreApplication::instance() == nullptr) {
        app_ = std::make_unique<QCoreApplication>(g_argc, g_argv);
    }
    pump_ = std::make_unique<platform::QtMessagePump>();
}

QtLoop::~QtLoop() {
    // The pump goes first, while the application still exists.
    pump_.reset();
    app_.reset();
}

bool QtLoop::runUntil(FunctionRef<bool()> done, std::chrono::milliseconds deadline) {
    return platform::RunEventLoopUntil(done, deadline);
}

void QtLoop::runFor(std::chrono::milliseconds time) {
    // The condition never holds, so only the time ends the wait.
    platform::RunEventLoopUntil([] { return false; }, time);
}

}  // namespace kxtest
