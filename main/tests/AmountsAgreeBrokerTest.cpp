// One amount, one value: the whole program against the simulated broker, with the toolbar's
// summary, the margin status and the position list open on one account. Every amount that two of
// them show is read as it is drawn (the toolbar's texts, the grids' formatted cell texts) and
// compared, pair by pair: same figure, same rounding, same sign, same mark for an amount that is
// not known or is nothing. The account is checked as the screens open, after its loss-cut base
// became one of 25.5 % on the settings' leverage page (whose loss-cut amount, the gateway's line,
// is compared with the toolbar's before and after), after a pushed price and after a fill; once
// with the demo customer's portfolio (positions of several days with their swap, a dollar-quoted
// pair, working orders, a registered withdrawal) and once without any position (no required
// margin, so no loss-cut amount: the margin status and the leverage page once showed "0" for it
// where the toolbar showed "-"). At 25.5 % the toolbar once worked the amount out at 25 %, while
// the margin status showed the gateway's line at 25.5 %.

#include <gtest/gtest.h>

#include <QComboBox>

#include <map>
#include <string>
#include <vector>

#include "ChartEngineEx/canvas/CCanvas.h"
#include "ChartEngineEx/marks/ChartMarks.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/positions/CPositionManager.h"
#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/text/KXCommonUtil.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "ProgramBrokerFixture.h"
#include "kxtest/Messages.h"
#include "platform/ui/WindowOps.h"
#include "toolbar/CMainDlg.h"
#include "tradeagent-api/MappedMessage.h"

namespace {

// A whole-yen text as drawn ("-1,234", "5,000") as a number; "-" and "" are 0.
int64_t AmountOf(const std::string& text) {
    int64_t value = 0;
    for (char c : text)
        if (c >= '0' && c <= '9')
            value = value * 10 + (c - '0');
        else if (c == '.')
            break;
    return text.find('-') != std::string::npos && value != 0 ? -value : value;
}

// The chart opens from the menu on this pair.
constexpr const char* kChartPair = "USD/JPY";

class AmountsAgreeBrokerTest : public programtest::ProgramBrokerTest {
protected:
    // --- what is drawn ------------------------------------------------------------------------

    // The text a cell of a table grid draws (table row r is grid row r + 1: the header row is
    // hidden).
    static std::string TableText(QWidget* grid, int row, int col) {
        auto* table = dynamic_cast<CKXGrid*>(grid);
        return table ? table->composeStyle(table->core(), row + 1, col + 1).valueOr() : "(no grid)";
    }
    // The text a body cell of a list grid draws.
    static std::string ListText(CKXGrid& list, int row, int col) {
        return list.composeStyle(list.core(), row + list.GetHeaderRows(), col + 1).valueOr();
    }
    // A toolbar amount as drawn, without the " 円" after it.
    std::string ToolbarText(int32_t id) const {
        auto* toolbar = app_ ? app_->GetMainFrame()->ToolbarForm() : nullptr;
        auto* value = toolbar ? dynamic_cast<CKXStatic*>(platform::ui::ChildWindowById(toolbar, id))
                              : nullptr;
        if (!value)
            return "(no control)";
        std::string text = value->GetWindowText();
        const std::string yen = " 円";
        if (text.size() >= yen.size() &&
            text.compare(text.size() - yen.size(), yen.size(), yen) == 0)
            text.resize(text.size() - yen.size());
        return text;
    }

    // The profit and the swap the chart's position tips show, summed over its positions.
    std::pair<int64_t, int64_t> ChartAmounts() const {
        int64_t pl = 0;
        int64_t swap = 0;
        CCanvas* canvas = nullptr;
        for (CCanvas* found : platform::ui::DescendantsOfType<CCanvas>(chart_))
            canvas = found;
        const CPositionArray* marks = canvas ? canvas->GetChartPositionArray() : nullptr;
        for (std::size_t i = 0; marks && i < marks->size(); ++i) {
            const CPositionInfo* mark = marks->at(i);
            if (mark == nullptr || mark->m_nKind != CPositionInfo::kPosition)
                continue;
            bool summary = false;
            std::string tip = chartmarks::MarkTipText(*mark, canvas->m_Properties, &summary);
            // A merged mark's table ends with its totals, which are not counted again.
            if (const auto totals = tip.find("合計"); summary && totals != std::string::npos)
                tip.resize(totals);
            // Fields end with a blank, a line break or a table mark; a money field with "円".
            std::string field;
            const auto take = [&] {
                const std::string yen = "円";
                if (field.size() > yen.size() &&
                    field.compare(field.size() - yen.size(), yen.size(), yen) == 0)
                    (field.rfind("SP", 0) == 0 ? swap : pl) +=
                        AmountOf(field.substr(field.rfind("SP", 0) == 0 ? 2 : 0));
                field.clear();
            };
            for (char c : tip) {
                if (c == ' ' || c == '\n' || c == '\x14' || c == '\x15' || c == '\x16')
                    take();
                else
                    field += c;
            }
            take();
        }
        return {pl, swap};
    }

    // Every pair of places that shows one amount, and why they disagree; empty when none does.
    std::string Disagreements() {
        std::string faults;
        const auto pair = [&](const std::string& what, const std::string& a, const std::string& b) {
            if (a != b)
                faults += what + ": \"" + a + "\" against \"" + b + "\"\n";
        };
        QWidget* margins = Control(margin_, 8022);
        QWidget* requirements = Control(margin_, 8023);
        // The toolbar's summary against the margin status.
        pair("有効比率 toolbar / margin status", ToolbarText(CMainDlg::kIdEffectiveRatio),
             TableText(margins, 2, 0));
        pair("証拠金預託額 toolbar / margin status", ToolbarText(CMainDlg::kIdReceivedMargin),
             TableText(margins, 2, 1));
        pair("有効証拠金額 toolbar / margin status", ToolbarText(CMainDlg::kIdEffectiveMargin),
             TableText(margins, 2, 2));
        pair("発注可能額 toolbar / margin status", ToolbarText(CMainDlg::kIdBuyingPower),
             TableText(margins, 2, 3));
        pair("出金可能額 toolbar / margin status", ToolbarText(CMainDlg::kIdWithdrawable),
             TableText(margins, 2, 5));
        pair("ロスカット基準 toolbar / margin status", ToolbarText(CMainDlg::kIdLossCutRate),
             TableText(requirements, 2, 0));
        pair("ロスカット基準額 toolbar / margin status", ToolbarText(CMainDlg::kIdLossCutAmount),
             TableText(requirements, 2, 1));
        // The toolbar's total P/L is the margin status's valuation, swap and settlement P/L.
        const std::string pl = TableText(requirements, 2, 4);
        const std::string swap = TableText(requirements, 2, 5);
        const std::string settled = TableText(requirements, 2, 6);
        pair("損益合計 toolbar / margin status " + pl + " + " + swap + " + " + settled,
             ToolbarText(CMainDlg::kIdTotalPL),
             GetCommaString(std::to_string(AmountOf(pl) + AmountOf(swap) + AmountOf(settled))));

        // The withdrawal screen: a registered instruction's amount, or else the withdrawable
        // amount, against the margin status's and the toolbar's.
        if (withdrawal_) {
            auto* input = dynamic_cast<CKXGrid*>(Control(withdrawal_, 8005));
            auto* registered = dynamic_cast<CKXGrid*>(Control(withdrawal_, 8006));
            if (registered && registered->isVisible())
                pair("出金指示額 withdrawal / margin status", TableText(registered, 3, 1),
                     TableText(margins, 2, 6) + " 円");
            else if (input && input->isVisible())
                pair("出金可能額 withdrawal / toolbar", TableText(input, 1, 1),
                     ToolbarText(CMainDlg::kIdWithdrawable) + " 円");
            else
                faults += "the withdrawal screen shows neither layout\n";
        }

        // The margin status's products: their valuations and swaps sum to its account figures.
        auto* products = dynamic_cast<CKXGrid*>(Control(margin_, 8005));
        std::map<std::string, int64_t> productSwap;
        int64_t productPl = 0;
        int64_t productSwaps = 0;
        for (int row = 0; products && row < products->GetDataCount(1); ++row) {
            const std::string name = ListText(*products, row, 1);
            productPl += AmountOf(ListText(*products, row, 4));
            productSwap[name] += AmountOf(ListText(*products, row, 5));
            productSwaps += AmountOf(ListText(*products, row, 5));
        }
        pair("評価損益相当額 margin status / its products' sum", pl,
             GetCommaString(std::to_string(productPl)));
        pair("スワップポイント相当額 margin status / its products' sum", swap,
             GetCommaString(std::to_string(productSwaps)));

        // The position list's swaps, per pair and in total, against the margin status's.
        auto* list = dynamic_cast<CKXGrid*>(Control(list_, 8005));
        std::map<std::string, int64_t> listSwap;
        for (int row = 0; list && row < list->GetDataCount(1); ++row)
            if (const std::string name = ListText(*list, row, 3); !name.empty())
                listSwap[name] += AmountOf(ListText(*list, row, 11));
        for (const auto& [name, amount] : listSwap)
            pair("スワップポイント of " + name + " position list / margin status",
                 std::to_string(amount), std::to_string(productSwap[name]));
        pair("スワップポイント相当額 position list total / margin status",
             TableText(Control(list_, 8006), 0, 8), swap);

        // The chart's position marks of its pair (their tips' profit and swap) against the
        // position list's rows of the pair: both value a position at the price it would close at.
        int64_t listPl = 0;
        int64_t listSwaps = 0;
        for (int row = 0; list && row < list->GetDataCount(1); ++row)
            if (ListText(*list, row, 3) == kChartPair) {
                listPl += AmountOf(ListText(*list, row, 10));
                listSwaps += AmountOf(ListText(*list, row, 11));
            }
        const auto [chartPl, chartSwaps] = ChartAmounts();
        pair("評価損益 of " + std::string(kChartPair) + " position list / chart marks",
             std::to_string(listPl), std::to_string(chartPl));
        pair("スワップポイント of " + std::string(kChartPair) + " position list / chart marks",
             std::to_string(listSwaps), std::to_string(chartSwaps));
        return faults;
    }

    // The withdrawal screen shows what the gateway holds when it opens, so it is opened afresh
    // for each comparison.
    void ReopenWithdrawal() {
        if (CKXMDIChildWnd* open = ScreenManager()->GetChildFrm("4001", 0))
            CloseScreen(open);
        CKXMDIChildWnd* frame = OpenLoaded("4001");
        withdrawal_ = frame ? frame->GetForm() : nullptr;
    }

    // Pumps until every pair agrees; fails with the disagreements left. The withdrawal screen
    // shows the gateway's figures as they stand: the broker prices the required margin at the
    // moment, while the program keeps the required margin of its last margin reply and moves only
    // the valuation with the prices, so the withdrawal screen is compared only where no price
    // has moved since that reply.
    enum class Withdrawal { Compared, Skipped };
    void ExpectAgreement(const std::string& step, Withdrawal withdrawal = Withdrawal::Compared) {
        withdrawal_ = nullptr;
        if (withdrawal == Withdrawal::Compared) {
            ASSERT_NO_FATAL_FAILURE(ReopenWithdrawal());
            ASSERT_NE(nullptr, withdrawal_) << step;
        }
        std::string faults;
        const bool agreed = kxtest::PumpUntil(
            [&] {
                faults = Disagreements();
                return faults.empty();
            },
            20000);
        EXPECT_TRUE(agreed) << step << ":\n" << faults;
    }

    // The settings dialog's leverage page, opened from the menu as the user opens it: its
    // loss-cut amount (the gateway's line of the selected base), once shown, against the
    // toolbar's. With a base named, that base is chosen before OK (the page sets it at the
    // gateway and tells the main window); without, OK changes nothing.
    void LeveragePage(const std::string& base) {
        std::string page = "(the page was not shown)";
        std::string toolbar;
        std::string chosen;
        user_.settings = [&](QDialog& dialog) {
            ShowActive(dialog);
            auto* status = dynamic_cast<CKXGrid*>(PageControl(dialog, 8007));
            auto* cuts = dynamic_cast<QComboBox*>(PageControl(dialog, 12067));
            if (!status || !cuts)
                return 0;
            kxtest::PumpUntil(
                [&] { return cuts->count() > 0 && !status->GetCellValue(1, 3).empty(); }, 20000);
            page = TableText(status, 1, 3);
            toolbar = ToolbarText(CMainDlg::kIdLossCutAmount);
            if (!base.empty()) {
                cuts->setFocus();
                kxtest::KeyClick(cuts, Qt::Key_Home);
                for (int i = 0; i < cuts->count() && cuts->currentText().toStdString() != base; ++i)
                    kxtest::KeyClick(cuts, Qt::Key_Down);
            }
            chosen = cuts->currentText().toStdString();
            return PressOk(dialog);
        };
        platform::SendWindowMessage(app_->GetMainFrame()->handle(), kCommandMessage, 6011, 0);
        user_.settings = nullptr;
        EXPECT_EQ(toolbar, page) << "ロスカット基準額 toolbar / leverage page";
        if (!base.empty()) {
            ASSERT_EQ(base, chosen);
        }
    }

    // --- the broker ---------------------------------------------------------------------------

    void SetBid(const std::string& pair, const std::string& bid) {
        std::string failure;
        ASSERT_NE(
            "", broker_->Admin("price", R"({"product": ")" + pair + R"(", "bid": ")" + bid + "\"}",
                               &failure))
            << failure;
    }
    // A market order through the program's own gateway agent; its notices reach the program
    // through the push channel.
    void Buy(const std::string& pair, int32_t lots) {
        const tagMASTER_INFO* master = MasterManager()->GetCurrencyInfo(pair);
        ASSERT_NE(nullptr, master) << pair;
        kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
        message->header().setMessageTypeId("order/neworder/NewOrderSingle");
        message->header().setMessageKind(kxl::MESSAGE_REQUEST);
        message->setFieldValue("productId", master->productId);
        message->setFieldValue("buySellType", "3");
        message->setFieldValue("orderType", "2");
        message->setFieldValue("orderAmount", std::to_string(lots * master->tradeUnitValue));
        kxl::ErrorInfo error;
        const kxl::RefCountedPtr<kxl::VodavoZeverMessage> reply = VodavoZeverWnd()->request(
            kxl::RefCountedPtr<kxl::VodavoZeverMessage>(message.get()), &error, false, false);
        ASSERT_TRUE(reply) << error.toString();
        ASSERT_NE("NG", GetStringValue(reply, "status", true))
            << GetStringValue(reply, "errorMessage", true);
    }

    // The program started, the margin status and the position list opened; the amounts are
    // compared then, after a pushed price of each pair and after a fill.
    void Walk() {
        TestProgram program;
        app_ = &program.app;
        ASSERT_NO_FATAL_FAILURE(StartProgram(program));
        ASSERT_NO_FATAL_FAILURE(WaitForOrderNotices());
        CKXMDIChildWnd* margin = OpenLoaded("3007");
        CKXMDIChildWnd* list = OpenLoaded("3004");
        ASSERT_NE(nullptr, margin);
        ASSERT_NE(nullptr, list);
        margin_ = margin->GetForm();
        list_ = list->GetForm();
        platform::SendWindowMessage(program.app.GetMainFrame()->handle(), kCommandMessage, 3002, 0);
        ASSERT_TRUE(kxtest::PumpUntil([&] { return (chart_ = Form("3002")) != nullptr; }, 20000));
        ExpectAgreement("opened");

        // The loss-cut base becomes 25.5 %: the toolbar and the margin status read the bases
        // again when the page tells the main window.
        ASSERT_NO_FATAL_FAILURE(LeveragePage("25.5%"));
        ASSERT_TRUE(kxtest::PumpUntil(
            [&] {
                return ToolbarText(CMainDlg::kIdLossCutRate) == "25.50%" &&
                       TableText(Control(margin_, 8023), 2, 0) == "25.50%";
            },
            20000))
            << ToolbarText(CMainDlg::kIdLossCutRate);
        ExpectAgreement("loss-cut base 25.5 %");
        ASSERT_NO_FATAL_FAILURE(LeveragePage(""));

        // With positions held, the prices are compared once the toolbar has taken them.
        const bool holding = !PositionManager()->GetAllPositionData().positions.empty();
        std::string before = ToolbarText(CMainDlg::kIdEffectiveMargin);
        ASSERT_NO_FATAL_FAILURE(SetBid("USD/JPY", "151.237"));
        ASSERT_NO_FATAL_FAILURE(SetBid("EUR/USD", "1.08017"));
        EXPECT_TRUE(
            !holding ||
            kxtest::PumpUntil([&] { return ToolbarText(CMainDlg::kIdEffectiveMargin) != before; },
                              20000));
        ExpectAgreement("prices pushed");

        const std::size_t held = PositionManager()->GetAllPositionData().positions.size();
        ASSERT_NO_FATAL_FAILURE(Buy("EUR/USD", 2));
        ASSERT_TRUE(kxtest::PumpUntil(
            [&] { return PositionManager()->GetAllPositionData().positions.size() > held; },
            20000));
        ExpectAgreement("EUR/USD bought");

        // The bought position gains; then the toolbar's "更新" reads the margin again at that
        // price, and the gain (which can not be withdrawn) is in the gateway's figures too.
        before = ToolbarText(CMainDlg::kIdEffectiveMargin);
        ASSERT_NO_FATAL_FAILURE(SetBid("EUR/USD", "1.09123"));
        EXPECT_TRUE(kxtest::PumpUntil(
            [&] { return ToolbarText(CMainDlg::kIdEffectiveMargin) != before; }, 20000));
        ExpectAgreement("EUR/USD risen", Withdrawal::Skipped);
        const std::size_t margins = broker_->Requests("reference/GetAccountMargin").size();
        auto* refresh = dynamic_cast<CKXButton*>(platform::ui::ChildWindowById(
            program.app.GetMainFrame()->ToolbarForm(), CMainDlg::kIdRefreshButton));
        ASSERT_NE(nullptr, refresh);
        kxtest::MouseClick(refresh, refresh->rect().center());
        ASSERT_TRUE(kxtest::PumpUntil(
            [&] {
                return broker_->Requests("reference/GetAccountMargin").size() > margins &&
                       refresh->isEnabled();
            },
            20000));
        ExpectAgreement("the toolbar refreshed at the risen price");

        program.app.GetMainFrame()->ExitProgram();
        EXPECT_EQ(0, program.app.ExitInstance());
        app_ = nullptr;
    }

    CKXMainApp* app_ = nullptr;
    CKXFormView* margin_ = nullptr;
    CKXFormView* list_ = nullptr;
    CKXFormView* chart_ = nullptr;
    CKXFormView* withdrawal_ = nullptr;
};

TEST_F(AmountsAgreeBrokerTest, WithTheDemoPortfolio) {
    std::string failure;
    ASSERT_NE("", broker_->Admin("portfolio", "{}", &failure)) << failure;
    Walk();
}

TEST_F(AmountsAgreeBrokerTest, WithoutPositions) {
    Walk();
}

}  // namespace
