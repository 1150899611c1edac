// The cancel confirmations 2020, 2022/2024 and 2026, each run from its built library as the
// framework runs a dialog screen: the order with its legs, what each case leaves out of the form,
// and what the buttons answer the opener.
#include <string>
#include <vector>

#include "KXBizManager/forms/OrderCancelConfirm.h"
#include "KXBizManager/records/CLinkOrderInfo.h"
#include "kxtest/DialogScreenTest.h"

namespace canceltest {
namespace {

using CancelConfirmDialogTest = kxtest::DialogScreenTest;
using kxtest::DialogAnswer;

OrderCancelConfirmForm& Form(CKXDialogWnd& dialog) {
    return *dynamic_cast<OrderCancelConfirmForm*>(dialog.GetForm());
}

// A working order of USD/JPY, as the working-order list hands it over.
void FillOrder(CLinkOrderInfo& block, const std::string& composite) {
    block.Clear();
    block.cOrderId = "1000000011";
    block.version = "1";
    block.compositeType = composite;
    block.currencyPair = "USD/JPY";
    block.buySellType = "3";
    block.isCloseOrder = "0";
    block.orderType = "0";
    block.orderPrice = "149.500";
    block.orderAmount = "2";
    block.orderAmountValue = 2;
    block.triggerPrice = "0";
    block.trailDistance = "0";
    block.expirationType = "2";
    block.orderDatetime = "20261214101500";
}

void FillLeg2(CLinkOrderInfo& block, const std::string& type, const std::string& price,
              const std::string& trigger) {
    block.leg2Text1 = "1000000012";
    block.leg2Text2 = "20261214101500";
    block.buySellType2 = "1";
    block.leg2Text3 = "0";
    block.orderType2 = type;
    block.orderPrice2 = price;
    block.triggerPrice2 = trigger;
    block.orderQty2 = 2;
    block.expirationType2 = "2";
}

void Hand(kxtest::RecordingOpener& opener, CLinkOrderInfo& block) {
    opener.answers.clear();
    opener.SetLinkDataItem("CANCELORDER_CONFIRM_ACCEPT", "1", 1, 0);
    opener.SetLinkDataItemPtr("LINK_ORDER_INFO", &block, 1, 0);
}

}  // namespace

// A new single order without chained orders: both sections leave the form and the buttons sit
// under the table; "取消" answers 1, "戻る" 3003.
TEST_F(CancelConfirmDialogTest, NewSingleOrderShrinksToTheTableAndItsButtons) {
    CLinkOrderInfo block;
    FillOrder(block, "0");
    for (const bool cancel : {true, false}) {
        Hand(*opener_, block);
        Open("2020", [&](CKXDialogWnd& dialog) {
            OrderCancelConfirmForm& form = Form(dialog);
            EXPECT_EQ(
                (std::vector<std::string>{
                    "注文受付番号|1000000011||", "注文受付日時|2026/12/14 10:15:00||",
                    "商品|USD/JPY|売買|買", "新規決済|新規|執行条件|指値", "トリガ価格|-||",
                    "価格|149.500|数量|2枚", "トレール|-|トレール値幅|-", "有効期限|無期限||"}),
                TableTexts(form.MainGrid()));
            EXPECT_EQ(181, TextColor(form.MainGrid(), 2, 3));
            EXPECT_FALSE(form.SettleCaption().isVisible());
            EXPECT_FALSE(form.RelayCaption().isVisible());
            EXPECT_FALSE(form.RelayGrid().isVisible());
            const QRect table = form.MainGrid().QWidget::geometry();
            EXPECT_LT(form.OkButton().y(), table.bottom() + 20);
            EXPECT_GT(form.OkButton().y(), table.bottom());
            EXPECT_EQ(form.size(), dialog.size());
            if (cancel)
                Picture(dialog, "cancel-2020-new-single");
            Click(cancel ? &form.OkButton() : &form.BackButton());
        });
        EXPECT_EQ(cancel ? 1 : 3003, opener_->answers.back().result);
    }
}

// Guards the settlement list's quantity: with no record of the order in the order manager the
// cell shows the handed-over block's amount instead of staying empty.
TEST_F(CancelConfirmDialogTest, SettlementQuantityFallsBackToTheBlocksAmount) {
    CLinkOrderInfo block;
    FillOrder(block, "0");
    block.isCloseOrder = "1";
    auto position = std::make_unique<CClosePositionCondition>();
    position->contractId = "C100";
    position->conditionText4 = "20261210093015";
    position->conditionText6 = "148.250";
    block.closeConditions.push_back(std::move(position));
    Hand(*opener_, block);
    Open("2020", [&](CKXDialogWnd& dialog) {
        OrderCancelConfirmForm& form = Form(dialog);
        EXPECT_TRUE(form.SettleCaption().isVisible());
        EXPECT_EQ("2026/12/10 09:30:15", form.SettleGrid().GetCellValue(0, 0));
        EXPECT_EQ("2", form.SettleGrid().GetCellValue(0, 1));
        EXPECT_EQ("148.250", form.SettleGrid().GetCellValue(0, 2));
        Click(&form.BackButton());
    });
}

// A settling order whose position is "DUMMY-0" settles nothing the list could show.
TEST_F(CancelConfirmDialogTest, DummyPositionHidesTheSettlementSection) {
    CLinkOrderInfo block;
    FillOrder(block, "0");
    block.isCloseOrder = "1";
    auto position = std::make_unique<CClosePositionCondition>();
    position->contractId = "DUMMY-0";
    block.closeConditions.push_back(std::move(position));
    Hand(*opener_, block);
    Open("2020", [&](CKXDialogWnd& dialog) {
        EXPECT_FALSE(Form(dialog).SettleCaption().isVisible());
        Click(&Form(dialog).BackButton());
    });
}

// An OCO head: the trigger row leaves the table, and the stop leg's stop price stands in its
// price cell. An If-Done's second order alone stands in the second column.
TEST_F(CancelConfirmDialogTest, TwoLegOrdersShowEachLegInItsColumn) {
    struct Case {
        const char* screen;
        const char* composite;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {"2024",
         "3",
         {"商品|USD/JPY|", "|－　OCO1　－|－　OCO2　－", "注文受付番号|1000000011|1000000012",
          "注文受付日時|2026/12/14 10:15:00|2026/12/14 10:15:00", "売買|買|売",
          "新規決済|新規|新規", "執行条件|指値|逆指値", "価格|149.500|151.200", "数量|2枚|2枚",
          "有効期限|無期限|無期限"}},
        {"2022",
         "2",
         {"商品|USD/JPY|", "|－　If注文　－|－　Done注文　－", "注文受付番号||1000000011",
          "注文受付日時||2026/12/14 10:15:00", "売買||買", "新規決済||新規", "執行条件||指値",
          "トリガ価格||-", "価格||149.500", "数量||2枚", "有効期限||無期限"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        CLinkOrderInfo block;
        FillOrder(block, c.composite);
        if (std::string(c.composite) == "3")
            FillLeg2(block, "1", "0", "151.200");
        Hand(*opener_, block);
        Open(c.screen, [&](CKXDialogWnd& dialog) {
            OrderCancelConfirmForm& form = Form(dialog);
            EXPECT_EQ(c.rows, TableTexts(form.MainGrid()));
            EXPECT_EQ(static_cast<int>(c.rows.size()) * 20 + 1,
                      form.MainGrid().QWidget::geometry().height());
            EXPECT_EQ(form.size(), dialog.size());
            Picture(dialog, std::string("cancel-") + c.screen);
            Click(&form.OkButton());
        });
        EXPECT_EQ((std::vector<DialogAnswer>{{c.screen, 1}}), opener_->answers);
    }
}

// An If-Done-OCO head shows its three legs; the If heading covers two heading rows.
TEST_F(CancelConfirmDialogTest, IfDoneOcoShowsThreeLegs) {
    CLinkOrderInfo block;
    FillOrder(block, "5");
    FillLeg2(block, "0", "151.000", "0");
    block.leg3Text1 = "1000000013";
    block.buySellType3 = "1";
    block.leg3Text3 = "0";
    block.orderType3 = "1";
    block.triggerPrice3 = "148.000";
    block.orderPrice3 = "0";
    block.orderQty3 = 2;
    block.expirationType3 = "2";
    Hand(*opener_, block);
    Open("2026", [&](CKXDialogWnd& dialog) {
        OrderCancelConfirmForm& form = Form(dialog);
        const std::vector<std::string> rows = TableTexts(form.MainGrid());
        ASSERT_EQ(12u, rows.size());
        EXPECT_EQ("注文受付番号|1000000011|1000000012|1000000013", rows[3]);
        EXPECT_EQ("トリガ価格|-|-|148.000", rows[8]);
        EXPECT_EQ("価格|149.500|151.000|-", rows[9]);
        const tagGridTableCellInfo& ifHeading = form.MainGrid().GetGridTableInfo().ppCells[1][1];
        EXPECT_TRUE(ifHeading.bCover);
        EXPECT_EQ(1, ifHeading.nCoverRows);
        Picture(dialog, "cancel-2026");
        Click(&form.OkButton());
    });
    EXPECT_EQ((std::vector<DialogAnswer>{{"2026", 1}}), opener_->answers);
}

}  // namespace canceltest
