// The open-position list's two views over positions held at the simulated broker: the summary
// rows, the filters, the totals table, the check boxes, what survives a refresh and what a
// reopened screen restores.

#include <algorithm>

#include "PositionListFixture.h"

namespace positionlisttest {
namespace {

// The demo customer's open positions, as its starting portfolio leaves them: of the day-0 buy of
// three USD/JPY lots, one closed and one netted against a later sell, one lot left; the day-0
// buy of two EUR/USD lots; and the USD/JPY lot bought by the day-3 If-Done's first order, held
// in full by its close order. Every other position of the portfolio is closed. Buys fill at the
// ask, the bid the portfolio last set plus the pair's spread (products.json: 2 ticks for USD/JPY,
// 3 for EUR/USD): USD/JPY 150.000 + 0.002 on day 0 and 150.800 + 0.002 on day 3, EUR/USD
// 1.08000 + 0.00003. They are valued at the bids of day 4 (150.000, 1.08000): -20 and -8,020 yen;
// the EUR/USD buy loses 0.6 dollars, truncated to 0.
TEST_F(DemoPositionListTest, BothViewsShowTheDemoPositions) {
    Scr3004Form& list = OpenList();
    ASSERT_TRUE(list.IsSingleView());
    ASSERT_EQ(3u, list.Positions().positions.size());
    // One row per position; the held one shows nothing to settle and no check box.
    int held = 0;
    // Pair, side, lots, lots to settle, execution price and profit of each row.
    std::vector<std::string> rows;
    for (uint32_t row = 0; row < 3; ++row) {
        EXPECT_FALSE(Cell(row, Scr3004Form::kColPair).empty());
        if (Cell(row, Scr3004Form::kColSettleable) == "0") {
            ++held;
            EXPECT_NE(kControlCheckBox, CellControl(row, Scr3004Form::kColCheck));
        } else {
            EXPECT_EQ(kControlCheckBox, CellControl(row, Scr3004Form::kColCheck));
        }
        EXPECT_NE("", Cell(row, 8)) << "no valuation price in row " << row;
        std::string shown;
        for (uint32_t col : {Scr3004Form::kColPair, 4u, 5u, Scr3004Form::kColSettleable, 7u, 10u})
            shown += (shown.empty() ? "" : " ") + Cell(row, col);
        rows.push_back(shown);
    }
    EXPECT_EQ(1, held);
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ((std::vector<std::string>{"EUR/USD 買 2 2 1.08003 0", "USD/JPY 買 1 0 150.802 -8020",
                                        "USD/JPY 買 1 1 150.002 -20"}),
              rows);
    // Rows below the positions: no check box.
    EXPECT_NE(kControlCheckBox, CellControl(3, Scr3004Form::kColCheck));
    EXPECT_EQ("4", Total(0, 1));
    // Two pairs: no average price.
    EXPECT_EQ("-", Total(0, 4));
    EXPECT_EQ("-", Total(1, 4));
    EXPECT_EQ("-8040", Total(0, 6));
    Picture(list, "position-list-single");

    ClickButton(Scr3004Form::kIdSummaryView);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !list.IsSingleView() && list.PricesReady(); }));
    // Pairs in the order they first appear, each a buy, a sell and a total row.
    const std::string first = Cell(0, 1);
    const std::string second = Cell(3, 1);
    EXPECT_EQ((std::vector<std::string>{"買", "売", "合計", "買", "売", "合計"}),
              (std::vector<std::string>{Cell(0, 3), Cell(1, 3), Cell(2, 3), Cell(3, 3), Cell(4, 3),
                                        Cell(5, 3)}));
    const uint32_t usd = first == "USD/JPY" ? 0 : 3;
    const uint32_t eur = usd == 0 ? 3 : 0;
    EXPECT_EQ("2", Cell(usd, 4));
    EXPECT_EQ("1", Cell(usd, 5));
    EXPECT_EQ("-", Cell(usd + 1, 4));
    EXPECT_NE(kControlCheckBox, CellControl(usd + 1, Scr3004Form::kSumColCheck));
    EXPECT_EQ("2", Cell(usd + 2, 4));
    EXPECT_EQ("2", Cell(eur, 4));
    EXPECT_EQ("USD[", Cell(eur, 8).substr(0, 4));
    EXPECT_EQ(kControlCheckBox, CellControl(eur, Scr3004Form::kSumColCheck));
    EXPECT_NE(kControlCheckBox, CellControl(usd + 2, Scr3004Form::kSumColCheck));
    Picture(list, "position-list-summary");
}

TEST_F(PositionListTest, FiltersChooseTheRowsAndTheTotals) {
    Place("USD/JPY", "3", 2);
    Place("USD/JPY", "1", 1);
    Place("EUR/USD", "3", 1);
    Scr3004Form& list = OpenList("ONEBYONE=0\n");
    ASSERT_FALSE(list.IsSingleView());

    // Summary view, sells only: buy rows "-", the total rows and the totals table the sells.
    Choose(Scr3004Form::kIdSideCombo, "売");
    Search();
    ASSERT_EQ(1, list.SideFilter());
    const uint32_t usd = Cell(0, 1) == "USD/JPY" ? 0 : 3;
    EXPECT_EQ("-", Cell(usd, 4));
    EXPECT_EQ("-", Cell(usd, 9));
    EXPECT_EQ("1", Cell(usd + 1, 4));
    EXPECT_EQ("1", Cell(usd + 2, 4));
    EXPECT_EQ(Cell(usd + 1, 9), Cell(usd + 2, 9));
    EXPECT_EQ("1", Total(0, 1));

    // One pair, sells only: the sell average alone.
    Choose(Scr3004Form::kIdCurrencyCombo, "USD/JPY");
    Search();
    EXPECT_EQ("-", Total(0, 4));
    EXPECT_NE("-", Total(1, 4));

    // The single view with the same filters: its totals follow the buy/sell filter too.
    ClickButton(Scr3004Form::kIdSingleView);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return list.IsSingleView() && list.PricesReady(); }));
    Search();
    EXPECT_EQ("売", Cell(0, 4));
    EXPECT_EQ("", Cell(1, Scr3004Form::kColPair));
    EXPECT_EQ("-", Total(0, 4)) << "the buy average shown while only sells are listed";
    EXPECT_NE("-", Total(1, 4));

    // A pair filter fills only its rows; the rows below stay empty without check boxes.
    Choose(Scr3004Form::kIdSideCombo, "");
    list.ListGrid()->setFocus();
    Choose(Scr3004Form::kIdCurrencyCombo, "EUR/USD");
    Search();
    EXPECT_EQ("EUR/USD", Cell(0, Scr3004Form::kColPair));
    for (uint32_t row = 1; row < 6; ++row) {
        EXPECT_EQ("", Cell(row, Scr3004Form::kColPair));
        EXPECT_NE(kControlCheckBox, CellControl(row, Scr3004Form::kColCheck));
    }
    EXPECT_NE("-", Total(0, 4));
}

TEST_F(PositionListTest, TickedRowsSurviveABackgroundChangeAndAnotherScreensRefreshChangesNothing) {
    Place("USD/JPY", "3", 1);
    Place("USD/JPY", "3", 2);
    Scr3004Form& list = OpenList();
    ClickCell(*list.ListGrid(), 1, Scr3004Form::kColCheck);
    ASSERT_EQ("1", Cell(1, Scr3004Form::kColCheck));
    const std::string ticked = Cell(1, Scr3004Form::kColKey);

    // A new position reaches the manager through the broker's execution notice; the list
    // reloads by itself and keeps the tick.
    const std::size_t before = Count("reference/GetOpenContractList");
    Place("EUR/JPY", "1", 1);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return list.Positions().positions.size() == 3; }, 10000))
        << Count("reference/GetOpenContractList") - before << " position reads";
    for (uint32_t row = 0; row < 3; ++row)
        EXPECT_EQ(Cell(row, Scr3004Form::kColKey) == ticked ? "1" : "",
                  Cell(row, Scr3004Form::kColCheck))
            << row;

    // Another screen's refresh: the manager reads a position the list has not seen, and the
    // list stays as it is.
    std::string failure;
    ASSERT_NE("", broker_->Admin("hold-notices", R"({"on": true})", &failure)) << failure;
    kxl::ErrorInfo error;
    ASSERT_TRUE(VodavoZeverWnd()->request(
        kxtest::RequestMessage("order/neworder/NewOrderSingle", {{"productId", "SPOT_USD/JPY"},
                                                                 {"buySellType", "1"},
                                                                 {"orderType", "2"},
                                                                 {"orderAmount", "10000"}}),
        &error, false, false));
    kxtest::RecordingOpener other;
    ASSERT_TRUE(other.CreateIn(&frame_));
    const std::size_t reads = Count("reference/GetOpenContractList");
    PositionManager()->UserRequestPositionInfo(&other);
    ASSERT_TRUE(WaitForRequests("reference/GetOpenContractList", reads + 1));
    ASSERT_TRUE(kxtest::PumpUntil([] { return PositionManager()->Positions().size() == 4; }));
    Settle(300);
    EXPECT_EQ(3u, list.Positions().positions.size());
    EXPECT_EQ("", Cell(3, Scr3004Form::kColPair));
    other.OnDestroy();
    broker_->Admin("hold-notices", R"({"on": false})", &failure);
}

TEST_F(PositionListTest, AReopenedListRestoresItsViewAndOrderMethodButNotItsFilters) {
    Place("USD/JPY", "3", 1);
    Scr3004Form& list = OpenList();
    ClickButton(Scr3004Form::kIdSummaryView);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return list.PricesReady(); }));
    Choose(Scr3004Form::kIdMethodCombo, "OCO");
    Choose(Scr3004Form::kIdSideCombo, "買");
    Choose(Scr3004Form::kIdCurrencyCombo, "USD/JPY");
    Search();
    const std::string ini = app_.file("User/saved3004.ini");
    list.SaveScreenData(ini, "DATA");
    list_->OnDestroy();
    delete list_;
    list_ = nullptr;

    std::ifstream in(ini);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Scr3004Form& reopened = OpenList(saved.substr(saved.find('\n') + 1));
    EXPECT_FALSE(reopened.IsSingleView());
    EXPECT_EQ("OCO", dynamic_cast<QComboBox*>(reopened.Control(Scr3004Form::kIdMethodCombo))
                         ->currentText()
                         .toStdString());
    EXPECT_EQ("", reopened.CurrencyFilter());
    EXPECT_EQ(0, reopened.SideFilter());
    EXPECT_EQ(
        0, dynamic_cast<QComboBox*>(reopened.Control(Scr3004Form::kIdSideCombo))->currentIndex());
}

TEST_F(PositionListTest, AutoNettingLeavesOnlyTheAllSettlement) {
    Place("USD/JPY", "3", 1);
    Scr3004Form& list = OpenList();
    ASSERT_EQ(kControlCheckBox, CellControl(0, Scr3004Form::kColCheck));
    LoginInfoManager()->GetAccountInfo()->isFifo = "1";
    list.OnChangeAutoNetting();
    for (int32_t id : {Scr3004Form::kIdCheckAll, Scr3004Form::kIdUncheckAll, Scr3004Form::kIdSettle,
                       Scr3004Form::kIdNetting, Scr3004Form::kIdMethodCombo})
        EXPECT_FALSE(list.Control(id)->isEnabled()) << id;
    EXPECT_TRUE(list.Control(Scr3004Form::kIdSettleAll)->isEnabled());
    EXPECT_NE(kControlCheckBox, CellControl(0, Scr3004Form::kColCheck));
    // A reload keeps them off.
    Search();
    EXPECT_NE(kControlCheckBox, CellControl(0, Scr3004Form::kColCheck));
    LoginInfoManager()->GetAccountInfo()->isFifo = "0";
}

}  // namespace
}  // namespace positionlisttest
