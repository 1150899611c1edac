// The chart screen's order and position marks and its cancel-all against the demo customer's
// portfolio at the simulated broker: the lists reach the chart when the managers' completed
// lists fire their link events, and the chart window's cancel-all message sends one request
// after which every live order of the pair is cancelled once at the broker.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/marks/ChartMarkRecords.h"
#include "KXBizManager/kit/PriceFeed.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/master/MasterInfo.h"
#include "KXBizManager/orders/COrderInfoManager.h"
#include "KXBizManager/positions/CPositionManager.h"
#include "KXCommonLib/link/CDataLinkManager.h"
#include "KXCommonLib/messages/KXMessageNumbers.h"
#include "KXCommonLib/prices/CPriceInfo.h"
#include "KXCommonLib/prices/PriceInfoTable.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "Scr3002/history/ChartBars.h"
#include "Scr3002/orders/ChartOrders.h"
#include "Scr3002Form.h"
#include "kxtest/BrokerSession.h"
#include "kxtest/Messages.h"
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
        // The theme manager reads its colours from the install folder on first use.
        platform::SetAppPathForTesting(KX_DIST_DIR);
        ThemeManager();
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
    // A screen the form asked the main frame to open, with the order link items held then.
    struct Opened {
        std::string screenNo;
        std::map<std::string, std::string> items;
    };
    std::vector<Opened> opened_;
    platform::MessageWindow mainWindow_{[this](platform::Message& m) {
        if (m.message == kOpenScreenMessage) {
            Opened shown;
            shown.screenNo = reinterpret_cast<const char*>(m.wParam);
            for (const char* key :
                 {"LINK_CURRENCY", "LINK_ORDER_BUYSELL", "LINK_ORDER_NEWSETTLE",
                  "LINK_ORDER_CONDITION", "LINK_ORDER_PRICE", "LINK_ORDER_TRIGGER_PRICE"}) {
                std::string value;
                if (DataLinkManager()->GetLinkDataItem(key, value) && !value.empty())
                    shown.items[key] = value;
            }
            opened_.push_back(shown);
        }
        return platform::MessageResult(0);
    }};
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

// Daily bars around a price (in units of the pair's last decimal place), oldest first as the
// chart service sends them.
std::vector<scr3002::HistoryRecord> BarsAround(int center, int days) {
    std::vector<scr3002::HistoryRecord> page;
    int price = center;
    for (int i = 0; i < days; ++i) {
        const int open = price;
        price += ((i * 7919) % 41 - 20) * 20;
        price += (center - price) / 8;
        const int high = std::max(open, price) + 150;
        const int low = std::min(open, price) - 150;
        const int day = 20260101 + (i / 28) * 100 + i % 28;
        page.push_back({std::to_string(day), "000000", std::to_string(open), std::to_string(high),
                        std::to_string(low), std::to_string(price),
                        std::to_string(1000 + (i * 37) % 900), "0"});
    }
    return page;
}

// The demo customer's USD/JPY orders and positions as lines over a chart around their prices, in
// both themes (pictures with KX_RENDER_DIR).
TEST_F(ChartOrdersOnBroker, OrderAndPositionLinesInBothThemes) {
    const char* dir = std::getenv("KX_RENDER_DIR");
    PositionManager()->RequestPositionInfo(false, "0");
    LoadOrders();
    const std::vector<const CChartOrderInfo*> marks = OrderMarks();
    ASSERT_FALSE(marks.empty());
    int64_t sum = 0;
    for (const CChartOrderInfo* mark : marks)
        sum += (mark->m_strOrderType == "1" ? mark->m_lTriggerPrice : mark->m_lLimitPrice) / 100;
    const int center = static_cast<int>(sum / static_cast<int64_t>(marks.size()));
    form_->Current().order.m_nDispOption |= 0x1;
    form_->Current().contract.m_nDispOption |= 0x1 | 0x20;
    for (int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        ThemeManager()->ChangeTheme(theme);
        form_->ChangeTheme(theme);
        scr3002::BarCollector bars;
        bars.AddPage(BarsAround(center, 120), scr3002::VolumeSource::BarVolume);
        ASSERT_TRUE(form_->BuildChart(bars.Bars(), 101, 3, "USD/JPY"));
        form_->SetPositionInfo();
        EXPECT_EQ(marks.size(), OrderMarks().size());
        const CPositionArray* all = form_->Chart().GetChartPositionArray();
        ASSERT_NE(nullptr, all);
        EXPECT_GT(all->size(), marks.size()) << "no position marks";
        QTest::qWait(50);
        const QImage shot = frame_.grab().toImage();
        ASSERT_FALSE(shot.isNull());
        if (dir != nullptr)
            shot.save(QString::fromStdString(std::string(dir) + "/scr3002_orders_theme" +
                                             std::to_string(theme) + ".png"));
    }
    ThemeManager()->ChangeTheme(0);
}

// The chart window's three new-order messages open the order entry screen with the pair, the
// side, a new order and the condition, and the clicked price under the condition's item.
TEST_F(ChartOrdersOnBroker, NewOrderMessagesOpenOrderEntryWithTheirItems) {
    using Items = std::map<std::string, std::string>;
    struct Case {
        uint32_t message;
        const char* side;
        const char* price;
        Items items;
    };
    const std::vector<Case> cases = {
        {chartmsg::kOrderMarket, "3", nullptr,
         Items{{"LINK_CURRENCY", "USD/JPY"},
               {"LINK_ORDER_BUYSELL", "3"},
               {"LINK_ORDER_NEWSETTLE", "0"},
               {"LINK_ORDER_CONDITION", "2"}}},
        {chartmsg::kOrderLimit, "1", "150.125",
         Items{{"LINK_CURRENCY", "USD/JPY"},
               {"LINK_ORDER_BUYSELL", "1"},
               {"LINK_ORDER_NEWSETTLE", "0"},
               {"LINK_ORDER_CONDITION", "0"},
               {"LINK_ORDER_PRICE", "150.125"}}},
        {chartmsg::kOrderTrigger, "3", "151.000",
         Items{{"LINK_CURRENCY", "USD/JPY"},
               {"LINK_ORDER_BUYSELL", "3"},
               {"LINK_ORDER_NEWSETTLE", "0"},
               {"LINK_ORDER_CONDITION", "1"},
               {"LINK_ORDER_TRIGGER_PRICE", "151.000"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        opened_.clear();
        platform::MessageQueue::ui().send(form_->GetSafeHwnd(), c.message,
                                          reinterpret_cast<platform::WParam>(c.side),
                                          reinterpret_cast<platform::LParam>(c.price));
        kxtest::PumpUntil([&] { return !opened_.empty(); }, 2000);
        ASSERT_EQ(1u, opened_.size());
        EXPECT_EQ("2001", opened_[0].screenNo);
        EXPECT_EQ(c.items, opened_[0].items);
    }
}

// A refused cancel-all shows the gateway's error text, ends the request's wait and opens no
// receipt.
TEST_F(ChartOrdersOnBroker, ARefusedCancelShowsItsErrorText) {
    LoadOrders();
    ASSERT_FALSE(OrderMarks().empty());
    Admin("script", R"({"replies": {"order/cancel/CancelOrder": [{"status": "NG",
        "errors": [{"errorLevelType": "2", "errorCode": "OR-0009999",
                    "errorMessage": "取消できませんでした"}]}]}})");
    form_->Current().order.m_nDispOption |= 0x20;
    boxes_.answerNext(1);
    opened_.clear();
    platform::MessageQueue::ui().send(form_->GetSafeHwnd(), chartmsg::kOrderCancelAll, 0, 0);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return boxes_.shown().size() >= 2; }, 5000))
        << boxes_.shown().size() << " " << form_->PendingCancels() << " "
        << broker_->Requests("order/cancel/CancelOrder").size();
    EXPECT_EQ(0, form_->PendingCancels());
    EXPECT_NE(std::string::npos, boxes_.shown()[1].request.text.find("取消できませんでした"))
        << boxes_.shown()[1].request.text;
    EXPECT_TRUE(opened_.empty());
}

// The position marks take their values from live prices of the pair: once the push channel's
// price notices arrive, each USD/JPY position's value is (bid - price) x lots x unit / 10^d for
// a buy, at the ask for a sell.
TEST_F(ChartOrdersOnBroker, PositionValuesFollowLivePrices) {
    PositionManager()->RequestPositionInfo(false, "0");
    LoadOrders();
    const CPositionArray* all = form_->Chart().GetChartPositionArray();
    ASSERT_NE(nullptr, all);
    std::vector<CChartContractInfo*> records;
    for (std::size_t i = 0; i < all->size(); ++i) {
        for (const auto& r : all->at(i)->m_arrContractInfo)
            records.push_back(r.get());
    }
    ASSERT_FALSE(records.empty());
    const tagMASTER_INFO* master = MasterManager()->GetCurrencyInfo("USD/JPY");
    ASSERT_NE(nullptr, master);
    const auto expected = [&](const CChartContractInfo& r, const CPriceInfo& p) {
        const std::string& price =
            r.m_strBuySell == "3" ? p.bidStreamingPrice : p.askStreamingPrice;
        const int64_t at = scr3002::IntegerPrice(price, master->priceDecimals).value_or(0);
        const int64_t exec =
            scr3002::IntegerPrice(r.m_strExecPriceText, master->priceDecimals).value_or(0);
        const int64_t diff = r.m_strBuySell == "3" ? at - exec : exec - at;
        int64_t scale = 1;
        for (int i = 0; i < master->priceDecimals; ++i)
            scale *= 10;
        return diff * r.m_nQuantity * master->tradeUnitValue / scale;
    };
    // One price notice of the pair.
    CPriceInfo notice;
    notice.bidStreamingPrice = "151.000";
    notice.askStreamingPrice = "151.004";
    // The process's price-notice handler hands each notice to the feed.
    PriceFeed().Publish(kxtest::NoticeMessage(
        "price", {{"symbolCode", "USD/JPY"}, {"bidPrice", "151.000"}, {"askPrice", "151.004"}}));
    EXPECT_TRUE(kxtest::PumpUntil(
        [&] {
            for (const CChartContractInfo* r : records) {
                if (r->m_llHyokaSoneki != expected(*r, notice))
                    return false;
            }
            return true;
        },
        10000))
        << "first " << records[0]->m_strBuySell << " " << records[0]->m_strExecPriceText << " x"
        << records[0]->m_nQuantity << " = " << records[0]->m_llHyokaSoneki << ", expected "
        << expected(*records[0], notice);
}

}  // namespace
