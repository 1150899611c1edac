// main() of every GUI test program: the Qt application exists before the first test and is
// destroyed after the last, so a test run alone (ctest runs each test in its own process) finds
// it as well as one run after others.

#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (ctest's discovery) needs no display.
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int result = 0;
    {
        QApplication app(argc, argv);
        // Prices are parsed and printed with a dot whatever the user's locale says; QApplication
        // sets the locale from the environment, so this comes after it.
        std::setlocale(LC_NUMERIC, "C");
        result = RUN_ALL_TESTS();
    }
    return result;
}
