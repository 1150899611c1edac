#pragma once
// The Qt application of the grid's GUI tests and a bounded pump of its events, as
// kxtest::TestApp and kxtest::PumpUntil: from the shared test support when the test program is
// built with it, else from this folder's own test application.

#if __has_include("kxtest/TestApp.h")
#include "kxtest/TestApp.h"
#else
#include "GridTestApp.h"

namespace kxtest {
inline QApplication& TestApp() {
    return platform::grid::testing::GridTestApp();
}
using platform::grid::testing::PumpUntil;
}  // namespace kxtest
#endif
