#pragma once
// The one Qt application of the grid view's test program (offscreen when no platform is set),
// made on first use and destroyed after the last test.

#include <QApplication>
#include <functional>

namespace platform::grid::testing {

QApplication& GridTestApp();

// Processes posted Qt events until done() or the deadline (milliseconds); true when done.
bool PumpUntil(const std::function<bool()>& done, int deadlineMs = 2000);

}  // namespace platform::grid::testing
