// The If-Done-OCO order form against the simulated broker: the three legs of the record and the
// fields on the wire, the side coupling of the legs, the hand-over of a rate, the checks with one
// mark per failing leg, the confirmation screen "2014", and the preset expiry read through the
// expiry code group like every other order form.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "CIFDOCOOrderDlg.h"
#include "KXBizManager/forms/OrderFormHelpers.h"
#include "KXBizManager/records/CAccountInfo.h"
#include "OrderEntryFixture.h"

namespace ordertest {
namespace {

constexpr const char* kNewIfdOco = "order/neworder/NewOrderIfdOco";

class IfdOcoOrderTest : public OrderEntryTest {
protected:
    void Open() {
        OpenScreen(Scr2001Form::kTabIfDoneOco);
        ASSERT_EQ(form_->Product(), "USD/JPY");
        ASSERT_TRUE(WaitForPrices());
    }
    CIFDOCOOrderDlg& Form() {
        return *static_cast<CIFDOCOOrderDlg*>(form_->Form(Scr2001Form::kTabIfDoneOco));
    }
    std::vector<int32_t> CheckedSides() {
        std::vector<int32_t> sides;
        for (int32_t leg = 0; leg < 3; ++leg) {
            const auto& buttons = Form().SideButtons(leg);
            sides.push_back(buttons[0]->GetCheck() == 1 ? 0 : buttons[1]->GetCheck() == 1 ? 1 : -1);
        }
        return sides;
    }
};

// Each If condition with the OCO pair: the record's three legs, the request, the three orders.
TEST_F(IfdOcoOrderTest, ThreeLegsReachTheBroker) {
    Open();
    const double ask = std::atof(form_->Ask().c_str());
    const double bid = std::atof(form_->Bid().c_str());
    struct Case {
        const char* name;
        int32_t side, condition, ifExpiry, ocoExpiry;
        std::string trigger, limit, oco1, oco2;
        // record: condition, trigger price, limit price, side, OCO side
        std::vector<std::string> record;
        std::string wire;
    };
    const Case cases[] = {
        {"buy limit, OCO without expiry",
         0,
         0,
         0,
         2,
         "",
         Fixed(ask - 1.0),
         Fixed(ask + 1.0),
         Fixed(ask - 2.0),
         {"0", "", Fixed(ask - 1.0), "3", "1"},
         "buySellType=3 buySellTypeOco=1 expirationType1=0 expirationType2=2 "
         "orderAmount1=40000 orderAmount2=40000 orderPrice=" +
             Fixed(ask - 1.0) + " orderPriceOco1=" + Fixed(ask + 1.0) +
             " orderType=0 productId=SPOT_USD/JPY triggerPriceOco2=" + Fixed(ask - 2.0)},
        {"sell trigger, this week",
         1,
         1,
         1,
         1,
         Fixed(bid - 1.0),
         "",
         Fixed(bid - 2.0),
         Fixed(bid + 1.0),
         {"1", Fixed(bid - 1.0), "", "1", "3"},
         "buySellType=1 buySellTypeOco=3 expirationType1=1 expirationType2=1 "
         "orderAmount1=40000 orderAmount2=40000 orderPriceOco1=" +
             Fixed(bid - 2.0) + " orderType=1 productId=SPOT_USD/JPY triggerPrice=" +
             Fixed(bid - 1.0) + " triggerPriceOco2=" + Fixed(bid + 1.0)},
        {"buy trigger-limit",
         0,
         2,
         0,
         2,
         Fixed(ask + 1.0),
         Fixed(ask + 1.1),
         Fixed(ask + 3.0),
         Fixed(ask - 1.0),
         {"12", Fixed(ask + 1.0), Fixed(ask + 1.1), "3", "1"},
         "buySellType=3 buySellTypeOco=1 expirationType1=0 expirationType2=2 "
         "orderAmount1=40000 orderAmount2=40000 orderPrice=" +
             Fixed(ask + 1.1) + " orderPriceOco1=" + Fixed(ask + 3.0) +
             " orderType=12 productId=SPOT_USD/JPY triggerPrice=" + Fixed(ask + 1.0) +
             " triggerPriceOco2=" + Fixed(ask - 1.0)},
    };
    size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Form().ResetForm();
        Click(Form().SideButtons(CIFDOCOOrderDlg::kLegIf)[c.side]);
        Click(Form().IfConditionButtons()[c.condition]);
        Form().IfTriggerEdit()->SetWindowText(c.trigger);
        Form().IfLimitEdit()->SetWindowText(c.limit);
        Form().Oco1PriceEdit()->SetWindowText(c.oco1);
        Form().Oco2PriceEdit()->SetWindowText(c.oco2);
        Form().QuantityEdit()->SetWindowText("4");
        Click(Form().ExpiryButtons(0)[c.ifExpiry]);
        Click(Form().ExpiryButtons(1)[c.ocoExpiry]);
        Form().OnConfirmClicked();
        EXPECT_EQ(Form().LastCheckText(), "");
        const CLinkRegisterOrderInfo& r = form_->OrderRecord();
        EXPECT_EQ((std::vector<std::string>{r.orderType, r.triggerPrice, r.orderPrice,
                                            r.buySellType, r.buySellType2}),
                  c.record);
        // The If leg's quantity in all three legs; OCO1 a limit, OCO2 a trigger, one side.
        EXPECT_EQ(
            (std::vector<std::string>{r.compositeType, r.orderQty, r.orderQty2, r.orderQty3,
                                      r.orderType2, r.orderType3, r.buySellType3, r.isCloseOrder,
                                      r.legOption2, r.legOption3}),
            (std::vector<std::string>{"5", "4", "4", "4", "0", "1", c.record[4], "0", "1", "1"}));
        ASSERT_TRUE(WaitForRequests(kNewIfdOco, ++sent));
        // The broker records a request before it answers: read it once the answer is back.
        ASSERT_TRUE(kxtest::PumpUntil([&] { return frame_.dialogs.size() == sent; }, 10000));
        EXPECT_EQ(Fields(Body(broker_->Requests(kNewIfdOco).back())), c.wire)
            << broker_->Requests(kNewIfdOco).back();
        EXPECT_EQ(frame_.dialogs.back(), "2015");
    }
    const QJsonArray orders =
        QJsonDocument::fromJson(QByteArray::fromStdString(State())).object()["orders"].toArray();
    EXPECT_EQ(orders.size(), 9) << State();
    EXPECT_TRUE(Boxes().empty());
}

// The OCO legs share one side and the If leg trades the other, whichever leg is clicked.
TEST_F(IfdOcoOrderTest, SidesOfTheLegsFollowEachOther) {
    Open();
    struct Case {
        int32_t leg, side;
        std::vector<int32_t> sides;
    };
    const Case cases[] = {
        {CIFDOCOOrderDlg::kLegIf, 1, {1, 0, 0}},
        {CIFDOCOOrderDlg::kLegOco2, 1, {0, 1, 1}},
        {CIFDOCOOrderDlg::kLegOco1, 0, {1, 0, 0}},
        {CIFDOCOOrderDlg::kLegIf, 0, {0, 1, 1}},
    };
    for (const Case& c : cases) {
        Click(Form().SideButtons(c.leg)[c.side]);
        EXPECT_EQ(CheckedSides(), c.sides) << "leg " << c.leg << " side " << c.side;
    }
}

// A rate handed over with a sell: the legs' sides, the If limit condition and the rate in the
// three price edits.
TEST_F(IfdOcoOrderTest, HandedOverRateFillsTheLegs) {
    CLinkCurrencyInfo info;
    info.firstText = "USD/JPY";
    info.secondText = "1";
    info.thirdText = "150.125";
    DataLinkManager()->SetLinkDataItemPtr(0, "LINK_CURRENCY_INFO", &info, 1, 0);
    Open();
    EXPECT_EQ(CheckedSides(), (std::vector<int32_t>{1, 0, 0}));
    EXPECT_EQ(Form().IfConditionButtons()[0]->GetCheck(), 1);
    EXPECT_FALSE(Form().IfTriggerEdit()->isEnabled());
    for (CKXMaskedEdit* edit :
         {Form().IfLimitEdit(), Form().Oco1PriceEdit(), Form().Oco2PriceEdit()})
        EXPECT_EQ(edit->GetWindowText(), "150.125");
}

// The checks with their leg names and marks; only a confirmation "2014" answering 1 sends.
TEST_F(IfdOcoOrderTest, ChecksAndConfirmation) {
    LoginInfoManager()->SetOrderConfirmNotUse(false);
    Open();
    const double ask = std::atof(form_->Ask().c_str());
    Form().ResetForm();
    Click(Form().SideButtons(CIFDOCOOrderDlg::kLegIf)[0]);
    Click(Form().IfConditionButtons()[0]);
    Form().IfLimitEdit()->SetWindowText(Fixed(ask - 1.0));
    Form().Oco1PriceEdit()->SetWindowText(Fixed(ask + 1.0));
    Form().QuantityEdit()->SetWindowText("1");
    Click(Form().ExpiryButtons(0)[0]);
    Click(Form().ExpiryButtons(1)[3]);
    Form().TimeEdit(1)->SetWindowText("2561");
    Form().OnConfirmClicked();
    // An empty OCO2 price is a trigger price fault even for an If limit order; the OCO expiry
    // is named after the Done orders.
    EXPECT_EQ(Form().LastCheckText(),
              MasterManager()->GetErrorMessage("7001", "OCO2注文のトリガ価格") + "\n" +
                  MasterManager()->GetErrorMessage("7018", "Done注文の有効期限") + "\n");
    const OrderLabelGrid& labels = *Form().LabelGrid();
    EXPECT_EQ(labels.Text(CIFDOCOOrderDlg::kRowTrigger, 0), "トリガ価格*");
    EXPECT_EQ(labels.Text(CIFDOCOOrderDlg::kRowExpiry, 0), "有効期限*");
    EXPECT_EQ(labels.Text(CIFDOCOOrderDlg::kRowPrice, 0), "価格");
    EXPECT_TRUE(frame_.dialogs.empty());

    Form().Oco2PriceEdit()->SetWindowText(Fixed(ask - 2.0));
    Form().TimeEdit(1)->SetWindowText("1530");
    Form().DatePicker(1)->setDate(Form().DatePicker(1)->date().addDays(3));
    Form().OnConfirmClicked();
    EXPECT_EQ(Form().LastCheckText(), "");
    ASSERT_EQ(frame_.dialogs, std::vector<std::string>{"2014"});
    const CLinkRegisterOrderInfo& r = form_->OrderRecord();
    const std::string date = GetDateCode(*Form().DatePicker(1));
    EXPECT_EQ((std::vector<std::string>{r.expirationType2, r.expirationYmd2, r.expirationHm2,
                                        r.expirationType3, r.expirationYmd3, r.expirationHm3}),
              (std::vector<std::string>{"3", date, "1530", "3", date, "1530"}));
    Form().OnCloseDialog("2010", 1);  // another form's confirmation
    Form().OnCloseDialog("2014", 3003);
    Form().OnCloseDialog("2014", 1);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return frame_.dialogs.size() == 2; }, 10000));
    EXPECT_EQ(frame_.dialogs.back(), "2015");
    EXPECT_EQ(Count(kNewIfdOco), 1u);
    const QJsonObject body = Body(broker_->Requests(kNewIfdOco).back());
    EXPECT_EQ(body["expirationYmd2"].toString().toStdString(), date);
    EXPECT_EQ(body["expirationHm2"].toString().toStdString(), "1530");
}

// The preset expiry is a code of the expiry code group, read the same in every order form: "0"
// is 当日, "1" 今週末, for the If leg and the OCO legs alike.
TEST_F(IfdOcoOrderTest, PresetExpiryByTheCodeGroup) {
    Open();
    struct Case {
        const char* preset;
        int32_t index;
    };
    for (const Case c : {Case{"0", 0}, Case{"1", 1}, Case{"3", 3}, Case{"", -1}, Case{"9", -1}}) {
        LoginInfoManager()->GetPreSetInfo()->PresetYukoKigenKBN = c.preset;
        Form().ResetForm();
        for (int32_t which = 0; which < 2; ++which) {
            for (int32_t i = 0; i < 4; ++i) {
                EXPECT_EQ(Form().ExpiryButtons(which)[i]->GetCheck(), i == c.index ? 1 : 0)
                    << "preset '" << c.preset << "' expiry " << which << " button " << i;
            }
        }
    }
    LoginInfoManager()->GetPreSetInfo()->PresetYukoKigenKBN.clear();
}

}  // namespace
}  // namespace ordertest
