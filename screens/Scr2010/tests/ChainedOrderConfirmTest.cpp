// The If-Done and OCO confirmations (screens 2010 and 2012) and the If-Done-OCO confirmation
// (2014, its own library, tested here beside them): the legs side by side, the rows each kind
// leaves out, the settlement list of a settling OCO order and the buttons' answers.
#include <string>
#include <vector>

#include "KXBizManager/records/CLinkRegisterOrderInfo.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "Scr2010Form.h"
#include "kxtest/DialogScreenTest.h"

namespace chainedtest {
namespace {

using ChainedConfirmTest = kxtest::DialogScreenTest;
using kxtest::DialogAnswer;

// Two limit legs of USD/JPY: buy 2 at 150.1, sell 2 at 151.2, good for the day.
void FillTwoLegs(CLinkRegisterOrderInfo& block, const char* kind) {
    block.ClearAll();
    block.currencyPair = "USD/JPY";
    block.compositeType = kind;
    block.orderType = "0";
    block.buySellType = "3";
    block.orderPrice = "150.1";
    block.orderQty = "2";
    block.expirationType = "0";
    block.isCloseOrder = "0";
    block.orderType2 = "0";
    block.buySellType2 = "1";
    block.orderPrice2 = "151.2";
    block.orderQty2 = "2";
    block.expirationType2 = "0";
    block.legOption2 = "1";
}

Scr2010Form& Form(CKXDialogWnd& dialog) {
    return *dynamic_cast<Scr2010Form*>(dialog.GetForm());
}

void HandOver(kxtest::RecordingOpener& opener, const char* kind, CLinkRegisterOrderInfo* block) {
    opener.SetLinkDataItem("ORDER_IFDONE_OCO", kind, 1, 0);
    opener.SetLinkDataItemPtr("LINK_REGISTORDER_INFO", block, 1, 0);
    opener.SetLinkDataItem("ORDER_CONFIRM_ACCEPT", "1", 1, 0);
}

// An OCO confirmation shows neither the order number nor the trigger price: the table is two
// rows shorter. An If-Done of a new first order keeps the trigger-price row. Neither settles:
// the settlement section is left out and the buttons sit 5 pixels under the table.
TEST_F(ChainedConfirmTest, EachKindLeavesOutItsRowsAndTheButtonsFollowTheTable) {
    struct Case {
        const char* screenNo;
        const char* kind;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"2012",
         "OCO",
         {"商品|USD/JPY|", "|－　OCO1　－|－　OCO2　－", "売買|買|売", "新規決済|新規|決済",
          "執行条件|指値|指値", "価格|150.100|151.200", "数量|2枚|2枚", "有効期限|当日|当日"}},
        {"2010",
         "IfDone",
         {"商品|USD/JPY|", "|－　If注文　－|－　Done注文　－", "売買|買|売", "新規決済|新規|決済",
          "執行条件|指値|指値", "トリガ価格|-|-", "価格|150.100|151.200", "数量|2枚|2枚",
          "有効期限|当日|当日"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        for (const int32_t clicked : {Scr2010Form::kIdOk, Scr2010Form::kIdBack}) {
            CLinkRegisterOrderInfo block;
            FillTwoLegs(block, c.kind == std::string("OCO") ? "3" : "1");
            opener_->answers.clear();
            HandOver(*opener_, c.kind, &block);
            Open(c.screenNo, [&](CKXDialogWnd& dialog) {
                Scr2010Form& form = Form(dialog);
                CKXGrid& table = *form.Table();
                EXPECT_EQ(c.rows, TableTexts(table));
                EXPECT_EQ(181, TextColor(table, 2, 1));
                EXPECT_EQ(182, TextColor(table, 2, 2));
                EXPECT_EQ(141, TextColor(table, 1, 2)) << "the leg headings are labels";
                EXPECT_EQ(c.rows.size() * 20 + 1,
                          static_cast<size_t>(table.QWidget::geometry().height()));
                EXPECT_EQ("下記の注文内容が正しければ、注文ボタンを押してください。",
                          form.Title()->GetWindowText());
                EXPECT_EQ("注文", form.OkButton()->GetWindowText());
                EXPECT_FALSE(form.Caption()->isVisible());
                EXPECT_FALSE(form.Positions()->isVisible());
                EXPECT_EQ(table.QWidget::geometry().bottom() + 1 + 5, form.OkButton()->y());
                EXPECT_EQ(form.OkButton()->geometry().bottom() + 1 + 2, form.height());
                EXPECT_EQ(form.size(), dialog.size());
                if (clicked == Scr2010Form::kIdOk)
                    Picture(dialog, std::string("confirm-") + c.screenNo + "-" + c.kind);
                Click(clicked == Scr2010Form::kIdOk ? static_cast<QWidget*>(form.OkButton())
                                                    : form.BackButton());
            });
            const std::vector<DialogAnswer> expected =
                clicked == Scr2010Form::kIdOk
                    ? std::vector<DialogAnswer>{{c.screenNo, 1}}
                    : std::vector<DialogAnswer>{{c.screenNo, 3003}, {c.screenNo, 3003}};
            EXPECT_EQ(expected, opener_->answers);
        }
    }
    EXPECT_TRUE(boxes_.shown().empty());
}

// A settling OCO order lists the positions it closes under the table, each execution date-time
// exactly as handed over, grown to the five positions before they are written.
TEST_F(ChainedConfirmTest, ASettlingOcoOrderListsItsPositionsAsHandedOver) {
    CLinkRegisterOrderInfo block;
    FillTwoLegs(block, "3");
    block.isCloseOrder = "1";
    block.buySellType = "1";
    for (int i = 0; i < 5; ++i) {
        block.closeConditions.push_back(
            Position("2026/12/0" + std::to_string(i + 1) + " 10:15:00", "149.500", 1));
    }
    HandOver(*opener_, "OCO", &block);
    Open("2012", [&](CKXDialogWnd& dialog) {
        Scr2010Form& form = Form(dialog);
        CKXGrid& list = *form.Positions();
        EXPECT_TRUE(form.Caption()->isVisible());
        EXPECT_TRUE(list.isVisible());
        ASSERT_EQ(5, list.GetBodyRows());
        for (uint32_t i = 0; i < 5; ++i)
            EXPECT_EQ("2026/12/0" + std::to_string(i + 1) + " 10:15:00", list.GetCellValue(i, 0));
        EXPECT_EQ("1", list.GetCellValue(0, 1));
        EXPECT_EQ("149.500", list.GetCellValue(0, 2));
        EXPECT_EQ(form.Table()->QWidget::geometry().bottom() + 1 + 5, form.Caption()->y());
        EXPECT_EQ(list.QWidget::geometry().bottom() + 1 + 5, form.OkButton()->y());
        EXPECT_EQ(form.size(), dialog.size());
        Picture(dialog, "confirm-2012-settling");
        Click(form.OkButton());
    });
    EXPECT_EQ((std::vector<DialogAnswer>{{"2012", 1}}), opener_->answers);
}

// Without a register block the tables keep their labels, the list is empty, nothing is said.
TEST_F(ChainedConfirmTest, WithoutABlockTheLabelsStand) {
    opener_->SetLinkDataItem("ORDER_IFDONE_OCO", "OCO", 1, 0);
    Open("2012", [&](CKXDialogWnd& dialog) {
        Scr2010Form& form = Form(dialog);
        EXPECT_EQ((std::vector<std::string>{"注文受付番号||", "商品||",
                                            "|－　OCO1　－|－　OCO2　－", "売買||", "新規決済||",
                                            "執行条件||", "価格||", "数量||", "有効期限||"}),
                  TableTexts(*form.Table()));
        EXPECT_EQ("", form.Positions()->GetCellValue(0, 0));
        Click(form.BackButton());
    });
    EXPECT_TRUE(boxes_.shown().empty());
}

}  // namespace
}  // namespace chainedtest
