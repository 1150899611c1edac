// A push channel that goes silent, with the whole program running against the simulated broker:
// the broker's connection stays open and says nothing (no heartbeat, no price). From the first
// heartbeat it owes, the status bar says the prices are not current, the rate board dims its
// prices and the rate panel shows none; when the broker speaks again everything comes back and
// the next price shows. The broker's heartbeats come every 200 ms here (its admin seam), so the
// first missed one shows within about a second and a quarter of the silence, far inside the
// minute after which the connection would be dropped.

#include <gtest/gtest.h>

#include <QString>
#include <chrono>
#include <cstdlib>
#include <string>

#include "KXBizManager/kit/PriceFeed.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "ProgramBrokerFixture.h"
#include "frame/MainFrame.h"
#include "platform/ui/WindowOps.h"
#include "statusbar/CKXStatusBar.h"

namespace {

using SilentPushBrokerTest = programtest::ProgramBrokerTest;

// The dimmed text of the rate board's prices that are not current.
constexpr platform::ui::ColorRef kDimmed = platform::ui::Rgb(128, 128, 128);

TEST_F(SilentPushBrokerTest, PricesShowNotCurrentFromTheFirstMissedHeartbeatUntilTheyFlowAgain) {
    std::string failure;
    broker_->Admin("push-heartbeat", R"({"seconds": 0.2})", &failure);
    ASSERT_EQ(failure, "");
    TestProgram program;
    ASSERT_NO_FATAL_FAILURE(StartProgram(program));
    ASSERT_NO_FATAL_FAILURE(OpenDemoLayout());
    CKXFormView* board = Form("3001");
    CKXFormView* panel = Form("2006");
    ASSERT_NE(board, nullptr) << ::testing::PrintToString(user_.seen);
    ASSERT_NE(panel, nullptr) << ::testing::PrintToString(user_.seen);
    auto* grid = dynamic_cast<CKXGrid*>(Control(board, 8005));
    auto* bid = dynamic_cast<CKXButton*>(Control(panel, 15014));
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(bid, nullptr);
    int usdRow = -1;
    for (int row = 0; row < grid->GetBodyRows(); ++row) {
        if (grid->GetCellValue(row, 2) == "USD/JPY")
            usdRow = row;
    }
    ASSERT_GE(usdRow, 0);
    const int32_t h = grid->GetHeaderRows();
    const auto bidText = [&] {
        return grid->composeStyle(grid->core(), usdRow + h, 5).textColor.value_or(0);
    };
    CKXStatusBar* bar =
        platform::ui::FirstDescendantOfType<CKXStatusBar>(program.app.GetMainFrame());
    ASSERT_NE(bar, nullptr);
    const std::string notCurrent = CMainFrame::kPricesNotCurrentText;

    // Prices flow: live prices, and a status bar without the notice.
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] { return !grid->GetCellValue(usdRow, 4).empty() && !bid->GetBidAsk().empty(); },
        20000));
    broker_->Admin("price", R"({"product": "USD/JPY", "bid": "151.234"})", &failure);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return bid->GetBidAsk() == "151.234"; }, 20000));
    EXPECT_TRUE(PriceFeed().IsCurrent());
    EXPECT_NE(bar->GetPaneText(1), notCurrent);
    EXPECT_NE(bidText(), kDimmed);

    // The broker goes silent with its connection open.
    broker_->Admin("push-silence", R"({"on": true})", &failure);
    ASSERT_EQ(failure, "");
    const auto silentFrom = std::chrono::steady_clock::now();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return bar->GetPaneText(1) == notCurrent; }, 20000))
        << bar->GetPaneText(1);
    EXPECT_LT(std::chrono::steady_clock::now() - silentFrom, std::chrono::seconds(20))
        << "told only when the connection was dropped";
    EXPECT_FALSE(PriceFeed().IsCurrent());
    EXPECT_EQ(bar->GetPaneInfo(1)->textColor, CMainFrame::kPricesNotCurrentColor);
    EXPECT_NE(bar->GetPaneInfo(1)->bold1, 0);
    EXPECT_EQ(bidText(), kDimmed);
    EXPECT_EQ(grid->GetCellValue(usdRow, 4), "151.234") << "the last price stays, dimmed";
    EXPECT_EQ(bid->GetBidAsk(), "") << "the panel shows no price";
    EXPECT_TRUE(broker_->Requests("order/neworder/NewOrderSingle").empty());

    if (const char* dir = std::getenv("KX_RENDER_DIR")) {
        for (int theme : {0, 1}) {
            ThemeManager()->ChangeTheme(theme);
            ThemeManager()->ChangeThemeImage(theme);
            ScreenManager()->ChangeTheme(theme);
            kxtest::PumpUntil([] { return false; }, 300);
            program.app.GetMainFrame()->grab().save(
                QString("%1/prices-not-current-theme%2.png").arg(dir).arg(theme));
        }
        ThemeManager()->ChangeTheme(0);
        ThemeManager()->ChangeThemeImage(0);
        ScreenManager()->ChangeTheme(0);
    }

    // The broker speaks again: its next heartbeat makes the prices current, the panel asks for
    // its latest price, and a new price shows everywhere.
    broker_->Admin("push-silence", R"({"on": false})", &failure);
    ASSERT_EQ(failure, "");
    ASSERT_TRUE(kxtest::PumpUntil([&] { return bar->GetPaneText(1) != notCurrent; }, 20000));
    EXPECT_TRUE(PriceFeed().IsCurrent());
    EXPECT_EQ(bar->GetPaneInfo(1)->bold1, 0);
    EXPECT_NE(bidText(), kDimmed);
    EXPECT_TRUE(kxtest::PumpUntil([&] { return !bid->GetBidAsk().empty(); }, 20000));
    broker_->Admin("price", R"({"product": "USD/JPY", "bid": "151.456"})", &failure);
    EXPECT_TRUE(kxtest::PumpUntil(
        [&] { return grid->GetCellValue(usdRow, 4) == "151.456" && bid->GetBidAsk() == "151.456"; },
        20000))
        << grid->GetCellValue(usdRow, 4) << " / " << bid->GetBidAsk();

    EndProgram(program);
}

}  // namespace
