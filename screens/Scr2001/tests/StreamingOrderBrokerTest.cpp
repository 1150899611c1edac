// The streaming order form against the simulated broker: a click on a price button is the order
// (no confirmation screen), the fields that reach the broker, the lock of both buttons until the
// product's execution notice has been followed by the open-contract request, the rejection
// notice, the time limit of the lock, settling orders and the input checks.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <fstream>
#include <sstream>

#include "CStreamingOrderDlg.h"
#include "OrderEntryFixture.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedRecordData.h"
#include "tradeagent-api/StringData.h"
#include "tradeagent-api/VodavoZever.h"
#include "tradeagent-api/VodavoZeverContainer.h"

namespace ordertest {
namespace {

using namespace std::chrono_literals;

constexpr const char* kNewStreaming = "order/neworder/NewOrderStreaming";
constexpr const char* kCloseStreaming = "order/close/CloseOrderStreaming";
constexpr const char* kOpenContracts = "reference/GetOpenContractList";

kxl::VodavoZever* Agent() {
    return kxl::VodavoZeverContainer::instance()->getVodavoZever();
}

class StreamingOrderTest : public OrderEntryTest {
protected:
    void SetUp() override {
        OrderEntryTest::SetUp();
        if (HasFatalFailure())
            return;
        OpenScreen(Scr2001Form::kTabStreaming);
        ASSERT_EQ(form_->Product(), "USD/JPY");
        ASSERT_TRUE(WaitForPrices());
        ASSERT_TRUE(WaitForButtons(true));
        // Notices reach the screen once the push channel has subscribed the trade topics.
        ASSERT_TRUE(kxtest::PumpUntil([&] { return PushSubscribed("execution"); }, 15000));
    }
    bool PushSubscribed(const std::string& topic) const {
        std::ifstream in(app_.file("push.jsonl"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str().find("\\\"body\\\":\\\"" + topic + "\\\"") != std::string::npos;
    }
    CStreamingOrderDlg& Stream() {
        return *static_cast<CStreamingOrderDlg*>(form_->Form(Scr2001Form::kTabStreaming));
    }
    bool ButtonsEnabled() {
        return Stream().SellButton()->isEnabled() && Stream().BuyButton()->isEnabled();
    }
    bool WaitForButtons(bool enabled) {
        return kxtest::PumpUntil(
            [&] {
                return Stream().SellButton()->isEnabled() == enabled &&
                       Stream().BuyButton()->isEnabled() == enabled;
            },
            15000);
    }
    void Choose(int32_t newSettle, const std::string& quantity) {
        Stream().ResetStreamingForm();
        Stream().ApplyAutoNetting();
        if (newSettle >= 0) {
            QWidget* radio = Stream().Control(newSettle == 0 ? kIdStreamNew : kIdStreamSettle);
            static_cast<CKXRadioButton*>(radio)->click();
        }
        Stream().QuantityEdit()->SetWindowText(quantity);
    }
    void Notify(const std::string& name, const std::string& type, const std::string& productId) {
        const std::string json =
            "{\"loginId\":\"tr01\",\"name\":\"" + name + "\",\"notificationType\":\"" + type +
            "\",\"body\":{\"productId\":\"" + productId + "\",\"buySellType\":\"3\"}}";
        std::string failure;
        ASSERT_NE(broker_->Admin("notify", json, &failure), "") << failure;
    }
};

// Buying at the ask and selling at the bid: the record, the request without a confirmation
// screen, the fill, the receipt "2016", the lock until the execution notice's open-contract
// request is answered, and the screen left open.
TEST_F(StreamingOrderTest, ClickPlacesTheOrderAtTheShownPriceAndLocksUntilTheFill) {
    EXPECT_TRUE(Stream().IsNoticeHandlerRegistered());
    EXPECT_TRUE(Agent()->hasMessageHandler("order", "*", &Stream()));
    EXPECT_TRUE(Agent()->hasMessageHandler("execution", "*", &Stream()));
    struct Case {
        const char* name;
        const char* side;
        CKXButton* (CStreamingOrderDlg::*button)() const;
    };
    const Case cases[] = {{"buy at the ask", "3", &CStreamingOrderDlg::BuyButton},
                          {"sell at the bid", "1", &CStreamingOrderDlg::SellButton}};
    size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Choose(0, "2");
        const std::string price = std::string(c.side) == "3" ? form_->Ask() : form_->Bid();
        (Stream().*c.button)()->click();
        EXPECT_EQ(Stream().LastCheckText(), "");
        EXPECT_FALSE(Stream().SellButton()->isEnabled());
        EXPECT_FALSE(Stream().BuyButton()->isEnabled());
        const CLinkRegisterOrderInfo& r = form_->OrderRecord();
        EXPECT_EQ(
            (std::vector<std::string>{r.currencyPair, r.compositeType, r.orderType, r.buySellType,
                                      r.orderPrice, r.orderQty, r.expirationType, r.trailFlg,
                                      r.trailDistance, r.isCloseOrder}),
            (std::vector<std::string>{"USD/JPY", "0", "3", c.side, price, "2", "0", "", "0", "0"}));
        ASSERT_TRUE(WaitForRequests(kNewStreaming, ++sent));
        // The broker records a request before it answers: read it once the answer is back.
        ASSERT_TRUE(kxtest::PumpUntil(
            [&] { return form_->OrderOutcomes() == static_cast<int32_t>(sent); }, 15000));
        EXPECT_EQ(Fields(Body(broker_->Requests(kNewStreaming).back())),
                  std::string("buySellType=") + c.side + " orderAmount=20000 orderPrice=" + price +
                      " productId=SPOT_USD/JPY");
        // The product's execution notice asks for its open contracts; the answer unlocks.
        ASSERT_TRUE(WaitForRequests(kOpenContracts, sent));
        ASSERT_TRUE(WaitForButtons(true));  // the answer is back
        EXPECT_EQ(Fields(Body(broker_->Requests(kOpenContracts).back())),
                  std::string("buySellType=") + c.side +
                      " pageNo=0 pageSize=1 productId=SPOT_USD/JPY sortItemAsk=1 "
                      "sortItemSortKey=productId");
        ASSERT_TRUE(WaitForButtons(true));
        ASSERT_EQ(frame_.dialogs.size(), sent);
        EXPECT_EQ(frame_.dialogs.back(), "2016");  // the streaming receipt, never "2008"
        const QJsonArray orders = QJsonDocument::fromJson(QByteArray::fromStdString(State()))
                                      .object()["orders"]
                                      .toArray();
        ASSERT_FALSE(orders.isEmpty());
        EXPECT_EQ(orders.last().toObject()["status"].toString().toStdString(), "3") << State();
    }
    EXPECT_EQ(form_->CloseRequests(), 0);
    EXPECT_TRUE(Boxes().empty());
    // The registrations go with the form.
    Stream().RemoveVodavoZeverInfo();
    EXPECT_FALSE(Agent()->hasMessageHandler("order", "*", &Stream()));
    EXPECT_FALSE(Agent()->hasMessageHandler("execution", "*", &Stream()));
}

// Notices lock and unlock the buttons whichever screen placed the order; another product's
// notices change nothing.
TEST_F(StreamingOrderTest, NoticesOfTheProductLockAndUnlock) {
    const size_t asked = Count(kOpenContracts);
    Notify("execution", "EXECUTION", "SPOT_EUR/JPY");
    Notify("execution", "EXECUTION", "SPOT_USD/JPY");
    ASSERT_TRUE(WaitForRequests(kOpenContracts, asked + 1));
    ASSERT_TRUE(WaitForButtons(true));
    EXPECT_EQ(Count(kOpenContracts), asked + 1);  // only the product's notice asked

    // A rejection unlocks at once.
    Stream().Lock().LockForOrder();
    Stream().SellButton()->setEnabled(false);
    Stream().BuyButton()->setEnabled(false);
    Notify("order", "CREATE_ORDER_REJECTED", "SPOT_USD/JPY");
    ASSERT_TRUE(WaitForButtons(true));
    EXPECT_FALSE(Stream().Lock().IsOrderInFlight());
}

// An accepted order whose notices never arrive: the lock ends after its time limit. (Guards the
// buttons staying locked for good when the push channel loses the fill.)
TEST_F(StreamingOrderTest, AcceptedOrderWithoutNoticesUnlocksAfterTheTimeLimit) {
    Agent()->removeMessageHandler("order", "*", &Stream());
    Agent()->removeMessageHandler("execution", "*", &Stream());
    Stream().Lock().SetTimeLimits(60s, 200ms);
    const size_t asked = Count(kOpenContracts);
    Choose(0, "1");
    Stream().BuyButton()->click();
    EXPECT_FALSE(Stream().BuyButton()->isEnabled());
    ASSERT_TRUE(WaitForRequests(kNewStreaming, 1));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !frame_.dialogs.empty(); }, 15000));
    EXPECT_TRUE(Stream().Lock().IsTimeLimitRunning());
    ASSERT_TRUE(WaitForButtons(true));
    EXPECT_EQ(Count(kOpenContracts), asked);
    // The fixture's teardown removes the registrations again; register them back for it.
    Agent()->addMessageHandler("order", "*", &Stream());
    Agent()->addMessageHandler("execution", "*", &Stream());
}

// Settling: positions looked up for the quantity go as the contract list; too few positions
// refuse the order with 4053 and send nothing.
TEST_F(StreamingOrderTest, SettlingOrderClosesLookedUpPositions) {
    Choose(1, "1");
    Stream().BuyButton()->click();  // no sell positions to settle
    EXPECT_NE(Stream().LastCheckText().find(MasterManager()->GetErrorMessage("4053")),
              std::string::npos);
    EXPECT_TRUE(ButtonsEnabled());
    EXPECT_EQ(Count(kCloseStreaming), 0u);

    Choose(0, "3");
    Stream().BuyButton()->click();
    ASSERT_TRUE(WaitForRequests(kNewStreaming, 1));
    ASSERT_TRUE(WaitForButtons(true));
    PositionManager()->RequestPositionInfo(false, "0");
    ASSERT_TRUE(kxtest::PumpUntil([] { return !PositionManager()->Positions().empty(); }, 10000));

    Choose(1, "2");
    Stream().SellButton()->click();
    EXPECT_EQ(Stream().LastCheckText(), "");
    ASSERT_EQ(form_->OrderRecord().closeConditions.size(), 1u);
    EXPECT_EQ(form_->OrderRecord().closeConditions[0]->closeQty, 2);
    ASSERT_TRUE(WaitForRequests(kCloseStreaming, 1));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return form_->OrderOutcomes() == 2; }, 15000));
    const QJsonObject body = Body(broker_->Requests(kCloseStreaming).back());
    const QJsonArray contracts = body["contractList"].toArray();
    ASSERT_EQ(contracts.size(), 1);
    EXPECT_EQ(contracts[0].toObject()["orderAmount"].toString().toStdString(), "20000");
    EXPECT_EQ(body["buySellType"].toString().toStdString(), "1");
    ASSERT_TRUE(WaitForButtons(true));
}

// The checks in check order with their label marks; a button without a price does nothing.
TEST_F(StreamingOrderTest, InputChecksAndEmptyPrices) {
    Choose(-1, "");
    Stream().BuyButton()->click();
    const std::string expected = MasterManager()->GetErrorMessage("7001", "新規決済") + "\n" +
                                 MasterManager()->GetErrorMessage("7001", "数量") + "\n";
    EXPECT_EQ(Stream().LastCheckText(), expected);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes().back(), expected);
    EXPECT_EQ(Stream().LabelGrid()->Text(0, 0), "新規決済*");
    EXPECT_EQ(Stream().LabelGrid()->Text(1, 0), "数量*");
    EXPECT_TRUE(ButtonsEnabled());

    // Choosing fixes the labels again.
    Choose(0, "1");
    EXPECT_EQ(Stream().LabelGrid()->Text(0, 0), "新規決済");
    Stream().SetStreamingPrices("", "");
    EXPECT_FALSE(Stream().BuyButton()->isEnabled());
    Stream().OnPriceButtonClicked("3");
    Stream().OnPriceButtonClicked("1");
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Count(kNewStreaming), 0u);
}

// The customer's slippage allowance: registered at the broker, read with the preset as the
// start-up load reads it, and taken by the streaming tab when the main window passes the settings
// dialog's change on, and shown in the スリッページ row. An allowance finer than the pair's
// decimals refuses every click with 4056 and sends nothing; one that fits goes with the order.
// (Guards the allowance never reaching the form: its master record had no field for it.)
TEST_F(StreamingOrderTest, RegisteredSlippageAllowanceIsCheckedAndSent) {
    auto registerAllowance = [&](const std::string& allowance) {
        kxl::RefCountedPtr<kxl::MappedMessage> request(new kxl::MappedMessage());
        request->header().setMessageKind(kxl::MESSAGE_REQUEST);
        request->header().setMessageTypeId("SubmitRegisterSlippageInfoRequest");
        request->setFieldValue("SlippageSetteiKBN", new kxl::StringData("02"));
        kxl::RefCountedPtr<kxl::ListDataImpl> list(
            new kxl::ListDataImpl("SubmitRegisterSlippageInfoRequest.SlippageInfo"));
        kxl::RefCountedPtr<kxl::MappedRecordData> row(new kxl::MappedRecordData());
        row->setFieldValue("ShohinCD", std::string("USD/JPY"));
        row->setFieldValue("KyoyochiKIN", allowance);
        list->addElement(row.get());
        request->setFieldValue("slippageInfo", list.get());
        kxl::ErrorInfo error;
        const kxl::RefCountedPtr<kxl::VodavoZeverMessage> reply =
            CVodavoZeverWnd::VodavoZeverWnd()->request(
                kxl::RefCountedPtr<kxl::VodavoZeverMessage>(request.get()), &error, false, false);
        ASSERT_TRUE(reply) << error.toString();
        LoginInfoManager()->RequestPreSetInfo(false);
        form_->OnChangeSlipPage();
    };
    // The スリッページ row shows what the order carries: none before, the allowance after.
    EXPECT_EQ(Stream().LabelGrid()->Text(2, 1), " -");
    ASSERT_NO_FATAL_FAILURE(registerAllowance("0.1234"));
    EXPECT_EQ(Stream().SlippageEdit()->GetWindowText(), "0.1234");
    EXPECT_EQ(Stream().LabelGrid()->Text(2, 1), "0.1234");
    for (auto button : {&CStreamingOrderDlg::BuyButton, &CStreamingOrderDlg::SellButton}) {
        Choose(0, "1");
        (Stream().*button)()->click();
        EXPECT_NE(Stream().LastCheckText().find(MasterManager()->GetErrorMessage("4056")),
                  std::string::npos)
            << Stream().LastCheckText();
    }
    EXPECT_EQ(Count(kNewStreaming), 0u);

    ASSERT_NO_FATAL_FAILURE(registerAllowance("0.1230"));
    EXPECT_EQ(Stream().SlippageEdit()->GetWindowText(), "0.1230");
    Choose(0, "1");
    Stream().BuyButton()->click();
    EXPECT_EQ(Stream().LastCheckText(), "");
    ASSERT_TRUE(WaitForRequests(kNewStreaming, 1));
    ASSERT_TRUE(WaitForButtons(true));
}

// The screen closed while another tab is active: the streaming form takes its notice
// registrations with it, so a later notice never reaches a destroyed form.
TEST_F(StreamingOrderTest, ClosingFromAnotherTabDropsTheNoticeRegistrations) {
    const kxl::VodavoZeverNoticeMessageHandler* handler = &Stream();
    form_->OnScreenTabChange(Scr2001Form::kTabSingle);
    ASSERT_EQ(form_->ActiveTab(), Scr2001Form::kTabSingle);
    CloseScreen();
    EXPECT_FALSE(Agent()->hasMessageHandler("order", "*", handler));
    EXPECT_FALSE(Agent()->hasMessageHandler("execution", "*", handler));
    const size_t asked = Count(kOpenContracts);
    Notify("execution", "EXECUTION", "SPOT_USD/JPY");
    kxtest::PumpUntil([] { return false; }, 500);  // time for the notice to arrive
    EXPECT_EQ(Count(kOpenContracts), asked);
}

}  // namespace
}  // namespace ordertest
