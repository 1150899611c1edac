// The chart screen's order and position marks and its cancel-all against the demo customer's
// portfolio at the simulated broker: the lists reach the chart when the managers' completed
// lists fire their link events, and the chart window's cancel-all message sends one request
// after which every live order of the pair is cancelled once at the broker.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/marks/ChartMarkRecords.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/orders/COrderInfoManager.h"
#include "KXBizManager/positions/CPositionManager.h"
#include "KXCommonLib/prices/PriceInfoTable.h"
#include "Scr3002Form.h"
#include "kxtest/BrokerSession.h"
#include "kxtest/SimBroker.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "platform/core/AppPath.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/MessageBox.h"

namespace {

class ChartOrdersOnBroker : public ::testing::Test {
protected:
    void SetUp() override {
        kxtest::TestApp();
        broker_ = std::make_unique<kxtest::SimBrokerInstall>(
            app_, std::vector<std::string>{"ErrorMessage.dat", "CodeInfo.dat", "DDEItemInfo.dat",
                                           "SoundInfo.ini", "gwmessagedef.txt", "SystemErrors.txt",
                                           "ColorInfo.dat", "FontInfo.dat", "ImageInfo.dat",
                                           "Menu.dat", "ChartProduct.ini"});
        ASSERT_EQ("", broker_->error());
        Admin("portfolio", "{}");
        platform::SetAppPathForTesting(app_.path());
        ASSERT_NO_FATAL_FAILURE(
            kxtest::StartBridge({mainWindow_.handle(), &prices_, &reloginText_}));
        ASSERT_NO_FATAL_FAILURE(kxtest::LogIn("zq100001", "Zentiq2024"));
        ASSERT_TRUE(MasterManager()->RequestGetCurrentFrontDate(false));
        ASSERT_TRUE(MasterManager()->RequestGetAllProductList(false));
        form_ = std::make_unique<Scr3002Form>();
        ASSERT_TRUE(form_->CreateForm(&frame_));
        form_->OnInitialUpdate();
        frame_.resize(900, 600);
        frame_.show();
    }
    void TearDown() override {
        if (form_) {
            form_->OnDestroy();
            form_.reset();
        }
        kxtest::EndBrokerSession();
    }
    std::string Admin(const std::string& command, const std::string& json) {
        std::string failure;
        const std::string answer = broker_->Admin(command, json, &failure);
        EXPECT_EQ("", failure) << command;
        return answer;
    }
    // The broker's orders of the demo customer: id -> (pair, status).
    std::map<std::string, std::pair<std::string, std::string>> BrokerOrders() {
        const QJsonObject state =
            QJsonDocument::fromJson(
                QByteArray::fromStdString(Admin("state", R"({"loginId":"zq100001"})")))
                .object();
        std::map<std::string, std::pair<std::string, std::string>> orders;
        for (const QJsonValue& value : state["orders"].toArray()) {
            const QJsonObject o = value.toObject();
            orders[o["orderId"].toString().toStdString()] = {o["product"].toString().toStdString(),
                                                             o["status"].toString().toStdString()};
        }
        return orders;
    }
    // The order marks of the chart window.
    std::vector<const CChartOrderInfo*> OrderMarks() {
        std::vector<const CChartOrderInfo*> marks;
        const CPositionArray* array = form_->Chart().GetChartPositionArray();
        for (std::size_t i = 0; array != nullptr && i < array->size(); ++i) {
            if (array->at(i)->IsOrder())
                marks.push_back(array->at(i)->m_pOrderInfo.get());
        }
        return marks;
    }
    // Loads the order list as the start-up does; its completed list fires the link event.
    void LoadOrders() {
        const std::size_t before = OrderMarks().size();
        OrderInfoManager()->RequestOrderInfo(false, "0");
        kxtest::PumpUntil([&] { return OrderMarks().size() != before; }, 5000);
    }

    kxtest::TempDir app_;
    std::unique_ptr<kxtest::SimBrokerInstall> broker_;
    platform::QtMessagePump pump_;
    platform::MessageWindow mainWindow_{
        [](platform::Message&) { return platform::MessageResult(0); }};
    CPriceInfoTable prices_;
    std::string reloginText_;
    platform::ui::ScriptedMessageBoxRunner boxes_;
    platform::ui::ScopedMessageBoxRunner useBoxes_{boxes_};
    QWidget frame_;
    std::unique_ptr<Scr3002Form> form_;
};

// Only live limit and stop orders of the chart's pair become marks, with the display texts.
TEST_F(ChartOrdersOnBroker, OrdersOfThePairReachTheChart) {
    LoadOrders();
    const std::vector<const CChartOrderInfo*> marks = OrderMarks();
    ASSERT_FALSE(marks.empty());
    for (const CChartOrderInfo* mark : marks) {
        SCOPED_TRACE(mark->m_strOrderNo);
        EXPECT_TRUE(mark->m_strOrderStatus == "0" || mark->m_strOrderStatus == "1");
        EXPECT_TRUE(mark->m_strOrderType == "0" || mark->m_strOrderType == "1" ||
                    mark->m_strOrderType == "12");
        const COrderInfo* order =
            COrderInfoManager::FindOrderInfo(OrderInfoManager()->Orders(), mark->m_strOrderNo);
        ASSERT_NE(nullptr, order);
        EXPECT_EQ("USD/JPY", order->currencyPair);
        if (order->orderStatusType == "0" && order->trailStatusType == "2")
            EXPECT_EQ(MasterManager()->GetCodeToStr("トレールステータス", "2"),
                      mark->m_strStatusName);
        EXPECT_NE("", mark->m_strBuySellName);
    }
    // Every live USD/JPY limit or stop order of the manager is there.
    std::set<std::string> shown;
    for (const CChartOrderInfo* mark : marks)
        shown.insert(mark->m_strOrderNo);
    for (const COrderInfo* order : OrderInfoManager()->Orders()) {
        if (order->currencyPair == "USD/JPY" &&
            (order->orderStatusType == "0" || order->orderStatusType == "1") &&
            (order->orderType == "0" || order->orderType == "1" || order->orderType == "12"))
            EXPECT_EQ(1u, shown.count(order->cOrderId)) << order->cOrderId;
    }
}

// With the confirm screen switched off, the chart window's cancel-all sends one request; the
// broker, which cancels linked legs with their order, then holds no live USD/JPY order, and
// none was named twice.
TEST_F(ChartOrdersOnBroker, CancelAllSendsOneRequestThatCancelsEveryLiveOrderOnce) {
    LoadOrders();
    std::vector<std::string> live;
    for (const CChartOrderInfo* mark : OrderMarks())
        live.push_back(mark->m_strOrderNo);
    ASSERT_FALSE(live.empty());
    form_->Current().order.m_nDispOption |= 0x20 | 0x40;
    boxes_.answerNext(1);
    platform::MessageQueue::ui().send(form_->GetSafeHwnd(), chartmsg::kOrderCancelAll, 0, 0);
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] { return broker_->Requests("order/cancel/CancelOrder").size() >= 1; }, 15000));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return form_->PendingCancels() == 0; }, 15000));
    EXPECT_EQ(1u, broker_->Requests("order/cancel/CancelOrder").size());
    const QJsonObject body =
        QJsonDocument::fromJson(
            QByteArray::fromStdString(broker_->Requests("order/cancel/CancelOrder").front()))
            .object()["body"]
            .toObject();
    std::set<std::string> named;
    for (const QJsonValue& row : body["orderList"].toArray())
        EXPECT_TRUE(named.insert(row.toObject()["orderId"].toString().toStdString()).second);
    const auto broker = BrokerOrders();
    for (const std::string& id : live) {
        ASSERT_EQ(1u, broker.count(id)) << id;
        EXPECT_EQ("2", broker.at(id).second) << id;
    }
    EXPECT_TRUE(boxes_.shown().size() == 1u);  // the question only, no error
}

}  // namespace
