// System notifications from the simulated broker's push channel reach the main frame, which
// ends the login with the kind's own text.

#include <gtest/gtest.h>

#include <functional>

#include "FrameBrokerFixture.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/positions/CPositionManager.h"
#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "LoginBrokerFixture.h"
#include "MainFrameTestSupport.h"
#include "kxtest/QtLoop.h"
#include "kxtest/SimBroker.h"
#include "relogin/Launcher.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/MappedRecordData.h"

namespace {

// Runs a CMainFrame against the simulated broker and checks what push-channel messages do to it:
// the message box and quit request of a concurrent login, and the status bar lines of order and
// execution notices. Each test calls StartFrame first, then triggers a notice and waits on a
// condition, because the result arrives asynchronously. The outcome is read from the frame itself,
// from the recorded boxes and from the exits and launches counters.
class NoticeBrokerTest : public shelltest::FrameBrokerTest {
protected:
    // The account is recorded only once the login request has passed, since the assertion returns
    // early on a fatal failure. The tests put the same id in the loginId of the notices they push.
    void Login() {
        ASSERT_NO_FATAL_FAILURE(kxtest::RequestLogin("zq100001", "Zentiq2024"));
        kxtest::SetLoggedInAccount("zq100001", "");
    }

    void StartFrame() {
        frame = std::make_unique<CMainFrame>();
        // Replaced before Create, so a quit request from the frame is counted in exits and the
        // test can go on to check it.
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
    // This has to be fatal: the next check indexes the list at shownBefore, which is past its end
    // unless a new box was added. With two earlier boxes, the notice's box is at index 2.
    ASSERT_GT(boxes.shown().size(), shownBefore);
    EXPECT_EQ("不正リクエストと検知しました。アプリを終了します。",
              boxes.shown()[shownBefore].request.text);
    EXPECT_EQ(0, launches) << "this kind does not restart through the launcher";
}

// An order notice of the push channel reaches the status bar's message pane.
TEST_F(NoticeBrokerTest, OrderNoticeShowsItsLineInTheStatusBar) {
    StartFrame();
    // Built from the notice below: its timestamp leads, SPOT_GBP/JPY appears as GBP/JPY,
    // buySellType 1 as 売, and orderId 4711 follows the label.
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

// A netting's executions carry no order number: their line ends at the message instead of an
// order-number label with nothing after it.
TEST_F(NoticeBrokerTest, ANettingsExecutionLineHasNoEmptyOrderNumber) {
    StartFrame();
    // The notices of the orders below go to the push channel's subscriptions.
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] {
            return broker->PushSubscribed({"order", "execution"});
        },
        20000));
    // Sends one request and checks its reply. A null reply counts as "NG", so the status check
    // fails without reading a field from it.
    const auto send = [](const std::string& path, const kxl::RefCountedPtr<kxl::MappedMessage>& m) {
        m->header().setMessageTypeId(path);
        m->header().setMessageKind(kxl::MESSAGE_REQUEST);
        kxl::ErrorInfo error;
        const auto reply = VodavoZeverWnd()->request(
            kxl::RefCountedPtr<kxl::VodavoZeverMessage>(m.get()), &error, false, false);
        EXPECT_TRUE(reply) << path << ": " << error.toString();
        EXPECT_NE("NG", reply ? GetStringValue(reply, "status", true) : "NG") << path;
    };
    // One order per side, equal in product and amount, gives the netting below an opposite pair to
    // work on.
    for (const char* side : {"3", "1"}) {
        kxl::RefCountedPtr<kxl::MappedMessage> order(new kxl::MappedMessage());
        order->setFieldValue("productId", "SPOT_USD/JPY");
        order->setFieldValue("buySellType", side);
        order->setFieldValue("orderType", "2");
        order->setFieldValue("orderAmount", "10000");
        send("order/neworder/NewOrderSingle", order);
    }
    // The order's own execution lines carry their numbers.
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] {
            return frame->GetOrderStatusText().find("約定しました。[注文番号] ") !=
                   std::string::npos;
        },
        20000))
        << frame->GetOrderStatusText();
    std::string buy, sell;
    std::string failure;
    const std::string positions = broker->Admin("state", R"({"loginId": "zq100001"})", &failure);
    ASSERT_NE("", positions) << failure;
    PositionManager()->RequestPositionInfo(false, "0");
    // Side "3" fills buy and other sides fill sell; if a side has several positions, the last one
    // wins. An id left empty means that side has no position, and the assertions below stop the
    // test.
    for (const auto& p : PositionManager()->GetPositionData("USD/JPY").positions)
        (p->buySellType == "3" ? buy : sell) = p->cContractId;
    ASSERT_NE("", buy);
    ASSERT_NE("", sell);
    kxl::RefCountedPtr<kxl::MappedMessage> netting(new kxl::MappedMessage());
    // The buy contract is the open side and the sell contract the single row of the close list.
    // The row's 10000 equals each order's amount, so the pair is netted in full.
    netting->setFieldValue("productId", "SPOT_USD/JPY");
    netting->setFieldValue("openContractId", buy);
    netting->setFieldValue("openContractSubNo", "1");
    kxl::RefCountedPtr<kxl::ListDataImpl> list(new kxl::ListDataImpl(1, "contractNettingList"));
    kxl::RefCountedPtr<kxl::MappedRecordData> row(new kxl::MappedRecordData());
    row->setFieldValue("closeContractId", sell);
    row->setFieldValue("closeContractSubNo", "1");
    row->setFieldValue("organizeAmount", "10000");
    list->addElement(row.get());
    netting->setFieldValue("contractNettingList", list);
    send("order/close/ContractNettingOrder", netting);
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] {
            const std::string text = frame->GetOrderStatusText();
            // The line must end with the message and have text before it. The size test comes
            // first because the unsigned subtraction would wrap on a shorter text. In UTF-8 the
            // message takes 30 bytes, so a 70-byte line is compared from offset 40.
            return text.size() > std::string("注文が約定しました。").size() &&
                   text.compare(text.size() - std::string("注文が約定しました。").size(),
                                std::string::npos, "注文が約定しました。") == 0;
        },
        20000))
        << frame->GetOrderStatusText();
    // The wait only fixes how the line ends; this rules out the label anywhere in it.
    EXPECT_EQ(std::string::npos, frame->GetOrderStatusText().find("[注文番号]"))
        << frame->GetOrderStatusText();
}
