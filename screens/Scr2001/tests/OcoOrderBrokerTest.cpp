// The OCO order form against the simulated broker: both legs of the record and their fields on
// the wire, mirrored legs, the confirmation screen "2012", the checks with one mark per failing
// leg, a handed-over price placed by its condition, and settling handed-over positions.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QCoreApplication>
#include <QFocusEvent>

#include "COCOOrderDlg.h"
#include "CStreamingOrderDlg.h"
#include "KXBizManager/forms/OrderFormHelpers.h"
#include "OrderEntryFixture.h"

namespace ordertest {
namespace {

constexpr const char* kNewOco = "order/neworder/NewOrderOco";
constexpr const char* kCloseOco = "order/close/CloseOrderOco";

class OcoOrderTest : public OrderEntryTest {
protected:
    void Open() {
        OpenScreen(Scr2001Form::kTabOco);
        ASSERT_EQ(form_->Product(), "USD/JPY");
        ASSERT_TRUE(WaitForPrices());
    }
    COCOOrderDlg& Oco() { return *static_cast<COCOOrderDlg*>(form_->Form(Scr2001Form::kTabOco)); }
    // Enters an order; a leg of -1 leaves that choice open. Sides and new/settle are clicked
    // on the given leg (the other follows).
    void Enter(int32_t sideLeg, int32_t side, int32_t newSettle, const std::string& price1,
               const std::string& price2, const std::string& quantity, int32_t expiry,
               const std::string& time = "") {
        Oco().ResetForm();
        if (side >= 0)
            Click(Oco().SideButtons(sideLeg)[side]);
        if (newSettle >= 0)
            Click(Oco().NewSettleButtons(1 - sideLeg)[newSettle]);
        Oco().PriceEdit(0)->SetWindowText(price1);
        Oco().PriceEdit(1)->SetWindowText(price2);
        Oco().QuantityEdit()->SetWindowText(quantity);
        if (expiry >= 0)
            Click(Oco().ExpiryButtons()[expiry]);
        if (expiry == 3)
            Oco().DatePicker()->setDate(Oco().DatePicker()->date().addDays(3));
        Oco().TimeEdit()->SetWindowText(time);
    }
};

// Both legs: the record, the request and the two working orders at the broker; a side chosen on
// either leg goes to both.
TEST_F(OcoOrderTest, BothLegsReachTheBroker) {
    Open();
    const double ask = std::atof(form_->Ask().c_str());
    const double bid = std::atof(form_->Bid().c_str());
    struct Case {
        const char* name;
        int32_t sideLeg, side, expiry;
        std::string price1, price2, time;
        const char* sideCode;
        const char* expiryCode;
    };
    const Case cases[] = {
        {"buy, side chosen on OCO1, today", 0, 0, 0, Fixed(ask - 1.0), Fixed(ask + 1.0), "", "3",
         "0"},
        {"sell, side chosen on OCO2, dated", 1, 1, 3, Fixed(bid + 1.0), Fixed(bid - 1.0), "1530",
         "1", "3"},
    };
    size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Enter(c.sideLeg, c.side, 0, c.price1, c.price2, "2", c.expiry, c.time);
        EXPECT_EQ(Oco().SideButtons(0)[c.side]->GetCheck(), 1);
        EXPECT_EQ(Oco().SideButtons(1)[c.side]->GetCheck(), 1);
        Oco().OnConfirmClicked();
        EXPECT_EQ(Oco().LastCheckText(), "");
        const CLinkRegisterOrderInfo& r = form_->OrderRecord();
        const std::string date = c.expiry == 3 ? GetDateCode(*Oco().DatePicker()) : "";
        EXPECT_EQ((std::vector<std::string>{
                      r.compositeType, r.orderType, r.buySellType, r.orderPrice, r.orderQty,
                      r.expirationType, r.expirationYmd, r.expirationHm, r.orderType2,
                      r.buySellType2, r.orderPrice2, r.orderQty2, r.expirationType2,
                      r.expirationYmd2, r.expirationHm2, r.isCloseOrder, r.legOption2}),
                  (std::vector<std::string>{"3", "0", c.sideCode, c.price1, "2", c.expiryCode, date,
                                            c.time, "1", c.sideCode, c.price2, "2", c.expiryCode,
                                            date, c.time, "0", "0"}));
        ASSERT_TRUE(WaitForRequests(kNewOco, ++sent));
        // The broker records a request before it answers: read it once the answer is back.
        ASSERT_TRUE(kxtest::PumpUntil([&] { return frame_.dialogs.size() == sent; }, 10000));
        std::string wire =
            std::string("buySellType=") + c.sideCode + " buySellTypeOco=" + c.sideCode;
        if (c.expiry == 3)
            wire += " expirationHm=" + c.time;
        wire += std::string(" expirationType=") + c.expiryCode;
        if (c.expiry == 3)
            wire += " expirationYmd=" + date;
        wire += " orderAmount=20000 orderPriceOco1=" + c.price1 + " orderPriceOco2=" + c.price2 +
                " productId=SPOT_USD/JPY";
        EXPECT_EQ(Fields(Body(broker_->Requests(kNewOco).back())), wire);
        EXPECT_EQ(frame_.dialogs.back(), "2013");
        const QJsonArray orders = QJsonDocument::fromJson(QByteArray::fromStdString(State()))
                                      .object()["orders"]
                                      .toArray();
        ASSERT_GE(orders.size(), 2);
        for (int i = orders.size() - 2; i < orders.size(); ++i)
            EXPECT_EQ(orders[i].toObject()["status"].toString().toStdString(), "0") << State();
    }
    EXPECT_TRUE(Boxes().empty());
}

// With confirmation on, 確認 opens "2012"; only its result 1 sends the order.
TEST_F(OcoOrderTest, ConfirmationScreenDecides) {
    LoginInfoManager()->SetOrderConfirmNotUse(false);
    Open();
    const double ask = std::atof(form_->Ask().c_str());
    Enter(0, 0, 0, Fixed(ask - 1.0), Fixed(ask + 1.0), "1", 2);
    EXPECT_EQ(Oco().ConfirmButton()->GetWindowText(), "確認");
    // What the confirmation reads while it opens.
    void* pointer = nullptr;
    std::string mode;
    frame_.onOpen = [&](const std::string&) {
        Oco().GetLinkDataItemPtr("LINK_REGISTORDER_INFO", pointer);
        Oco().GetLinkDataItem("ORDER_IFDONE_OCO", mode);
    };
    Oco().OnConfirmClicked();
    frame_.onOpen = nullptr;
    ASSERT_EQ(frame_.dialogs, std::vector<std::string>{"2012"});
    EXPECT_EQ(pointer, &form_->OrderRecord());
    EXPECT_EQ(mode, "OCO");
    // The host here opens nothing, as when the confirmation fails to open: its mode and the
    // screen's record are not left for the next screen that reads the keys (the mass-cancel
    // confirmation took the mode, the next order confirmation the record).
    std::string accept = "unread";
    Oco().GetLinkDataItem("ORDER_CONFIRM_ACCEPT", accept);
    EXPECT_EQ(accept, "");
    pointer = &accept;
    Oco().GetLinkDataItemPtr("LINK_REGISTORDER_INFO", pointer);
    EXPECT_EQ(pointer, nullptr);
    // The dialog screen reports to the form that opened it.
    Oco().OnCloseDialog("2012", 3003);
    Oco().OnCloseDialog("2014", 1);  // another form's confirmation
    Oco().OnCloseDialog("2012", 1);
    // Once the order's receipt is open, any request sent before it has been recorded too.
    ASSERT_TRUE(kxtest::PumpUntil([&] { return frame_.dialogs.size() == 2; }, 10000));
    EXPECT_EQ(frame_.dialogs.back(), "2013");
    EXPECT_EQ(Count(kNewOco), 1u);
}

// Nothing chosen: every check runs, the texts in check order, one "*" per failing leg; filling
// a price takes its mark back.
TEST_F(OcoOrderTest, ChecksMarkEachFailingLeg) {
    Open();
    Oco().ResetForm();
    Oco().QuantityEdit()->SetWindowText("");
    Oco().OnConfirmClicked();
    const auto message = [](const char* code, const char* arg) {
        return MasterManager()->GetErrorMessage(code, arg) + "\n";
    };
    const std::string expected =
        message("7001", "OCO1注文の売買") + message("7001", "OCO2注文の売買") +
        message("7001", "OCO1注文の新規決済") + message("7001", "OCO2注文の新規決済") +
        message("7001", "OCO1注文の価格") + message("7001", "OCO2注文の価格") +
        message("7001", "数量") + message("7001", "有効期限");
    EXPECT_EQ(Oco().LastCheckText(), expected);
    ASSERT_EQ(Boxes().size(), 1u);
    // No confirmation opened, so its kind text is not left in the link store.
    std::string kind;
    Oco().GetLinkDataItem("ORDER_IFDONE_OCO", kind);
    EXPECT_EQ(kind, "");
    const OrderLabelGrid& labels = *Oco().LabelGrid();
    EXPECT_EQ(labels.Text(COCOOrderDlg::kRowSide, 0), "売買**");
    EXPECT_EQ(labels.Text(COCOOrderDlg::kRowNewSettle, 0), "新規決済**");
    EXPECT_EQ(labels.Text(COCOOrderDlg::kRowCondition, 0), "執行条件");
    EXPECT_EQ(labels.Text(COCOOrderDlg::kRowPrice, 0), "価格**");
    EXPECT_EQ(labels.Text(COCOOrderDlg::kRowQuantity, 0), "数量*");
    EXPECT_EQ(labels.Text(COCOOrderDlg::kRowExpiry, 0), "有効期限*");
    // A price typed into OCO1 and left: one leg still empty.
    Oco().PriceEdit(0)->SetWindowText("150.000");
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(Oco().PriceEdit(0), &out);
    EXPECT_EQ(labels.Text(COCOOrderDlg::kRowPrice, 0), "価格*");
    Oco().PriceEdit(1)->SetWindowText("151.000");
    QCoreApplication::sendEvent(Oco().PriceEdit(1), &out);
    EXPECT_EQ(labels.Text(COCOOrderDlg::kRowPrice, 0), "価格");
    EXPECT_EQ(Count(kNewOco), 0u);
}

// The legs' conditions are fixed; a trigger price handed over goes to the trigger leg, so the
// form never shows one condition and sends another.
TEST_F(OcoOrderTest, HandedOverPriceGoesToTheLegOfItsCondition) {
    DataLinkManager()->SetLinkDataItem(0, "LINK_ORDER_CONDITION", "1", 1, 0);
    DataLinkManager()->SetLinkDataItem(0, "LINK_ORDER_PRICE", "151.250", 1, 0);
    Open();
    EXPECT_EQ(Oco().PriceEdit(0)->GetWindowText(), "");
    EXPECT_EQ(Oco().PriceEdit(1)->GetWindowText(), "151.250");
    EXPECT_EQ(Oco().ConditionButtons(0)[0]->GetCheck(), 1);  // OCO1 指値
    EXPECT_EQ(Oco().ConditionButtons(1)[1]->GetCheck(), 1);  // OCO2 トリガ
    for (int32_t leg = 0; leg < 2; ++leg) {
        for (CKXRadioButton* radio : Oco().ConditionButtons(leg))
            EXPECT_FALSE(radio->isEnabled());
    }
}

// Positions handed over from a buy position: both legs sell and settle, the choices are fixed,
// the quantity is the sum to settle, and the request carries the contracts.
TEST_F(OcoOrderTest, HandedOverPositionsSettleWithBothLegs) {
    OpenScreen(Scr2001Form::kTabStreaming);
    ASSERT_TRUE(WaitForPrices());
    auto& stream = *static_cast<CStreamingOrderDlg*>(form_->Form(Scr2001Form::kTabStreaming));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return stream.BuyButton()->isEnabled(); }, 15000));
    static_cast<CKXRadioButton*>(stream.Control(kIdStreamNew))->click();
    stream.QuantityEdit()->SetWindowText("3");
    stream.BuyButton()->click();
    ASSERT_TRUE(WaitForRequests("order/neworder/NewOrderStreaming", 1));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !frame_.dialogs.empty(); }, 10000));
    PositionManager()->RequestPositionInfo(false, "0");
    ASSERT_TRUE(kxtest::PumpUntil([] { return !PositionManager()->Positions().empty(); }, 10000));
    CloseScreen();
    frame_.dialogs.clear();

    HandOverPositions();
    Open();
    ASSERT_TRUE(Oco().SettlementShown());
    for (int32_t leg = 0; leg < 2; ++leg) {
        EXPECT_EQ(Oco().SideButtons(leg)[1]->GetCheck(), 1);
        EXPECT_EQ(Oco().NewSettleButtons(leg)[1]->GetCheck(), 1);
        for (CKXRadioButton* radio : Oco().SideButtons(leg))
            EXPECT_FALSE(radio->isEnabled());
        for (CKXRadioButton* radio : Oco().NewSettleButtons(leg))
            EXPECT_FALSE(radio->isEnabled());
    }
    EXPECT_EQ(Oco().QuantityEdit()->GetWindowText(), "3");
    EXPECT_FALSE(Oco().QuantityEdit()->isEnabled());
    const double bid = std::atof(form_->Bid().c_str());
    Oco().PriceEdit(0)->SetWindowText(Fixed(bid + 1.0));
    Oco().PriceEdit(1)->SetWindowText(Fixed(bid - 1.0));
    Click(Oco().ExpiryButtons()[2]);
    Oco().OnConfirmClicked();
    EXPECT_EQ(Oco().LastCheckText(), "");
    ASSERT_TRUE(WaitForRequests(kCloseOco, 1));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !frame_.dialogs.empty(); }, 10000));
    const QJsonObject body = Body(broker_->Requests(kCloseOco).back());
    EXPECT_EQ(body["buySellType"].toString().toStdString(), "1")
        << broker_->Requests(kCloseOco).back();
    EXPECT_EQ(body["buySellTypeOco"].toString().toStdString(), "1");
    const QJsonArray contracts = body["contractList"].toArray();
    ASSERT_EQ(contracts.size(), 1);
    EXPECT_EQ(contracts[0].toObject()["orderAmount"].toString().toStdString(), "30000");
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !frame_.dialogs.empty(); }, 10000));
    EXPECT_EQ(frame_.dialogs.back(), "2013");
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
}  // namespace ordertest
