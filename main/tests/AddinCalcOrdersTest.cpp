// Orders from Calc's cells end to end: the program, logged in against the simulated broker in this
// process, serves the add-in channel while a Python UNO driver (RSSZentiq/tests/calc/
// addin_orders_end_to_end.py) runs the add-in process and headless Calc with the extension and
// orders from cells. The broker's record of what reached it is handed to the driver on its asking
// ("ask-state <n>" -> the file state-<n>, then state-<n>.done).

#include "AddinCalcDriver.h"
#include "ProgramBrokerFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "KXBizManager/addin/CCommManager.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "app/KXMainApp.h"
#include "frame/MainFrame.h"
#include "kxtest/TestApp.h"
#include "startup/CInitProgressDialog.h"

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
    std::string failure;
    broker_->Admin("portfolio", "{}", &failure);
    ASSERT_EQ(failure, "");
    InitProgress progress;
    CKXMainApp app({"/OK"});
    bool loaded = false;
    bool ended = false;
    ASSERT_NO_FATAL_FAILURE(StartProgram(app, progress, loaded, ended));

    addintest::CalcDriver driver(KX_RSS_CALC_DRIVERS "/addin_orders_end_to_end.py", KX_RSS_OXT,
                                 KX_RSS_PROCESS, KX_SOFFICE);
    ASSERT_TRUE(driver.started());
    ASSERT_TRUE(kxtest::PumpUntil([&] { return driver.said("open"); }, 240000)) << driver.output();
    ASSERT_FALSE(driver.ended()) << driver.output();
    CommManager();
    std::ofstream(driver.talk().file("broker")) << "up\n";

    const std::string customer = R"({"loginId": ")" + LoginInfoManager()->GetLoginID() + R"("})";
    std::set<std::string> answered;
    auto serve = [&] {
        for (const std::string& line : driver.lines("ask-state ")) {
            const std::string number = line.substr(10);
            if (!answered.insert(number).second) {
                continue;
            }
            std::string error;
            const std::string state = broker_->Admin("state", customer, &error);
            EXPECT_EQ(error, "");
            std::ofstream(driver.talk().file("state-" + number)) << state;
            std::ofstream(driver.talk().file("state-" + number + ".done")) << "\n";
        }
        return driver.ended();
    };
    ASSERT_TRUE(kxtest::PumpUntil(serve, 600000)) << driver.output();
    EXPECT_TRUE(driver.passed()) << driver.output() << ::testing::PrintToString(user_.seen);

    app.GetMainFrame()->ExitProgram();
    EXPECT_TRUE(ended);
    EXPECT_EQ(app.ExitInstance(), 0);
#endif
}

}  // namespace
