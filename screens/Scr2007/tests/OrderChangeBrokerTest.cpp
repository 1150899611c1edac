// The order change screen against the simulated broker: orders placed at the broker, changed
// through the screen as a person would (typing into the edits, clicking the radios and buttons),
// and the broker's record of each order checked afterwards.

#include "KXBizManager/forms/OrderFormHelpers.h"
#include "KXCommonLib/theme/FontManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "OrderChangeFixture.h"
#include "kxtest/LayoutChecks.h"
#include "kxtest/WindowInput.h"

namespace changetest {

namespace {

// Clicks into the edit, selects its text and types over it, key by key.
void Type(CKXMaskedEdit& edit, const std::string& text) {
    kxtest::MouseClick(&edit, edit.rect().center());
    kxtest::KeyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    kxtest::KeyClick(&edit, Qt::Key_Delete);
    for (const char c : text)
        kxtest::KeyClick(&edit, c, Qt::NoModifier, QString(QChar(c)));
}

void Click(QWidget& button) {
    kxtest::MouseClick(&button, button.rect().center());
}

}  // namespace

// Each kind of change reaches the broker: the fields sent and the order's new state.
TEST_F(OrderChangeTest, PriceTriggerQuantityAndExpiryChangesAreAcceptedByTheBroker) {
    LoginInfoManager()->SetOrderConfirmNotUse(true);
    LoginInfoManager()->SetOrderAcceptNotUse(true);
    struct Case {
        const char* name;
        std::map<std::string, std::string> order;
        std::function<void(Scr2007Form&)> edit;
        std::map<std::string, std::string> sent;
    };
    const std::vector<Case> cases = {
        {"limit price",
         {{"buySellType", "3"},
          {"orderType", "0"},
          {"orderPrice", "149.000"},
          {"orderAmount", "10000"}},
         [](Scr2007Form& f) { Type(f.PriceEdit(), "148.500"); },
         {{"orderPrice", "148.500"}, {"orderAmount", "10000"}, {"expirationType", "2"}}},
        {"stop trigger",
         {{"buySellType", "1"},
          {"orderType", "1"},
          {"triggerPrice", "149.000"},
          {"orderAmount", "10000"}},
         [](Scr2007Form& f) { Type(f.TriggerEdit(), "148.800"); },
         {{"orderPrice", "148.800"}, {"expirationType", "2"}}},
        {"quantity",
         {{"buySellType", "3"},
          {"orderType", "0"},
          {"orderPrice", "149.000"},
          {"orderAmount", "10000"}},
         [](Scr2007Form& f) { Type(f.QuantityEdit(), "3"); },
         {{"orderPrice", "149.000"}, {"orderAmount", "30000"}}},
        {"expiry at a date and time",
         {{"buySellType", "3"},
          {"orderType", "0"},
          {"orderPrice", "149.000"},
          {"orderAmount", "10000"}},
         [](Scr2007Form& f) {
             Click(*f.Expiry().Button(ExpiryRadioGroup::kDated));
             Type(f.TimeEdit(), "2400");
         },
         {{"expirationType", "3"}, {"expirationHm", "2400"}}},
    };
    size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ("OK", PlaceSingle(c.order));
        const COrderInfo* order = NewestOrder();
        ASSERT_NE(nullptr, order);
        const std::string id = order->cOrderId;
        const int version = BrokerOrder(id)["version"].toInt();
        HandOver(*order);
        ASSERT_NO_FATAL_FAILURE(OpenScreen());
        EXPECT_EQ("変更", form_->ConfirmButton().GetWindowText());
        c.edit(*form_);
        Click(form_->ConfirmButton());
        ASSERT_TRUE(WaitForRequests("order/change/ChangeOrder", ++sent))
            << testing::PrintToString(Boxes());
        const QJsonObject body = Body(broker_->Requests("order/change/ChangeOrder").back());
        EXPECT_EQ(id, body["orderId"].toString().toStdString());
        for (const auto& [field, value] : c.sent)
            EXPECT_EQ(value, body[QString::fromStdString(field)].toString().toStdString()) << field;
        // Receipts off: the screen closes once the broker has accepted the change.
        ASSERT_TRUE(kxtest::PumpUntil([&] { return frame_.closes > 0; }, 10000));
        EXPECT_EQ(version + 1, BrokerOrder(id)["version"].toInt());
        EXPECT_TRUE(frame_.dialogs.empty());
        EXPECT_TRUE(Boxes().empty()) << testing::PrintToString(Boxes());
        frame_.closes = 0;
        CloseScreen();
    }
}

// With confirmations on: 2018, then on its change button the request, then the receipt 2019;
// the receipt's list button activates the order list and closes the screen. The frame here opens
// nothing, as when the confirmation fails to open: the records handed to it are not left under
// their keys (they stayed there for the next screen that opened, which could read them after
// this screen had gone), nor are its modes (the next screen reading ORDER_CONFIRM_ACCEPT took
// the change confirmation's "1": the mass-cancel confirmation's executions buttons went dead).
TEST_F(OrderChangeTest, ConfirmationThenRequestThenReceiptThenTheListAndTheScreenCloses) {
    ASSERT_EQ("OK", PlaceBuyLimit());
    ASSERT_NO_FATAL_FAILURE(OpenOnNewestOrder());
    EXPECT_EQ("確認", form_->ConfirmButton().GetWindowText());
    Type(form_->PriceEdit(), "148.000");
    Click(form_->ConfirmButton());
    ASSERT_EQ(std::vector<std::string>{"2018"}, frame_.dialogs);
    for (const char* key : {"LINK_ORDER_INFO", "LINK_MODIFYORDER_INFO"}) {
        void* left = nullptr;
        form_->GetLinkDataItemPtr(key, left);
        EXPECT_EQ(nullptr, left) << key;
    }
    for (const char* key : {"ORDER_CONFIRM_ACCEPT", "ORDER_REGISTER_MODIFY"}) {
        std::string left = "unread";
        form_->GetLinkDataItem(key, left);
        EXPECT_EQ("", left) << key;
    }
    EXPECT_FALSE(form_->ConfirmButton().isEnabled());
    EXPECT_TRUE(broker_->Requests("order/change/ChangeOrder").empty());
    // "戻る" of the confirmation gives the button back and sends nothing.
    form_->OnCloseDialog("2018", 2);
    EXPECT_TRUE(form_->ConfirmButton().isEnabled());
    Click(form_->ConfirmButton());
    form_->OnCloseDialog("2018", 1);
    ASSERT_TRUE(WaitForRequests("order/change/ChangeOrder", 1));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return frame_.dialogs.size() == 3; }, 10000));
    EXPECT_EQ("2019", frame_.dialogs.back());
    EXPECT_EQ(0, frame_.closes);
    form_->OnCloseDialog("2019", 3003);
    EXPECT_EQ(std::vector<std::string>{"3003"}, activated_);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return frame_.closes > 0; }, 5000));
}

// Ticking "確認画面を表示しない。" turns the button into "変更" at once, and the change goes
// without 2018.
TEST_F(OrderChangeTest, SkipConfirmationTickSendsWithoutTheConfirmation) {
    ASSERT_EQ("OK", PlaceBuyLimit());
    ASSERT_NO_FATAL_FAILURE(OpenOnNewestOrder());
    Click(form_->SkipConfirmCheck());
    EXPECT_EQ("変更", form_->ConfirmButton().GetWindowText());
    Type(form_->PriceEdit(), "148.000");
    Click(form_->ConfirmButton());
    ASSERT_TRUE(WaitForRequests("order/change/ChangeOrder", 1));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !frame_.dialogs.empty(); }, 10000));
    EXPECT_EQ(std::vector<std::string>{"2019"}, frame_.dialogs);
}

// An emptied price edit sends the current price with the other changes.
TEST_F(OrderChangeTest, EmptiedPriceEditSendsTheCurrentPrice) {
    LoginInfoManager()->SetOrderConfirmNotUse(true);
    ASSERT_EQ("OK", PlaceBuyLimit());
    ASSERT_NO_FATAL_FAILURE(OpenOnNewestOrder());
    Type(form_->PriceEdit(), "");
    Type(form_->QuantityEdit(), "2");
    Click(form_->ConfirmButton());
    ASSERT_TRUE(WaitForRequests("order/change/ChangeOrder", 1));
    const QJsonObject body = Body(broker_->Requests("order/change/ChangeOrder").back());
    EXPECT_EQ("149.000", body["orderPrice"].toString().toStdString());
    EXPECT_EQ("20000", body["orderAmount"].toString().toStdString());
}

// A stop-limit order ("12"): the price row off, the trigger row on, today and this week only.
TEST_F(OrderChangeTest, StopLimitOrderOpensTheTriggerRowAndTwoExpiries) {
    ASSERT_EQ("OK", PlaceSingle({{"buySellType", "1"},
                                 {"orderType", "12"},
                                 {"triggerPrice", "149.000"},
                                 {"orderPrice", "148.900"},
                                 {"orderAmount", "10000"}}));
    ASSERT_NO_FATAL_FAILURE(OpenOnNewestOrder());
    EXPECT_FALSE(form_->PriceEdit().isEnabled());
    EXPECT_TRUE(form_->TriggerEdit().isEnabled());
    const std::vector<bool> expected = {true, true, false, false};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(expected[i], form_->Expiry().Button(i)->isEnabled()) << i;
}

// The expiry time: empty gives 7001, "2460" 7018, "2400" passes; the label takes its mark.
TEST_F(OrderChangeTest, ExpiryTimeIsCheckedBeforeAnythingIsSent) {
    LoginInfoManager()->SetOrderConfirmNotUse(true);
    ASSERT_EQ("OK", PlaceBuyLimit());
    ASSERT_NO_FATAL_FAILURE(OpenOnNewestOrder());
    Click(*form_->Expiry().Button(ExpiryRadioGroup::kDated));
    struct Case {
        const char* time;
        const char* code;  // empty: accepted
    };
    for (const Case& c : {Case{"", "7001"}, Case{"2460", "7018"}}) {
        SCOPED_TRACE(c.time);
        const size_t before = Boxes().size();
        Type(form_->TimeEdit(), c.time);
        Click(form_->ConfirmButton());
        ASSERT_EQ(before + 1, Boxes().size());
        EXPECT_NE(std::string::npos,
                  Boxes().back().find(MasterManager()->GetErrorMessage(c.code, "有効期限")))
            << Boxes().back();
        EXPECT_TRUE(form_->Labels().IsMarked(Scr2007Form::kRowExpiry, 0));
        EXPECT_TRUE(form_->ConfirmButton().isEnabled());
    }
    EXPECT_TRUE(broker_->Requests("order/change/ChangeOrder").empty());
    Type(form_->TimeEdit(), "2400");
    Click(form_->ConfirmButton());
    ASSERT_TRUE(WaitForRequests("order/change/ChangeOrder", 1));
    EXPECT_FALSE(form_->Labels().IsMarked(Scr2007Form::kRowExpiry, 0));
}

// Guards the range check of a composite order's leg: a typed price of an If-Done's first order
// is checked alone, under the plain label (the other legs' values are not the screen's to check).
TEST_F(OrderChangeTest, CompositeOrderChecksOnlyTheTypedPriceUnderItsPlainLabel) {
    ASSERT_EQ("OK", Send("order/neworder/NewOrderIfd", {{"productId", "SPOT_USD/JPY"},
                                                        {"buySellType1", "3"},
                                                        {"orderType1", "0"},
                                                        {"orderPrice1", "149.000"},
                                                        {"orderAmount1", "10000"},
                                                        {"expirationType1", "2"},
                                                        {"buySellType2", "1"},
                                                        {"orderType2", "0"},
                                                        {"orderPrice2", "151.000"},
                                                        {"orderAmount2", "10000"},
                                                        {"expirationType2", "2"}}));
    OrderInfoManager()->RequestOrderInfo(false, "0");
    const COrderInfo* head = nullptr;
    for (const auto& order : OrderInfoManager()->Orders()) {
        if (order->compositeType == "1")
            head = &*order;
    }
    ASSERT_NE(nullptr, head);
    HandOver(*head);
    ASSERT_NO_FATAL_FAILURE(OpenScreen());
    Type(form_->PriceEdit(), "148.500");
    EXPECT_EQ("", form_->CheckChangeInput());
    Type(form_->PriceEdit(), "99999.000");
    const std::string messages = form_->CheckChangeInput();
    EXPECT_NE(std::string::npos, messages.find("価格")) << messages;
    EXPECT_EQ(std::string::npos, messages.find("注文の")) << messages;
}

// A price notice from the push channel reaches the latest-rate button as a number with the
// pair's decimals, whatever digits the notice carried.
TEST_F(OrderChangeTest, PriceNoticeIsReadAsANumberBeforeItIsShown) {
    ASSERT_EQ("OK", PlaceSingle({{"buySellType", "1"},
                                 {"orderType", "1"},
                                 {"triggerPrice", "149.000"},
                                 {"orderAmount", "10000"}}));
    ASSERT_NO_FATAL_FAILURE(OpenOnNewestOrder());
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !form_->Bid().empty(); }, 10000));
    ASSERT_NE("", broker_->Admin("price", R"({"product":"USD/JPY","bid":"150.2"})"));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return form_->Bid() == "150.200"; }, 10000))
        << form_->Bid();
    Click(*static_cast<QAbstractButton*>(form_->Control(15037)));
    EXPECT_EQ("150.200", form_->TriggerEdit().GetWindowText());
}

// Guards the quantity-limit check of an order whose pair the master data lacks: there is no
// product limit to check against, so the check is skipped rather than read from no record.
TEST_F(OrderChangeTest, OrderOfAPairTheMasterLacksSkipsTheQuantityLimit) {
    link_.Clear();
    link_.cOrderId = "X1";
    link_.version = "1";
    link_.compositeType = "0";
    link_.currencyPair = "ZZZ/JPY";
    link_.buySellType = "3";
    link_.isCloseOrder = "0";
    link_.orderType = "0";
    link_.orderPrice = "10.000";
    link_.orderAmount = "1";
    link_.orderAmountValue = 1;
    link_.expirationType = "2";
    DataLinkManager()->SetLinkDataItemPtr(0, "LINK_ORDER_INFO", &link_, 1, 0);
    ASSERT_NO_FATAL_FAILURE(OpenScreen());
    Type(form_->QuantityEdit(), "99999");
    form_->OnConfirmClicked();
    EXPECT_FALSE(form_->Labels().IsMarked(Scr2007Form::kRowQuantity, 0));
    EXPECT_EQ(std::vector<std::string>{"2018"}, frame_.dialogs);
}

// Guards the expiry date: its field showed "2026/12/1" at the design font, the day's last digit
// under the drop button. At every font size the date shows whole and the expiry's date and time
// controls lie clear of each other.
TEST_F(OrderChangeTest, TheFormFitsAndShowsTheWholeDateAtEveryFontSize) {
    ASSERT_EQ("OK", PlaceBuyLimit());
    ASSERT_NO_FATAL_FAILURE(OpenOnNewestOrder());
    Click(*form_->Expiry().Button(ExpiryRadioGroup::kDated));
    ASSERT_EQ(FontManager()->GetCount(), 4);
    for (int font = 0; font < FontManager()->GetCount(); ++font) {
        SCOPED_TRACE("font " + std::to_string(font));
        FontManager()->ChangeFont(font);
        form_->ChangeFont(font, false);
        kxtest::PumpUntil([] { return false; }, 50);
        std::vector<QWidget*> expiry;
        for (const int32_t id : {15192, 15276, 15194, 15195})
            expiry.push_back(platform::ui::ChildWindowById(form_, id));
        ASSERT_EQ(std::count(expiry.begin(), expiry.end(), nullptr), 0);
        std::vector<std::string> faults;
        for (QWidget* control : expiry)
            kxtest::CheckTextFits(*control, faults);
        kxtest::CheckOverlaps(expiry, faults);
        EXPECT_TRUE(faults.empty()) << kxtest::JoinedFaults(faults);
    }
    FontManager()->ChangeFont(CKXFormView::kDesignFontEntry);
    form_->ChangeFont(CKXFormView::kDesignFontEntry, false);
}

}  // namespace changetest
