// The start-up data load against the simulated broker, and the progress dialog around it.

#include <QPushButton>

#include "KXBizManager/startup/CInitRetryDlg.h"
#include "KXCommonLib/screens/KXScreenMessages.h"
#include "LoginBrokerFixture.h"
#include "frame/ShellMessages.h"
#include "startup/CInitProgressDialog.h"
#include "startup/StartupLoad.h"
#include "tradeagent-api/MappedMessage.h"

namespace {

// Runs the start-up load against the simulated broker and compares two records with what is
// expected: the requests the broker received and the steps the load took on the frame. The frame
// is a set of callbacks that append to steps_, so the order of hiding, set-up, layout and add-in
// broker can be checked without a real main window. A derived fixture makes two requests fail, to
// tell a failure the load survives from one that ends it. The last test drives the progress dialog
// alone, through a scripted modal runner. This list is both the filter for the broker's record and
// the expected order, so a changed load sequence has to be changed here too.
const std::vector<std::string> kLoadOrder = {
    "account/GetAccountInfo",          "util/GetCurrentFrontDate",
    "util/GetPreviousOrNextFrontDate", "util/GetAllProductList",
    "market/GetDailyBarDataList",      "InquirePresetInfoRequest",
    "reference/GetOrderList",          "order/neworder/GetRelayOrderList",
    "reference/GetOpenContractList",   "reference/GetExecutionList",
    "reference/GetAccountMargin"};

class StartupLoadTest : public logintest::LoginBrokerTest {
protected:
    void SetUp() override {
        LoginBrokerTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // asked for here before logging in.
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(kxtest::RequestLogin("zq100001", "Zentiq2024"));
        kxtest::SetLoggedInAccount("zq100001", "Zentiq2024");
    }

    StartupFrame Frame() {
        StartupFrame frame;
        frame.window = mainWindow_.handle();
        // Notes how many start-up requests had arrived by then: "hide after 1" means the frame was
        // hidden after the first request and before the second.
        frame.hideAtPlacement = [this] {
            steps_.push_back("hide after " + std::to_string(StartupRequests().size()));
        };
        frame.postStartupSetup = [this] { steps_.push_back("setup"); };
        frame.startBusinessDateTimer = [this] { steps_.push_back("business-date timer"); };
        frame.restoreLayout = [this] {
            // The progress dialog was asked to close before the layout shows the frame.
            kxtest::PumpUntil([] { return false; }, 20);
            // Looks at the newest message alone, so anything posted after the close request would
            // also be recorded as "layout before close".
            const bool closeAsked =
                !posted_.empty() && posted_.back().first == WM_KX_CLOSE_INIT_PROGRESS;
            steps_.push_back(closeAsked ? "layout after close" : "layout before close");
        };
        frame.createAddinBroker = [this] { steps_.push_back("broker"); };
        return frame;
    }

    // The start-up paths the broker received, in order.
    std::vector<std::string> StartupRequests() {
        // Repeats are kept, so a request sent twice shows up as a mismatch with kLoadOrder.
        std::vector<std::string> seen;
        for (const std::string& type : RequestTypes())
            if (std::find(kLoadOrder.begin(), kLoadOrder.end(), type) != kLoadOrder.end())
                seen.push_back(type);
        return seen;
    }

    std::vector<std::string> steps_;
};

TEST_F(StartupLoadTest, LoadsInOrderThenFinishesTheFrame) {
    EXPECT_EQ(RunStartupLoad(Frame()), StartupLoadResult::Loaded);
    EXPECT_EQ(StartupRequests(), kLoadOrder);
    // The preset carries the slippage switch and each product's allowance.
    EXPECT_TRUE(LoginInfoManager()->GetInitResultPreSetInfo());
    EXPECT_FALSE(MasterManager()->GetCurrencyInfo("USD/JPY")->slippageAllowance.empty());
    EXPECT_EQ(steps_, (std::vector<std::string>{"hide after 1", "setup", "business-date timer",
                                                "layout after close", "broker"}));
    EXPECT_TRUE(runner_.boxes.empty());
}

class StartupLoadFailureTest : public StartupLoadTest {
protected:
    std::string GatewayScript() const override {
        return R"({"replies": {"market/GetDailyBarDataList": [{"http": 500}],
                               "order/neworder/GetRelayOrderList": [{"http": 500}]}})";
    }
};

// The retry window of each failed request is given up on: a failed daily-bar request does not
// stop the load, a failed relay-order request ends the program.
TEST_F(StartupLoadFailureTest, ARelayOrderFailureEndsTheProgramADailyBarFailureDoesNot) {
    int retryWindows = 0;
    // One step is queued for each of the two requests that fail.
    for (int i = 0; i < 2; ++i)
        runner_.dialogSteps.push_back([&](QDialog& d) {
            EXPECT_NE(dynamic_cast<CInitRetryDlg*>(&d), nullptr);
            ++retryWindows;
            return platform::ui::kIdOkButton;
        });
    EXPECT_EQ(RunStartupLoad(Frame()), StartupLoadResult::Failed);
    EXPECT_EQ(retryWindows, 2);
    // The first eight paths end with the relay-order request. The daily-bar request is the fifth,
    // so the three after it show that its failure did not stop the load.
    EXPECT_EQ(StartupRequests(),
              std::vector<std::string>(kLoadOrder.begin(), kLoadOrder.begin() + 8));
    EXPECT_EQ(steps_, std::vector<std::string>{"hide after 1"});
    kxtest::PumpUntil([] { return false; }, 50);
    // Taking end() - 2 below needs at least two messages.
    ASSERT_GE(posted_.size(), 2u);
    // The order matters: the progress dialog is asked to close before the exit command is posted.
    const auto last =
        std::vector<std::pair<uint32_t, platform::WParam>>(posted_.end() - 2, posted_.end());
    EXPECT_EQ(last, (std::vector<std::pair<uint32_t, platform::WParam>>{
                        {WM_KX_CLOSE_INIT_PROGRESS, 0}, {kCommandMessage, ID_APP_EXIT}}));
}

TEST(InitProgressTest, RunsOneDialogAtATimeAndAnimatesDuringSynchronousWaits) {
    kxtest::TestApp();
    InitProgress progress;
    EXPECT_EQ(progress.Close(), 0) << "nothing runs";

    platform::ui::ScriptedModalRunner runner;
    const platform::ui::ScopedModalRunner scope(runner);
    int innerRuns = 0;
    // This step stands in for the dialog's modal loop, so its body runs while the outer Run is
    // still in progress.
    runner.then([&](QDialog& d) {
        auto& dialog = dynamic_cast<CInitProgressDialog&>(d);
        EXPECT_EQ(dialog.size(), QSize(401, 281));
        EXPECT_EQ(progress.Run(), 1) << "a second run returns at once";
        ++innerRuns;
        // A synchronous request's loop knows nothing of the dialog, yet the animation moves.
        platform::MessageWindow requestWindow([](platform::Message&) { return 0; });
        // The loop is given just the request window's handle, as a synchronous request would do;
        // the frame number must change even so.
        platform::FilteredLoop loop(platform::MessageQueue::ui(), {requestWindow.handle()});
        const int first = dialog.Frame();
        EXPECT_EQ(loop.runUntil([&] { return dialog.Frame() != first; }, std::chrono::seconds(5)),
                  platform::LoopEnd::ConditionMet);
        progress.Close();
        EXPECT_TRUE(dialog.IsStopped());
        return dialog.result();
    });
    EXPECT_EQ(progress.Run(), 1);
    EXPECT_EQ(innerRuns, 1);
    // A single title confirms that the nested Run opened no second dialog.
    EXPECT_EQ(runner.titles().size(), 1u);
    // Once Run has returned, no pointer to the finished dialog may remain.
    EXPECT_EQ(progress.Current(), nullptr);
}

}  // namespace
