#include "UiTestApp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <clocale>
#include <memory>

namespace platform::ui::testing {

namespace {

std::unique_ptr<QApplication>& Instance() {
    static std::unique_ptr<QApplication> app;
    return app;
}

// Destroys the application after the last test, while Qt's global objects still exist.
class ApplicationEnvironment final : public ::testing::Environment {
public:
    void TearDown() override { Instance().reset(); }
};

// Google Test owns the environment.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

}  // namespace

QApplication& UiTestApp() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return *existing;
    }
    static int argc = 1;
    static char name[] = "platform-ui-tests";
    static char* argv[] = {name, nullptr};
    Instance() = std::make_unique<QApplication>(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    return *Instance();
}

}  // namespace platform::ui::testing
