// The order confirmation of screens 2008 (a new order) and 2018 (an order change): what it shows
// for each case, what it leaves out of the form, and what its buttons answer the opener.
#include <string>
#include <vector>

#include "KXBizManager/records/CLinkOrderInfo.h"
#include "KXBizManager/records/CLinkRegisterOrderInfo.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/theme/FontManager.h"
#include "Scr2008Form.h"
#include "kxtest/DialogScreenTest.h"

namespace confirmtest {
namespace {

using ConfirmDialogTest = kxtest::DialogScreenTest;

using kxtest::DialogAnswer;

// A limit order to buy 3 lots of USD/JPY, good for the day.
void FillNewOrder(CLinkRegisterOrderInfo& block) {
    block.ClearAll();
    block.currencyPair = "USD/JPY";
    block.compositeType = "0";
    block.orderType = "0";
    block.buySellType = "3";
    block.orderPrice = "150.1";
    block.orderQty = "3";
    block.expirationType = "0";
    block.trailFlg = "0";
    block.isCloseOrder = "0";
}

Scr2008Form& Form(CKXDialogWnd& dialog) {
    return *dynamic_cast<Scr2008Form*>(dialog.GetForm());
}

// A new order that settles nothing: the order number and date-time rows and the settlement
// section leave the form, the buttons sit 5 pixels under the table, and "注文" answers 1 once;
// "戻る" answers 3003, at once and at the end.
TEST_F(ConfirmDialogTest, ANewOrderShowsItsSixRowsAndTheButtonsUnderThem) {
    CLinkRegisterOrderInfo block;
    FillNewOrder(block);
    for (const int32_t clicked : {Scr2008Form::kIdOk, Scr2008Form::kIdBack}) {
        opener_->answers.clear();
        opener_->SetLinkDataItem("ORDER_REGISTER_MODIFY", "1", 1, 0);
        opener_->SetLinkDataItemPtr("LINK_REGISTORDER_INFO", &block, 1, 0);
        opener_->SetLinkDataItem("ORDER_CONFIRM_ACCEPT", "1", 1, 0);
        Open("2008", [&](CKXDialogWnd& dialog) {
            Scr2008Form& form = Form(dialog);
            EXPECT_EQ(
                (std::vector<std::string>{"商品|USD/JPY|売買|買", "新規決済|新規||",
                                          "執行条件|指値|トリガ価格|-", "価格|150.100|数量|3枚",
                                          "トレール|無|トレール値幅|0.000", "有効期限|当日||"}),
                TableTexts(*form.Table()));
            EXPECT_EQ(181, TextColor(*form.Table(), 0, 3));
            EXPECT_EQ(141, TextColor(*form.Table(), 0, 2));
            EXPECT_EQ("下記の注文内容が正しければ、注文ボタンを押してください。",
                      form.Title()->GetWindowText());
            EXPECT_EQ("注文", form.OkButton()->GetWindowText());
            EXPECT_EQ("戻る", form.BackButton()->GetWindowText());
            EXPECT_FALSE(form.Caption()->isVisible());
            EXPECT_FALSE(form.Positions()->isVisible());
            const QRect table = form.Table()->QWidget::geometry();
            EXPECT_EQ(6 * 20 + 1, table.height());
            EXPECT_EQ(table.bottom() + 1 + 5, form.OkButton()->y());
            EXPECT_EQ(form.OkButton()->geometry().bottom() + 1 + 2, form.height());
            // The dialog frame fits the shrunk form.
            EXPECT_EQ(form.size(), dialog.size());
            if (clicked == Scr2008Form::kIdOk)
                Picture(dialog, "confirm-2008-new");
            Click(clicked == Scr2008Form::kIdOk ? static_cast<QWidget*>(form.OkButton())
                                                : form.BackButton());
        });
        const std::vector<DialogAnswer> expected =
            clicked == Scr2008Form::kIdOk
                ? std::vector<DialogAnswer>{{"2008", 1}}
                : std::vector<DialogAnswer>{{"2008", 3003}, {"2008", 3003}};
        EXPECT_EQ(expected, opener_->answers);
    }
    EXPECT_TRUE(boxes_.shown().empty());
}

// A settling order with five positions: the list is grown to five rows before they are
// written, each with its execution time as a date, the quantity and the price as handed over.
TEST_F(ConfirmDialogTest, ASettlingOrderListsItsFivePositions) {
    CLinkRegisterOrderInfo block;
    FillNewOrder(block);
    block.isCloseOrder = "1";
    block.buySellType = "1";
    for (int i = 0; i < 5; ++i) {
        block.closeConditions.push_back(Position("2026121" + std::to_string(i) + "093015",
                                                 "149.87" + std::to_string(i), i + 1));
    }
    opener_->SetLinkDataItem("ORDER_REGISTER_MODIFY", "1", 1, 0);
    opener_->SetLinkDataItemPtr("LINK_REGISTORDER_INFO", &block, 1, 0);
    opener_->SetLinkDataItem("ORDER_CONFIRM_ACCEPT", "1", 1, 0);
    Open("2008", [&](CKXDialogWnd& dialog) {
        Scr2008Form& form = Form(dialog);
        CKXGrid& list = *form.Positions();
        EXPECT_TRUE(list.isVisible());
        EXPECT_TRUE(form.Caption()->isVisible());
        EXPECT_EQ(182, TextColor(*form.Table(), 0, 3));
        EXPECT_EQ("新規決済|決済||", TableTexts(*form.Table())[1]);
        ASSERT_EQ(5, list.GetBodyRows());
        for (uint32_t i = 0; i < 5; ++i) {
            EXPECT_EQ("2026/12/1" + std::to_string(i) + " 09:30:15", list.GetCellValue(i, 0));
            EXPECT_EQ(std::to_string(i + 1), list.GetCellValue(i, 1));
            EXPECT_EQ("149.87" + std::to_string(i), list.GetCellValue(i, 2));
        }
        // The section follows the shortened table, the buttons the section.
        EXPECT_EQ(form.Table()->QWidget::geometry().bottom() + 1 + 5, form.Caption()->y());
        EXPECT_EQ(form.Caption()->geometry().bottom() + 1 + 1, list.y());
        EXPECT_EQ(list.QWidget::geometry().bottom() + 1 + 5, form.OkButton()->y());
        Picture(dialog, "confirm-2008-settling");
        Click(form.BackButton());
    });
}

// A change confirmation from hand-made order and change blocks: the new values where given, in
// colour 186; the positions whose new settle quantity is 0 are left out. A change of nothing
// but a quantity 0 shows the old values, none coloured.
TEST_F(ConfirmDialogTest, AChangeShowsItsNewValuesInTheirColour) {
    CLinkOrderInfo order;
    order.cOrderId = "OD0000123";
    order.orderDatetime = "20261214103045";
    order.currencyPair = "EUR/JPY";
    order.buySellType = "1";
    order.isCloseOrder = "1";
    order.orderType = "1";
    order.trailDistance = "0";
    struct Case {
        const char* name;
        std::string newTrigger, newPrice;
        int32_t newQty;
        std::string newExpiry;
        std::vector<std::string> rows;
        std::vector<int> colors;  // trigger, price, quantity, expiry
    };
    const Case cases[] = {
        {"trigger, quantity and expiry changed",
         "162.5",
         "0",
         5,
         "2",
         {"注文受付番号|OD0000123||", "注文受付日時|2026/12/14 10:30:45||", "商品|EUR/JPY|売買|売",
          "新規決済|決済||", "執行条件|逆指値|トリガ価格|162.500", "価格|0.000|数量|5枚",
          "トレール|無|トレール値幅|-", "有効期限|無期限||"},
         {186, 147, 186, 186}},
        {"nothing but a quantity 0",
         "",
         "0",
         0,
         "",
         {"注文受付番号|OD0000123||", "注文受付日時|2026/12/14 10:30:45||", "商品|EUR/JPY|売買|売",
          "新規決済|決済||", "執行条件|逆指値|トリガ価格|163.000", "価格|0.000|数量|4枚",
          "トレール|無|トレール値幅|-", "有効期限|当日||"},
         {147, 147, 147, 147}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLinkModifyOrderInfo change;
        change.ClearAll();
        change.orderId = order.cOrderId;
        change.orderType = "1";
        change.currencyPair = "EUR/JPY";
        change.orderQty = 4;
        change.changeOrderQty = c.newQty;
        change.triggerPrice = "163";
        change.changeTriggerPrice = c.newTrigger;
        change.changeOrderPrice = c.newPrice;
        change.expirationType = "0";
        change.changeExpirationType = c.newExpiry;
        change.closeConditions.push_back(Position("20261201090000", "161.200", 2, 0));
        change.closeConditions.push_back(Position("20261202091500", "161.800", 2, 2));
        opener_->SetLinkDataItem("ORDER_REGISTER_MODIFY", "2", 1, 0);
        opener_->SetLinkDataItemPtr("LINK_ORDER_INFO", &order, 1, 0);
        opener_->SetLinkDataItemPtr("LINK_MODIFYORDER_INFO", &change, 1, 0);
        opener_->SetLinkDataItem("ORDER_CONFIRM_ACCEPT", "1", 1, 0);
        opener_->answers.clear();
        Open("2018", [&](CKXDialogWnd& dialog) {
            Scr2008Form& form = Form(dialog);
            CKXGrid& table = *form.Table();
            EXPECT_EQ(c.rows, TableTexts(table));
            const std::vector<int> colors = {TextColor(table, 4, 3), TextColor(table, 5, 1),
                                             TextColor(table, 5, 3), TextColor(table, 7, 1)};
            EXPECT_EQ(c.colors, colors);
            EXPECT_EQ("下記の注文変更内容が正しければ、変更ボタンを押してください。",
                      form.Title()->GetWindowText());
            EXPECT_EQ("変更", form.OkButton()->GetWindowText());
            // Only the position with a new quantity, in the first row.
            CKXGrid& list = *form.Positions();
            EXPECT_EQ("2026/12/02 09:15:00", list.GetCellValue(0, 0));
            EXPECT_EQ("2", list.GetCellValue(0, 1));
            EXPECT_EQ("161.800", list.GetCellValue(0, 2));
            EXPECT_EQ("", list.GetCellValue(1, 0));
            if (c.newQty != 0)
                Picture(dialog, "confirm-2018-change");
            Click(form.OkButton());
        });
        EXPECT_EQ((std::vector<DialogAnswer>{{"2018", 1}}), opener_->answers);
    }
}

// An order without a trigger of its own (a limit order, whose trigger price the gateway gives
// as 0) shows "-" for it, uncoloured, as the order list and the change form do; it once showed
// "0.000". A new price is shown in its colour.
TEST_F(ConfirmDialogTest, ALimitOrderChangeShowsNoTriggerPrice) {
    CLinkOrderInfo order;
    order.cOrderId = "OD0000124";
    order.orderDatetime = "20261214103045";
    order.currencyPair = "USD/JPY";
    order.buySellType = "3";
    order.isCloseOrder = "0";
    order.orderType = "0";
    order.trailDistance = "0";
    CLinkModifyOrderInfo change;
    change.ClearAll();
    change.orderId = order.cOrderId;
    change.orderType = "0";
    change.currencyPair = "USD/JPY";
    change.orderQty = 2;
    change.triggerPrice = "0.000";
    change.orderPrice = "149.500";
    change.changeOrderPrice = "149.2";
    change.expirationType = "0";
    opener_->SetLinkDataItem("ORDER_REGISTER_MODIFY", "2", 1, 0);
    opener_->SetLinkDataItemPtr("LINK_ORDER_INFO", &order, 1, 0);
    opener_->SetLinkDataItemPtr("LINK_MODIFYORDER_INFO", &change, 1, 0);
    opener_->SetLinkDataItem("ORDER_CONFIRM_ACCEPT", "1", 1, 0);
    Open("2018", [&](CKXDialogWnd& dialog) {
        CKXGrid& table = *Form(dialog).Table();
        const std::vector<std::string> rows = TableTexts(table);
        ASSERT_EQ(8u, rows.size());
        EXPECT_EQ("執行条件|指値|トリガ価格|-", rows[4]);
        EXPECT_EQ("価格|149.200|数量|2枚", rows[5]);
        EXPECT_EQ(147, TextColor(table, 4, 3));
        EXPECT_EQ(186, TextColor(table, 5, 1));
        Click(Form(dialog).BackButton());
    });
}

// Without any link item the table keeps its labels, the list is empty and nothing is said; a
// value longer than the table record holds is cut at 51 CP932 bytes on a character boundary.
TEST_F(ConfirmDialogTest, MissingItemsLeaveTheLabelsAndLongTextsAreCut) {
    Open("2008", [&](CKXDialogWnd& dialog) {
        Scr2008Form& form = Form(dialog);
        EXPECT_EQ((std::vector<std::string>{"注文受付番号|||", "注文受付日時|||", "商品||売買|",
                                            "新規決済|||", "執行条件||トリガ価格|", "価格||数量|",
                                            "トレール||トレール値幅|", "有効期限|||"}),
                  TableTexts(*form.Table()));
        EXPECT_EQ("", form.Positions()->GetCellValue(0, 0));
        Click(form.BackButton());
    });
    CLinkRegisterOrderInfo block;
    FillNewOrder(block);
    block.currencyPair = std::string(40, 'X') + "通貨ペア名称";  // 40 + 12 bytes
    opener_->SetLinkDataItem("ORDER_REGISTER_MODIFY", "1", 1, 0);
    opener_->SetLinkDataItemPtr("LINK_REGISTORDER_INFO", &block, 1, 0);
    opener_->SetLinkDataItem("ORDER_CONFIRM_ACCEPT", "1", 1, 0);
    Open("2008", [&](CKXDialogWnd& dialog) {
        EXPECT_EQ(
            std::string(40, 'X') + "通貨ペア名",
            std::string(Form(dialog).Table()->GetGridTableInfo().ppCells[0][1].szText.view()));
        Click(Form(dialog).BackButton());
    });
    EXPECT_TRUE(boxes_.shown().empty());
}

// At a larger font the form and its frame grow together: the shrunk form still fits its dialog,
// the buttons inside it.
TEST_F(ConfirmDialogTest, TheFrameFitsTheShrunkFormAtALargerFont) {
    CLinkRegisterOrderInfo block;
    FillNewOrder(block);
    FontManager()->ChangeFont(0);
    const double rate = FontManager()->GetFontRate(-1);
    ASSERT_GT(rate, 1.0);
    opener_->SetLinkDataItem("ORDER_REGISTER_MODIFY", "1", 1, 0);
    opener_->SetLinkDataItemPtr("LINK_REGISTORDER_INFO", &block, 1, 0);
    opener_->SetLinkDataItem("ORDER_CONFIRM_ACCEPT", "1", 1, 0);
    Open("2008", [&](CKXDialogWnd& dialog) {
        Scr2008Form& form = Form(dialog);
        const int designHeight = form.GetDesignRect().height();
        EXPECT_EQ(Scr2008Form::kDesignHeight - 40 - 114, designHeight);
        EXPECT_EQ(static_cast<int>(designHeight * rate), dialog.height());
        EXPECT_EQ(form.size(), dialog.size());
        EXPECT_LE(form.OkButton()->geometry().bottom(), dialog.height());
        EXPECT_GT(form.OkButton()->y(), form.Table()->QWidget::geometry().bottom());
        Picture(dialog, "confirm-2008-font0");
        Click(form.BackButton());
    });
    FontManager()->ChangeFont(2);
}

}  // namespace
}  // namespace confirmtest
