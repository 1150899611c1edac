#pragma once
// The one Qt application of the platform-ui test program (offscreen when no platform is set).
// Every test that needs fonts, images or widgets calls UiTestApp() first. The application is
// made on first use and destroyed when the test program's tests have finished, before the
// program's static objects go (Qt's own global objects must still exist when it is destroyed).

#include <QApplication>

namespace platform::ui::testing {

QApplication& UiTestApp();

}  // namespace platform::ui::testing
