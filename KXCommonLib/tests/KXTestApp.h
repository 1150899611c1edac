#pragma once
// The one Qt application of the KXCommonLib test program (offscreen when no platform is set).

#include <QApplication>
#include <QCoreApplication>
#include <clocale>
#include <cstdlib>

inline QApplication& KXTestApp() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *existing;
    static int argc = 1;
    static char name[] = "KXCommonLib-tests";
    static char* argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    return app;
}
