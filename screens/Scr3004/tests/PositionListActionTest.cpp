// The open-position list's actions against the simulated broker, with the confirmation and
// receipt screens run from their built libraries: "決済" through an order screen, "全決済"
// through 2028 and its receipt 2029, "建玉整理" through 2030 and its receipt 2031.

#include "KXCommonLib/link/CDataLinkManager.h"
#include "PositionListFixture.h"

namespace positionlisttest {
namespace {

// The pointer starts as null, so a key without an item reads as null. The tests use this to show
// that a hand-over has been withdrawn.
void* LinkPointer(const std::string& key) {
    void* pointer = nullptr;
    DataLinkManager()->GetLinkDataItemPtr(key, pointer);
    return pointer;
}

// A failed ASSERT leaves only this helper, not the calling test, so the id is printed to show
// which button was missing or hidden.
void ClickDialogButton(CKXDialogWnd& dialog, int32_t id) {
    auto* button = kxtest::DialogControl<CKXButton>(dialog, id);
    ASSERT_NE(nullptr, button) << id;
    ASSERT_TRUE(button->isVisible()) << id;
    kxtest::MouseClick(button, QPoint(button->width() / 2, button->height() / 2));
}

// Returns the first contract of the side, or an empty string if there is none. It identifies a
// contract clearly only when the test holds one position on that side.
std::string ContractOf(const Scr3004Form& list, const std::string& side) {
    for (const auto& position : list.Positions().positions)
        if (position->buySellType == side)
            return position->cContractId;
    return {};
}

TEST_F(PositionListTest, SettleOpensTheOrderScreenWithTheTickedPositionsAndLeavesNothingBehind) {
    Place("USD/JPY", "3", 2);
    Place("USD/JPY", "1", 1);
    Scr3004Form& list = OpenList();
    // The row order is not assumed. The buy row is found by its text, and with two rows the sell
    // row is 1 - buy.
    const uint32_t buy = Cell(0, 4) == "買" ? 0 : 1;

    // Three refused clicks in turn: no method chosen, method chosen but nothing ticked, then a buy
    // and a sell ticked together. The boxes must appear in exactly that order.
    ClickButton(Scr3004Form::kIdSettle);
    Choose(Scr3004Form::kIdMethodCombo, "単一");
    ClickButton(Scr3004Form::kIdSettle);
    ClickCell(*list.ListGrid(), 0, Scr3004Form::kColCheck);
    ClickCell(*list.ListGrid(), 1, Scr3004Form::kColCheck);
    ClickButton(Scr3004Form::kIdSettle);
    CMasterManager* master = MasterManager();
    EXPECT_EQ(
        (std::vector<std::string>{master->GetErrorMessage("7077"), master->GetErrorMessage("7079"),
                                  master->GetErrorMessage("7080")}),
        Boxes());
    // The refusals must return before OpenScreen, so no opening has been recorded yet.
    EXPECT_TRUE(opened_.empty());

    // A second click on the sell's check box clears it, which leaves the buy as the only ticked
    // row.
    ClickCell(*list.ListGrid(), 1 - buy, Scr3004Form::kColCheck);
    ClickButton(Scr3004Form::kIdSettle);
    ASSERT_EQ(1u, opened_.size());
    EXPECT_EQ("2001", opened_[0].screenNo);
    EXPECT_EQ("", opened_[0].parameter);
    // The order screen finds the ticked buy while it opens.
    const std::size_t at = std::strtoul(Cell(buy, Scr3004Form::kColIndex).c_str(), nullptr, 10);
    // The expected contract is looked up through the index cell, the same way the form goes from
    // row to position.
    EXPECT_EQ(std::vector<std::string>{list.Positions().positions[at]->cContractId},
              opened_[0].positions);
    // No order screen took the block: nothing of the list's stack is left in the link store.
    EXPECT_EQ(nullptr, LinkPointer("LINK_POSITION_INFO"));

    // A double-click on a pair opens the order screen with the pair, and leaves nothing either.
    LoginInfoManager()->SetCurrencyDblClickOrderScreen(true, 2001);
    // The last argument makes this a double-click. Order screen 2001 was set for it just above.
    ClickCell(*list.ListGrid(), 0, Scr3004Form::kColPair, true);
    ASSERT_EQ(2u, opened_.size());
    EXPECT_EQ("LINK_CURRENCY_INFO", opened_[1].parameter);
    EXPECT_TRUE(opened_[1].currencyItem);
    EXPECT_EQ("USD/JPY", opened_[1].pair);
    EXPECT_EQ(nullptr, LinkPointer("LINK_CURRENCY_INFO"));
}

TEST_F(PositionListTest, AllSettlementConfirmsSendsAndShowsItsReceipt) {
    // With no position placed there are no sums, so the click ends at message 1001 and no dialog
    // opens.
    Scr3004Form& empty = OpenList();
    ClickButton(Scr3004Form::kIdSettleAll);
    EXPECT_EQ(std::vector<std::string>{MasterManager()->GetErrorMessage("1001")}, Boxes());
    // The first list is torn down by hand so that the second OpenList starts from a new form that
    // sees the placed positions. Clearing list_ keeps the fixture from holding a deleted form.
    list_->OnDestroy();
    delete list_;
    list_ = nullptr;
    (void)empty;

    Place("USD/JPY", "3", 1);
    Place("EUR/USD", "1", 1);
    Scr3004Form& list = OpenList();
    // The filters do not narrow what is settled.
    Choose(Scr3004Form::kIdCurrencyCombo, "USD/JPY");
    Search();
    // The steps are queued before the click, because the confirmation opens during it. Each step
    // serves one dialog in order of opening: the first 2028, the second 2029.
    dialogFrame_.Then([&](CKXDialogWnd& dialog) {
        // The confirmation has already taken the item while it is on screen, although the click
        // handler that set it has not returned.
        EXPECT_EQ(nullptr, LinkPointer("LINK_POSITIONSUM_INFO"));
        // Two sums, although the filter shows USD/JPY alone: EUR/USD is settled as well.
        EXPECT_EQ(2u, list.AllSettlement().positionSums.size());
        EXPECT_FALSE(list.Control(Scr3004Form::kIdSettleAll)->isEnabled());
        Picture(dialog, "all-settlement-2028-confirm");
        ClickDialogButton(dialog, 12031);
    });
    dialogFrame_.Then([&](CKXDialogWnd& dialog) {
        Picture(dialog, "all-settlement-2029-receipt");
        // The receipt may lack the second button or merely hide it; both are accepted.
        auto* second = kxtest::DialogControl<CKXButton>(dialog, 12033);
        EXPECT_TRUE(second == nullptr || !second->isVisible());
        ClickDialogButton(dialog, 12032);  // "約定照会へ"
    });
    ClickButton(Scr3004Form::kIdSettleAll);
    ASSERT_TRUE(WaitForRequests("order/DoAllSettlementOrder", 1));
    // The receipt opens only after the broker's reply, so seeing the request is not enough and the
    // test has to wait for the second dialog.
    ASSERT_TRUE(kxtest::PumpUntil([&] { return dialogFrame_.Opened().size() == 2; }, 10000));
    EXPECT_EQ((std::vector<std::string>{"2028", "2029"}), dialogFrame_.Opened());
    EXPECT_TRUE(list.Control(Scr3004Form::kIdSettleAll)->isEnabled());
    ASSERT_TRUE(kxtest::PumpUntil([] { return PositionManager()->Positions().empty(); }, 10000));
}

TEST_F(PositionListTest, WithReceiptsOffAnAllSettlementOnlyGivesTheButtonBack) {
    Place("USD/JPY", "3", 1);
    Scr3004Form& list = OpenList();
    LoginInfoManager()->SetOrderAcceptNotUse(true);
    dialogFrame_.Then([&](CKXDialogWnd& dialog) { ClickDialogButton(dialog, 12031); });
    ClickButton(Scr3004Form::kIdSettleAll);
    ASSERT_TRUE(WaitForRequests("order/DoAllSettlementOrder", 1));
    // With receipts off no dialog marks the end of the request. The button becoming enabled again
    // is the visible sign that the reply was handled.
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] { return list.Control(Scr3004Form::kIdSettleAll)->isEnabled(); }, 10000));
    // Allows time for an unwanted receipt to open; checking at once could pass before it appeared.
    Settle(300);
    EXPECT_EQ(std::vector<std::string>{"2028"}, dialogFrame_.Opened());

    // "戻る" sends nothing and gives the button back at once.
    LoginInfoManager()->SetOrderAcceptNotUse(false);
    Place("USD/JPY", "3", 1);
    dialogFrame_.Then([&](CKXDialogWnd& dialog) { ClickDialogButton(dialog, 12033); });
    ClickButton(Scr3004Form::kIdSettleAll);
    Settle(300);
    // The count covers the whole test, so 1 is the request of the first half and the second click
    // has added none.
    EXPECT_EQ(1u, Count("order/DoAllSettlementOrder"));
    EXPECT_TRUE(list.Control(Scr3004Form::kIdSettleAll)->isEnabled());
}

// One buy of 5 lots against one sell of 3: the buy stays open, the sell's 3 lots are netted and
// the broker keeps a buy of 2.
TEST_F(PositionListTest, NettingConfirmsSendsTheOpenBuyAndShowsItsReceipt) {
    Place("USD/JPY", "3", 5);
    Place("USD/JPY", "1", 3);
    Scr3004Form& list = OpenList();
    ClickButton(Scr3004Form::kIdCheckAll);
    // Row 0 of the confirmation is the contract that stays open, row 1 the one to be closed.
    // Typing 3 as the closing quantity in row 1 must bring row 0 to 3 as well.
    dialogFrame_.Then([&](CKXDialogWnd& dialog) {
        auto* grid = kxtest::DialogControl<CKXGrid>(dialog, 8021);
        ASSERT_NE(nullptr, grid);
        EXPECT_EQ("新規", grid->GetCellValue(0, 0));
        EXPECT_EQ("買", grid->GetCellValue(0, 3));
        EXPECT_EQ("決済", grid->GetCellValue(1, 0));
        ClickCell(*grid, 1, 6);
        ASSERT_NE(nullptr, grid->GetActiveEdit());
        kxtest::KeyClick(grid->GetActiveEdit(), Qt::Key_3, Qt::NoModifier, "3");
        // Button ids belong to their screen: 12033 goes ahead here in 2030, while in 2028 it is
        // the way back.
        ClickDialogButton(dialog, 12033);
        EXPECT_EQ("3", grid->GetCellValue(0, 6)) << ::testing::PrintToString(Boxes());
    });
    dialogFrame_.Then([&](CKXDialogWnd& dialog) { ClickDialogButton(dialog, 12031); });
    ClickButton(Scr3004Form::kIdNetting);
    ASSERT_TRUE(WaitForRequests("order/close/ContractNettingOrder", 1));
    const QJsonObject body = Bodies("order/close/ContractNettingOrder").back();
    // The larger side is the open contract: the buy of 5 against the sell of 3.
    EXPECT_EQ(ContractOf(list, "3"), body["openContractId"].toString().toStdString())
        << broker_->Requests("order/close/ContractNettingOrder").back();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return dialogFrame_.Opened().size() == 2; }, 10000))
        << ::testing::PrintToString(Boxes());
    EXPECT_EQ((std::vector<std::string>{"2030", "2031"}), dialogFrame_.Opened());
    // The broker netted them: one buy of 2 lots is left.
    ASSERT_TRUE(kxtest::PumpUntil(
        [] {
            const auto& held = PositionManager()->Positions();
            // 5 lots less the 3 netted leave 2, still on the buy side.
            return held.size() == 1 && held[0]->buySellType == "3" && held[0]->noSettledAmount == 2;
        },
        10000));
}

// Equal quantities: the buy is the open contract, and the confirmation shows it first as "新規".
TEST_F(PositionListTest, NettingTheSameQuantityKeepsTheBuyOpenInTheRequestAndTheConfirmation) {
    // The sell is placed first, so the buy cannot come out on top merely because it was opened
    // earlier.
    Place("USD/JPY", "1", 3);
    Place("USD/JPY", "3", 3);
    Scr3004Form& list = OpenList();
    ClickButton(Scr3004Form::kIdCheckAll);
    dialogFrame_.Then([&](CKXDialogWnd& dialog) {
        auto* grid = kxtest::DialogControl<CKXGrid>(dialog, 8021);
        ASSERT_NE(nullptr, grid);
        EXPECT_EQ("新規", grid->GetCellValue(0, 0));
        EXPECT_EQ("買", grid->GetCellValue(0, 3))
            << "the row labelled 新規 is not the open contract";
        Picture(dialog, "netting-2030-confirm");
        ClickCell(*grid, 1, 6);
        ASSERT_NE(nullptr, grid->GetActiveEdit());
        kxtest::KeyClick(grid->GetActiveEdit(), Qt::Key_3, Qt::NoModifier, "3");
        ClickDialogButton(dialog, 12033);
    });
    dialogFrame_.Then([&](CKXDialogWnd& dialog) { ClickDialogButton(dialog, 12031); });
    ClickButton(Scr3004Form::kIdNetting);
    ASSERT_TRUE(WaitForRequests("order/close/ContractNettingOrder", 1));
    const QJsonObject body = Bodies("order/close/ContractNettingOrder").back();
    EXPECT_EQ(ContractOf(list, "3"), body["openContractId"].toString().toStdString());
    const QJsonArray closed = body["contractNettingList"].toArray();
    // One closing entry is expected, the sell; the open buy must not be listed among the contracts
    // to close.
    ASSERT_EQ(1, closed.size());
    EXPECT_EQ(ContractOf(list, "1"),
              closed[0].toObject()["closeContractId"].toString().toStdString());
    // 3 against 3 leaves nothing on either side, so both positions disappear.
    ASSERT_TRUE(kxtest::PumpUntil([] { return PositionManager()->Positions().empty(); }, 10000));
}

TEST_F(PositionListTest, NettingRefusesWhatItCannotNet) {
    Place("USD/JPY", "3", 1);
    Place("USD/JPY", "3", 1);
    Place("EUR/USD", "1", 1);
    Scr3004Form& list = OpenList();
    ClickButton(Scr3004Form::kIdNetting);  // nothing ticked
    // Rows are picked by pair because their order is not fixed. This ticks the two buys and leaves
    // the EUR/USD sell alone.
    for (uint32_t row = 0; row < 3; ++row)
        if (Cell(row, Scr3004Form::kColPair) == "USD/JPY")
            ClickCell(*list.ListGrid(), row, Scr3004Form::kColCheck);
    // Two buys and no sell give 7088, the refusal for a missing sell side.
    ClickButton(Scr3004Form::kIdNetting);  // buys only
    // Now the EUR/USD row is ticked too. There is a buy and a sell side, but the pairs differ, and
    // 7086 takes precedence over the counts.
    ClickButton(Scr3004Form::kIdCheckAll);
    ClickButton(Scr3004Form::kIdNetting);  // two pairs
    CMasterManager* master = MasterManager();
    EXPECT_EQ(
        (std::vector<std::string>{master->GetErrorMessage("7091"), master->GetErrorMessage("7088"),
                                  master->GetErrorMessage("7086")}),
        Boxes());
    // Each refusal has to return before confirmation 2030 is opened.
    EXPECT_TRUE(dialogFrame_.Opened().empty());
}

}  // namespace
}  // namespace positionlisttest
