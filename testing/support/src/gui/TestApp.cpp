/*
 * Hands tests the QApplication made by main() and runs Qt's event loop in short turns until a
 * condition holds or time runs out.
 */
#include "kxtest/TestApp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>

namespace kxtest {

QApplication& TestApp() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app == nullptr) {
        std::fprintf(stderr,
                     "kxtest::TestApp: no QApplication; link the test program with "
                     "kx-test-support-gui, whose main() makes it\n");
        std::abort();
    }
    return *app;
}

// The condition is tested before the first turn and before each look at the clock, so one that
// already holds returns true without handling events, and one met in the last turn still counts.
bool PumpUntil(FunctionRef<bool()> done, int deadlineMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > deadlineMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace kxtest
