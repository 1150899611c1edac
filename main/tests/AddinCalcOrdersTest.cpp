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
    ASSERT_TRUE(addintest::OpenWithTheProgramServing(driver));
    const std::string customer = R"({"loginId": ")" + LoginInfoManager()->GetLoginID() + R"("})";
    ASSERT_TRUE(addintest::ServeStatesUntilEnded(driver, [&] {
        std::string error;
        const std::string state = broker_->Admin("state", customer, &error);
        EXPECT_EQ(error, "");
        return state;
    })) << driver.output();
    EXPECT_TRUE(driver.passed()) << driver.output() << ::testing::PrintToString(user_.seen);

    app.GetMainFrame()->ExitProgram();
    EXPECT_TRUE(ended);
    EXPECT_EQ(app.ExitInstance(), 0);
#endif
}

}  // namespace
