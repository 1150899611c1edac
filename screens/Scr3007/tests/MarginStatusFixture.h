#pragma once
// The margin status screen against the simulated broker (kxtest::ScreenOnBrokerTest): the
// position manager loaded as at start-up, positions opened with market orders at the broker,
// prices set by the broker's admin commands and pushed to the screen as the push channel
// delivers them.

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <string>

#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/positions/CPositionManager.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/reply/ReplyOutcome.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "Scr3007Form.h"
#include "kxtest/Messages.h"
#include "kxtest/ScreenOnBroker.h"
#include "kxtest/WindowInput.h"

namespace marginstatustest {

class MarginStatusTest : public kxtest::ScreenOnBrokerTest {
protected:
    void SetUp() override {
        kxtest::ScreenOnBrokerTest::SetUp();
        // The broker's order and execution notices are kept back: Place reads the positions and
        // the margin again itself, and a notice arriving later would make the position manager
        // reload once more at a moment no test chooses (the screen then recomputes its figures,
        // the loss-cut amount from the required margin among them).
        ASSERT_NE("", broker_->Admin("hold-notices", R"({"on": true})"));
        PositionManager()->RequestPositionInfo(false, "0");
        PositionManager()->RequestMarginInfoData(false);
    }

    // A market order (or with a price, a limit order good till cancelled) placed directly at the
    // broker; the position list and the margin are read again.
    void Place(const std::string& pair, const std::string& side, int32_t lots,
               const std::string& limit = {}) {
        const tagMASTER_INFO* master = MasterManager()->GetCurrencyInfo(pair);
        ASSERT_NE(nullptr, master);
        kxl::ErrorInfo error;
        kxtest::MessageFields fields{
            {"productId", master->productId},
            {"buySellType", side},
            {"orderType", limit.empty() ? "2" : "0"},
            {"orderAmount", std::to_string(lots * master->tradeUnitValue)}};
        if (!limit.empty()) {
            fields.emplace_back("orderPrice", limit);
            fields.emplace_back("expirationType", "2");
        }
        const kxtest::MessagePtr reply = CVodavoZeverWnd::VodavoZeverWnd()->request(
            kxtest::RequestMessage("order/neworder/NewOrderSingle", fields), &error, false, false);
        ASSERT_TRUE(reply) << error.toString();
        const ReplyOutcome outcome = ReadReplyOutcome(reply);
        ASSERT_TRUE(outcome.IsGood()) << outcome.code << " " << outcome.text;
        PositionManager()->RequestPositionInfo(false, "0");
        PositionManager()->RequestMarginInfoData(false);
    }

    // Sets the pair's bid at the broker; the ask the broker answers.
    std::string SetPrice(const std::string& pair, const std::string& bid) {
        const std::string answer =
            broker_->Admin("price", "{\"product\":\"" + pair + "\",\"bid\":\"" + bid + "\"}");
        return kxtest::JsonText(answer, "ask");
    }

    // Opens the screen and waits until its chain of requests has ended.
    Scr3007Form& OpenScreen() {
        form_ = Open<Scr3007Form>();
        frame_.resize(form_->size());
        frame_.show();
        EXPECT_TRUE(Finished());
        return *form_;
    }
    bool Finished() {
        return kxtest::PumpUntil(
            [&] { return form_->RefreshButton()->isEnabled() && form_->GetWaitCount() == 0; },
            15000);
    }

    std::string Margin(uint32_t col) const { return form_->MarginGrid()->GetCellValue(2, col); }
    std::string Requirement(uint32_t col) const {
        return form_->RequirementGrid()->GetCellValue(2, col);
    }
    // The product list's row of the pair, or -1.
    int32_t RowOf(const std::string& pair) const {
        CKXGrid& list = *form_->ProductGrid();
        for (int32_t row = 0; row < list.GetDataCount(1); ++row)
            if (list.GetCellValue(static_cast<uint32_t>(row), 1) == pair)
                return row;
        return -1;
    }
    std::string Valuation(const std::string& pair) const {
        const int32_t row = RowOf(pair);
        return row < 0 ? std::string()
                       : form_->ProductGrid()->GetCellValue(static_cast<uint32_t>(row),
                                                            Scr3007Form::kValuationColumn);
    }

    Scr3007Form* form_ = nullptr;
};

}  // namespace marginstatustest
