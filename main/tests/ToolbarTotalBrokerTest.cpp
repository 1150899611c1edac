// The toolbar's total P/L against the simulated broker: the total is what the positions have
// gained (P/L and swap), counted once, so it always equals the effective margin less the
// deposit, at the broker's prices and at every price it pushes afterwards.

#include <QWidget>
#include <cmath>
#include <cstdlib>

#include "KXBizManager/positions/CPositionManager.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "ToolbarBrokerFixture.h"
#include "kxtest/Messages.h"
#include "platform/ui/WindowOps.h"
#include "startup/StartupLoad.h"
#include "toolbar/CMainDlg.h"
#include "tradeagent-api/MappedMessage.h"

namespace {

class ToolbarTotalBrokerTest : public toolbartest::ToolbarBrokerFixture {
protected:
    bool Buy(const std::string& ask) {
        kxl::ErrorInfo error;
        const auto reply =
            VodavoZeverWnd()->request(kxtest::RequestMessage("order/neworder/NewOrderStreaming",
                                                             {{"productId", "SPOT_USD/JPY"},
                                                              {"buySellType", "3"},
                                                              {"orderPrice", ask},
                                                              {"orderAmount", "10000"}}),
                                      &error, false, false);
        return reply && GetStringValue(reply, "status", true) != "NG";
    }

    int64_t Total() const { return toolbartest::ToolbarYen(Value(CMainDlg::kIdTotalPL)); }
    int64_t EffectiveLessDeposit() const {
        return toolbartest::ToolbarYen(Value(CMainDlg::kIdEffectiveMargin)) -
               toolbartest::ToolbarYen(Value(CMainDlg::kIdReceivedMargin));
    }
};

TEST_F(ToolbarTotalBrokerTest, TotalIsTheGainOfThePositionsOnceBeforeAndAfterPriceMoves) {
    // One lot of USD/JPY bought at the ask: the position has lost the spread.
    std::string failure;
    const std::string quote =
        broker_->Admin("price", R"({"product": "USD/JPY", "bid": "150.000"})", &failure);
    ASSERT_NE("", quote) << failure;
    const std::string ask = kxtest::JsonText(quote, "ask");
    ASSERT_TRUE(Buy(ask));
    PositionManager()->RequestPositionInfo(false, "0");
    PositionManager()->RequestMarginInfoData(false);
    ASSERT_EQ(1u, PositionManager()->PositionSums().size());

    host_ = std::make_unique<QWidget>();
    host_->resize(1114, 80);
    form_ = std::make_unique<CMainDlg>();
    ASSERT_TRUE(form_->Create(host_.get()));
    form_->OnInitialUpdate();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return form_->IsFirstValuationDone(); }, 30000));

    // At the broker's own figures: the lot valued at the mid price, once.
    const double bought = std::atof(ask.c_str());
    const auto gainAt = [&](const std::string& quoted) {
        const double mid = (std::atof(kxtest::JsonText(quoted, "bid").c_str()) +
                            std::atof(kxtest::JsonText(quoted, "ask").c_str())) /
                           2;
        return std::llround((mid - bought) * 10000);
    };
    EXPECT_NEAR(gainAt(quote), Total(), 1) << Value(CMainDlg::kIdTotalPL);
    EXPECT_EQ(EffectiveLessDeposit(), Total());

    // Pushed prices revalue the lot: still its gain, once.
    for (const char* bid : {"151.000", "149.500"}) {
        const std::string moved = broker_->Admin(
            "price", std::string(R"({"product": "USD/JPY", "bid": ")") + bid + "\"}", &failure);
        ASSERT_NE("", moved) << failure;
        const int64_t expected = gainAt(moved);
        EXPECT_TRUE(kxtest::PumpUntil([&] { return std::llabs(Total() - expected) <= 1; }, 20000))
            << bid << ": " << Value(CMainDlg::kIdTotalPL) << ", expected " << expected;
        EXPECT_EQ(EffectiveLessDeposit(), Total()) << bid;
    }
}

}  // namespace
