// One-click orders of the quick-order rate panel against the simulated broker: new and closing
// market orders, refused inputs, split orders answered part by part, the notice wait, the
// real-time service stopped, the chart button, and the board-hosted panel's hand-over to the
// order screen.

#include <chrono>
#include <map>

#include "KXCommonLib/frames/CKXMDIChildWnd.h"
#include "RatePanelFixture.h"
#include "kxtest/BridgeTimeout.h"
#include "platform/ui/MdiClient.h"
#include "platform/ui/MdiGeometry.h"
#include "varenda-tradeagent/CommonGwVodavoZever.h"

namespace {

using namespace ratepaneltest;

constexpr const char* kNewSingle = "order/neworder/NewOrderSingle";
constexpr const char* kCloseSingle = "order/close/CloseOrderSingle";

// The buttons come back when the execution's notice, as the push channel delivers it, has
// reloaded the positions (they once stayed grey for the whole notice wait after every order).
TEST_F(RatePanelTest, OneClickNewAndClosingOrdersAtMarket) {
    Scr2006Form& panel = Open("USD/JPY");
    host_.show();
    EXPECT_EQ((std::vector<std::string>{"USD/JPY"}), panel.Subscriptions());
    // The spread of the broker's fixed two-tick quote.
    EXPECT_EQ("2", panel.RateButton(Scr2006Form::IDC_SPREAD)->GetSpread());
    const CPositionForm& positions = *panel.GetPositionForm();

    Click(Control(&panel, Scr2006Form::IDC_NEW_ORDER));
    EXPECT_EQ(0, panel.GetOrderKind());
    panel.SetQuantityText("2");
    Click(panel.RateButton(Scr2006Form::IDC_ASK));
    EXPECT_FALSE(panel.IsOrderButtonsEnabled());  // disabled while the order is out
    ASSERT_TRUE(WaitRequests(kNewSingle, 1));
    const std::string sent = Requests(kNewSingle).back();
    EXPECT_EQ("3", kxtest::JsonText(sent, "buySellType"));
    EXPECT_EQ("2", kxtest::JsonText(sent, "orderType"));
    EXPECT_EQ("20000", kxtest::JsonText(sent, "orderAmount"));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !dialogs_.empty(); }, 10000));
    EXPECT_EQ("2017", dialogs_.back());  // the receipt
    // Well within the 30-second notice wait.
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] { return panel.IsOrderButtonsEnabled() && positions.CellText(2, 3) == "2"; }, 10000));

    // Closing more than is open is refused with 4053 and sends nothing.
    Click(Control(&panel, Scr2006Form::IDC_CLOSE_ORDER));
    EXPECT_EQ(1, panel.GetOrderKind());
    panel.SetQuantityText("5");
    Click(panel.RateButton(Scr2006Form::IDC_BID_AMOUNT));
    ASSERT_EQ(1u, boxes_.shown().size());
    EXPECT_EQ(MasterManager()->GetErrorMessage("4053") + "\n", boxes_.shown()[0].request.text);
    EXPECT_TRUE(panel.IsOrderButtonsEnabled());

    // One lot closes one lot of the buy position, and the buttons come back with the rest.
    panel.SetQuantityText("1");
    Click(panel.RateButton(Scr2006Form::IDC_BID));
    ASSERT_TRUE(WaitRequests(kCloseSingle, 1));
    const std::string close = Requests(kCloseSingle).back();
    EXPECT_EQ("1", kxtest::JsonText(close, "buySellType"));
    EXPECT_EQ("10000", kxtest::JsonText(close, "orderAmount"));
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] { return panel.IsOrderButtonsEnabled() && positions.CellText(2, 3) == "1"; }, 10000));
    EXPECT_EQ(1u, boxes_.shown().size());
}

// An order the server takes and then rejects gives the buttons back at its rejection notice; a
// rejection of another pair does not.
TEST_F(RatePanelTest, ARejectionNoticeOfThePairGivesTheButtonsBack) {
    Admin("script", R"({"replies": {"order/neworder/NewOrderSingle": [
        {"body": {"cOrderId": "R1"}}]}})");
    Scr2006Form& panel = Open("USD/JPY");
    host_.show();
    panel.SetOrderKind(0);
    panel.SetQuantityText("1");
    Click(panel.RateButton(Scr2006Form::IDC_ASK));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !dialogs_.empty(); }, 10000));
    const auto rejected = [](const std::string& product) {
        return R"({"orderId": "R1", "productId": ")" + product +
               R"(", "buySellType": "3", "compositeType": "0", "orderType": "2",)"
               R"( "isCloseOrder": "false"})";
    };
    Notify("order", "CREATE_ORDER_REJECTED", rejected("SPOT_EUR/JPY"));
    Settle(1000);
    EXPECT_FALSE(panel.IsOrderButtonsEnabled());
    Notify("order", "CREATE_ORDER_REJECTED", rejected("SPOT_USD/JPY"));
    EXPECT_TRUE(kxtest::PumpUntil([&] { return panel.IsOrderButtonsEnabled(); }, 10000));
}

TEST_F(RatePanelTest, InputChecksAreShownTogetherAndNothingIsSent) {
    Scr2006Form& panel = Open("USD/JPY");
    panel.SetQuantityText("");
    panel.OnClickAsk();  // no new/close choice, no quantity
    ASSERT_EQ(1u, boxes_.shown().size());
    const std::string& text = boxes_.shown()[0].request.text;
    EXPECT_NE(std::string::npos, text.find(MasterManager()->GetErrorMessage("7001", "新規決済")));
    EXPECT_NE(std::string::npos, text.find(MasterManager()->GetErrorMessage("7001", "数量")));
    EXPECT_TRUE(panel.IsKindMarkShown());
    panel.SetOrderKind(0);
    panel.SetQuantityText("0");
    panel.OnClickAsk();
    ASSERT_EQ(2u, boxes_.shown().size());
    EXPECT_NE(std::string::npos,
              boxes_.shown()[1].request.text.find(
                  MasterManager()->GetErrorMessage("7007", "数量", "1", "99999")));
    Settle();
    EXPECT_TRUE(Requests(kNewSingle).empty());
    EXPECT_TRUE(panel.IsOrderButtonsEnabled());
}

TEST_F(RatePanelTest, SplitOrderPartsAreAnsweredByIndexAndTheReceiptFollowsTheLast) {
    LoginInfoManager()->SetMassOrderUse(true, 300);
    // Equal parts, the second refused: only the index tells the answers apart.
    Admin("script", R"({"replies": {"order/neworder/NewOrderSingle": [
        {"body": {"cOrderId": "A1"}},
        {"status": "NG", "errors": [{"errorLevelType": "2", "errorCode": "OR-0001099",
                                     "errorMessage": "refused"}]},
        {"body": {"cOrderId": "A3"}}]}})");
    Scr2006Form& panel = Open("USD/JPY");
    panel.SetOrderKind(0);
    panel.SetQuantityText("250");
    panel.OnClickBid();
    ASSERT_TRUE(WaitRequests(kNewSingle, 3));
    std::vector<std::string> amounts;
    for (const std::string& line : Requests(kNewSingle))
        amounts.push_back(kxtest::JsonText(line, "orderAmount"));
    EXPECT_EQ((std::vector<std::string>{"1000000", "1000000", "500000"}), amounts);
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] { return std::count(dialogs_.begin(), dialogs_.end(), "2035") == 1; }, 10000));
    // The receipt reads the parts and its mode while it opens (the host here opens nothing, as
    // when it fails to open): nothing of the panel is left under the keys for a later reader.
    void* leftParts = nullptr;
    panel.GetLinkDataItemPtr("LINK_MASS_ORDER_INFO", leftParts);
    EXPECT_EQ(nullptr, leftParts);
    std::string leftMode = "unread";
    panel.GetLinkDataItem("ORDER_CONFIRM_ACCEPT", leftMode);
    EXPECT_EQ("", leftMode);
    const auto& parts = panel.SplitBook().Parts();
    ASSERT_EQ(3u, parts.size());
    EXPECT_EQ("成功", parts[0]->spareText3);
    EXPECT_EQ("A1", parts[0]->cOrderId);
    EXPECT_EQ("失敗", parts[1]->spareText3);
    EXPECT_EQ("成功", parts[2]->spareText3);
    EXPECT_EQ("A3", parts[2]->cOrderId);
    EXPECT_EQ(50, parts[2]->orderAmountValue);
    EXPECT_TRUE(panel.IsOrderButtonsEnabled());  // the refusal brought them back
    EXPECT_EQ(1u, boxes_.shown().size());
}

TEST_F(RatePanelTest, ButtonsComeBackWhenTheAwaitedNoticeNeverComes) {
    Scr2006Form::SetOrderNoticeWaitMs(400);
    Admin("script", R"({"replies": {"order/neworder/NewOrderSingle": [
        {"body": {"cOrderId": "B1"}}]}})");
    Scr2006Form& panel = Open("USD/JPY");
    panel.SetOrderKind(0);
    panel.SetQuantityText("1");
    panel.OnClickAsk();
    ASSERT_TRUE(WaitRequests(kNewSingle, 1));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !dialogs_.empty(); }, 10000));
    // The scripted acceptance is followed by no execution notice.
    EXPECT_TRUE(kxtest::PumpUntil([&] { return panel.IsOrderButtonsEnabled(); }, 10000));
}

TEST_F(RatePanelTest, StoppedRealTimeServiceShowsNoPriceAndCannotOrder) {
    Scr2006Form& panel = Open("USD/JPY");
    panel.SetOrderKind(0);
    panel.SetQuantityText("1");
    panel.onRealTimeServiceStopped(nullptr, nullptr);
    EXPECT_EQ("", panel.RateButton(Scr2006Form::IDC_BID)->GetBidAsk());
    EXPECT_EQ("", panel.RateButton(Scr2006Form::IDC_ASK_AMOUNT)->GetBidAsk());
    EXPECT_EQ("-", panel.RateButton(Scr2006Form::IDC_SPREAD)->GetSpread());
    // A price notice while stopped is not shown either.
    PriceFeed().Publish(kxtest::NoticeMessage(
        "price", {{"symbolCode", "USD/JPY"}, {"bidPrice", "151.000"}, {"askPrice", "151.002"}}));
    EXPECT_EQ("", panel.RateButton(Scr2006Form::IDC_BID)->GetBidAsk());
    panel.OnClickAsk();
    Settle();
    EXPECT_TRUE(Requests(kNewSingle).empty());
    panel.onRealTimeServiceStarted(nullptr, true);
    EXPECT_EQ(panel.GetBid(), panel.RateButton(Scr2006Form::IDC_BID)->GetBidAsk());
}

TEST_F(RatePanelTest, PriceNoticesMoveTheButtonsAndTheHighAndLow) {
    Scr2006Form& panel = Open("USD/JPY");
    QuickRateButton* bid = panel.RateButton(Scr2006Form::IDC_BID);
    const std::string before = panel.GetBid();
    PriceFeed().Publish(kxtest::NoticeMessage("price", {{"symbolCode", "USD/JPY"},
                                                        {"bidPrice", "199.5"},
                                                        {"askPrice", "199.503"},
                                                        {"bidAmount", "5000000.00"},
                                                        {"askAmount", "6000000.00"}}));
    EXPECT_EQ("199.500", bid->GetBidAsk());
    EXPECT_EQ(1, bid->direction());
    EXPECT_EQ("5,000,000", panel.RateButton(Scr2006Form::IDC_BID_AMOUNT)->GetSize());
    EXPECT_EQ("3", panel.RateButton(Scr2006Form::IDC_SPREAD)->GetSpread());
    // Another pair's notice leaves the panel alone.
    PriceFeed().Publish(
        kxtest::NoticeMessage("price", {{"symbolCode", "EUR/JPY"}, {"bidPrice", "1.000"}}));
    EXPECT_EQ("199.500", bid->GetBidAsk());
    PriceFeed().Publish(kxtest::NoticeMessage(
        "tradeprice", {{"symbolCode", "USD/JPY"}, {"highPrice", "1200.5"}, {"lowPrice", "148"}}));
    EXPECT_EQ("高値 : 1,200.500", panel.GetHighText());
    EXPECT_EQ("148.000 : 安値", panel.GetLowText());
    // Session status 12 blanks the prices.
    panel.TradingSessionStatus("12");
    EXPECT_EQ("", bid->GetBidAsk());
    EXPECT_EQ("-", panel.RateButton(Scr2006Form::IDC_SPREAD)->GetSpread());
    EXPECT_EQ("高値 : ", panel.GetHighText());
    EXPECT_NE("", before);
}

TEST_F(RatePanelTest, APairNotQuotedInYenAlsoFollowsItsYenPair) {
    Place("EUR/USD", "3", 1);
    Scr2006Form& panel = Open("EUR/USD");
    EXPECT_EQ("USD/JPY", panel.ConversionPair());
    EXPECT_EQ((std::vector<std::string>{"EUR/USD", "USD/JPY"}), panel.Subscriptions());
    const std::vector<std::string> requests = Requests("price/GetLatestPrice");
    ASSERT_FALSE(requests.empty());
    EXPECT_NE(std::string::npos, requests.back().find("SPOT_USD/JPY"));
    panel.OnDestroy();
    EXPECT_TRUE(panel.Subscriptions().empty());
}

// The chart opens beside the panel's frame: by the main window's MDI client inside it, on the
// screen and outside the main window too while the frame floats outside.
TEST_F(RatePanelTest, TheChartOpensBesideTheFrameAndOutsideWithAFloatingFrame) {
    QWidget main;
    main.resize(900, 700);
    auto* client = new platform::ui::MdiClient(&main);
    client->setGeometry(0, 0, 900, 700);
    main.show();
    auto* frame = new CKXMDIChildWnd(client);
    frame->Create("USD/JPY", 0x40CF0000, platform::ui::Rect{120, 80, 420, 480});
    frame->SetDesktopButton(true);
    frame->show();
    // The panel goes before its frame does.
    const struct PanelFirst {
        std::unique_ptr<Scr2006Form>& panel;
        ~PanelFirst() { panel.reset(); }
    } panelFirst{panel_};
    Scr2006Form& panel = Open("USD/JPY", true, frame);
    const auto linkText = [&](const std::string& key) {
        std::string value;
        panel.GetLinkDataItem(key, value);
        return value;
    };
    // The items the chart and its frame read while the chart opens; none is left afterwards
    // for a later screen (a chart that did not open left its place, flag and pair behind).
    std::map<std::string, std::string> handed;
    onOpenScreen_ = [&] {
        for (const char* key : {"SCREEN_POS", "OUTBOUND_FLAG", "LINK_CURRENCY"})
            handed[key] = linkText(key);
    };
    const auto clickChart = [&] {
        screens_.clear();
        handed.clear();
        Click(Control(&panel, Scr2006Form::IDC_CHART));
        ASSERT_EQ(1u, screens_.size());
        EXPECT_EQ(std::make_pair(kOpenScreenMessage, std::string("3002")), screens_[0]);
        EXPECT_EQ("USD/JPY", handed["LINK_CURRENCY"]);
        for (const char* key : {"SCREEN_POS", "OUTBOUND_FLAG", "LINK_CURRENCY"})
            EXPECT_EQ("", linkText(key)) << key << " left after the open";
    };
    const auto rightTop = [](const platform::ui::Rect& r) {
        return std::to_string(r.right) + "," + std::to_string(r.top);
    };

    ASSERT_NO_FATAL_FAILURE(clickChart());
    EXPECT_EQ(rightTop(platform::ui::WindowRectInParent(frame)), handed["SCREEN_POS"]);
    EXPECT_EQ("", handed["OUTBOUND_FLAG"]);

    frame->sendSysCommand(platform::ui::syscmd::kDesktopMode);
    ASSERT_TRUE(frame->isFloating());
    ASSERT_NO_FATAL_FAILURE(clickChart());
    EXPECT_EQ(rightTop(platform::ui::WindowRectOnScreen(frame)), handed["SCREEN_POS"]);
    EXPECT_EQ("1", handed["OUTBOUND_FLAG"]);

    frame->sendSysCommand(platform::ui::syscmd::kDesktopMode);
    ASSERT_FALSE(frame->isFloating());
    ASSERT_NO_FATAL_FAILURE(clickChart());
    EXPECT_EQ(rightTop(platform::ui::WindowRectInParent(frame)), handed["SCREEN_POS"]);
    EXPECT_EQ("", handed["OUTBOUND_FLAG"]);
    onOpenScreen_ = nullptr;
}

TEST_F(RatePanelTest, ABoardHostedPanelLendsItsRecordToTheOrderScreenWhileItOpens) {
    LoginInfoManager()->SetRateDblClickOrderScreen(true, 2001);
    panel_ = std::make_unique<Scr2006Form>();
    ASSERT_TRUE(panel_->CreateForm(&host_));
    panel_->SetBoardHosted(1);
    panel_->OnInitialUpdate();
    EXPECT_EQ(nullptr, panel_->GetPositionForm());
    EXPECT_EQ(Scr2006Form::kHostedDesignHeight, panel_->GetPanelDesignRect().height());
    SelCodeCombo(panel_->GetCodeCombo(), "USD/JPY");
    panel_->OnSelchangeCodeCombo("USD/JPY");
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !panel_->GetBid().empty(); }, 10000));
    // What the order screen reads while it opens.
    CLinkCurrencyInfo handed;
    bool read = false;
    onOpenScreen_ = [&] {
        void* pointer = nullptr;
        if (DataLinkManager()->GetLinkDataItemPtr("LINK_CURRENCY_INFO", pointer) && pointer) {
            handed = *static_cast<const CLinkCurrencyInfo*>(pointer);
            read = true;
        }
    };
    panel_->OnClickBid();
    onOpenScreen_ = nullptr;
    ASSERT_EQ(1u, screens_.size());
    EXPECT_EQ("2001", screens_[0].second);
    ASSERT_TRUE(read);
    EXPECT_EQ("USD/JPY", handed.firstText);
    EXPECT_EQ("1", handed.secondText);
    EXPECT_EQ(panel_->GetBid(), handed.thirdText);
    // Once the screen has opened the store holds nothing of the panel's (and owns nothing).
    void* left = &handed;
    EXPECT_TRUE(DataLinkManager()->GetLinkDataItemPtr("LINK_CURRENCY_INFO", left));
    EXPECT_EQ(nullptr, left);
    EXPECT_TRUE(panel_->IsOrderButtonsEnabled());  // a hosted panel never disables them
    // The board gives the panel another pair: the old one is no longer subscribed.
    panel_->ClearCurrencyPair();
    panel_->SetSkipPriceRequest(1);
    panel_->OnSelchangeCodeCombo("EUR/JPY");
    EXPECT_EQ((std::vector<std::string>{"EUR/JPY"}), panel_->Subscriptions());
}

}  // namespace

namespace {

using namespace ratepaneltest;

TEST_F(RatePanelTest, ReceiptResultsBringTheListScreensAndSavedStateIsKept) {
    Scr2006Form& panel = Open("USD/JPY", false);
    EXPECT_FALSE(panel.IsShowPosition());  // saved "POS" = 0 keeps the positions closed
    panel.OnCloseDialog("2017", 3004);
    panel.OnCloseDialog("2035", 3006);
    panel.OnCloseDialog("2017", 1);     // no list screen
    panel.OnCloseDialog("2030", 3004);  // not the panel's receipt
    panel.GetPositionForm()->OnCloseDialog("2031", 3006);
    ASSERT_EQ(3u, screens_.size());
    EXPECT_EQ(std::make_pair(kActiveScreenMessage, std::string("3004")), screens_[0]);
    EXPECT_EQ(std::make_pair(kActiveScreenMessage, std::string("3006")), screens_[1]);
    EXPECT_EQ(std::make_pair(kActiveScreenMessage, std::string("3006")), screens_[2]);

    const std::string ini = app_.file("saved.ini");
    panel.TogglePositionPanel();
    panel.SaveScreenData(ini, "DATA");
    const platform::IniFile saved(ini);
    EXPECT_EQ("USD/JPY", saved.GetString("DATA", "CURRENCY", ""));
    EXPECT_EQ("1", saved.GetString("DATA", "POS", ""));
    EXPECT_EQ("2", saved.GetString("DATA", "FontIdx", ""));
}

TEST_F(RatePanelTest, ARedirectWithoutALocationIsAnOrdinaryFailure) {
    Scr2006Form& panel = Open("USD/JPY");
    panel.EnableOrderButtons(false);
    const kxl::ErrorInfo redirect = kxl::ErrorInfo::make(0, kxl::ErrorInfo::ErrorDomain_UrlLoading,
                                                         302, "302 without a location");
    panel.onError(kxtest::RequestMessage("order/neworder/NewOrderSingle"), redirect, nullptr);
    EXPECT_TRUE(panel.IsOrderButtonsEnabled());
    ASSERT_EQ(1u, boxes_.shown().size()) << boxes_.shown().front().request.text;
    EXPECT_EQ(
        MasterManager()->GetErrorMessage("99993") + "\n注文一覧または建玉一覧をご確認ください。",
        boxes_.shown()[0].request.text);
}

}  // namespace

namespace {

using namespace ratepaneltest;

// A part the gateway takes but answers too late for the agent: unknown ("不明"), never failed,
// and nothing tells the user it was refused (that invited a second order of the same lots).
TEST_F(RatePanelTest, APartWithoutAnAnswerIsUnknownAndItsLateAnswerChangesNothing) {
    LoginInfoManager()->SetMassOrderUse(true, 300);
    Admin("script", R"({"replies": {"order/neworder/NewOrderSingle": [
        {"simulate": true}, {"simulate": true, "delay_ms": 4000}, {"simulate": true}]}})");
    // Three parts of 100 lots of a pair the test account has the margin for.
    Scr2006Form& panel = Open("TRY/JPY");
    host_.show();
    // The agent gives up on a request after 60 units: 2.4 seconds at 40 ms a unit.
    ASSERT_TRUE(kxtest::SetBridgeTimeoutUnit(std::chrono::milliseconds(40)));
    panel.SetOrderKind(0);
    panel.SetQuantityText("300");
    Click(panel.RateButton(Scr2006Form::IDC_ASK));
    ASSERT_EQ(3u, panel.SplitBook().Parts().size());
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] { return std::count(dialogs_.begin(), dialogs_.end(), "2035") == 1; }, 15000));
    const auto results = [&] {
        std::vector<std::string> texts;
        for (const CLinkOrderInfo* part : panel.SplitBook().Parts())
            texts.push_back(part->spareText3 + "/" + part->spareText4);
        return texts;
    };
    EXPECT_EQ((std::vector<std::string>{"成功/成功", "不明/不明", "成功/成功"}), results());
    ASSERT_EQ(1u, boxes_.shown().size()) << boxes_.shown().front().request.text;
    EXPECT_EQ(
        MasterManager()->GetErrorMessage("99993") + "\n注文一覧または建玉一覧をご確認ください。",
        boxes_.shown()[0].request.text);
    EXPECT_TRUE(OrderMessages().empty()) << OrderMessages().front();
    // The broker took all three parts; the slow answer comes and changes nothing.
    const std::string state = Admin("state", R"({"loginId": "tr01"})");
    std::size_t orders = 0;
    for (std::size_t at = state.find("\"orderId\""); at != std::string::npos;
         at = state.find("\"orderId\"", at + 1))
        ++orders;
    EXPECT_EQ(3u, orders) << state;
    Settle(2500);
    EXPECT_EQ((std::vector<std::string>{"成功/成功", "不明/不明", "成功/成功"}), results());
    EXPECT_EQ(0, std::count(dialogs_.begin(), dialogs_.end(), "2017"));
    EXPECT_EQ(1, std::count(dialogs_.begin(), dialogs_.end(), "2035"));
    EXPECT_TRUE(OrderMessages().empty());
}

}  // namespace

namespace {

using namespace ratepaneltest;

TEST_F(RatePanelTest, AFontChangeScalesThePanelAndKeepsThePositionsBelow) {
    Scr2006Form& panel = Open("USD/JPY");
    ASSERT_TRUE(panel.IsShowPosition());
    const QSize before = panel.size();
    panel.ChangeFont(0, true);  // the largest entry
    EXPECT_EQ(0, panel.GetFontEntry());
    EXPECT_TRUE(panel.IsShowPosition());
    EXPECT_GT(panel.width(), before.width());
    EXPECT_GT(panel.height(), before.height());
    const CPositionForm* positions = panel.GetPositionForm();
    EXPECT_TRUE(positions->isVisible() || !panel.isVisible());
    EXPECT_GE(positions->y(), panel.RateButton(Scr2006Form::IDC_BID)->geometry().bottom());
    // The price buttons still hang under their labels.
    const QRect label = panel.RateButton(Scr2006Form::IDC_ASK_AMOUNT)->geometry();
    const QRect price = panel.RateButton(Scr2006Form::IDC_ASK)->geometry();
    EXPECT_EQ(label.bottom() + 1, price.top());
    EXPECT_EQ(label.right(), price.right());
}

}  // namespace
