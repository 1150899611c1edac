#pragma once
// The one Qt application of the platform-ui test program (offscreen when no platform is set).
// Every test that needs fonts, images or widgets calls UiTestApp() first.

#include <QApplication>
#include <QCoreApplication>
#include <clocale>

namespace platform::ui::testing {

inline QApplication& UiTestApp() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return *existing;
    }
    static int argc = 1;
    static char name[] = "platform-ui-tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    return app;
}

}  // namespace platform::ui::testing
