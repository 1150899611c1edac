#pragma once
// The order change screen against the simulated broker: an install folder with the shipped data
// files, the bridge logged in as "tr01" with the product master loaded, orders placed at the
// broker by the test as the order screen would place them, and the change screen opened on one
// of them in a stand-in frame that records the dialog screens it opens, the screens it activates
// and whether it was closed. Message boxes are answered by a script and recorded.

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/orders/COrderInfoManager.h"
#include "KXBizManager/positions/CPositionManager.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "KXCommonLib/link/CDataLinkManager.h"
#include "KXCommonLib/screens/KXScreenMessages.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "Scr2007Form.h"
#include "kxtest/BrokerSession.h"
#include "kxtest/SimBroker.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "platform/core/AppPath.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Window.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/MappedRecordData.h"

namespace changetest {

inline QJsonObject Body(const std::string& line) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(line)).object()["body"].toObject();
}

// The frame the screen lives in: records the dialog screens opened and whether it was closed.
class StandInFrame : public QWidget {
public:
    StandInFrame() { resize(500, 500); }
    std::vector<std::string> dialogs;
    int closes = 0;
    platform::ui::MessageWindowBinding binding{
        this, [this](platform::Message& m) {
            if (m.message == kOpenDialogMessage) {
                const auto* info = reinterpret_cast<KXOpenDialogInfo*>(m.lParam);
                dialogs.push_back(info->screenNo);
            }
            return platform::MessageResult(0);
        }};

protected:
    void closeEvent(QCloseEvent* event) override {
        ++closes;
        event->ignore();
    }
};

class OrderChangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        kxtest::TestApp();
        // The theme manager reads its tables and pictures from the folder of the first test that
        // asks for it and keeps them for the process: made from the built install, which
        // outlives every test's own folder, the buttons have their pictures in every test.
        platform::SetAppPathForTesting(KX_DIST_DIR);
        ThemeManager();
        broker_ = std::make_unique<kxtest::SimBrokerInstall>(
            app_, std::vector<std::string>{"ErrorMessage.dat", "CodeInfo.dat", "DDEItemInfo.dat",
                                           "SoundInfo.ini", "gwmessagedef.txt", "SystemErrors.txt",
                                           "FontInfo.dat", "ColorInfo.dat", "ImageInfo.dat",
                                           "Menu.dat", "OrderQtyButton.ini"});
        ASSERT_EQ("", broker_->error());
        platform::SetAppPathForTesting(app_.path());
        ASSERT_NO_FATAL_FAILURE(
            kxtest::StartBridge({mainWindow_.handle(), &prices_, &reloginText_}));
        ASSERT_NO_FATAL_FAILURE(kxtest::LogIn());
        ASSERT_TRUE(MasterManager()->RequestGetAllProductList(false));
        // The shipped quantity buttons: add 1, 5, 10, 50 or multiply by 2, 3, 5, 10.
        LoginInfoManager()->LoadOrderQtyButtonInfo_Imp(app_.path() + "/Data/OrderQtyButton.ini");
        LoginInfoManager()->SetOrderConfirmNotUse(false);
        LoginInfoManager()->SetOrderAcceptNotUse(false);
        ASSERT_NE("", broker_->Admin("price", R"({"product":"USD/JPY","bid":"150.000"})"));
    }

    void TearDown() override {
        CloseScreen();
        kxtest::EndBrokerSession();
    }

    // Sends a request synchronously as a screen would; the reply's status.
    std::string Send(const std::string& path, const std::map<std::string, std::string>& fields) {
        kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
        message->header().setMessageKind(kxl::MESSAGE_REQUEST);
        message->header().setMessageTypeId(path);
        for (const auto& [name, value] : fields)
            message->setFieldValue(name, value);
        kxl::ErrorInfo error;
        const auto reply =
            CVodavoZeverWnd::VodavoZeverWnd()->request(message, &error, false, false);
        std::string status, code, text;
        GetMessageStatusAndErrorInfoAndClientMessageId(reply, status, code, text, "");
        return status + code;
    }

    // Places a single order of USD/JPY; the order manager then holds the broker's orders.
    std::string PlaceSingle(const std::map<std::string, std::string>& fields) {
        std::map<std::string, std::string> all = {{"productId", "SPOT_USD/JPY"},
                                                  {"expirationType", "2"}};
        for (const auto& [k, v] : fields)
            all[k] = v;
        return Send("order/neworder/NewOrderSingle", all);
    }

    // The order most cases change: a buy limit order of USD/JPY, 10,000 at 149.000.
    std::string PlaceBuyLimit() {
        return PlaceSingle({{"buySellType", "3"},
                            {"orderType", "0"},
                            {"orderPrice", "149.000"},
                            {"orderAmount", "10000"}});
    }

    // The newest order of the order manager after a reload.
    const COrderInfo* NewestOrder() {
        OrderInfoManager()->RequestOrderInfo(false, "0");
        const auto& orders = OrderInfoManager()->Orders();
        const COrderInfo* newest = nullptr;
        for (const auto& order : orders) {
            if (newest == nullptr || order->cOrderId > newest->cOrderId)
                newest = &*order;
        }
        return newest;
    }

    // The order's fields in a link block, as the working-order list hands an order over.
    void HandOver(const COrderInfo& order) {
        link_.Clear();
        link_.cOrderId = order.cOrderId;
        link_.version = order.version;
        link_.orderStatusType = order.orderStatusType;
        link_.compositeType = order.compositeType;
        link_.currencyPair = order.currencyPair;
        link_.buySellType = order.buySellType;
        link_.isCloseOrder = order.isCloseOrder;
        link_.orderType = order.orderType;
        link_.orderPrice = order.orderPrice;
        link_.orderPriceValue = order.orderPriceValue;
        link_.orderAmount = order.orderAmount;
        // The list sets the integer units from the text, as the change screen reads them.
        link_.orderAmountValue = std::atoi(order.orderAmount.c_str());
        link_.trailStartPrice = order.trailStartPrice;
        link_.trailDistance = order.trailDistance;
        link_.triggerPrice = order.triggerPrice;
        link_.expirationDatetime = order.expirationDatetime;
        link_.expirationType = order.expirationType;
        link_.executionAmount = order.executionAmount;
        link_.orderDatetime = order.orderDatetime;
        link_.parentOrderId = order.parentOrderId;
        DataLinkManager()->SetLinkDataItemPtr(0, "LINK_ORDER_INFO", &link_, 1, 0);
    }

    // The newest order handed over as the working-order list hands it, and the screen opened on it.
    // A bought position of `lots` and a waiting limit order that sells `closeLots` of it.
    void PlaceClosingOrder(int lots, int closeLots) {
        ASSERT_EQ("OK", PlaceSingle({{"buySellType", "3"},
                                     {"orderType", "2"},
                                     {"orderAmount", std::to_string(lots * 10000)}}));
        PositionManager()->RequestPositionInfo(false, "0");
        ASSERT_FALSE(PositionManager()->Positions().empty());
        position_ = *PositionManager()->Positions().front();
        kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
        message->header().setMessageKind(kxl::MESSAGE_REQUEST);
        message->header().setMessageTypeId("order/close/CloseOrderSingle");
        message->setFieldValue("productId", "SPOT_USD/JPY");
        message->setFieldValue("buySellType", "1");
        message->setFieldValue("orderType", "0");
        message->setFieldValue("orderPrice", "152.000");
        message->setFieldValue("expirationType", "2");
        kxl::RefCountedPtr<kxl::ListDataImpl> list(new kxl::ListDataImpl("contractList"));
        kxl::RefCountedPtr<kxl::MappedRecordData> row(new kxl::MappedRecordData());
        row->setFieldValue("contractId", position_.cContractId);
        row->setFieldValue("contractIdSubNo", position_.cSubNo);
        row->setFieldValue("orderAmount", std::to_string(closeLots * 10000));
        row->setFieldValue("version", position_.version);
        list->addElement(row.get());
        message->setFieldValue("contractList", list);
        kxl::ErrorInfo error;
        const auto reply =
            CVodavoZeverWnd::VodavoZeverWnd()->request(message, &error, false, false);
        std::string status, code, text;
        GetMessageStatusAndErrorInfoAndClientMessageId(reply, status, code, text, "");
        ASSERT_EQ("OK", status) << code << text;
        PositionManager()->RequestPositionInfo(false, "0");
        position_ = *PositionManager()->Positions().front();
    }
    // The closing order handed over with its position as the working-order list hands it.
    void HandOverClosing(const std::string& key, bool hasParent) {
        const COrderInfo* order = NewestOrder();
        ASSERT_NE(nullptr, order);
        HandOver(*order);
        auto partner = std::make_unique<CClosePositionCondition>();
        partner->contractId = key;
        partner->conditionText4 = position_.executionDateTime;
        partner->conditionValue2 = position_.possibleOrderAmount;
        partner->conditionText6 = position_.executionPrice;
        link_.closeConditions.push_back(std::move(partner));
        link_.linkFlag = hasParent;
        DataLinkManager()->SetLinkDataItemPtr(0, "LINK_ORDER_INFO", &link_, 1, 0);
    }
    void OpenOnNewestOrder() {
        const COrderInfo* order = NewestOrder();
        ASSERT_NE(nullptr, order);
        HandOver(*order);
        ASSERT_NO_FATAL_FAILURE(OpenScreen());
    }
    void OpenScreen() {
        form_ = new Scr2007Form();
        ASSERT_TRUE(form_->CreateForm(&frame_));
        form_->OnInitialUpdate();
        frame_.show();
        form_->OnOpenScreenAfter();
        kxtest::PumpUntil([&] { return frame_.isVisible(); }, 2000);
    }
    void CloseScreen() {
        if (form_) {
            form_->OnDestroy();
            delete form_;
            form_ = nullptr;
        }
    }
    bool WaitForRequests(const std::string& path, size_t count) {
        return kxtest::PumpUntil([&] { return broker_->Requests(path).size() >= count; }, 15000);
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const auto& shown : boxes_.shown())
            texts.push_back(shown.request.text);
        return texts;
    }
    // The broker's record of an order, from its state.
    QJsonObject BrokerOrder(const std::string& id) const {
        const QJsonObject state = QJsonDocument::fromJson(QByteArray::fromStdString(broker_->Admin(
                                                              "state", R"({"loginId":"tr01"})")))
                                      .object();
        for (const QJsonValue& order : state["orders"].toArray()) {
            if (order.toObject()["orderId"].toString().toStdString() == id ||
                order.toObject()["cOrderId"].toString().toStdString() == id)
                return order.toObject();
        }
        return {};
    }

    kxtest::TempDir app_;
    std::unique_ptr<kxtest::SimBrokerInstall> broker_;
    platform::QtMessagePump pump_;
    std::vector<std::string> activated_;
    platform::MessageWindow mainWindow_{[this](platform::Message& m) {
        if (m.message == kActiveScreenMessage)
            activated_.emplace_back(reinterpret_cast<const char*>(m.wParam));
        return platform::MessageResult(0);
    }};
    CPriceInfoTable prices_;
    std::string reloginText_;
    platform::ui::ScriptedMessageBoxRunner boxes_;
    platform::ui::ScopedMessageBoxRunner useBoxes_{boxes_};
    StandInFrame frame_;
    Scr2007Form* form_ = nullptr;
    CLinkOrderInfo link_;
    CPositionData position_;  // the position of the last PlaceClosingOrder
};

}  // namespace changetest
