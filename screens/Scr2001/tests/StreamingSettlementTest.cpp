// Settlement of the streaming (and OCO) forms: the close conditions built from the settlement
// list's rows, each row checked against its own position, and the streaming form with handed-over
// positions against the simulated broker.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

#include "CStreamingOrderDlg.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "OrderEntryFixture.h"
#include "SettlementRows.h"

namespace ordertest {
namespace {

std::unique_ptr<CPositionData> Position(const char* id, int32_t settlable) {
    auto position = std::make_unique<CPositionData>();
    position->cContractId = id;
    position->cSubNo = "1";
    position->version = "2";
    position->executionDateTime = "2026/12/14 10:00:00";
    position->buySellType = "3";
    position->executionPrice = "150.000";
    position->possibleOrderAmount = settlable;
    return position;
}

TEST(SettlementRowsTest, EachRowAgainstItsOwnPosition) {
    const auto a = Position("A", 5);
    const auto b = Position("B", 3);
    const std::vector<CPositionData*> positions = {a.get(), b.get()};
    struct Case {
        std::vector<int32_t> quantities;
        const char* code;
        size_t conditions;
    };
    const Case cases[] = {
        {{5, 3}, "", 2},
        {{1, 1}, "", 2},
        {{0, 3}, "8000", 0},
        {{5, -1}, "8000", 1},
        // 6 of A's 5 would pass on the totals (6 + 1 <= 8): refused for the row.
        {{6, 1}, "5020", 0},
        {{5, 4}, "5020", 1},
        {{5}, "8000", 1},  // a missing row reads as 0
    };
    for (const Case& c : cases) {
        CLinkRegisterOrderInfo record;
        EXPECT_EQ(CloseConditionsFromRows(positions, c.quantities, record), c.code)
            << ::testing::PrintToString(c.quantities);
        EXPECT_EQ(record.closeConditions.size(), c.conditions);
    }
    CLinkRegisterOrderInfo record;
    ASSERT_EQ(CloseConditionsFromRows(positions, {4, 2}, record), "");
    const CCloseCondition& first = *record.closeConditions[0];
    EXPECT_EQ(first.contractId, "A");
    EXPECT_EQ(first.contractIdSubNo, "1");
    EXPECT_EQ(first.version, "2");
    EXPECT_EQ(first.conditionText4, "2026/12/14 10:00:00");
    EXPECT_EQ(first.conditionText5, "3");
    EXPECT_EQ(first.conditionText6, "150.000");
    EXPECT_EQ(first.closeQty, 4);
    EXPECT_EQ(record.closeConditions[1]->closeQty, 2);
}

TEST(SettlementRowsTest, LookedUpPositionsCoverTheQuantityOldestFirst) {
    const auto a = Position("A", 5);
    const auto b = Position("B", 3);
    const auto c = Position("C", 4);
    const std::vector<CPositionData*> positions = {a.get(), b.get(), c.get()};
    struct Case {
        int32_t total;
        std::vector<int32_t> quantities;
    };
    for (const Case& k : {Case{2, {2}}, Case{5, {5}}, Case{7, {5, 2}}, Case{12, {5, 3, 4}},
                          Case{20, {5, 3, 4}}, Case{0, {}}}) {
        CLinkRegisterOrderInfo record;
        CloseConditionsFromLookedUp(positions, k.total, record);
        std::vector<int32_t> quantities;
        for (const auto& condition : record.closeConditions)
            quantities.push_back(condition->closeQty);
        EXPECT_EQ(quantities, k.quantities) << k.total;
    }
}

class StreamingSettlementTest : public OrderEntryTest {
protected:
    CStreamingOrderDlg& Stream() {
        return *static_cast<CStreamingOrderDlg*>(form_->Form(Scr2001Form::kTabStreaming));
    }
};

// Positions handed over from buy positions: only the sell button settles them, the quantity is
// the sum of the rows, and a row's quantity is checked against its own position.
TEST_F(StreamingSettlementTest, HandedOverPositionsSettleFromTheirRows) {
    OpenScreen(Scr2001Form::kTabStreaming);
    ASSERT_TRUE(WaitForPrices());
    ASSERT_TRUE(kxtest::PumpUntil([&] { return Stream().BuyButton()->isEnabled(); }, 15000));
    for (const char* quantity : {"3", "2"}) {
        static_cast<CKXRadioButton*>(Stream().Control(kIdStreamNew))->click();
        Stream().QuantityEdit()->SetWindowText(quantity);
        const size_t before = Count("order/neworder/NewOrderStreaming");
        Stream().BuyButton()->click();
        ASSERT_TRUE(WaitForRequests("order/neworder/NewOrderStreaming", before + 1));
        ASSERT_TRUE(kxtest::PumpUntil(
            [&] { return Stream().BuyButton()->isEnabled() && Stream().SellButton()->isEnabled(); },
            15000));
    }
    PositionManager()->RequestPositionInfo(false, "0");
    ASSERT_TRUE(
        kxtest::PumpUntil([] { return PositionManager()->Positions().size() >= 2; }, 10000));
    CloseScreen();

    const CLinkPositionInfo& handed = HandOverPositions();
    OpenScreen(Scr2001Form::kTabStreaming);
    ASSERT_TRUE(WaitForPrices());
    ASSERT_TRUE(Stream().IsSettlementListShown());
    EXPECT_EQ(Stream().QuantityEdit()->GetWindowText(), "5");
    EXPECT_FALSE(Stream().QuantityEdit()->isEnabled());
    EXPECT_EQ(static_cast<CKXRadioButton*>(Stream().Control(kIdStreamSettle))->GetCheck(), 1);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return Stream().SellButton()->isEnabled(); }, 15000));
    EXPECT_FALSE(Stream().BuyButton()->isEnabled());  // buying would not settle them

    CKXGrid& grid = *Stream().SettlementGrid();
    const size_t rows = handed.positions.size();
    const auto settable = [&](size_t row) {
        return std::atoi(grid.GetCellValue(static_cast<uint32_t>(row), 1).c_str());
    };
    // A row of 0, then a row above its own position while the totals would allow it.
    grid.SetCellValue(0, 2, "0");
    Stream().SellButton()->click();
    EXPECT_EQ(Stream().LastCheckText(),
              MasterManager()->GetErrorMessage("8000", "[決済相手情報] 数量"));
    grid.SetCellValue(0, 2, std::to_string(settable(0) + 1));
    grid.SetCellValue(1, 2, "1");
    Stream().SellButton()->click();
    EXPECT_EQ(Stream().LastCheckText(), MasterManager()->GetErrorMessage("5020"));
    EXPECT_EQ(Count("order/close/CloseOrderStreaming"), 0u);
    EXPECT_TRUE(Stream().SellButton()->isEnabled());

    // One lot of each position.
    for (size_t row = 0; row < rows; ++row)
        grid.SetCellValue(static_cast<uint32_t>(row), 2, "1");
    Stream().OnGridEditKillFocus(&grid);
    EXPECT_EQ(Stream().QuantityEdit()->GetWindowText(), std::to_string(rows));
    Stream().SellButton()->click();
    EXPECT_EQ(Stream().LastCheckText(), "");
    ASSERT_TRUE(WaitForRequests("order/close/CloseOrderStreaming", 1));
    // The broker records a request before it answers: read it once the answer is back.
    ASSERT_TRUE(kxtest::PumpUntil([&] { return form_->OrderOutcomes() == 1; }, 15000));
    const QJsonObject body =
        QJsonDocument::fromJson(
            QByteArray::fromStdString(broker_->Requests("order/close/CloseOrderStreaming").back()))
            .object()["body"]
            .toObject();
    const QJsonArray contracts = body["contractList"].toArray();
    ASSERT_EQ(static_cast<size_t>(contracts.size()), rows);
    for (const QJsonValue& contract : contracts)
        EXPECT_EQ(contract.toObject()["orderAmount"].toString().toStdString(), "10000");
    // After the order the form lets the positions go.
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !Stream().IsSettlementListShown(); }, 15000));
    EXPECT_TRUE(form_->HandedOverPositions().positions.empty());
}

}  // namespace
}  // namespace ordertest
