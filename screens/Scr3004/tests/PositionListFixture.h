#pragma once
// The open-position list against the simulated broker: the information-screen install
// (kxtest::ScreenOnBrokerTest) with the order-screen settings, the account and the position list
// loaded as at start-up, the push channel subscribed to the order and execution notices, and the
// list made in a frame that runs the dialog screens it opens from the built libraries (2028,
// 2029, 2030, 2031) through scripted steps. Positions are placed directly at the broker as market
// orders. DemoPositionListTest instead plays the demo customer's starting portfolio at the broker
// (testing/peers/broker/data/demo_portfolio.json) and logs in as that customer. With
// KX_RENDER_DIR set, pictures of the list are kept there in both themes.

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/positions/CPositionManager.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "Scr3004Form.h"
#include "kxtest/DialogScreens.h"
#include "kxtest/Messages.h"
#include "kxtest/ScreenOnBroker.h"
#include "kxtest/WindowInput.h"
#include "tradeagent-api/MappedMessage.h"

namespace positionlisttest {

// The simulated broker's demo customer (testing/peers/broker/data/accounts.json).
inline constexpr const char* kDemoLogin = "zq100001";
inline constexpr const char* kDemoPassword = "Zentiq2024";

using MessagePtr = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;

class PositionListTest : public kxtest::ScreenOnBrokerTest {
protected:
    void SetUp() override {
        kxtest::TestApp();
        // The theme manager keeps the tables and pictures of the first install that asks: the
        // built one, which outlives every test's own folder.
        platform::SetAppPathForTesting(KX_DIST_DIR);
        ThemeManager();
        ScreenOnBrokerTest::SetUp();
        if (demoPortfolio_) {
            ASSERT_NO_FATAL_FAILURE(PlayDemoPortfolio());
        }
        std::filesystem::copy_file(std::string(KX_RESOURCES_DIR) + "/Data/OrderScreen.ini",
                                   app_.file("Data/OrderScreen.ini"));
        std::ofstream(app_.file("Config/System.ini"), std::ios::app)
            << "[REQUEST_DELAY]\nPOSITIONINFO_DELAY=300\nORDERINFO_DELAY=300\n";
        ASSERT_TRUE(kxtest::UseBuiltScreens(app_.path()));
        LoginInfoManager()->RequestAccountInfo(false, true);
        LoginInfoManager()->SetOrderAcceptNotUse(false);
        PositionManager()->RequestPositionInfo(false, "0");
        ASSERT_TRUE(kxtest::PumpUntil([&] { return PushSubscribed("execution"); }, 10000));
        dialogFrame_.resize(900, 520);
        dialogFrame_.show();
    }

    void TearDown() override {
        if (list_) {
            list_->OnDestroy();
            delete list_;
            list_ = nullptr;
        }
        ScreenOnBrokerTest::TearDown();
    }

    // The broker plays the demo customer's starting portfolio over the business days from its
    // current one on; the client, logged in as the default test account by the install, starts
    // afresh and logs in as the demo customer on the broker's new business date. The install's
    // requests have moved the broker's clock past the portfolio's first moment (09:00 of its
    // first day), so the portfolio starts on the next business day.
    void PlayDemoPortfolio() {
        std::string failure;
        ASSERT_NE("", broker_->Admin("advance-day", "{}", &failure)) << failure;
        ASSERT_NE("", broker_->Admin("portfolio", "{}", &failure)) << failure;
        kxtest::EndBrokerSession();
        std::ifstream in(app_.file("push.jsonl"));
        for (std::string line; std::getline(in, line);)
            ++pushFrom_;
        ASSERT_NO_FATAL_FAILURE(
            kxtest::StartBridge({mainWindow_.handle(), &prices_, &reloginText_}));
        ASSERT_NO_FATAL_FAILURE(kxtest::LogIn(kDemoLogin, kDemoPassword));
        ASSERT_TRUE(MasterManager()->RequestGetCurrentFrontDate(false));
        ASSERT_TRUE(MasterManager()->RequestGetAllProductList(false));
    }

    // A market order placed directly at the broker; the position list is read again, and the
    // re-reads the order's execution notice starts (one at once, a second one later) are over
    // before the test goes on, so no late re-read reloads a list the test opens afterwards.
    std::string Place(const std::string& pair, const std::string& side, int32_t lots) {
        const std::size_t executionReads = Count("reference/GetExecutionList");
        const tagMASTER_INFO* master = MasterManager()->GetCurrencyInfo(pair);
        EXPECT_NE(nullptr, master);
        if (master == nullptr)
            return {};
        kxl::ErrorInfo error;
        const MessagePtr reply = VodavoZeverWnd()->request(
            kxtest::RequestMessage(
                "order/neworder/NewOrderSingle",
                {{"productId", master->productId},
                 {"buySellType", side},
                 {"orderType", "2"},
                 {"orderAmount", std::to_string(lots * master->tradeUnitValue)}}),
            &error, false, false);
        EXPECT_TRUE(reply) << error.toString();
        PositionManager()->RequestPositionInfo(false, "0");
        // The execution notice re-reads the executions too: that read shows it was handled.
        EXPECT_TRUE(kxtest::PumpUntil(
            [&] { return Count("reference/GetExecutionList") > executionReads; }, 10000));
        // The positions' link event fires once the margin is in too.
        const PagedListLoader& positions = PositionManager()->PositionLoader();
        const PagedListLoader& margin = PositionManager()->MarginLoader();
        EXPECT_TRUE(kxtest::PumpUntil(
            [&] {
                return !positions.IsRequesting() && !positions.IsReRequest() &&
                       !positions.IsSecondSeriesDue() && !margin.IsRequesting();
            },
            10000));
        return master->productId;
    }
    // The bid of a product, moved at the broker (its price notice follows).
    void SetBid(const std::string& pair, const std::string& bid) {
        std::string failure;
        EXPECT_NE(
            "", broker_->Admin("price", R"({"product": ")" + pair + R"(", "bid": ")" + bid + "\"}",
                               &failure))
            << failure;
    }

    // Opens the list as the framework does: made in its frame, first update, screen data (the
    // view and the order method; none: the single view), shown; waits for its latest prices.
    Scr3004Form& OpenList(const std::string& screenData = "", bool waitForPrices = true) {
        list_ = new Scr3004Form();
        EXPECT_TRUE(list_->CreateForm(&dialogFrame_));
        list_->resize(dialogFrame_.size());
        list_->OnInitialUpdate();
        const std::string ini = app_.file("User/screen3004.ini");
        std::ofstream(ini) << "[DATA]\n" << screenData;
        list_->LoadScreenData(ini, "DATA");
        list_->OnOpenScreenAfter();
        list_->show();
        if (waitForPrices && !list_->Positions().sums.empty()) {
            EXPECT_TRUE(kxtest::PumpUntil([&] { return list_->PricesReady(); }, 10000));
        }
        return *list_;
    }

    // The list's text at a body cell.
    std::string Cell(uint32_t row, uint32_t col) const {
        return list_->ListGrid()->GetCellValue(row, col);
    }
    std::string Total(uint32_t row, uint32_t col) const {
        return list_->TotalsGrid()->GetCellValue(row, col);
    }
    // The control a body cell shows (check box or plain).
    uint16_t CellControl(uint32_t row, uint32_t col) const {
        CKXGrid& grid = *list_->ListGrid();
        return grid
            .composeStyle(grid.core(), static_cast<int32_t>(row) + grid.GetHeaderRows(),
                          static_cast<int32_t>(col) + 1)
            .control.value_or(0);
    }
    // A click of the left button in the middle of a body cell, as a person clicks.
    static void ClickCell(CKXGrid& grid, uint32_t row, uint32_t col, bool twice = false) {
        const auto rect = grid.cellRect(static_cast<int32_t>(row) + grid.GetHeaderRows(),
                                        static_cast<int32_t>(col) + 1);
        ASSERT_FALSE(rect.isEmpty()) << "cell " << row << "," << col << " not in view";
        const QPoint at((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        if (twice)
            kxtest::MouseDoubleClick(grid.viewport(), at);
        else
            kxtest::MouseClick(grid.viewport(), at);
        Settle(50);
    }
    void ClickButton(int32_t id) {
        QWidget* button = list_->Control(id);
        ASSERT_NE(nullptr, button);
        ASSERT_TRUE(button->isEnabled());
        kxtest::MouseClick(button, QPoint(button->width() / 2, button->height() / 2));
        Settle(50);
    }
    // Chooses an entry of one of the list's combo boxes as a person does, by its text.
    void Choose(int32_t comboId, const std::string& text) {
        auto* combo = dynamic_cast<QComboBox*>(list_->Control(comboId));
        ASSERT_NE(nullptr, combo);
        const int index = combo->findText(QString::fromStdString(text), Qt::MatchStartsWith);
        ASSERT_GE(index, 0) << text;
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    // Searches with the filters chosen and waits for the list's own refresh.
    void Search() {
        const std::size_t before = Count("reference/GetOpenContractList");
        ClickButton(Scr3004Form::kIdSearch);
        ASSERT_TRUE(WaitForRequests("reference/GetOpenContractList", before + 1));
        Settle(400);
    }
    // True once the push channel has sent a subscription naming the topic (since the client's
    // last start).
    bool PushSubscribed(const std::string& topic) const {
        std::ifstream in(app_.file("push.jsonl"));
        std::size_t n = 0;
        for (std::string line; std::getline(in, line);) {
            if (n++ >= pushFrom_ && line.find("\"ev\": \"frame\"") != std::string::npos &&
                line.find("subscribe") != std::string::npos &&
                line.find(topic) != std::string::npos)
                return true;
        }
        return false;
    }
    // Pictures of the list in both themes, when KX_RENDER_DIR is set.
    void Picture(QWidget& widget, const std::string& name) {
        const char* dir = std::getenv("KX_RENDER_DIR");
        if (!dir)
            return;
        for (int theme : {0, 1}) {
            ThemeManager()->ChangeTheme(theme);
            ThemeManager()->ChangeThemeImage(theme);
            if (auto* form = FormOf(widget))
                form->ChangeTheme(theme);
            Settle(50);
            widget.grab().save(QString::fromStdString(std::string(dir) + "/" + name + "-theme" +
                                                      std::to_string(theme) + ".png"));
        }
        ThemeManager()->ChangeTheme(0);
        ThemeManager()->ChangeThemeImage(0);
        if (auto* form = FormOf(widget))
            form->ChangeTheme(0);
    }
    static CKXFormView* FormOf(QWidget& widget) {
        if (auto* dialog = dynamic_cast<CKXDialogWnd*>(&widget))
            return dialog->GetForm();
        return dynamic_cast<CKXFormView*>(&widget);
    }

    kxtest::DialogScreenFrame dialogFrame_;
    Scr3004Form* list_ = nullptr;
    bool demoPortfolio_ = false;
    // The push log's lines written before the client's last start.
    std::size_t pushFrom_ = 0;
};

// The list on the demo customer's starting portfolio.
class DemoPositionListTest : public PositionListTest {
protected:
    DemoPositionListTest() { demoPortfolio_ = true; }
};

}  // namespace positionlisttest
