// The order entry screen's single-order form and the host's submission against the simulated
// broker: the order record each input builds and the fields that reach the broker, the input
// checks in check order with their label marks, settlement from handed-over and looked-up
// positions, split orders, and the receipt screen or the screen's closing afterwards.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <chrono>
#include <map>

#include "CIFDoneOrderDlg.h"
#include "KXBizManager/submit/SplitOrderParts.h"
#include "OrderEntryFixture.h"
#include "kxtest/LayoutChecks.h"
#include "varenda-tradeagent/CommonGwVodavoZever.h"

namespace ordertest {
namespace {

class SingleOrderTest : public OrderEntryTest {
protected:
    void SetUp() override {
        OrderEntryTest::SetUp();
        if (HasFatalFailure())
            return;
        OpenScreen();
        ASSERT_EQ(form_->Product(), "USD/JPY");
        ASSERT_TRUE(WaitForPrices());
    }
    void Enter(int side, int newSettle, int condition, int trail, const std::string& trigger,
               const std::string& price, const std::string& trailWidth, const std::string& quantity,
               int expiry, const std::string& time = "") {
        COneOrderDlg& f = Single();
        f.ResetForm();
        if (side >= 0)
            COneOrderDlg::Click(f.SideButtons()[side]);
        if (newSettle >= 0)
            COneOrderDlg::Click(f.NewSettleButtons()[newSettle]);
        if (condition >= 0)
            COneOrderDlg::Click(f.ConditionButtons()[condition]);
        if (trail >= 0)
            COneOrderDlg::Click(f.TrailButtons()[trail]);
        f.TriggerEdit()->SetWindowText(trigger);
        f.PriceEdit()->SetWindowText(price);
        f.TrailEdit()->SetWindowText(trailWidth);
        f.QuantityEdit()->SetWindowText(quantity);
        if (expiry >= 0)
            COneOrderDlg::Click(f.ExpiryButtons()[expiry]);
        f.TimeEdit()->SetWindowText(time);
    }
};

// Each kind of single order: the record the form writes, the request the broker receives, and
// whether the broker fills it or keeps it waiting.
TEST_F(SingleOrderTest, EachConditionBuildsItsRecordAndReachesTheBroker) {
    const double ask = std::atof(form_->Ask().c_str());
    const double bid = std::atof(form_->Bid().c_str());
    const std::string below = Fixed(bid - 1.0);
    const std::string above = Fixed(ask + 1.0);
    struct Case {
        const char* name;
        int side, condition, trail;
        std::string trigger, price, trailWidth;
        int expiry;
        std::string time;
        // record: condition, side, trigger, price, trail flag, trail width, expiry type
        std::vector<std::string> record;
        std::string wire;
        const char* status;  // of the order at the broker: "3" filled, "0" working
    };
    const Case cases[] = {
        {"market buy",
         0,
         1,
         -1,
         "",
         "",
         "",
         -1,
         "",
         {"2", "3", "", "", "", "", ""},
         "buySellType=3 orderAmount=10000 orderType=2 productId=SPOT_USD/JPY",
         "3"},
        {"limit buy below the market, this week",
         0,
         0,
         -1,
         "",
         below,
         "",
         1,
         "",
         {"0", "3", "", below, "", "", "1"},
         "buySellType=3 expirationType=1 orderAmount=10000 orderPrice=" + below +
             " orderType=0 productId=SPOT_USD/JPY",
         "0"},
        {"trigger buy above the market with a trail",
         0,
         2,
         0,
         above,
         "",
         "0.500",
         2,
         "",
         {"1", "3", above, "", "1", "0.500", "2"},
         "buySellType=3 expirationType=2 orderAmount=10000 orderType=1 productId=SPOT_USD/JPY "
         "trailDistance=0.500 trailFlg=1 triggerPrice=" +
             above,
         "0"},
        {"trigger sell without trail",
         1,
         2,
         1,
         below,
         "",
         "",
         0,
         "",
         {"1", "1", below, "", "0", "", "0"},
         "buySellType=1 expirationType=0 orderAmount=10000 orderType=1 productId=SPOT_USD/JPY "
         "trailFlg=0 triggerPrice=" +
             below,
         "0"},
        {"trigger-limit sell, day",
         1,
         3,
         -1,
         below,
         Fixed(bid - 1.1),
         "",
         0,
         "",
         {"12", "1", below, Fixed(bid - 1.1), "", "", "0"},
         "buySellType=1 expirationType=0 orderAmount=10000 orderPrice=" + Fixed(bid - 1.1) +
             " orderType=12 productId=SPOT_USD/JPY triggerPrice=" + below,
         "0"},
    };
    size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Enter(c.side, 0, c.condition, c.trail, c.trigger, c.price, c.trailWidth, "1", c.expiry,
              c.time);
        Single().OnConfirmClicked();
        EXPECT_EQ(Single().LastCheckText(), "");
        const CLinkRegisterOrderInfo& r = form_->OrderRecord();
        EXPECT_EQ(
            (std::vector<std::string>{r.orderType, r.buySellType, r.triggerPrice, r.orderPrice,
                                      r.trailFlg, r.trailDistance, r.expirationType}),
            c.record);
        EXPECT_EQ(r.compositeType, "0");
        EXPECT_EQ(r.isCloseOrder, "0");
        EXPECT_EQ(r.orderQty, "1");
        ASSERT_TRUE(WaitForRequests("order/neworder/NewOrderSingle", ++sent));
        // The broker records a request before it answers: read it once the answer is back.
        ASSERT_TRUE(kxtest::PumpUntil(
            [&] { return form_->OrderOutcomes() == static_cast<int32_t>(sent); }, 10000));
        const QJsonObject body = Body(broker_->Requests("order/neworder/NewOrderSingle").back());
        EXPECT_EQ(Fields(body), c.wire)
            << broker_->Requests("order/neworder/NewOrderSingle").back();
        // The reply opens the single-order receipt and resets the form.
        ASSERT_TRUE(kxtest::PumpUntil([&] { return frame_.dialogs.size() == sent; }, 10000));
        EXPECT_EQ(frame_.dialogs.back(), "2009");
        EXPECT_TRUE(Single().ConfirmButton()->isEnabled());
        EXPECT_EQ(Single().QuantityEdit()->GetWindowText(), "");
        const QJsonArray orders = QJsonDocument::fromJson(QByteArray::fromStdString(State()))
                                      .object()["orders"]
                                      .toArray();
        ASSERT_FALSE(orders.isEmpty());
        EXPECT_EQ(orders.last().toObject()["status"].toString().toStdString(), c.status) << State();
    }
    EXPECT_TRUE(Boxes().empty());
}

// With nothing chosen every check runs: one box lists all faults in check order, and each
// failing field's label carries its mark.
TEST_F(SingleOrderTest, InputChecksAreJoinedInCheckOrderAndMarkTheirLabels) {
    Enter(-1, -1, -1, -1, "", "", "", "", -1);
    Single().OnConfirmClicked();
    const auto m7001 = [](const char* label) {
        return MasterManager()->GetErrorMessage("7001", label) + "\n";
    };
    EXPECT_EQ(Single().LastCheckText(), m7001("売買") + m7001("新規決済") + m7001("執行条件") +
                                            m7001("トリガ価格") + m7001("価格") +
                                            m7001("トレール") + m7001("トレール値幅") +
                                            m7001("数量") + m7001("有効期限"));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], Single().LastCheckText());
    OrderLabelGrid& labels = *Single().LabelGrid();
    EXPECT_EQ(labels.Text(0, 0), "売買*");
    EXPECT_EQ(labels.Text(0, 2), "新規決済*");
    EXPECT_EQ(labels.Text(4, 0), "トレール*");
    EXPECT_EQ(labels.Text(4, 2), "トレール値幅*");
    EXPECT_TRUE(labels.IsMarked(6, 0));
    EXPECT_EQ(Count("order/neworder/NewOrderSingle"), 0u);

    // Market: no prices, no trail, no expiry checked; a click on the side clears its mark.
    Enter(0, 0, 1, -1, "", "", "", "0", -1);
    COneOrderDlg::Click(Single().SideButtons()[0]);
    Single().OnConfirmClicked();
    EXPECT_EQ(Single().LastCheckText(),
              MasterManager()->GetErrorMessage("7007", "数量", "1", "99999") + "\n");
    EXPECT_FALSE(labels.IsMarked(0, 0));
    EXPECT_FALSE(labels.IsMarked(2, 0));
    EXPECT_TRUE(labels.IsMarked(5, 0));

    // A date-and-time expiry with hour 24 and minute 60 is refused; 2400 passes.
    Enter(0, 0, 0, -1, "", "150.000", "", "1", 3, "2460");
    Single().OnConfirmClicked();
    EXPECT_NE(Single().LastCheckText().find(MasterManager()->GetErrorMessage("7018", "有効期限")),
              std::string::npos)
        << Single().LastCheckText();
    EXPECT_EQ(form_->OrderRecord().expirationHm, "2460");
    EXPECT_EQ(form_->OrderRecord().expirationYmd.size(), 8u);
}

// A new order of 250 lots at a maximum of 100 goes as 100, 100 and 50; the mass-order result
// opens once every part is answered. Then the three positions are settled by looking them up:
// again 100, 100 and 50, each part carrying its own contracts. Settling more than is open is
// refused.
TEST_F(SingleOrderTest, SplitNewAndSettlingOrdersGoAsPartsOfTheMaximum) {
    form_->SelectProduct("TRY/JPY");
    form_->OnSelchangeCodeCombo(std::string("TRY/JPY"));
    Enter(0, 0, 1, -1, "", "", "", "250", -1);
    // The list the result screen takes while it opens.
    void* handed = nullptr;
    frame_.onOpen = [&](const std::string& screenNo) {
        if (screenNo == "2035")
            DataLinkManager()->GetLinkDataItemPtr("LINK_MASS_ORDER_INFO", handed);
    };
    Single().OnConfirmClicked();
    ASSERT_TRUE(WaitForRequests("order/neworder/NewOrderSingle", 3));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return form_->OrderOutcomes() == 3; }, 10000));
    std::vector<std::string> amounts;
    for (const std::string& line : broker_->Requests("order/neworder/NewOrderSingle"))
        amounts.push_back(Body(line)["orderAmount"].toString().toStdString());
    EXPECT_EQ(amounts, (std::vector<std::string>{"1000000", "1000000", "500000"}));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !frame_.dialogs.empty(); }, 10000));
    EXPECT_EQ(frame_.dialogs, std::vector<std::string>{"2035"});
    ASSERT_EQ(form_->SplitOrders().size(), 3u);
    for (const auto& part : form_->SplitOrders()) {
        EXPECT_EQ(part->spareText3, kSplitResultSuccess);
        EXPECT_FALSE(part->cOrderId.empty());
    }
    EXPECT_EQ(form_->SplitOrders()[2]->orderAmountValue, 50);
    frame_.onOpen = nullptr;
    // The result screen's mode and list are withdrawn once its open call has returned (the host
    // here opens nothing): no later screen takes them.
    std::string accept = "unread";
    DataLinkManager()->GetLinkDataItem("ORDER_CONFIRM_ACCEPT", accept);
    EXPECT_EQ(accept, "");
    void* left = &accept;
    DataLinkManager()->GetLinkDataItemPtr("LINK_MASS_ORDER_INFO", left);
    EXPECT_EQ(left, nullptr);
    // The result screen's list: the parts with their results.
    ASSERT_NE(handed, nullptr);
    const auto& list = *static_cast<std::vector<CLinkOrderInfo*>*>(handed);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1]->spareText4, kSplitResultSuccess);

    PositionManager()->RequestPositionInfo(false, "0");
    ASSERT_TRUE(
        kxtest::PumpUntil([] { return PositionManager()->Positions().size() >= 3; }, 10000));
    Enter(1, 1, 1, -1, "", "", "", "400", -1);
    Single().OnConfirmClicked();
    EXPECT_EQ(Single().LastCheckText(), MasterManager()->GetErrorMessage("4053"));

    Enter(1, 1, 1, -1, "", "", "", "250", -1);
    Single().OnConfirmClicked();
    ASSERT_TRUE(WaitForRequests("order/close/CloseOrderSingle", 3));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return form_->OrderOutcomes() == 6; }, 10000));
    std::vector<int64_t> partSums;
    for (const std::string& line : broker_->Requests("order/close/CloseOrderSingle")) {
        int64_t sum = 0;
        for (const QJsonValue& row : Body(line)["contractList"].toArray())
            sum += row.toObject()["orderAmount"].toString().toLongLong();
        partSums.push_back(sum);
    }
    EXPECT_EQ(partSums, (std::vector<int64_t>{1000000, 1000000, 500000}));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return frame_.dialogs.size() == 2; }, 10000));
    EXPECT_EQ(frame_.dialogs.back(), "2035");
}

// Handed-over positions fill the settlement list; each row is checked against its own position,
// not only the totals.
TEST_F(SingleOrderTest, HandedOverPositionsAreCheckedRowByRow) {
    for (int i = 0; i < 2; ++i) {
        Enter(0, 0, 1, -1, "", "", "", i == 0 ? "3" : "2", -1);
        Single().OnConfirmClicked();
        ASSERT_TRUE(WaitForRequests("order/neworder/NewOrderSingle", static_cast<size_t>(i + 1)));
        ASSERT_TRUE(kxtest::PumpUntil(
            [&] { return frame_.dialogs.size() == static_cast<size_t>(i + 1); }, 10000));
    }
    PositionManager()->RequestPositionInfo(false, "0");
    ASSERT_TRUE(
        kxtest::PumpUntil([] { return PositionManager()->Positions().size() >= 2; }, 10000));
    CloseScreen();
    HandOverPositions();
    OpenScreen();
    COneOrderDlg& f = Single();
    ASSERT_TRUE(f.SettlementShown());
    EXPECT_EQ(f.QuantityEdit()->GetWindowText(), "5");
    EXPECT_FALSE(f.QuantityEdit()->isEnabled());
    EXPECT_EQ(f.SideButtons()[1]->GetCheck(), 1);  // sells against bought positions
    EXPECT_EQ(f.NewSettleButtons()[1]->GetCheck(), 1);
    const int first = PositionManager()->Positions()[0]->possibleOrderAmount;
    COneOrderDlg::Click(f.ConditionButtons()[1]);
    // The first row settles more than its position holds, the second less: the totals match.
    f.SettlementGrid()->SetCellValue(0, 2, std::to_string(first + 1));
    f.SettlementGrid()->SetCellValue(1, 2, std::to_string(5 - first - 1));
    f.OnGridEditKillFocus(f.SettlementGrid());
    f.OnConfirmClicked();
    EXPECT_EQ(f.LastCheckText(), MasterManager()->GetErrorMessage("5020"));
    f.SettlementGrid()->SetCellValue(0, 2, "1");
    f.SettlementGrid()->SetCellValue(1, 2, "0");
    f.OnConfirmClicked();
    EXPECT_EQ(f.LastCheckText(), MasterManager()->GetErrorMessage("8000", "[決済相手情報] 数量"));
    EXPECT_EQ(Count("order/close/CloseOrderSingle"), 0u);

    f.SettlementGrid()->SetCellValue(0, 2, "1");
    f.SettlementGrid()->SetCellValue(1, 2, "1");
    f.OnGridEditKillFocus(f.SettlementGrid());
    f.OnConfirmClicked();
    ASSERT_TRUE(WaitForRequests("order/close/CloseOrderSingle", 1));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return form_->OrderOutcomes() == 1; }, 10000));
    const QJsonArray rows =
        Body(broker_->Requests("order/close/CloseOrderSingle")[0])["contractList"].toArray();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toObject()["orderAmount"].toString(), "10000");
    EXPECT_EQ(rows[0].toObject()["contractId"].toString().toStdString(),
              PositionManager()->Positions()[0]->cContractId);
}

// Guards the settlement list's figures: past three positions the list takes its vertical scroll
// bar, and its columns ran under it, so that the last one's execution price read cut (149.966 as
// "149.96").
TEST_F(OrderEntryTest, TheSettlementListShowsItsFiguresWholeBesideItsScrollBar) {
    handed_.ClearAll();
    for (int i = 0; i < 5; ++i) {
        auto position = std::make_unique<CPositionData>();
        position->cContractId = "C000000" + std::to_string(i + 1);
        position->currencyPair = "USD/JPY";
        position->buySellType = "3";
        position->possibleOrderAmount = 2;
        position->executionDateTime = "2026/12/18 09:1" + std::to_string(i) + ":59";
        position->executionPrice = "149.966";
        handed_.positions.push_back(std::move(position));
    }
    DataLinkManager()->SetLinkDataItemPtr(0, "LINK_POSITION_INFO", &handed_, 1, 0);
    OpenScreen();
    frame_.show();
    ASSERT_TRUE(Single().SettlementShown());
    CKXGrid& list = *Single().SettlementGrid();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return list.verticalScrollBar()->isVisible(); }, 2000));
    std::vector<std::string> faults;
    kxtest::CheckGridFits(list, 0, faults);
    EXPECT_TRUE(faults.empty()) << kxtest::JoinedFaults(faults);
}

// Guards the positions a refused settlement left in the link store: the check stored the
// screen's handed-over list under LINK_POSITION_INFO and, refused with "8000", left it there; the
// next order entry the user opened took that list and opened as a settlement of the first
// screen's positions (list shown, side and quantity fixed, If-Done tabs off).
TEST_F(OrderEntryTest, ARefusedSettlementLeavesItsPositionsToNoLaterOrderEntry) {
    // One bought position, handed over as the position list's settle button hands it.
    auto position = std::make_unique<CPositionData>();
    position->cContractId = "C0000001";
    position->currencyPair = "USD/JPY";
    position->buySellType = "3";
    position->possibleOrderAmount = 2;
    position->executionPrice = "150.000";
    handed_.ClearAll();
    handed_.positions.push_back(std::move(position));
    DataLinkManager()->SetLinkDataItemPtr(0, "LINK_POSITION_INFO", &handed_, 1, 0);
    OpenScreen();
    ASSERT_TRUE(Single().SettlementShown());
    COneOrderDlg::Click(Single().ConditionButtons()[1]);
    Single().SettlementGrid()->SetCellValue(0, 2, "0");
    Single().OnConfirmClicked();
    ASSERT_EQ(Single().LastCheckText(),
              MasterManager()->GetErrorMessage("8000", "[決済相手情報] 数量"));

    // The next order entry, opened from the menu while the first stays open.
    StandInFrame frame;
    auto* next = new Scr2001Form();
    const struct Closer {
        Scr2001Form* form;
        ~Closer() {
            form->OnDestroy();
            delete form;
        }
    } closer{next};
    ASSERT_TRUE(next->Create(&frame));
    next->OnInitialUpdate();
    next->OnScreenTabChange(Scr2001Form::kTabSingle);
    next->OnOpenScreenAfter();
    auto& single = *static_cast<COneOrderDlg*>(next->Form(Scr2001Form::kTabSingle));
    EXPECT_FALSE(single.SettlementShown());
    EXPECT_TRUE(next->HandedOverPositions().positions.empty());
    EXPECT_TRUE(single.QuantityEdit()->isEnabled());
    EXPECT_TRUE(single.NewSettleButtons()[0]->isEnabled());
}

// After a successful order: the receipt of the order kind, or, with receipts off, the screen
// closes unless kept open; a receipt screen's list button brings up that list.
TEST_F(SingleOrderTest, ReceiptOrClosingAfterAnOrder) {
    EXPECT_EQ(Scr2001Form::ReceiptScreenFor("0", "2", nullptr), "2009");
    std::string type;
    EXPECT_EQ(Scr2001Form::ReceiptScreenFor("0", "3", &type), "2016");
    EXPECT_EQ(type, "2");
    EXPECT_EQ(Scr2001Form::ReceiptScreenFor("1", "0", nullptr), "2011");
    EXPECT_EQ(Scr2001Form::ReceiptScreenFor("3", "0", nullptr), "2013");
    EXPECT_EQ(Scr2001Form::ReceiptScreenFor("5", "0", nullptr), "2015");
    EXPECT_EQ(Scr2001Form::ReceiptScreenFor("9", "0", nullptr), "");

    LoginInfoManager()->SetOrderAcceptNotUse(true);
    form_->SetKeepScreenState(0);
    Single().SyncConfirmChecks();
    form_->SetKeepScreenState(0);
    Enter(0, 0, 1, -1, "", "", "", "1", -1);
    Single().KeepScreenCheck()->SetCheck(0);
    Single().OnConfirmClicked();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return form_->CloseRequests() == 1; }, 10000));
    EXPECT_TRUE(frame_.dialogs.empty());

    form_->SetKeepScreenState(1);
    form_->OnCloseDialog("2009", 3004);
    EXPECT_EQ(mainMessages_.back().second, "3004");
    EXPECT_EQ(form_->CloseRequests(), 1);
    form_->SetKeepScreenState(0);
    form_->OnCloseDialog("2016", 1);
    EXPECT_EQ(form_->CloseRequests(), 1);
    form_->OnCloseDialog("2011", 1);
    EXPECT_EQ(form_->CloseRequests(), 2);
}

// A part the gateway answers too late for the agent is marked unknown, so the split still
// completes and its result opens; the late answer of that earlier split never lands on a part of
// the next one.
TEST_F(SingleOrderTest, TimedOutPartIsMarkedUnknownAndTheSplitCompletes) {
    std::string failure;
    ASSERT_NE(broker_->Admin("script", R"({"replies": {"order/neworder/NewOrderSingle": [
        {"simulate": true}, {"simulate": true, "delay_ms": 4000}, {"simulate": true}]}})",
                             &failure),
              "")
        << failure;
    // The agent gives up on a request after 60 units: 2.4 seconds at 40 ms a unit.
    struct AgentOfTheBridge : CVodavoZeverWnd {
        using CVodavoZeverWnd::Agent;
    };
    auto* agent = dynamic_cast<kxl::CommonGwVodavoZever*>(AgentOfTheBridge::Agent());
    ASSERT_NE(agent, nullptr);
    agent->setTimeoutUnit(std::chrono::milliseconds(40));
    const auto results = [&] {
        std::vector<std::string> texts;
        for (const auto& part : form_->SplitOrders())
            texts.push_back(part->spareText3 + "/" + part->spareText4);
        return texts;
    };
    const auto answered = [&] {
        for (const auto& part : form_->SplitOrders())
            if (part->spareText3.empty())
                return false;
        return true;
    };

    form_->SelectProduct("TRY/JPY");
    form_->OnSelchangeCodeCombo(std::string("TRY/JPY"));
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    Enter(0, 0, 1, -1, "", "", "", "150", -1);
    Single().OnConfirmClicked();
    ASSERT_EQ(form_->SplitOrders().size(), 2u);
    ASSERT_TRUE(kxtest::PumpUntil(answered, 15000));
    EXPECT_EQ(results(), (std::vector<std::string>{"成功/成功", "不明/不明"}));
    EXPECT_EQ(frame_.dialogs, std::vector<std::string>{"2035"});
    EXPECT_EQ(Boxes(), std::vector<std::string>{MasterManager()->GetErrorMessage("99993") +
                                                "\n注文一覧または建玉一覧をご確認ください。"});
    EXPECT_TRUE(Single().ConfirmButton()->isEnabled());

    // The next split goes out while the late answer is still on its way.
    const uint32_t earlier = form_->SplitEpoch();
    Enter(0, 0, 1, -1, "", "", "", "150", -1);
    Single().OnConfirmClicked();
    ASSERT_EQ(form_->SplitOrders().size(), 2u);
    EXPECT_NE(form_->SplitEpoch(), earlier);
    ASSERT_TRUE(kxtest::PumpUntil(answered, 15000));
    EXPECT_EQ(results(), (std::vector<std::string>{"成功/成功", "成功/成功"}));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return frame_.dialogs.size() == 2; }, 10000));
    EXPECT_EQ(frame_.dialogs.back(), "2035");
    // Once the slow answer has come, nothing has changed.
    ASSERT_TRUE(kxtest::PumpUntil([&] { return sinceFirst.elapsed() > 5000; }, 6000));
    EXPECT_EQ(results(), (std::vector<std::string>{"成功/成功", "成功/成功"}));
    EXPECT_EQ(frame_.dialogs.size(), 2u);
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(Single().ConfirmButton()->isEnabled());
}

}  // namespace
}  // namespace ordertest

namespace ordertest {
namespace {

class IfDoneOrderTest : public OrderEntryTest {
protected:
    void SetUp() override {
        OrderEntryTest::SetUp();
        if (HasFatalFailure())
            return;
        OpenScreen(Scr2001Form::kTabIfDone);
        ASSERT_TRUE(WaitForPrices());
    }
    CIFDoneOrderDlg& Form() { return *static_cast<CIFDoneOrderDlg*>(form_->Form(1)); }
};

// Nothing entered: one box with both legs' faults in check order; two marks on the two-leg
// labels, one on the quantity, none on new/settle (always filled here).
TEST_F(IfDoneOrderTest, EmptyFormReportsBothLegsInCheckOrder) {
    Form().ResetForm();
    Form().OnConfirmClicked();
    const auto m = [](const char* prefix, const char* label) {
        return MasterManager()->GetErrorMessage("7001", std::string(prefix) + "の" + label) + "\n";
    };
    EXPECT_EQ(Form().LastCheckText(), m("If注文", "売買") + m("Done注文", "売買") +
                                          m("If注文", "執行条件") + m("Done注文", "執行条件") +
                                          m("If注文", "トリガ価格") + m("Done注文", "トリガ価格") +
                                          m("If注文", "価格") + m("Done注文", "価格") +
                                          MasterManager()->GetErrorMessage("7001", "数量") + "\n" +
                                          m("If注文", "有効期限") + m("Done注文", "有効期限"));
    OrderLabelGrid& labels = *Form().LabelGrid();
    EXPECT_EQ(labels.Text(CIFDoneOrderDlg::kRowSide, 0), "売買**");
    EXPECT_EQ(labels.Text(CIFDoneOrderDlg::kRowTrigger, 0), "トリガ価格**");
    EXPECT_EQ(labels.Text(CIFDoneOrderDlg::kRowQuantity, 0), "数量*");
    EXPECT_EQ(labels.Text(CIFDoneOrderDlg::kRowNewSettle, 0), "新規決済");
    EXPECT_EQ(labels.Text(CIFDoneOrderDlg::kRowNewSettle, 1), "新規");
    // Choosing both conditions leaves the condition label plain again.
    CIFDoneOrderDlg::Click(Form().ConditionButtons(0)[0]);
    EXPECT_EQ(labels.Text(CIFDoneOrderDlg::kRowCondition, 0), "執行条件*");
    CIFDoneOrderDlg::Click(Form().ConditionButtons(1)[1]);
    EXPECT_EQ(labels.Text(CIFDoneOrderDlg::kRowCondition, 0), "執行条件");
}

// A limit buy below the market followed by a trigger sell: one If-Done request with both legs,
// the If leg waiting at the broker.
TEST_F(IfDoneOrderTest, OppositeSidesReachTheBrokerInOneRequest) {
    CIFDoneOrderDlg& f = Form();
    f.ResetForm();
    const double bid = std::atof(form_->Bid().c_str());
    CIFDoneOrderDlg::Click(f.SideButtons(1)[0]);  // Done buys: the If leg sells
    EXPECT_EQ(f.SideButtons(0)[1]->GetCheck(), 1);
    CIFDoneOrderDlg::Click(f.SideButtons(0)[0]);  // back: If buys, Done sells
    EXPECT_EQ(f.SideButtons(1)[1]->GetCheck(), 1);
    CIFDoneOrderDlg::Click(f.ConditionButtons(0)[0]);
    CIFDoneOrderDlg::Click(f.ConditionButtons(1)[1]);
    f.PriceEdit(0)->SetWindowText(Fixed(bid - 1.0));
    f.TriggerEdit(1)->SetWindowText(Fixed(bid - 2.0));
    f.PriceEdit(1)->SetWindowText("1.000");  // a trigger leg sends no limit price
    f.QuantityEdit()->SetWindowText("2");
    CIFDoneOrderDlg::Click(f.ExpiryButtons(0)[0]);
    CIFDoneOrderDlg::Click(f.ExpiryButtons(1)[2]);
    f.OnConfirmClicked();
    EXPECT_EQ(f.LastCheckText(), "");
    ASSERT_TRUE(WaitForRequests("order/neworder/NewOrderIfd", 1));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return form_->OrderOutcomes() == 1; }, 10000));
    EXPECT_EQ(
        Fields(Body(broker_->Requests("order/neworder/NewOrderIfd")[0])),
        "buySellType1=3 buySellType2=1 expirationType1=0 expirationType2=2 "
        "orderAmount1=20000 orderAmount2=20000 orderPrice1=" +
            Fixed(bid - 1.0) +
            " orderType1=0 orderType2=1 productId=SPOT_USD/JPY triggerPrice2=" + Fixed(bid - 2.0));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !frame_.dialogs.empty(); }, 10000));
    EXPECT_EQ(frame_.dialogs.back(), "2011");
    const QJsonArray orders =
        QJsonDocument::fromJson(QByteArray::fromStdString(State())).object()["orders"].toArray();
    ASSERT_FALSE(orders.isEmpty());
    EXPECT_EQ(orders.first().toObject()["status"].toString(), "0") << State();
    EXPECT_EQ(orders.first().toObject()["composite"].toString(), "1") << State();
}

}  // namespace
}  // namespace ordertest

namespace ordertest {
namespace {

// Tab and Shift+Tab move by focus groups: a radio group is one stop (its checked button),
// disabled groups are skipped, and past the form's ends the focus goes to the host's controls.
TEST_F(SingleOrderTest, TabMovesByGroupsAndOnToTheHostControls) {
    frame_.show();
    frame_.activateWindow();
    QApplication::setActiveWindow(&frame_);
    COneOrderDlg& f = Single();
    const auto tab = [](QWidget* from, bool backward) {
        QKeyEvent press(QEvent::KeyPress, backward ? Qt::Key_Backtab : Qt::Key_Tab,
                        backward ? Qt::ShiftModifier : Qt::NoModifier);
        QApplication::sendEvent(from, &press);
        return QApplication::focusWidget();
    };
    COneOrderDlg::Click(f.SideButtons()[1]);
    COneOrderDlg::Click(f.ConditionButtons()[1]);  // market: prices, trail, expiry all off
    f.SideButtons()[1]->setFocus();
    EXPECT_EQ(tab(f.SideButtons()[1], false), static_cast<QWidget*>(f.NewSettleButtons()[0]));
    EXPECT_EQ(tab(f.NewSettleButtons()[0], false), static_cast<QWidget*>(f.ConditionButtons()[1]));
    EXPECT_EQ(tab(f.ConditionButtons()[1], false), static_cast<QWidget*>(f.QuantityEdit()));
    EXPECT_EQ(tab(f.QuantityEdit(), false), static_cast<QWidget*>(f.SkipConfirmCheck()));
    QWidget* clear = f.Control(15003);
    clear->setFocus();
    QWidget* combo = form_->ProductCombo();
    EXPECT_EQ(tab(clear, false), combo);
    EXPECT_EQ(tab(combo, false), form_->findChild<QWidget*>("15002"));
    f.SideButtons()[1]->setFocus();
    EXPECT_EQ(tab(f.SideButtons()[1], true), form_->findChild<QWidget*>("15003"));
    // From the host's last control on into the form's first group.
    EXPECT_EQ(tab(form_->findChild<QWidget*>("15003"), false),
              static_cast<QWidget*>(f.SideButtons()[1]));
}

}  // namespace
}  // namespace ordertest

namespace ordertest {
namespace {

// With receipt screens and keep-screen off a streaming order (condition "3") leaves the screen
// open, where a single order closes it.
TEST_F(SingleOrderTest, StreamingOrderNeverClosesTheScreen) {
    LoginInfoManager()->SetOrderAcceptNotUse(true);
    form_->SetKeepScreenState(0);
    CLinkRegisterOrderInfo& r = form_->OrderRecord();
    r.ClearAll();
    r.currencyPair = "USD/JPY";
    r.compositeType = "0";
    r.orderType = "3";
    r.buySellType = "3";
    r.orderPrice = form_->Ask();
    r.orderQty = "1";
    r.isCloseOrder = "0";
    form_->SubmitOrder();
    ASSERT_TRUE(WaitForRequests("order/neworder/NewOrderStreaming", 1));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return form_->OrderOutcomes() == 1; }, 10000));
    EXPECT_EQ(form_->CloseRequests(), 0);
    EXPECT_TRUE(frame_.dialogs.empty());
}

// The preset expiry is a code of the "有効期限" group: the same code checks the same button in
// the single form and in both legs of the If-Done form; a code the group lacks checks nothing.
TEST_F(SingleOrderTest, PresetExpiryAndQuantityAreTheSameInEveryForm) {
    CPreSetInfo& preset = *LoginInfoManager()->GetPreSetInfo();
    struct Case {
        const char* code;
        int checked;
    };
    for (const Case& c : {Case{"0", 0}, Case{"1", 1}, Case{"3", 3}, Case{"9", -1}}) {
        SCOPED_TRACE(c.code);
        preset.PresetYukoKigenKBN = c.code;
        preset.PresetNUM = "12";
        Single().ResetForm();
        EXPECT_EQ(Single().QuantityEdit()->GetWindowText(), "12");
        int single = -1;
        for (int i = 0; i < 4; ++i)
            single = Single().ExpiryButtons()[i]->GetCheck() == 1 ? i : single;
        EXPECT_EQ(single, c.checked);
        form_->OnScreenTabChange(Scr2001Form::kTabIfDone);
        auto& ifd = *static_cast<CIFDoneOrderDlg*>(form_->Form(Scr2001Form::kTabIfDone));
        ifd.ResetForm();
        EXPECT_EQ(ifd.QuantityEdit()->GetWindowText(), "12");
        for (int leg = 0; leg < 2; ++leg) {
            int checked = -1;
            for (int i = 0; i < 4; ++i)
                checked = ifd.ExpiryButtons(leg)[i]->GetCheck() == 1 ? i : checked;
            EXPECT_EQ(checked, c.checked) << "leg " << leg;
        }
        form_->OnScreenTabChange(Scr2001Form::kTabSingle);
    }
    preset = CPreSetInfo();
}

}  // namespace
}  // namespace ordertest

namespace ordertest {
namespace {

// The label cells of the single form's grid as the grid draws them.
std::vector<std::string> SingleFormLabels(COneOrderDlg& form) {
    static const std::pair<int32_t, int32_t> kLabelCells[] = {
        {COneOrderDlg::kRowSide, 0},      {COneOrderDlg::kRowSide, 2},
        {COneOrderDlg::kRowCondition, 0}, {COneOrderDlg::kRowTrigger, 0},
        {COneOrderDlg::kRowPrice, 0},     {COneOrderDlg::kRowTrail, 0},
        {COneOrderDlg::kRowTrail, 2},     {COneOrderDlg::kRowQuantity, 0},
        {COneOrderDlg::kRowExpiry, 0}};
    std::vector<std::string> labels;
    for (const auto& [row, col] : kLabelCells)
        labels.push_back(form.LabelGrid()->Grid().GetCellValue(row, col));
    return labels;
}

// A rate handed over by another screen: the side and 指値 are chosen and the limit price is the
// rate moved by the preset distance in ticks (up for a buy, down for a sell); a pair the combo
// box lacks leaves the screen without product, which the check reports. Every label of the grid
// shows (the rows the hand-over cleared before the grid was built once stayed blank).
TEST_F(OrderEntryTest, HandedOverRateWithThePresetDistance) {
    LoginInfoManager()->GetPreSetInfo()->PresetKakakuKIN = "5";
    struct Case {
        const char* pair;
        const char* side;
        const char* price;
        int sideButton;
    };
    for (const Case& c : {Case{"USD/JPY", "3", "150.005", 0}, Case{"USD/JPY", "1", "149.995", 1}}) {
        SCOPED_TRACE(c.side);
        CLinkCurrencyInfo info;
        info.firstText = c.pair;
        info.secondText = c.side;
        info.thirdText = "150.000";
        DataLinkManager()->SetLinkDataItemPtr(0, "LINK_CURRENCY_INFO", &info, 1, 0);
        OpenScreen();
        EXPECT_EQ(form_->Product(), c.pair);
        EXPECT_FALSE(form_->ProductCombo()->isEnabled());
        EXPECT_EQ(Single().PriceEdit()->GetWindowText(), c.price);
        EXPECT_EQ(Single().SideButtons()[c.sideButton]->GetCheck(), 1);
        EXPECT_EQ(Single().ConditionButtons()[0]->GetCheck(), 1);
        EXPECT_EQ(SingleFormLabels(Single()),
                  (std::vector<std::string>{"売買", "新規決済", "執行条件", "トリガ価格", "価格",
                                            "トレール", "トレール値幅", "数量", "有効期限"}));
        CloseScreen();
    }
    CLinkCurrencyInfo unknown;
    unknown.firstText = "XXX/JPY";
    unknown.secondText = "3";
    unknown.thirdText = "1.000";
    DataLinkManager()->SetLinkDataItemPtr(0, "LINK_CURRENCY_INFO", &unknown, 1, 0);
    OpenScreen();
    EXPECT_EQ(form_->Product(), "");
    EXPECT_TRUE(form_->ProductCombo()->isEnabled());
    Single().OnConfirmClicked();
    EXPECT_EQ(Single().LastCheckText().rfind(MasterManager()->GetErrorMessage("7001", "商品"), 0),
              0u)
        << Single().LastCheckText();
    LoginInfoManager()->GetPreSetInfo()->PresetKakakuKIN.clear();
}

}  // namespace
}  // namespace ordertest

#include "KXCommonLib/controls/CKXTabCtrl.h"
#include "KXCommonLib/frames/CKXMDIChildWnd.h"
#include "kxtest/WindowInput.h"
#include "platform/ui/MdiClient.h"

namespace ordertest {
namespace {

// The screen's frame is titled after the tab the user picks (the caption once kept the title
// of the tab it opened on).
TEST_F(OrderEntryTest, FrameTitleFollowsThePickedTab) {
    QWidget main;
    main.resize(1000, 800);
    auto* client = new platform::ui::MdiClient(&main);
    client->setGeometry(0, 0, 1000, 800);
    main.show();
    auto* frame = new CKXMDIChildWnd(client);
    frame->Create("", 0x40CF0000, platform::ui::Rect{10, 10, 900, 760});
    frame->show();
    OpenScreen(Scr2001Form::kTabSingle, frame);
    ASSERT_TRUE(WaitForPrices());
    EXPECT_EQ("単一注文", frame->title());
    struct Case {
        int32_t tab;
        const char* title;
    };
    for (const Case& c :
         {Case{Scr2001Form::kTabOco, "OCO"}, Case{Scr2001Form::kTabIfDone, "IfDone"},
          Case{Scr2001Form::kTabStreaming, "ストリーミング"},
          Case{Scr2001Form::kTabIfDoneOco, "IfDoneOCO"},
          Case{Scr2001Form::kTabSingle, "単一注文"}}) {
        SCOPED_TRACE(c.title);
        platform::ui::Rect tab;
        ASSERT_TRUE(form_->TabCtrl()->GetTabRect(c.tab, tab));
        kxtest::MouseClick(form_->TabCtrl(),
                           QPoint((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2));
        kxtest::PumpUntil([] { return false; }, 50);
        EXPECT_EQ(c.tab, form_->ActiveTab());
        EXPECT_EQ(c.title, frame->title());
    }
    CloseScreen();
}

}  // namespace
}  // namespace ordertest
