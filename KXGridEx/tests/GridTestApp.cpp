/*
 * Provides the Qt application for the tests and a bounded event loop. An application that already
 * exists is used as it is; one made here is held by Instance() until the environment's TearDown
 * releases it.
 */
#include "GridTestApp.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <clocale>
#include <memory>

namespace platform::grid::testing {

namespace {

std::unique_ptr<QApplication>& Instance() {
    static std::unique_ptr<QApplication> app;
    return app;
}

class ApplicationEnvironment final : public ::testing::Environment {
public:
    void TearDown() override { Instance().reset(); }
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

}  // namespace

QApplication& GridTestApp() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return *existing;
    }
    // QApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "KXGridEx-tests";
    static char* argv[] = {name, nullptr};
    Instance() = std::make_unique<QApplication>(argc, argv);
    // Comes after the construction, since on Unix QApplication sets the locale from the
    // environment.
    std::setlocale(LC_NUMERIC, "C");
    return *Instance();
}

bool PumpUntil(const std::function<bool()>& done, int deadlineMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        // done() is tested before the clock, so it runs at least once even with a deadline of 0.
        if (timer.elapsed() > deadlineMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace platform::grid::testing
