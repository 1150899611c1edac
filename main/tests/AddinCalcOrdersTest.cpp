// Orders from Calc's cells end to end: the program, logged in against the simulated broker in this
// process, serves the add-in channel while a Python UNO driver (RSSZentiq/tests/calc/
// addin_orders_end_to_end.py) runs the add-in process and headless Calc with the extension and
// orders from cells. The broker's record of what reached it is handed to the driver on its asking
// ("ask-state <n>" -> the file state-<n>, then state-<n>.done). "stall <n> <ms>" holds the
// program's UI thread for ms milliseconds, as a program busy with something else does, once the
// file stall-<n>.begun is written; stall-<n>.ended is written when the UI thread runs again.

#include "AddinCalcDriver.h"
#include "ProgramBrokerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "KXBizManager/addin/CCommManager.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "app/KXMainApp.h"
#include "frame/MainFrame.h"
#include "kxtest/TestApp.h"

namespace {

using AddinCalcEndToEnd = programtest::ProgramBrokerTest;

// A single order, a refused amount, a confirmed order and its receipt, an If-Done order, a price
// change, a cancel and a declined settle-all, each from its cell; the driver checks the broker's
// record after each.
TEST_F(AddinCalcEndToEnd, Orders) {
#if !defined(KX_SOFFICE) || !defined(KX_RSS_CALC_DRIVERS)
    GTEST_SKIP() << "no LibreOffice Calc or no Calc extension in this build";
#else
    // The demo customer's positions and working orders, played into the broker.
    ASSERT_NO_FATAL_FAILURE(PlayDemoPortfolio());
    TestProgram program;
    ASSERT_NO_FATAL_FAILURE(StartProgram(program));

    addintest::CalcDriver driver(KX_RSS_CALC_DRIVERS "/addin_orders_end_to_end.py", KX_RSS_OXT,
                                 KX_RSS_PROCESS, KX_SOFFICE);
    ASSERT_TRUE(addintest::OpenWithTheProgramServing(driver));
    const std::string customer = R"({"loginId": ")" + LoginInfoManager()->GetLoginID() + R"("})";
    // The broker's record on the driver's asking; a stall holds the UI thread, so the program
    // serves neither the add-in channel nor anything else meanwhile.
    std::set<std::string> answered;
    std::set<std::string> stalled;
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] {
            for (const std::string& line : driver.lines("stall ")) {
                std::istringstream words(line.substr(6));
                std::string number;
                int ms = 0;
                if (!(words >> number >> ms) || !stalled.insert(number).second) {
                    continue;
                }
                std::ofstream(driver.talk().file("stall-" + number + ".begun")) << "\n";
                std::this_thread::sleep_for(std::chrono::milliseconds(std::clamp(ms, 0, 10000)));
                std::ofstream(driver.talk().file("stall-" + number + ".ended")) << "\n";
            }
            for (const std::string& line : driver.lines("ask-state ")) {
                const std::string number = line.substr(10);
                if (!answered.insert(number).second) {
                    continue;
                }
                std::string error;
                std::ofstream(driver.talk().file("state-" + number))
                    << broker_->Admin("state", customer, &error);
                EXPECT_EQ(error, "");
                std::ofstream(driver.talk().file("state-" + number + ".done")) << "\n";
            }
            return driver.ended();
        },
        600000))
        << driver.output();
    EXPECT_TRUE(driver.passed()) << driver.output() << ::testing::PrintToString(user_.seen);

    EndProgram(program);
#endif
}

}  // namespace
