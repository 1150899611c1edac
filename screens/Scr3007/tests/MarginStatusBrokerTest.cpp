// The margin status screen against the simulated broker: what it asks for and shows, when its
// refresh button comes back, the figures price notices move (against the Python reference
// margin_reference.py), the refreshes of the user-info kinds and the session status, and the
// pair handed to the order screen.

#include <QJsonArray>
#include <sstream>

#include "KXBizManager/format/RateFormat.h"
#include "KXBizManager/kit/PriceFeed.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/margin/MarginStatusFigures.h"
#include "KXCommonLib/bridge/CAPIRequestDataInfo.h"
#include "KXCommonLib/link/CDataLinkManager.h"
#include "KXCommonLib/screens/KXScreenMessages.h"
#include "MarginStatusFixture.h"
#include "kxtest/PythonRunner.h"
#include "platform/ui/WindowOps.h"

namespace marginstatustest {
namespace {

TEST_F(MarginStatusTest, WithoutPositionsTheTablesComeFromTheMarginReplyAndNoPriceIsAsked) {
    Scr3007Form& form = OpenScreen();
    EXPECT_EQ(1u, Count("reference/GetAccountMargin") - 1);  // one more than at start-up
    EXPECT_EQ(1u, Count("account/GetLosscutAlertBaseList"));
    EXPECT_EQ(0u, Count("price/GetLatestPrice"));
    EXPECT_EQ(0u, Count("reference/GetOpenContractList") - 1);
    EXPECT_TRUE(form.RefreshButton()->isEnabled());
    EXPECT_EQ("-", Margin(0));  // no required margin
    EXPECT_EQ("3000000", Margin(1));
    EXPECT_EQ("3000000", Margin(2));
    EXPECT_EQ("100.00%", Requirement(0));
    EXPECT_EQ("0", Requirement(2));
    EXPECT_EQ("0(0)", Requirement(7));
    // The gateway lists the products with positions or orders: none here.
    EXPECT_EQ(0, form.ProductGrid()->GetDataCount(1));
    EXPECT_NE(std::string::npos, form.TimeLabel()->GetWindowText().find("現在"));
    EXPECT_TRUE(form.SubscribedPairs().empty());
}

TEST_F(MarginStatusTest, RatioIsTruncatedAndADashWithoutRequiredMargin) {
    ASSERT_NO_FATAL_FAILURE(Script(R"({"replies": {"reference/GetAccountMargin": [
        {"body": {"effectiveMargin": "1234567", "receivedMargin": "1234567",
                  "positionRequiredMargin": "1000000", "withdrawalLimit": "0",
                  "fxEAccountMarginProductList": []}},
        {"body": {"effectiveMargin": "1234567", "receivedMargin": "1234567",
                  "positionRequiredMargin": "0", "fxEAccountMarginProductList": []}}]}})"));
    OpenScreen();
    EXPECT_EQ("123.45%", Margin(0));
    form_->Refresh();
    EXPECT_TRUE(Finished());
    EXPECT_EQ("-", Margin(0));
}

TEST_F(MarginStatusTest, TheSelectedLossCutRecordGivesTheRateAndTheAmount) {
    ASSERT_NO_FATAL_FAILURE(Place("USD/JPY", "3", 2));
    ASSERT_NO_FATAL_FAILURE(Script(R"({"replies": {"account/GetLosscutAlertBaseList": [
        {"body": {"marginCutBaseList": [
            {"marginCutBaseId": "A", "marginCutSelected": "0", "marginCutRate": "0.2",
             "marginCutLine": "1"},
            {"marginCutBaseId": "B", "marginCutSelected": "1", "marginCutRate": "0.5",
             "marginCutLine": "123456.9"},
            {"marginCutBaseId": "C", "marginCutSelected": "1", "marginCutRate": "0.7",
             "marginCutLine": "2"}]}}]}})"));
    OpenScreen();
    EXPECT_EQ("50.00%", Requirement(0));
    EXPECT_EQ("123456", Requirement(1));
}

// An account without required margin has a loss-cut amount of 0, which the gateway's line says
// as "0": the screen shows "-" for it, as it does while no loss-cut setting is known and as the
// toolbar shows both (it once showed "0" where the toolbar showed "-").
TEST_F(MarginStatusTest, ALossCutAmountOfNothingOrNotKnownShowsADash) {
    ASSERT_NO_FATAL_FAILURE(Script(R"({"replies": {"account/GetLosscutAlertBaseList": [
        {"body": {"marginCutBaseList": [
            {"marginCutBaseId": "B", "marginCutSelected": "0", "marginCutRate": "0.5",
             "marginCutLine": "0"}]}},
        {"simulate": true}]}})"));
    OpenScreen();
    EXPECT_EQ("", Requirement(0));
    EXPECT_EQ("-", Requirement(1));
    CKXGrid& table = *form_->RequirementGrid();
    // Table row 2 is grid row 3 (the grid's header row is hidden).
    EXPECT_EQ("-", table.composeStyle(table.core(), 3, 2).valueOr());
    form_->Refresh();
    EXPECT_TRUE(Finished());
    ASSERT_EQ(2u, Count("account/GetLosscutAlertBaseList"));
    EXPECT_EQ("100.00%", Requirement(0));
    EXPECT_EQ("-", Requirement(1));
    EXPECT_EQ("-", table.composeStyle(table.core(), 3, 2).valueOr());
}

// The toolbar's refresh asks for the positions with itself as the handler; its margin reply's
// link event comes while they are read again, when the manager's lists are not complete, and is
// passed over. When the positions arrive the screen takes them and the manager's new figures as
// well, so it shows what the toolbar shows (it kept its old figures and positions).
TEST_F(MarginStatusTest, PositionsAnotherScreenAskedForAreTakenToo) {
    struct Toolbar : kxl::AsyncReplyHandler {
        void onReply(const kxtest::MessagePtr&, const kxtest::MessagePtr&, void*) override {}
        void onTimeout(const kxtest::MessagePtr&, void*) override {}
        void onCanceled(const kxtest::MessagePtr&, void*) override {}
        void onError(const kxtest::MessagePtr&, const kxl::ErrorInfo&, void*) override {}
    } toolbar;
    ASSERT_NO_FATAL_FAILURE(Place("USD/JPY", "3", 1));
    Scr3007Form& form = OpenScreen();
    EXPECT_EQ((std::set<std::string>{"USD/JPY"}), form.SubscribedPairs());
    // A position the screen has not heard of: ordered at the broker, its notices held back.
    const tagMASTER_INFO* master = MasterManager()->GetCurrencyInfo("EUR/JPY");
    ASSERT_NE(nullptr, master);
    kxl::ErrorInfo error;
    const kxtest::MessagePtr reply = CVodavoZeverWnd::VodavoZeverWnd()->request(
        kxtest::RequestMessage("order/neworder/NewOrderSingle",
                               {{"productId", master->productId},
                                {"buySellType", "3"},
                                {"orderType", "2"},
                                {"orderAmount", std::to_string(master->tradeUnitValue)}}),
        &error, false, false);
    ASSERT_TRUE(reply) << error.toString();
    ASSERT_TRUE(ReadReplyOutcome(reply).IsGood());
    PositionManager()->UserRequestPositionInfo(&toolbar);
    EXPECT_TRUE(kxtest::PumpUntil(
        [&] { return form.SubscribedPairs().count("EUR/JPY") == 1 && form.PricesReady(); }, 10000));
    EXPECT_EQ(2u, form.Positions().sums.size());
}

// Without positions the refresh ends with the margin reply; with positions "更新" stays off
// through the positions and the latest prices and comes back when the prices are applied.
TEST_F(MarginStatusTest, RefreshStaysOffUntilTheChainEnds) {
    ASSERT_NO_FATAL_FAILURE(Place("USD/JPY", "3", 1));
    Scr3007Form& form = OpenScreen();
    const size_t prices = Count("price/GetLatestPrice");
    EXPECT_EQ(1u, prices);
    // The opening's pacing periods end first: a latest-price request made while the last one's
    // period runs takes that request's reply when it is fresh enough, and is never sent, so
    // whether the refresh's request reached the broker hung on how fast the chain ran.
    Settle(static_cast<int>(kRequestPacingInterval.count()) + 100);
    ASSERT_NO_FATAL_FAILURE(
        Script(R"({"replies": {"price/GetLatestPrice": [{"simulate": true, "delay_ms": 700}]}})"));
    kxtest::MouseClick(form.RefreshButton(), form.RefreshButton()->rect().center());
    EXPECT_FALSE(form.RefreshButton()->isEnabled());
    ASSERT_TRUE(WaitForRequests("price/GetLatestPrice", prices + 1));
    EXPECT_FALSE(form.RefreshButton()->isEnabled());
    EXPECT_FALSE(form.PricesReady());
    EXPECT_TRUE(Finished());
    EXPECT_TRUE(form.PricesReady());
    EXPECT_EQ((std::set<std::string>{"USD/JPY"}), form.SubscribedPairs());
}

// Price notices as the push channel sends them, each followed through the screen's figures and
// compared with the reference's: yen-quoted and dollar-quoted summaries, rises and falls, and a
// fall deep enough to take the withdrawable amount to 0.
TEST_F(MarginStatusTest, LiveFiguresFollowTheNoticesAsTheReferenceSays) {
    // The orders' notices are held back (by the fixture): the position manager reloads nothing
    // by itself while the notices run, so every change of the figures is one a price notice made.
    SetPrice("USD/JPY", "150.000");
    SetPrice("EUR/USD", "1.08000");
    ASSERT_NO_FATAL_FAILURE(Place("USD/JPY", "3", 10));
    ASSERT_NO_FATAL_FAILURE(Place("EUR/USD", "1", 3));
    // A working buy far below the market binds margin, so a fall takes the withdrawable amount
    // to 0 long before the broker's loss cut.
    ASSERT_NO_FATAL_FAILURE(Place("USD/JPY", "3", 35, "140.500"));
    const struct {
        const char* pair;
        const char* bid;
    } initial[] = {{"USD/JPY", "150.250"}, {"EUR/USD", "1.07900"}};
    std::vector<std::pair<std::string, std::string>> initialMids;
    for (const auto& p : initial) {
        const std::string ask = SetPrice(p.pair, p.bid);
        initialMids.emplace_back(p.pair, CalcMidPrice(p.pair, p.bid, ask));
    }
    Scr3007Form& form = OpenScreen();
    ASSERT_TRUE(form.PricesReady());
    ASSERT_EQ((std::set<std::string>{"USD/JPY", "EUR/USD"}), form.SubscribedPairs());

    // The reference's input: the figures and summaries as the screen holds them now.
    QJsonObject status;
    const CShokokinJyokyoData& s = form.Status();
    const std::pair<const char*, const std::string*> figures[] = {
        {"effectiveMargin", &s.effectiveMargin},
        {"marginBuyingPower", &s.marginBuyingPower},
        {"unsettledPL", &s.unsettledPL},
        {"withdrawalLimit", &s.withdrawalLimit},
        {"receivedMargin", &s.receivedMargin},
        {"registeredCashOut", &s.registeredCashOut},
        {"unrealizedCommission", &s.unrealizedCommission},
        {"positionRequiredMargin", &s.positionRequiredMargin},
        {"orderingRequiredMargin", &s.orderingRequiredMargin},
        {"plUnrealizedCashflowValue", &s.plUnrealizedCashflowValue},
        {"unsettledSwap", &s.unsettledSwap}};
    for (const auto& [name, value] : figures)
        status[name] = QString::fromStdString(WholeAmountText(ReadWholeAmount(*value)));
    QJsonArray summaries;
    const tagMASTER_INFO* usdJpy = MasterManager()->GetCurrencyInfo("USD/JPY");
    for (const auto& sum : form.Positions().sums) {
        const tagMASTER_INFO* master = MasterManager()->GetCurrencyInfo(sum->currencyPair);
        QJsonArray positions;
        for (const std::vector<CPositionData*>* side : {&sum->buyPositions, &sum->sellPositions})
            for (const CPositionData* p : *side)
                positions.append(QJsonObject{{"side", QString::fromStdString(p->buySellType)},
                                             {"lots", p->noSettledAmount},
                                             {"price", QString::fromStdString(p->executionPrice)}});
        summaries.append(QJsonObject{{"pair", QString::fromStdString(sum->currencyPair)},
                                     {"quote", QString::fromStdString(sum->quoteCurrency)},
                                     {"decimals", master->priceDecimals},
                                     {"unit", master->tradeUnitValue},
                                     {"convDecimals", usdJpy->priceDecimals},
                                     {"positions", positions}});
    }
    QJsonArray initialPrices;
    for (const auto& [pair, mid] : initialMids)
        initialPrices.append(QJsonObject{{"pair", QString::fromStdString(pair)},
                                         {"mid", QString::fromStdString(mid)}});

    // The notices: each waits until the screen has taken it.
    const struct {
        const char* pair;
        const char* bid;
    } notices[] = {
        {"USD/JPY", "150.731"}, {"EUR/USD", "1.07712"}, {"USD/JPY", "149.102"},
        {"EUR/USD", "1.08555"}, {"USD/JPY", "141.500"}, {"USD/JPY", "151.000"},
        {"EUR/USD", "1.30000"}, {"USD/JPY", "150.500"},
    };
    QJsonArray noticeMids;
    std::ostringstream actual;
    const auto report = [&](int step) {
        for (const auto& sum : form.Positions().sums)
            actual << step << " " << sum->currencyPair << " " << Valuation(sum->currencyPair)
                   << "\n";
        for (const char* name :
             {"effectiveMargin", "marginBuyingPower", "unsettledPL", "withdrawalLimit"}) {
            for (const auto& [field, value] : figures)
                if (std::string(field) == name)
                    actual << step << " " << name << " " << *value << "\n";
        }
    };
    report(0);
    int step = 0;
    for (const auto& n : notices) {
        ++step;
        const std::string before = Valuation(n.pair);
        const std::string ask = SetPrice(n.pair, n.bid);
        noticeMids.append(QJsonObject{
            {"pair", n.pair}, {"mid", QString::fromStdString(CalcMidPrice(n.pair, n.bid, ask))}});
        ASSERT_TRUE(kxtest::PumpUntil([&] { return Valuation(n.pair) != before; }, 10000))
            << "notice " << step << " of " << n.pair << " not taken";
        report(step);
        // The tables show the moved figures.
        EXPECT_EQ(s.effectiveMargin, Margin(2));
        EXPECT_EQ(s.withdrawalLimit, Margin(5));
        EXPECT_EQ(MarginRatioText(s.effectiveMargin, s.positionRequiredMargin), Margin(0));
        EXPECT_GE(ReadWholeAmount(s.withdrawalLimit), 0);
    }
    // The deep fall took the withdrawable amount to 0 on the way.
    EXPECT_NE(std::string::npos, actual.str().find(" withdrawalLimit 0\n"));

    const QJsonObject input{{"status", status},
                            {"summaries", summaries},
                            {"initial", initialPrices},
                            {"notices", noticeMids}};
    const kxtest::PythonResult reference =
        kxtest::runPython({std::string(KX_SOURCE_DIR) + "/Scr3007/tests/margin_reference.py"},
                          QJsonDocument(input).toJson(QJsonDocument::Compact).toStdString());
    ASSERT_EQ(0, reference.exitCode) << reference.errors;
    EXPECT_EQ(reference.output, actual.str());

    // A trade-price notice changes nothing.
    const std::string effective = s.effectiveMargin;
    const std::string valuation = Valuation("USD/JPY");
    PriceFeed().Publish(kxtest::NoticeMessage(
        "tradeprice", {{"symbolCode", "USD/JPY"}, {"lastPrice", "99.000"}, {"volume", "10"}}));
    Settle();
    EXPECT_EQ(effective, s.effectiveMargin);
    EXPECT_EQ(valuation, Valuation("USD/JPY"));
}

// User-info kinds 5 and 6 ask again for the margin and the loss-cut settings; the session status
// "12" refreshes both (nothing sends that status yet, so the handler is called directly).
TEST_F(MarginStatusTest, UserInfoKindsAndTheSessionStatusRefresh) {
    Scr3007Form& form = OpenScreen();
    const size_t margins = Count("reference/GetAccountMargin");
    const size_t cuts = Count("account/GetLosscutAlertBaseList");
    form.OnChangeUserInfo(5);
    ASSERT_TRUE(WaitForRequests("reference/GetAccountMargin", margins + 1));
    form.OnChangeUserInfo(6);
    ASSERT_TRUE(WaitForRequests("account/GetLosscutAlertBaseList", cuts + 1));
    ASSERT_TRUE(Finished());
    form.OnChangeUserInfo(4);
    form.TradingSessionStatus("11");
    Settle();
    EXPECT_EQ(margins + 1, Count("reference/GetAccountMargin"));
    EXPECT_EQ(cuts + 1, Count("account/GetLosscutAlertBaseList"));
    form.TradingSessionStatus("12");
    EXPECT_FALSE(form.RefreshButton()->isEnabled());
    ASSERT_TRUE(WaitForRequests("reference/GetAccountMargin", margins + 2));
    ASSERT_TRUE(WaitForRequests("account/GetLosscutAlertBaseList", cuts + 2));
    EXPECT_TRUE(Finished());
}

// A double click on a pair opens the order screen with the pair under LINK_CURRENCY_INFO, and
// the record is withdrawn from the link store when the call returns (it lives on the screen's
// stack; once it was left behind for a later reader to find gone).
TEST_F(MarginStatusTest, PairDoubleClickHandsThePairOverThroughTheGuard) {
    LoginInfoManager()->SetCurrencyDblClickOrderScreen(true, 2001);
    ASSERT_NO_FATAL_FAILURE(Place("EUR/JPY", "3", 1));
    Scr3007Form& form = OpenScreen();
    const int32_t row = RowOf("EUR/JPY");
    ASSERT_GE(row, 0);
    CKXGrid& list = *form.ProductGrid();
    const std::optional<QPoint> at = list.CellScreenPoint(static_cast<uint32_t>(row), 1);
    ASSERT_TRUE(at.has_value());
    kxtest::MouseDoubleClick(&list, list.mapFromGlobal(*at) + QPoint(20, 0));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !opened_.empty(); }, 5000));
    EXPECT_EQ("2001", opened_[0].screenNo);
    EXPECT_EQ("LINK_CURRENCY_INFO", opened_[0].parameter);
    EXPECT_TRUE(opened_[0].currencyItem);
    EXPECT_EQ("EUR/JPY", opened_[0].pair);
    void* left = reinterpret_cast<void*>(1);
    DataLinkManager()->GetLinkDataItemPtr("LINK_CURRENCY_INFO", left);
    EXPECT_EQ(nullptr, left);

    // A main frame that only brings an open order screen forward never reads the item: the
    // record is withdrawn all the same, so nothing is left pointing into the finished call.
    size_t forwarded = 0;
    platform::MessageWindow activating{[&](platform::Message& m) {
        forwarded += m.message == kOpenScreenMessage ? 1 : 0;
        return platform::MessageResult(0);
    }};
    const BridgeMainFrame previous = CVodavoZeverWnd::GetMainFrame();
    BridgeMainFrame activatingFrame = previous;
    activatingFrame.window = activating.handle();
    CVodavoZeverWnd::SetMainFrame(activatingFrame);
    kxtest::MouseDoubleClick(&list, list.mapFromGlobal(*at) + QPoint(20, 0));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return forwarded == 1; }, 5000));
    CVodavoZeverWnd::SetMainFrame(previous);
    left = reinterpret_cast<void*>(1);
    DataLinkManager()->GetLinkDataItemPtr("LINK_CURRENCY_INFO", left);
    EXPECT_EQ(nullptr, left);

    // Switched off, a double click opens nothing.
    LoginInfoManager()->SetCurrencyDblClickOrderScreen(false, 2001);
    kxtest::MouseDoubleClick(&list, list.mapFromGlobal(*at) + QPoint(20, 0));
    Settle();
    EXPECT_EQ(1u, opened_.size());
}

// The time label says when the figures were current: a live revaluation moves it with them
// instead of leaving the time the screen opened at.
TEST_F(MarginStatusTest, TheDataTimeMovesWithTheLiveFigures) {
    SetPrice("USD/JPY", "150.000");
    ASSERT_NO_FATAL_FAILURE(Place("USD/JPY", "3", 1));
    MasterManager()->SetServerTime(CKXDateTime(2026, 12, 15, 23, 44, 52));
    Scr3007Form& form = OpenScreen();
    const auto label = [&] {
        auto* time =
            dynamic_cast<CKXStatic*>(platform::ui::ChildWindowById(&form, Scr3007Form::kIdTime));
        return time ? time->GetWindowText() : std::string();
    };
    EXPECT_EQ("2026/12/15 23:44:52現在", label());
    // The main window's clock moves the server time on; a price notice then moves the figures.
    MasterManager()->SetServerTime(CKXDateTime(2026, 12, 15, 23, 45, 7));
    const std::string before = Valuation("USD/JPY");
    SetPrice("USD/JPY", "150.500");
    ASSERT_TRUE(kxtest::PumpUntil([&] { return Valuation("USD/JPY") != before; }, 10000));
    EXPECT_EQ("2026/12/15 23:45:07現在", label());
}

}  // namespace
}  // namespace marginstatustest
