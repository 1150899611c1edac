// The toolbar form against the simulated broker: after the start-up load and one bought lot, the
// form asks for the loss-cut rate and the latest prices, subscribes the pair, and each price the
// broker pushes moves the total P/L and the effective margin by the same amount.

#include <QPushButton>
#include <QWidget>
#include <cstdlib>

#include "KXBizManager/positions/CPositionManager.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "ToolbarBrokerFixture.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowOps.h"
#include "startup/StartupLoad.h"
#include "toolbar/CMainDlg.h"
#include "tradeagent-api/MappedMessage.h"

namespace {

using platform::ui::ChildWindowById;
using toolbartest::ToolbarYen;

using ToolbarBrokerTest = toolbartest::ToolbarBrokerFixture;

TEST_F(ToolbarBrokerTest, PushedPricesMoveTheSummary) {
    // One lot of USD/JPY bought at the market.
    std::string failure;
    const std::string quote =
        broker_->Admin("price", R"({"product": "USD/JPY", "bid": "150.000"})", &failure);
    ASSERT_NE("", quote) << failure;
    const std::string ask = kxtest::JsonText(quote, "ask");
    ASSERT_FALSE(ask.empty()) << quote;
    ASSERT_EQ("OK", Request("order/neworder/NewOrderStreaming", {{"productId", "SPOT_USD/JPY"},
                                                                 {"buySellType", "3"},
                                                                 {"orderPrice", ask},
                                                                 {"orderAmount", "10000"}}));
    CPositionManager* positions = PositionManager();
    positions->RequestPositionInfo(false, "0");
    positions->RequestMarginInfoData(false);
    ASSERT_EQ(1u, positions->PositionSums().size());

    host_ = std::make_unique<QWidget>();
    host_->resize(1114, 80);
    form_ = std::make_unique<CMainDlg>();
    ASSERT_TRUE(form_->Create(host_.get()));
    form_->OnInitialUpdate();

    // The loss-cut rate of the account (CUT100) and the first valuation at the latest prices.
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] { return form_->IsFirstValuationDone() && Value(CMainDlg::kIdLossCutRate) != "-%"; },
        30000));
    EXPECT_EQ("100.00%", Value(CMainDlg::kIdLossCutRate));
    EXPECT_TRUE(form_->IsPriceSubscribed());
    EXPECT_EQ((std::vector<std::string>{"USD/JPY"}), form_->SubscribedPairs());
    EXPECT_LE(1u, Requests("price/GetLatestPrice").size());

    // A yen up: the total P/L and the effective margin move together, by about 10,000 yen.
    const int64_t plBefore = ToolbarYen(Value(CMainDlg::kIdTotalPL));
    const int64_t effectiveBefore = ToolbarYen(Value(CMainDlg::kIdEffectiveMargin));
    const auto moved = [&] { return ToolbarYen(Value(CMainDlg::kIdTotalPL)) > plBefore + 5000; };
    bool done = false;
    for (int i = 0; i < 60 && !done; ++i) {
        ASSERT_NE("",
                  broker_->Admin("price", R"({"product": "USD/JPY", "bid": "151.000"})", &failure))
            << failure;
        done = kxtest::PumpUntil(moved, 500);
    }
    ASSERT_TRUE(done) << Value(CMainDlg::kIdTotalPL);
    const int64_t plDelta = ToolbarYen(Value(CMainDlg::kIdTotalPL)) - plBefore;
    EXPECT_NEAR(10000, plDelta, 100);
    EXPECT_EQ(effectiveBefore + plDelta, ToolbarYen(Value(CMainDlg::kIdEffectiveMargin)));

    // "更新": the margin again, then the positions, the latest prices and the subscription.
    QWidget* refresh = ChildWindowById(form_.get(), CMainDlg::kIdRefreshButton);
    // The order's notices may make the position manager load the positions again at any time,
    // and each load makes the form ask for the latest prices: count from here, not from 0. Such a
    // load can also bring the form back to its ready state while the refresh's margin request
    // still waits its turn in the bridge (one request per path every 600 ms), so the wait ends
    // only once that request has reached the broker.
    const std::size_t marginRequests = Requests("reference/GetAccountMargin").size();
    const std::size_t priceRequests = Requests("price/GetLatestPrice").size();
    form_->OnCommand(CMainDlg::kIdRefreshButton);
    EXPECT_FALSE(refresh->isEnabled());
    EXPECT_FALSE(form_->IsPriceSubscribed());
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] {
            return refresh->isEnabled() && form_->IsPriceSubscribed() &&
                   form_->SubscribedPairs() == std::vector<std::string>{"USD/JPY"} &&
                   form_->IsFirstValuationDone() &&
                   Requests("price/GetLatestPrice").size() > priceRequests &&
                   Requests("reference/GetAccountMargin").size() > marginRequests;
        },
        30000))
        << "margin requests " << marginRequests << " -> "
        << Requests("reference/GetAccountMargin").size();
}

// A refused request shows the gateway's message and leaves "更新" usable.
class ToolbarBrokerErrorTest : public ToolbarBrokerTest {
protected:
    std::string GatewayScript() const override {
        return R"({"replies": {"account/GetLosscutAlertBaseList": [{"status": "NG", "errors": [
            {"errorLevelType": "2", "errorCode": "AC-9999999",
             "errorMessage": "ロスカット基準を取得できませんでした。"}]}]}})";
    }
    platform::ui::ScriptedMessageBoxRunner boxes_;
    platform::ui::ScopedMessageBoxRunner useBoxes_{boxes_};
};

TEST_F(ToolbarBrokerErrorTest, RefusedLossCutListShowsTheGatewaysMessage) {
    host_ = std::make_unique<QWidget>();
    form_ = std::make_unique<CMainDlg>();
    ASSERT_TRUE(form_->Create(host_.get()));
    form_->OnInitialUpdate();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !boxes_.shown().empty(); }, 30000));
    EXPECT_EQ("ロスカット基準を取得できませんでした。", boxes_.shown()[0].request.text);
    EXPECT_EQ("-%", Value(CMainDlg::kIdLossCutRate));
    EXPECT_TRUE(ChildWindowById(form_.get(), CMainDlg::kIdRefreshButton)->isEnabled());
    EXPECT_EQ(0, form_->GetWaitCount());
}

}  // namespace
