// The If-Done-OCO confirmation (screen 2014): the If order and the Done side's two OCO legs side
// by side under their headings, the order-number row left out of a confirmation, the buttons
// under the table and their answers.
#include <string>
#include <vector>

#include "KXBizManager/records/CLinkRegisterOrderInfo.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "Scr2014Form.h"
#include "kxtest/DialogScreenTest.h"

namespace ifdocotest {
namespace {

using IfdOcoConfirmTest = kxtest::DialogScreenTest;
using kxtest::DialogAnswer;

// Buy 3 EUR/JPY at 162.5; then sell 3 at 163.4 or stop at 161.9.
void FillThreeLegs(CLinkRegisterOrderInfo& block) {
    // Clearing first gives the fields not set below a known start: leg 3 gets a trigger but no
    // orderPrice3, and its price is expected as 0.000.
    block.ClearAll();
    block.currencyPair = "EUR/JPY";
    block.compositeType = "5";
    block.orderType = "0";
    block.buySellType = "3";
    block.orderPrice = "162.5";
    block.orderQty = "3";
    block.expirationType = "0";
    block.isCloseOrder = "0";
    block.orderType2 = "0";
    block.buySellType2 = "1";
    block.orderPrice2 = "163.4";
    block.orderQty2 = "3";
    block.expirationType2 = "2";
    block.legOption2 = "1";
    // With "1" leg 3 reads 逆指値 in the expected rows; the other two legs have "0" and read 指値.
    block.orderType3 = "1";
    block.buySellType3 = "1";
    block.triggerPrice3 = "161.9";
    block.orderQty3 = "3";
    block.expirationType3 = "2";
    block.legOption3 = "1";
}

// Opens the dialog three times: ordered, sent back, and last without any items. The block is
// declared outside the loop because the opener is handed its address, not a copy.
TEST_F(IfdOcoConfirmTest, TheThreeLegsStandSideBySide) {
    CLinkRegisterOrderInfo block;
    FillThreeLegs(block);
    for (const int32_t clicked : {Scr2014Form::kIdOk, Scr2014Form::kIdBack}) {
        // The rounds share one opener, so old answers are cleared. The items are set again each
        // round because the form takes them out of the store; the last Open relies on that to find
        // none.
        opener_->answers.clear();
        opener_->SetLinkDataItemPtr("LINK_REGISTORDER_INFO", &block, 1, 0);
        opener_->SetLinkDataItem("ORDER_CONFIRM_ACCEPT", "1", 1, 0);
        Open("2014", [&](CKXDialogWnd& dialog) {
            auto& form = *dynamic_cast<Scr2014Form*>(dialog.GetForm());
            CKXGrid& table = *form.Table();
            // One string per row, the label first, then the three values. A cell under a spanning
            // heading reads empty, such as the last one beside Done.
            EXPECT_EQ(
                (std::vector<std::string>{"商品|EUR/JPY||", "|－　If注文　－|－　Done注文　－|",
                                          "||－　OCO1　－|－　OCO2　－", "売買|買|売|売",
                                          "新規決済|新規|決済|決済", "執行条件|指値|指値|逆指値",
                                          "トリガ価格|-|-|161.900", "価格|162.500|163.400|0.000",
                                          "数量|3枚|3枚|3枚", "有効期限|当日|無期限|無期限"}),
                TableTexts(table));
            const tagGridTableInfo& cells = table.GetGridTableInfo();
            EXPECT_TRUE(cells.ppCells[1][1].bCover);
            EXPECT_EQ(1, cells.ppCells[1][1].nCoverRows) << "the If heading covers two rows";
            EXPECT_EQ(1, cells.ppCells[1][2].nCoverCols) << "the Done heading spans both legs";
            EXPECT_EQ(141, TextColor(table, 2, 3));
            EXPECT_EQ(181, TextColor(table, 3, 1));
            EXPECT_EQ(182, TextColor(table, 3, 3));
            EXPECT_EQ(10 * 20 + 1, table.QWidget::geometry().height());
            EXPECT_EQ("下記の注文内容が正しければ、注文ボタンを押してください。",
                      form.Title()->GetWindowText());
            EXPECT_EQ("注文", form.OkButton()->GetWindowText());
            EXPECT_EQ("戻る", form.BackButton()->GetWindowText());
            // QRect::bottom() is top + height - 1, hence the + 1: the table runs from 27 to 228
            // and the button starts at 233. Its end at 257 plus 2 gives the 259 checked next.
            EXPECT_EQ(table.QWidget::geometry().bottom() + 1 + 5, form.OkButton()->y());
            EXPECT_EQ(Scr2014Form::kDesignHeight - 20, form.height());
            EXPECT_EQ(form.size(), dialog.size());
            if (clicked == Scr2014Form::kIdOk)
                Picture(dialog, "confirm-2014");
            Click(clicked == Scr2014Form::kIdOk ? static_cast<QWidget*>(form.OkButton())
                                                : form.BackButton());
        });
        // One click on the back button is recorded as two equal answers, one on the order button
        // as a single answer.
        const std::vector<DialogAnswer> expected =
            clicked == Scr2014Form::kIdOk
                ? std::vector<DialogAnswer>{{"2014", 1}}
                : std::vector<DialogAnswer>{{"2014", 3003}, {"2014", 3003}};
        EXPECT_EQ(expected, opener_->answers);
    }
    // Without a block: the labels and headings alone, no message.
    Open("2014", [&](CKXDialogWnd& dialog) {
        auto& form = *dynamic_cast<Scr2014Form*>(dialog.GetForm());
        const std::vector<std::string> rows = TableTexts(*form.Table());
        // ASSERT leaves the lambda on failure, so rows[0] and rows[4] are read only when they
        // exist. With no confirmation item the order number row is present, which puts 売買 at index
        // 4.
        ASSERT_EQ(11u, rows.size());
        EXPECT_EQ("注文受付番号|||", rows[0]);
        EXPECT_EQ("売買|||", rows[4]);
        Click(form.BackButton());
    });
    EXPECT_TRUE(boxes_.shown().empty());
}

}  // namespace
}  // namespace ifdocotest
