#pragma once
// The one Qt application of a GUI test program, and a bounded pump of its events.
//
// A GUI test program links kx-test-support-gui, whose main() makes an offscreen QApplication
// (unless QT_QPA_PLATFORM names another platform) before the first test, resets LC_NUMERIC to
// "C" after it, runs the tests and destroys the application after the last one, while Qt's own
// global objects still exist. So every test may build widgets, even when ctest runs it alone in
// its own process.

#include "kxtest/FunctionRef.h"

// Only declared: a test that merely needs the application to exist (timers, message windows,
// posted events) does not parse Qt Widgets; one that uses the application includes it.
class QApplication;

namespace kxtest {

// The application made by the GUI test main. Aborts with a message when the program was not
// linked with that main (a test that needs widgets then cannot run at all).
QApplication& TestApp();

// Processes posted Qt events until done() holds or deadlineMs milliseconds have passed; true
// when done() held.
bool PumpUntil(FunctionRef<bool()> done, int deadlineMs = 2000);

}  // namespace kxtest
