// One amount, one value, against the simulated broker with the whole program running: positions
// of yen and non-yen pairs, bought and sold, of several lots, are valued alike wherever they
// show. The position list values each position at the side it would close at (a buy at the bid,
// a sell at the ask), a non-yen profit cut to whole units of its quote currency and converted at
// the mid price of its yen pair; its total equals the sum of the rate panels' rows. The toolbar's
// total P/L and the margin status value the positions at the mid price; they show one figure.
// Both hold before and after price moves, fills, closes and a netting from a rate panel, with the
// broker's replies and its push notices as they arrive; while an order's notices are being handled,
// a row never shows a figure other than its true value (a non-yen profit in dollars read as yen,
// say).
//
// Every expected figure is worked out here from the display texts and the broker's prices in
// exact integer arithmetic, apart from the program's valuation code.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "KXBizManager/kit/PriceFeed.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/positions/CPositionManager.h"
#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "ProgramBrokerFixture.h"
#include "kxtest/Messages.h"
#include "platform/ui/WindowOps.h"
#include "toolbar/CMainDlg.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/MappedRecordData.h"

namespace {

using MessagePtr = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;

// A decimal text ("-1,234.5", "150.000") at 10^decimals as an integer; digits past the scale
// are not expected here.
int64_t Scaled(const std::string& text, int32_t decimals) {
    int64_t value = 0;
    int32_t after = -1;
    bool negative = false;
    for (char c : text) {
        if (c == '-')
            negative = true;
        else if (c == '.')
            after = 0;
        else if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            if (after >= 0)
                ++after;
        }
    }
    for (int32_t i = std::max(after, 0); i < decimals; ++i)
        value *= 10;
    return negative ? -value : value;
}

int64_t Pow10(int32_t n) {
    int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// a x b / scale, halves away from zero.
int64_t MulDivHalfAway(int64_t a, int64_t b, int64_t scale) {
    const __int128 product = static_cast<__int128>(a) * b;
    const __int128 half = scale / 2;
    return static_cast<int64_t>(product >= 0 ? (product + half) / scale
                                             : -((-product + half) / scale));
}

// A figure as shown with or without separators and " 円" ("-1,234 円" is -1234).
int64_t Yen(const std::string& text) {
    return Scaled(text, 0);
}

struct Quote {
    std::string bid, ask;
};

// Calls `seen` whenever a widget is about to paint, so a test reads the figures a user is shown
// and not only those standing when its loop looks.
class PaintWatch final : public QObject {
public:
    explicit PaintWatch(std::function<void()> seen) : seen_(std::move(seen)) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~PaintWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    PaintWatch(const PaintWatch&) = delete;
    PaintWatch& operator=(const PaintWatch&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            seen_();
        return false;
    }

private:
    std::function<void()> seen_;
};

class MoneyFiguresBrokerTest : public programtest::ProgramBrokerTest {
protected:
    // --- the broker ---------------------------------------------------------------------------

    // Moves a pair's bid at the broker; its ask follows the spread. The push notice follows.
    void SetBid(const std::string& pair, const std::string& bid) {
        std::string failure;
        const std::string quote = broker_->Admin(
            "price", R"({"product": ")" + pair + R"(", "bid": ")" + bid + "\"}", &failure);
        ASSERT_NE("", quote) << failure;
        quotes_[pair] = {kxtest::JsonText(quote, "bid"), kxtest::JsonText(quote, "ask")};
    }

    // A request through the program's own gateway agent, as its screens send it; the order's
    // notices then reach the program through the push channel.
    void Send(const kxl::RefCountedPtr<kxl::MappedMessage>& message) {
        NoteToolbarHeld();
        kxl::ErrorInfo error;
        const MessagePtr reply =
            VodavoZeverWnd()->request(MessagePtr(message.get()), &error, false, false);
        ASSERT_TRUE(reply) << error.toString();
        ASSERT_NE("NG", GetStringValue(reply, "status", true))
            << GetStringValue(reply, "errorMessage", true);
    }
    static kxl::RefCountedPtr<kxl::MappedMessage> Request(const std::string& path) {
        kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
        message->header().setMessageTypeId(path);
        message->header().setMessageKind(kxl::MESSAGE_REQUEST);
        return message;
    }
    const tagMASTER_INFO& Master(const std::string& pair) const {
        const tagMASTER_INFO* master = MasterManager()->GetCurrencyInfo(pair);
        EXPECT_NE(nullptr, master) << pair;
        static const tagMASTER_INFO none{};
        return master ? *master : none;
    }
    void Open(const std::string& pair, const char* side, int32_t lots) {
        const tagMASTER_INFO& m = Master(pair);
        auto message = Request("order/neworder/NewOrderSingle");
        message->setFieldValue("productId", m.productId);
        message->setFieldValue("buySellType", side);
        message->setFieldValue("orderType", "2");
        message->setFieldValue("orderAmount", std::to_string(lots * m.tradeUnitValue));
        Send(message);
    }
    // The position manager's open positions of a pair on one side, oldest first.
    std::vector<CPositionData> Held(const std::string& pair, const char* side) {
        std::vector<CPositionData> held;
        for (const auto& p : PositionManager()->GetPositionData(pair).positions)
            if (p->buySellType == side)
                held.push_back(*p);
        return held;
    }
    // A market order that settles `lots` of the position.
    void Close(const CPositionData& position, int32_t lots) {
        const tagMASTER_INFO& m = Master(position.currencyPair);
        auto message = Request("order/close/CloseOrderSingle");
        message->setFieldValue("productId", m.productId);
        message->setFieldValue("buySellType", position.buySellType == "3" ? "1" : "3");
        message->setFieldValue("orderType", "2");
        message->setFieldValue("orderAmount", std::to_string(lots * m.tradeUnitValue));
        kxl::RefCountedPtr<kxl::ListDataImpl> list(new kxl::ListDataImpl(1, "contractList"));
        kxl::RefCountedPtr<kxl::MappedRecordData> row(new kxl::MappedRecordData());
        row->setFieldValue("contractId", position.cContractId);
        row->setFieldValue("contractIdSubNo", position.cSubNo);
        row->setFieldValue("version", position.version);
        row->setFieldValue("orderAmount", std::to_string(lots * m.tradeUnitValue));
        list->addElement(row.get());
        message->setFieldValue("contractList", list);
        Send(message);
    }
    // The netting button of the pair's rate panel pressed as a person presses it: the panel
    // comes to the front by its title bar (panels opened after it cascade over it), its position
    // section opens from its bar, and the button is clicked once it is enabled.
    void PressNetting(const std::string& pair) {
        CKXButton* netting = nullptr;
        CKXButton* positionBar = nullptr;
        for (const auto& [panel, grid] : panels_) {
            if (panel->GetCurrencyCombo()->currentData().toString().toStdString() == pair) {
                netting = dynamic_cast<CKXButton*>(Control(panel, 12022));
                positionBar = dynamic_cast<CKXButton*>(Control(panel, 15012));
            }
        }
        ASSERT_NE(nullptr, netting) << pair;
        ASSERT_NE(nullptr, positionBar) << pair;
        CKXMDIChildWnd* frame = nullptr;
        for (QWidget* w = netting; w != nullptr && frame == nullptr; w = w->parentWidget())
            frame = dynamic_cast<CKXMDIChildWnd*>(w);
        ASSERT_NE(nullptr, frame) << pair;
        kxtest::MouseClick(frame, QPoint(frame->width() / 2, 6));
        if (!netting->isVisible())
            kxtest::MouseClick(positionBar, positionBar->rect().center());
        ASSERT_TRUE(kxtest::PumpUntil([&] { return netting->isVisible(); }, 5000));
        ASSERT_TRUE(kxtest::PumpUntil([&] { return netting->isEnabled(); }, 20000));
        NoteToolbarHeld();
        kxtest::MouseClick(netting, netting->rect().center());
    }
    // The gateway answers the requests of the path after `ms` milliseconds (0: at once), as a
    // busy one does; the answer is the broker's state when the request came.
    void SlowReplies(const std::string& path, int ms) {
        std::string failure;
        const std::string entry =
            ms > 0 ? R"({"simulate": true, "delay_ms": )" + std::to_string(ms) + "}"
                   : std::string(R"({"simulate": true})");
        ASSERT_NE("",
                  broker_->Admin("script", R"({"replies": {")" + path + R"(": [)" + entry + "]}}",
                                 &failure))
            << failure;
    }

    // --- the screens --------------------------------------------------------------------------

    CKXFormView* OpenScreen(const std::string& screenNo) {
        CKXMDIChildWnd* frame =
            ScreenManager()->GetHost().createScreen(screenNo, "", false, nullptr);
        return frame ? frame->GetForm() : nullptr;
    }
    // Opens the position list, the margin status and one rate panel per held pair, the pair
    // chosen in the panel's combo as a trader chooses it.
    void OpenScreens(const std::vector<std::string>& pairs) {
        list_ = OpenScreen("3004");
        margin_ = OpenScreen("3007");
        ASSERT_NE(nullptr, list_);
        ASSERT_NE(nullptr, margin_);
        for (const std::string& pair : pairs) {
            CKXFormView* panel = OpenScreen("2006");
            ASSERT_NE(nullptr, panel);
            QComboBox* combo = panel->GetCurrencyCombo();
            ASSERT_NE(nullptr, combo);
            const int index = combo->findData(QString::fromStdString(pair));
            ASSERT_GE(index, 0) << pair;
            combo->setCurrentIndex(index);
            emit combo->activated(index);
            CKXGrid* positions = nullptr;
            for (CKXGrid* grid : platform::ui::DescendantsOfType<CKXGrid>(panel))
                if (ProfitRow(*grid) >= 0)
                    positions = grid;
            ASSERT_NE(nullptr, positions) << pair;
            panels_.push_back({panel, positions});
        }
    }

    // The body row of a panel's position grid that holds "評価損益"; -1 for other grids.
    static int ProfitRow(CKXGrid& grid) {
        for (int row = 0; row < grid.GetBodyRows(); ++row)
            if (grid.GetCellValue(row, 1) == "評価損益")
                return row;
        return -1;
    }

    // What the screens show.
    struct Shown {
        struct Row {
            std::string pair, side, lots, execution, valuation, profit;
        };
        std::vector<Row> rows;  // the position list, single view
        std::string listTotal, listSwap;
        std::map<std::string, std::pair<std::string, std::string>> panels;  // pair: buy, sell
        std::string toolbarTotal, toolbarEffective, toolbarBuyingPower;
        std::string marginPl, marginSwap, marginCashflow, marginEffective, marginBuyingPower;
    };
    Shown Read() {
        Shown s;
        auto* list = dynamic_cast<CKXGrid*>(Control(list_, 8005));
        auto* totals = dynamic_cast<CKXGrid*>(Control(list_, 8006));
        for (int row = 0; list && row < list->GetBodyRows(); ++row) {
            if (list->GetCellValue(row, 3).empty())
                continue;
            s.rows.push_back({list->GetCellValue(row, 3), list->GetCellValue(row, 4),
                              list->GetCellValue(row, 5), list->GetCellValue(row, 7),
                              list->GetCellValue(row, 8), list->GetCellValue(row, 10)});
        }
        s.listTotal = totals ? totals->GetCellValue(0, 6) : std::string();
        s.listSwap = totals ? totals->GetCellValue(0, 8) : std::string();
        for (const auto& [panel, grid] : panels_) {
            const std::string pair =
                panel->GetCurrencyCombo()
                    ? panel->GetCurrencyCombo()->currentData().toString().toStdString()
                    : std::string();
            const int row = ProfitRow(*grid);
            s.panels[pair] = {grid->GetCellValue(row, 2), grid->GetCellValue(row, 0)};
        }
        const auto toolbarText = [this](int32_t id) {
            auto* value =
                Toolbar() ? dynamic_cast<CKXStatic*>(platform::ui::ChildWindowById(Toolbar(), id))
                          : nullptr;
            return value ? value->GetWindowText() : std::string("(no control)");
        };
        s.toolbarTotal = toolbarText(CMainDlg::kIdTotalPL);
        s.toolbarEffective = toolbarText(CMainDlg::kIdEffectiveMargin);
        s.toolbarBuyingPower = toolbarText(CMainDlg::kIdBuyingPower);
        if (auto* margin = dynamic_cast<CKXGrid*>(Control(margin_, 8023))) {
            s.marginPl = margin->GetCellValue(2, 4);
            s.marginSwap = margin->GetCellValue(2, 5);
            s.marginCashflow = margin->GetCellValue(2, 6);
        }
        if (auto* margin = dynamic_cast<CKXGrid*>(Control(margin_, 8022))) {
            s.marginEffective = margin->GetCellValue(2, 2);
            s.marginBuyingPower = margin->GetCellValue(2, 3);
        }
        return s;
    }
    CMainDlg* Toolbar() const {
        return app_ && app_->GetMainFrame()
                   ? dynamic_cast<CMainDlg*>(app_->GetMainFrame()->ToolbarForm())
                   : nullptr;
    }

    // --- the figures as the rules give them ---------------------------------------------------

    // The mid price of a pair at one decimal more than its prices: (bid + ask) / 2 exactly.
    int64_t Mid(const std::string& pair) {
        const int32_t d = Master(pair).priceDecimals;
        return (Scaled(quotes_[pair].bid, d) + Scaled(quotes_[pair].ask, d)) * 5;
    }
    // The yen value of a quote-currency amount of the pair at its conversion pair's mid price.
    int64_t ToYen(const std::string& pair, int64_t quote) {
        const std::string currency = pair.substr(4);
        if (currency == "JPY")
            return quote;
        const std::string conversion = currency + "/JPY";
        return MulDivHalfAway(quote, Mid(conversion), Pow10(Master(conversion).priceDecimals + 1));
    }
    // A row of the list: closed at the bid (buy) or the ask (sell), whole quote units.
    int64_t ListProfit(const Shown::Row& row) {
        const tagMASTER_INFO& m = Master(row.pair);
        const int32_t d = m.priceDecimals;
        const bool buy = row.side == "買";
        const int64_t close = Scaled(buy ? quotes_[row.pair].bid : quotes_[row.pair].ask, d);
        const int64_t execution = Scaled(row.execution, d);
        const int64_t move = buy ? close - execution : execution - close;
        const int64_t quote = move * std::atoi(row.lots.c_str()) * m.tradeUnitValue / Pow10(d);
        return ToYen(row.pair, quote);
    }
    // The same position at the mid price.
    int64_t MidProfit(const Shown::Row& row) {
        const tagMASTER_INFO& m = Master(row.pair);
        const int32_t d = m.priceDecimals;
        const bool buy = row.side == "買";
        const int64_t execution = Scaled(row.execution, d + 1);
        const int64_t move = buy ? Mid(row.pair) - execution : execution - Mid(row.pair);
        const int64_t quote =
            m.tradeUnitValue * (move * std::atoi(row.lots.c_str())) / Pow10(d + 1);
        return ToYen(row.pair, quote);
    }

    // Why the figures shown break a rule; empty when none does. With `settled`, also that every
    // figure has reached the positions held now.
    std::string Faults(const Shown& s, std::size_t positions) {
        std::string faults;
        const auto fault = [&](const std::string& text) { faults += text + "\n"; };
        int64_t listSum = 0, midSum = 0;
        std::map<std::string, std::pair<int64_t, int64_t>> perPair;
        for (const Shown::Row& row : s.rows) {
            const int64_t expected = ListProfit(row);
            if (!row.profit.empty() && Yen(row.profit) != expected)
                fault(row.pair + " " + row.side + " " + row.lots + " @" + row.execution +
                      " shows " + row.profit + ", its value is " + std::to_string(expected));
            const Quote& quote = quotes_[row.pair];
            const std::string& price = row.side == "買" ? quote.bid : quote.ask;
            if (row.valuation != price)
                fault(row.pair + " " + row.side + " @" + row.execution + " is valued at \"" +
                      row.valuation + "\", the price is " + price);
            listSum += expected;
            midSum += MidProfit(row);
            auto& pair = perPair[row.pair];
            (row.side == "買" ? pair.first : pair.second) += expected;
        }
        if (s.rows.size() != positions)
            fault("the list shows " + std::to_string(s.rows.size()) + " of " +
                  std::to_string(positions) + " positions");
        if (Yen(s.listTotal) != listSum)
            fault("list total " + s.listTotal + ", its rows' value " + std::to_string(listSum));
        int64_t panelSum = 0;
        for (const auto& [pair, shown] : s.panels) {
            const auto expected =
                perPair.count(pair) ? perPair[pair] : std::pair<int64_t, int64_t>{};
            const int64_t buy = Yen(shown.first), sell = Yen(shown.second);
            if (buy != expected.first || sell != expected.second)
                fault("panel " + pair + " shows " + shown.first + " / " + shown.second +
                      ", its value is " + std::to_string(expected.first) + " / " +
                      std::to_string(expected.second));
            panelSum += buy + sell;
        }
        if (panelSum != Yen(s.listTotal))
            fault("the panels' rows sum to " + std::to_string(panelSum) + ", the list total is " +
                  s.listTotal);
        const int64_t margin = Yen(s.marginPl) + Yen(s.marginSwap) + Yen(s.marginCashflow);
        if (Yen(s.toolbarTotal) != margin)
            fault("toolbar total " + s.toolbarTotal + ", margin status " + s.marginPl + " + " +
                  s.marginSwap + " + " + s.marginCashflow);
        if (ToolbarFigures(s) != MarginFigures(s))
            fault("toolbar 損益合計 / 有効証拠金額 / 発注可能額 " + ToolbarFigures(s) +
                  ", margin status " + MarginFigures(s));
        if (Yen(s.listSwap) != Yen(s.marginSwap))
            fault("list swap " + s.listSwap + ", margin status swap " + s.marginSwap);
        if (Yen(s.marginPl) != midSum)
            fault("margin status P/L " + s.marginPl + ", the positions at the mid price " +
                  std::to_string(midSum));
        return faults;
    }

    // The money figures the toolbar shows and the margin status shows too, as one line:
    // 損益合計 (the margin status's valuation, swap and settlement P/L), 有効証拠金額, 発注可能額.
    static std::string ToolbarFigures(const Shown& s) {
        return std::to_string(Yen(s.toolbarTotal)) + " / " +
               std::to_string(Yen(s.toolbarEffective)) + " / " +
               std::to_string(Yen(s.toolbarBuyingPower));
    }
    static std::string MarginFigures(const Shown& s) {
        return std::to_string(Yen(s.marginPl) + Yen(s.marginSwap) + Yen(s.marginCashflow)) + " / " +
               std::to_string(Yen(s.marginEffective)) + " / " +
               std::to_string(Yen(s.marginBuyingPower));
    }

    // The open positions as one line (contract, sub-number, unsettled lots each), as the
    // toolbar holds them and as the position manager does.
    static std::string HeldLine(const PositionSet& set) {
        std::string line;
        for (const auto& p : set.positions)
            line +=
                p->cContractId + "-" + p->cSubNo + ":" + std::to_string(p->noSettledAmount) + " ";
        return line;
    }
    std::string ToolbarHeld() {
        return Toolbar() ? HeldLine(Toolbar()->Account().Positions()) : "";
    }
    // Taken before each order: an order's step ends only once the toolbar holds other positions,
    // and every money figure shown during it is the figure of before the order or of after it.
    void NoteToolbarHeld() {
        toolbarHeldBefore_ = ToolbarHeld();
        if (list_ == nullptr || margin_ == nullptr)
            return;  // the screens are not open yet
        const Shown s = Read();
        figuresBefore_ = {ToolbarFigures(s), MarginFigures(s)};
    }

    // Pumps until the figures agree with `positions` held.
    // How a step is watched: after a price move the figures are checked once they have settled;
    // after an order, whose notices only reload what the same prices value, at every moment too:
    // the rows of the list, and the toolbar's money figures at every price notice and every pass
    // of the loop. When the toolbar is seen waiting for the latest prices of positions it has
    // just taken, the broker sends a price of USD/JPY (held throughout, and the conversion pair
    // of EUR/USD) as it stands, as the demo's prices stream on by themselves: a figure it moves
    // then is wrong. (The toolbar may not wait at all: its request takes the margin status's
    // reply when that is fresh and holds its prices.) The toolbar shows no figure the margin
    // status does not show too during the step (the two screens take their latest prices one
    // after the other, so one may show the new figures a moment before the other). The step
    // ends once the toolbar holds the position manager's positions, other than those it held
    // before the order, has valued them at the latest prices and agrees with the margin status.
    enum class Watch { Settled, EveryMoment };
    void ExpectFigures(const std::string& step, std::size_t positions, Watch watch) {
        std::string faults;
        std::string wrongRow;
        std::vector<std::string> toolbarShown, marginShown;
        std::string swapSplit;
        const auto note = [&] {
            const Shown s = Read();
            if (watch == Watch::EveryMoment && swapSplit.empty() &&
                Yen(s.listSwap) != Yen(s.marginSwap))
                swapSplit = "the position list showed swap " + s.listSwap +
                            " while the margin status showed " + s.marginSwap;
            for (const auto& [seen, figures] :
                 {std::pair{&toolbarShown, ToolbarFigures(s)}, {&marginShown, MarginFigures(s)}})
                if (seen->empty() || seen->back() != figures)
                    seen->push_back(figures);
            return s;
        };
        PriceSubscription notices;
        std::unique_ptr<PaintWatch> paints;
        if (watch == Watch::EveryMoment) {
            notices = PriceFeed().Subscribe(std::string(CPriceFeed::kAllPairs), PriceTopics::Quotes,
                                            [&](const PriceTick&) { note(); });
            paints = std::make_unique<PaintWatch>([&] { note(); });
        }
        bool pushed = false;
        const bool settled = kxtest::PumpUntil(
            [&] {
                const Shown s = note();
                faults = Faults(s, positions);
                for (const Shown::Row& row : s.rows)
                    if (watch == Watch::EveryMoment && !row.profit.empty() &&
                        Yen(row.profit) != ListProfit(row) && wrongRow.empty())
                        wrongRow = row.pair + " " + row.side + " @" + row.execution + " showed " +
                                   row.profit + " (value " + std::to_string(ListProfit(row)) + ")";
                if (watch == Watch::EveryMoment && !pushed && Toolbar() &&
                    !Toolbar()->IsFirstValuationDone()) {
                    std::string failure;
                    pushed = !broker_
                                  ->Admin("price",
                                          R"({"product": "USD/JPY", "bid": ")" +
                                              quotes_["USD/JPY"].bid + "\"}",
                                          &failure)
                                  .empty();
                }
                // An order's step ends once the toolbar has valued the positions it took.
                const auto revalued = [&] {
                    const std::string held = ToolbarHeld();
                    return Toolbar() && Toolbar()->IsFirstValuationDone() &&
                           held != toolbarHeldBefore_ &&
                           held == HeldLine(PositionManager()->GetAllPositionData());
                };
                return faults.empty() && (watch == Watch::Settled || revalued());
            },
            30000);
        notices.reset();
        paints.reset();
        EXPECT_TRUE(settled) << step << ":\n" << faults;
        EXPECT_EQ("", wrongRow) << step;
        EXPECT_EQ("", swapSplit) << step;
        if (watch == Watch::Settled)
            return;
        // The prices stand during the step, so a figure is the one of the positions and margin
        // before the order or of those after it; any other is one valued with the other's figures
        // (the new positions with the margin figures from before, or the reverse).
        for (const auto& [screen, shown, before] :
             {std::tuple{"toolbar", &toolbarShown, figuresBefore_.first},
              std::tuple{"margin status", &marginShown, figuresBefore_.second}})
            for (const std::string& figures : *shown)
                EXPECT_TRUE(figures == before || figures == shown->back())
                    << step << ": the " << screen << " showed 損益合計 / 有効証拠金額 / 発注可能額 "
                    << figures << ", neither the figures before (" << before << ") nor after ("
                    << shown->back() << "); it showed " << ::testing::PrintToString(*shown);
        for (const std::string& figures : toolbarShown)
            EXPECT_NE(marginShown.end(), std::find(marginShown.begin(), marginShown.end(), figures))
                << step << ": the toolbar showed 損益合計 / 有効証拠金額 / 発注可能額 " << figures
                << ", which the margin status never showed; it showed "
                << ::testing::PrintToString(marginShown) << ", the toolbar "
                << ::testing::PrintToString(toolbarShown);
    }

    CKXMainApp* app_ = nullptr;  // the test's program
    CKXFormView* list_ = nullptr;
    CKXFormView* margin_ = nullptr;
    std::vector<std::pair<CKXFormView*, CKXGrid*>> panels_;
    std::map<std::string, Quote> quotes_;
    std::string toolbarHeldBefore_;
    std::pair<std::string, std::string> figuresBefore_;  // toolbar, margin status
};

TEST_F(MoneyFiguresBrokerTest, EveryPositionShowsOneValueThroughMovesFillsClosesAndNettings) {
    TestProgram program;
    app_ = &program.app;
    ASSERT_NO_FATAL_FAILURE(StartProgram(program));
    // The orders' notices go to the push channel's subscriptions.
    ASSERT_NO_FATAL_FAILURE(WaitForOrderNotices());
    for (const auto& [pair, bid] : std::vector<std::pair<std::string, std::string>>{
             {"USD/JPY", "150.000"}, {"EUR/USD", "1.08000"}, {"EUR/JPY", "162.000"}})
        ASSERT_NO_FATAL_FAILURE(SetBid(pair, bid));

    // Positions of every kind: a yen pair bought and sold, a non-yen pair bought and sold, a
    // cross bought, several lots each.
    ASSERT_NO_FATAL_FAILURE(Open("USD/JPY", "3", 2));
    ASSERT_NO_FATAL_FAILURE(Open("USD/JPY", "1", 1));
    ASSERT_NO_FATAL_FAILURE(Open("EUR/USD", "3", 3));
    ASSERT_NO_FATAL_FAILURE(Open("EUR/USD", "1", 3));
    ASSERT_NO_FATAL_FAILURE(Open("EUR/JPY", "3", 1));
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] { return PositionManager()->GetAllPositionData().positions.size() == 5; }, 20000));
    ASSERT_NO_FATAL_FAILURE(OpenScreens({"USD/JPY", "EUR/USD", "EUR/JPY"}));
    ExpectFigures("opened", 5, Watch::Settled);

    // Price moves of every held pair and of the conversion pair.
    ASSERT_NO_FATAL_FAILURE(SetBid("EUR/USD", "1.08517"));
    ASSERT_NO_FATAL_FAILURE(SetBid("USD/JPY", "151.237"));
    ASSERT_NO_FATAL_FAILURE(SetBid("EUR/JPY", "161.412"));
    ExpectFigures("prices moved", 5, Watch::Settled);

    // A fill of the non-yen pair: the program reloads its positions.
    ASSERT_NO_FATAL_FAILURE(Open("EUR/USD", "3", 1));
    ExpectFigures("EUR/USD bought", 6, Watch::EveryMoment);

    // A partial close and whole closes.
    ASSERT_NO_FATAL_FAILURE(Close(Held("EUR/USD", "3").front(), 1));
    ExpectFigures("EUR/USD closed in part", 6, Watch::EveryMoment);
    ASSERT_NO_FATAL_FAILURE(Close(Held("EUR/USD", "3").back(), 1));
    ExpectFigures("newest EUR/USD buy closed", 5, Watch::EveryMoment);
    ASSERT_NO_FATAL_FAILURE(Close(Held("USD/JPY", "1").front(), 1));
    ExpectFigures("USD/JPY sell closed", 4, Watch::EveryMoment);

    // A netting from the EUR/USD rate panel, confirmations switched off: its 2 bought lots
    // against the 3 sold, one sold lot left.
    LoginInfoManager()->SetOrderConfirmNotUse(true);
    ASSERT_NO_FATAL_FAILURE(PressNetting("EUR/USD"));
    ExpectFigures("EUR/USD netted from its panel", 3, Watch::EveryMoment);
    ASSERT_EQ(1u, broker_->Requests("order/close/ContractNettingOrder").size())
        << ::testing::PrintToString(user_.seen) << ::testing::PrintToString(Boxes());
    ASSERT_EQ(1u, Held("EUR/USD", "1").size());
    ASSERT_TRUE(Held("EUR/USD", "3").empty());

    // And a move after all of it.
    ASSERT_NO_FATAL_FAILURE(SetBid("USD/JPY", "149.871"));
    ASSERT_NO_FATAL_FAILURE(SetBid("EUR/USD", "1.07911"));
    ExpectFigures("prices moved again", 3, Watch::Settled);

    program.app.GetMainFrame()->ExitProgram();
    EXPECT_EQ(0, program.app.ExitInstance());
}

// A netting whose two reloads come back far apart, as from a busy gateway: the margin status
// well after the positions, then the positions well after the margin status. While one is in and
// the other is not, every money figure the toolbar and the margin status paint is still the one of
// before the netting or already the one of after it, never the positions of one valued with the
// margin figures of the other (the netting's profit counted nowhere, or twice).
TEST_F(MoneyFiguresBrokerTest, ANettingWhoseReloadsComeApartShowsNoMixOfBeforeAndAfter) {
    TestProgram program;
    app_ = &program.app;
    ASSERT_NO_FATAL_FAILURE(StartProgram(program));
    ASSERT_NO_FATAL_FAILURE(WaitForOrderNotices());
    // 4 lots bought at 150 and sold one by one higher: each netting realises a yen profit.
    ASSERT_NO_FATAL_FAILURE(SetBid("USD/JPY", "150.000"));
    ASSERT_NO_FATAL_FAILURE(Open("USD/JPY", "3", 4));
    ASSERT_NO_FATAL_FAILURE(SetBid("USD/JPY", "151.000"));
    ASSERT_NO_FATAL_FAILURE(Open("USD/JPY", "1", 1));
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] { return PositionManager()->GetAllPositionData().positions.size() == 2; }, 20000));
    ASSERT_NO_FATAL_FAILURE(OpenScreens({"USD/JPY"}));
    ExpectFigures("opened", 2, Watch::Settled);
    // A day passes: the positions earn swap, which the program learns with its next reload.
    std::string failure;
    ASSERT_NE("", broker_->Admin("advance-day", "{}", &failure)) << failure;
    ASSERT_NO_FATAL_FAILURE(Open("USD/JPY", "1", 1));
    ExpectFigures("a day later, sold again", 3, Watch::Settled);
    LoginInfoManager()->SetOrderConfirmNotUse(true);

    for (const char* slow : {kPathGetAccountMargin, kPathGetOpenContractList}) {
        SCOPED_TRACE(slow);
        if (Held("USD/JPY", "1").empty()) {
            ASSERT_NO_FATAL_FAILURE(SetBid("USD/JPY", "151.500"));
            ExpectFigures("price moved", 1, Watch::Settled);
            ASSERT_NO_FATAL_FAILURE(Open("USD/JPY", "1", 1));
            ExpectFigures("sold again", 2, Watch::EveryMoment);
        }
        ASSERT_NO_FATAL_FAILURE(SlowReplies(slow, 1500));
        ASSERT_NO_FATAL_FAILURE(PressNetting("USD/JPY"));
        ExpectFigures(std::string("netted, ") + slow + " answered late", 1, Watch::EveryMoment);
        ASSERT_NO_FATAL_FAILURE(SlowReplies(slow, 0));
        ASSERT_EQ(1u, Held("USD/JPY", "3").size());
        ASSERT_TRUE(Held("USD/JPY", "1").empty());
    }

    program.app.GetMainFrame()->ExitProgram();
    EXPECT_EQ(0, program.app.ExitInstance());
}

}  // namespace
