// The session state the trader sees against the simulated broker: the status bar's clock starts
// from the login reply's stamp, and a session the broker ends is noticed at once through the push
// channel, not at the next request.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "FrameBrokerFixture.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "MainFrameTestSupport.h"
#include "frame/ServerClock.h"
#include "kxtest/BrokerSession.h"
#include "kxtest/Messages.h"
#include "kxtest/QtLoop.h"
#include "statusbar/CKXStatusBar.h"
#include "tradeagent-api/MappedMessage.h"

namespace {

class SessionBrokerTest : public shelltest::FrameBrokerTest {
protected:
    void StartFrame() {
        frame = std::make_unique<CMainFrame>();
        frame->quitApplication = [this] { ++exits; };
        ASSERT_TRUE(frame->Create(true));
    }

    // Logs in as the start-up does and gives the reply's responseDateTime.
    std::string LogIn() {
        kxl::ErrorInfo error;
        const auto reply = VodavoZeverWnd()->request(
            kxtest::RequestMessage("login/Login",
                                   {{"loginId", "zq100001"}, {"password", "Zentiq2024"}}),
            &error, false, false);
        EXPECT_TRUE(reply) << error.toString();
        kxtest::SetLoggedInAccount("zq100001", "");
        if (!reply)
            return {};
        const auto stamp = reply->header().getFieldValue("responseDateTime");
        return stamp ? stamp->toString() : std::string();
    }
};

// "yyyy/mm/dd hh:mm" of a stamp's first 12 digits.
std::string PaneTime(const std::string& stamp) {
    return stamp.substr(0, 4) + "/" + stamp.substr(4, 2) + "/" + stamp.substr(6, 2) + " " +
           stamp.substr(8, 2) + ":" + stamp.substr(10, 2);
}

}  // namespace

// The broker stamps its replies to the millisecond; the pane shows the stamp's minute.
TEST_F(SessionBrokerTest, ClockPaneShowsTheLoginStampsMinute) {
    ASSERT_NO_FATAL_FAILURE(StartFrame());
    const std::string stamp = LogIn();
    ASSERT_EQ(17u, stamp.size()) << stamp;
    ASSERT_TRUE(frame->StartServerClock(stamp));
    frame->SetLoggedIn(true);
    frame->OnPostStartupSetup();
    const std::string pane = frame->GetStatusBar()->GetPaneText(0);
    // The set-up may come a moment after the next minute began.
    const CKXDateTime start(std::stoi(stamp.substr(0, 4)), std::stoi(stamp.substr(4, 2)),
                            std::stoi(stamp.substr(6, 2)), std::stoi(stamp.substr(8, 2)),
                            std::stoi(stamp.substr(10, 2)), 0);
    const CKXDateTime next = AddSeconds(start, 60);
    char nextText[32];
    std::snprintf(nextText, sizeof nextText, "%d/%02d/%02d %02d:%02d", next.GetYear(),
                  next.GetMonth(), next.GetDay(), next.GetHour(), next.GetMinute());
    EXPECT_TRUE(pane == PaneTime(stamp) || pane == nextText) << stamp << " -> \"" << pane << '"';
}

// The broker ends the session (as "./demo.sh end-session" asks it to): the program shows the
// re-login message and ends through the launcher without waiting for its next request.
TEST_F(SessionBrokerTest, SessionEndedByTheBrokerShowsTheReloginMessageAtOnce) {
    ASSERT_NO_FATAL_FAILURE(StartFrame());
    ASSERT_NE("", LogIn());
    frame->SetLoggedIn(true);
    frame->OnPostStartupSetup();
    // The push channel is up once an order notice reaches the status bar.
    ASSERT_TRUE(NotifyUntil(
        R"({"loginId": "zq100001", "name": "order", "notificationType": "ORDER_CREATED",
            "body": {"orderId": "4711", "productId": "SPOT_USD/JPY", "buySellType": "3",
                     "timestamp": "2026/12/14 09:30:00"}})",
        [&] { return !frame->GetOrderStatusText().empty(); }));
    const std::size_t shownBefore = boxes.shown().size();

    std::string failure;
    ASSERT_NE("", broker->Admin("drop-session", R"({"loginId": "zq100001"})", &failure)) << failure;
    ASSERT_TRUE(kxtest::PumpUntil([&] { return exits > 0; }, 5000));
    ASSERT_GT(boxes.shown().size(), shownBefore);
    EXPECT_EQ("サーバとの接続が無効になりました。再度ログインしてください。",
              boxes.shown()[shownBefore].request.text);
    EXPECT_EQ(1, launches);
    EXPECT_EQ(1, exits);
}
