// The function chooser end to end: the program, logged in against the simulated broker in this
// process, serves the add-in channel while a Python UNO driver (RSSZentiq/tests/calc/
// addin_chooser_end_to_end.py) runs headless Calc with the extension and the add-in process under
// test control, fills in a single order in the chooser, picks its input-complete cell in Calc and
// registers the formula, then orders from it, in a profile with "," and one with ";" between
// arguments. The broker's record of what reached it is handed to the driver on its asking
// ("ask-state <n>" -> the file state-<n>, then state-<n>.done).

#include "AddinCalcDriver.h"
#include "ProgramBrokerFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "KXBizManager/addin/CCommManager.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "app/KXMainApp.h"
#include "frame/MainFrame.h"
#include "kxtest/TestApp.h"

namespace {

using AddinCalcEndToEnd = programtest::ProgramBrokerTest;

#if defined(KX_SOFFICE) && defined(KX_RSS_CALC_DRIVERS)
// Runs the driver's scenario while the program serves, answering its questions for the broker's
// record, until it ends.
void RunScenario(addintest::CalcDriver& driver,
                 const std::function<std::string(const std::string&, std::string*)>& admin) {
    ASSERT_TRUE(addintest::OpenWithTheProgramServing(driver));
    const std::string customer = R"({"loginId": ")" + LoginInfoManager()->GetLoginID() + R"("})";
    ASSERT_TRUE(addintest::ServeStatesUntilEnded(driver, [&] {
        std::string error;
        const std::string state = admin(customer, &error);
        EXPECT_EQ(error, "");
        return state;
    })) << driver.output();
    EXPECT_TRUE(driver.passed()) << driver.output();
}
#endif

TEST_F(AddinCalcEndToEnd, Chooser) {
#if !defined(KX_SOFFICE) || !defined(KX_RSS_CALC_DRIVERS)
    GTEST_SKIP() << "no LibreOffice Calc or no Calc extension in this build";
#else
    TestProgram program;
    ASSERT_NO_FATAL_FAILURE(StartProgram(program));
    addintest::CalcDriver driver(KX_RSS_CALC_DRIVERS "/addin_chooser_end_to_end.py", KX_RSS_OXT,
                                 KX_RSS_PROCESS, KX_SOFFICE);
    ASSERT_NO_FATAL_FAILURE(
        RunScenario(driver, [this](const std::string& customer, std::string* error) {
            return broker_->Admin("state", customer, error);
        }));
    // One order per profile, each once.
    EXPECT_EQ(driver.lines("ordered ").size(), 2u) << driver.output();

    EndProgram(program);
#endif
}

// The item forms: the order inquiry with three items, the rate list downward, the detail's 履歴.
TEST_F(AddinCalcEndToEnd, Expand) {
#if !defined(KX_SOFFICE) || !defined(KX_RSS_CALC_DRIVERS)
    GTEST_SKIP() << "no LibreOffice Calc or no Calc extension in this build";
#else
    // The demo customer's positions and working orders, played into the broker. The broker
    // answers an order's history late, as a busy one does: the history reaches the sheet after
    // Calc has calculated the detail cell, whose call the driver still sees.
    std::string failure;
    broker_->Admin("portfolio", "{}", &failure);
    ASSERT_EQ(failure, "");
    broker_->Admin("script", R"({"replies": {"reference/GetOrderStateHistory": [
        {"simulate": true, "delay_ms": 1500}]}})",
                   &failure);
    ASSERT_EQ(failure, "");
    TestProgram program;
    ASSERT_NO_FATAL_FAILURE(StartProgram(program));
    addintest::CalcDriver driver(KX_RSS_CALC_DRIVERS "/addin_chooser_end_to_end.py", KX_RSS_OXT,
                                 KX_RSS_PROCESS, KX_SOFFICE, {"--scenario", "expand"});
    ASSERT_NO_FATAL_FAILURE(
        RunScenario(driver, [this](const std::string& customer, std::string* error) {
            return broker_->Admin("state", customer, error);
        }));
    EXPECT_EQ(driver.lines("orders ").size(), 1u) << driver.output();

    EndProgram(program);
#endif
}

}  // namespace
