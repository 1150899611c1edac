// System notifications from the simulated broker's push channel reach the main frame, which
// ends the login with the kind's own text.

#include <gtest/gtest.h>

#include <functional>

#include "FrameBrokerFixture.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "LoginBrokerFixture.h"
#include "MainFrameTestSupport.h"
#include "kxtest/QtLoop.h"
#include "kxtest/SimBroker.h"
#include "relogin/Launcher.h"
#include "tradeagent-api/MappedMessage.h"

namespace {

class NoticeBrokerTest : public shelltest::FrameBrokerTest {
protected:
    void Login() {
        ASSERT_NO_FATAL_FAILURE(kxtest::RequestLogin("zq100001", "Zentiq2024"));
        kxtest::SetLoggedInAccount("zq100001", "");
    }

    void StartFrame() {
        frame = std::make_unique<CMainFrame>();
        frame->quitApplication = [this] { ++exits; };
        ASSERT_TRUE(frame->Create(true));
        Login();
        frame->SetLoggedIn(true);
        frame->OnPostStartupSetup();  // registers the notice handlers
    }
};

}  // namespace

TEST_F(NoticeBrokerTest, ConcurrentLoginNotificationEndsTheProgramWithItsText) {
    StartFrame();
    const std::size_t shownBefore = boxes.shown().size();  // missing libraries are reported
    ASSERT_TRUE(NotifyUntil(R"({"loginId": "zq100001", "name": "system_notification",
                                "notificationType": "concurrentLogin", "body": {}})",
                            [&] { return exits > 0; }));
    ASSERT_GT(boxes.shown().size(), shownBefore);
    EXPECT_EQ("不正リクエストと検知しました。アプリを終了します。",
              boxes.shown()[shownBefore].request.text);
    EXPECT_EQ(0, launches) << "this kind does not restart through the launcher";
}

// An order notice of the push channel reaches the status bar's message pane.
TEST_F(NoticeBrokerTest, OrderNoticeShowsItsLineInTheStatusBar) {
    StartFrame();
    const std::string line =
        "2026/12/14 09:30:00 GBP/JPY 売 注文取消が完了しました。[注文番号] 4711";
    ASSERT_TRUE(NotifyUntil(
        R"({"loginId": "zq100001", "name": "order", "notificationType": "CANCEL_ORDER_REQUEST",
            "body": {"orderId": "4711", "productId": "SPOT_GBP/JPY", "buySellType": "1",
                     "timestamp": "2026/12/14 09:30:00"}})",
        [&] { return frame->GetOrderStatusText() == line; }));
    EXPECT_EQ("CANCEL_ORDER_REQUEST", frame->Notices().LastOrderNoticeType());
    EXPECT_EQ(0, exits);
}
