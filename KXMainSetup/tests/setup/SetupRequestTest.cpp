// The one request routine of the settings dialog and its pages, through the dialog's margin
// refresh and asynchronous requests of the dialog and of a page, against the simulated broker.

#include "KXBizManager/margin/CPositionMargin.h"
#include "pages/CExcelDlg.h"
#include "setup/CMainSetupDlg.h"
#include "setup/SetupDialogFixture.h"
#include "varenda-tradeagent/CommonGwVodavoZever.h"

namespace setuptest {
namespace {

class SetupRequestTest : public SetupDialogTest {
protected:
    void Script(const std::string& json) {
        std::string failure;
        ASSERT_NE("", broker_->Admin("script", json, &failure)) << failure;
    }
    // The agent gives up on a request after 60 units.
    static void ShortenAgentTimeout() {
        struct AgentOfTheBridge : CVodavoZeverWnd {
            using CVodavoZeverWnd::Agent;
        };
        auto* agent = dynamic_cast<kxl::CommonGwVodavoZever*>(AgentOfTheBridge::Agent());
        ASSERT_NE(nullptr, agent);
        agent->setTimeoutUnit(std::chrono::milliseconds(5));
    }
};

TEST_F(SetupRequestTest, TheMarginRefreshFillsTheMarginRecord) {
    CMainSetupDlg dialog(6011);
    ASSERT_TRUE(dialog.GetMarginStatus().effectiveMargin.empty());
    EXPECT_TRUE(dialog.RequestAccountMargin());
    EXPECT_FALSE(dialog.GetMarginStatus().effectiveMargin.empty());
    EXPECT_FALSE(dialog.GetMarginStatus().netAssetRatio.empty());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(1u, Count("reference/GetAccountMargin"));
}

TEST_F(SetupRequestTest, MaintenanceEndsInTheReloginMessage) {
    broker_->Admin("maintenance", R"({"on": true})");
    CMainSetupDlg dialog(6011);
    EXPECT_FALSE(dialog.RequestAccountMargin());
    EXPECT_TRUE(kxtest::PumpUntil([&] { return SentCount(WM_KX_RELOGIN) == 1; }));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(dialog.GetMarginStatus().effectiveMargin.empty());
}

TEST_F(SetupRequestTest, ATransportFailureShowsItsText) {
    Script(R"({"replies": {"reference/GetAccountMargin": [{"http": 500}]}})");
    CMainSetupDlg dialog(6011);
    EXPECT_FALSE(dialog.RequestAccountMargin());
    EXPECT_EQ(std::vector<std::string>{Text("99992")}, Boxes());
}

TEST_F(SetupRequestTest, ARefusedRequestShowsTheTableTextOrTheServersText) {
    Script(R"({"replies": {"reference/GetAccountMargin": [
        {"status": "NG", "errors": [{"errorLevelType": "2", "errorCode": "AC-0003003",
                                     "errorMessage": "server text"}]},
        {"status": "NG", "errors": [{"errorLevelType": "2", "errorCode": "XX-9999999",
                                     "errorMessage": "server text"}]}]}})");
    CMainSetupDlg dialog(6011);
    EXPECT_FALSE(dialog.RequestAccountMargin());
    EXPECT_FALSE(dialog.RequestAccountMargin());
    EXPECT_EQ((std::vector<std::string>{Text("0003003"), "server text"}), Boxes());
}

TEST_F(SetupRequestTest, ADroppedConnectionShowsTheNetworkText) {
    CMainSetupDlg dialog(6011);
    // Nothing listens on the gateway's address any more.
    broker_.reset();
    EXPECT_FALSE(dialog.RequestAccountMargin());
    EXPECT_EQ(std::vector<std::string>{Text("99991")}, Boxes());
}

// A time-out of an asynchronous request runs the bridge's own handling (the wait cursor ends)
// before its text is shown, for the dialog and for a page alike.
TEST_F(SetupRequestTest, ATimedOutAsynchronousRequestShowsItsTextAfterTheBridge) {
    Script(
        R"({"replies": {"reference/GetAccountMargin": [{"simulate": true, "delay_ms": 3000}]}})");
    ASSERT_NO_FATAL_FAILURE(ShortenAgentTimeout());
    CMainSetupDlg dialog(6011);
    CExcelDlg page;
    for (CVodavoZeverWnd* bridge :
         {static_cast<CVodavoZeverWnd*>(&dialog), static_cast<CVodavoZeverWnd*>(&page)}) {
        const size_t before = Boxes().size();
        bridge->asyncRequest(CPositionMargin::BuildRequest(), bridge, nullptr, true);
        ASSERT_TRUE(kxtest::PumpUntil([&] { return Boxes().size() > before; }, 10000));
        EXPECT_EQ(Text("99993"), Boxes().back());
        EXPECT_EQ(0, bridge->GetWaitCount());
    }
}

}  // namespace
}  // namespace setuptest
