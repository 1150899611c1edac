// A netting from the position panel against the simulated broker: the netted positions leave
// the panel and the position manager as soon as the broker's execution notices arrive, and the
// position that is left can be closed from the panel afterwards.

#include "KXBizManager/login/CLoginInfoManager.h"
#include "RatePanelFixture.h"

namespace {

using namespace ratepaneltest;

TEST_F(RatePanelTest, NettedPositionsLeaveThePanelAndTheRestCanBeClosed) {
    Place("USD/JPY", "3", 3);
    Place("USD/JPY", "1", 5);
    Scr2006Form& panel = Open("USD/JPY");
    host_.show();
    CPositionForm& positions = *panel.GetPositionForm();
    ASSERT_EQ("5", positions.CellText(2, 1));
    ASSERT_EQ("3", positions.CellText(2, 3));

    // Without the confirmation screen: the buy's 3 lots are netted against the sell.
    LoginInfoManager()->SetOrderConfirmNotUse(true);
    positions.OnClickNetting();
    ASSERT_TRUE(WaitRequests("order/close/ContractNettingOrder", 1));
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] {
            return panel.IsOrderButtonsEnabled() && positions.CellText(2, 3) == "-" &&
                   positions.CellText(2, 1) == "2";
        },
        10000))
        << positions.CellText(2, 1) << " / " << positions.CellText(2, 3);
    std::size_t open = 0;
    for (const CPositionData* p : PositionManager()->Positions())
        open += p->currencyPair == "USD/JPY" ? 1 : 0;
    EXPECT_EQ(1u, open);

    // The sell that is left closes from the panel: the broker finds the position it names.
    const std::size_t boxesBefore = boxes_.shown().size();
    Click(positions.Button(CPositionForm::IDC_CLOSE_SELL));
    ASSERT_TRUE(WaitRequests("order/close/CloseOrderSingle", 1));
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] { return panel.IsOrderButtonsEnabled() && positions.CellText(2, 1) == "-"; }, 10000))
        << positions.CellText(2, 1);
    EXPECT_EQ(boxesBefore, boxes_.shown().size());
}

// The broker's execution notices of the netting are kept back: the position manager reads the
// positions again on the netting's good reply and holds only what is left.
TEST_F(RatePanelTest, NettingReplyRereadsThePositionsWithoutTheExecutionNotices) {
    // Kept back from the start: no late notice of the orders below brings a re-read either.
    Admin("hold-notices", R"({"on": true})");
    Place("USD/JPY", "3", 3);
    Place("USD/JPY", "1", 5);
    Scr2006Form& panel = Open("USD/JPY");
    host_.show();
    CPositionForm& positions = *panel.GetPositionForm();
    ASSERT_EQ("3", positions.CellText(2, 3));

    LoginInfoManager()->SetOrderConfirmNotUse(true);
    Click(positions.Button(CPositionForm::IDC_NETTING));
    ASSERT_TRUE(WaitRequests("order/close/ContractNettingOrder", 1));
    const auto openSides = [] {
        std::vector<std::string> sides;
        for (const CPositionData* p : PositionManager()->Positions())
            if (p->currencyPair == "USD/JPY")
                sides.push_back(p->buySellType);
        return sides;
    };
    EXPECT_TRUE(
        kxtest::PumpUntil([&] { return openSides() == std::vector<std::string>{"1"}; }, 10000));
    EXPECT_EQ(std::vector<std::string>{"1"}, openSides());
    Admin("hold-notices", R"({"on": false})");
}

}  // namespace
