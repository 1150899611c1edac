// Screens 2032 (the mass-cancel confirmation) and 2035 (the batch receipt) run from their built
// library as the framework runs a dialog screen: the groups joined under their heads, the rows
// past five orders, the buttons of each mode and what they answer the opener.
#include <memory>
#include <string>
#include <vector>

#include "KXBizManager/records/CLinkOrderInfo.h"
#include "KXBizManager/records/COrderInfo.h"
#include "KXCommonLib/link/CDataLinkManager.h"
#include "Scr2032Form.h"
#include "kxtest/DialogScreenTest.h"
#include "platform/grid/GridCore.h"

namespace masscanceltest {
namespace {

using MassCancelDialogTest = kxtest::DialogScreenTest;
using kxtest::DialogAnswer;

Scr2032Form& Form(CKXDialogWnd& dialog) {
    return *dynamic_cast<Scr2032Form*>(dialog.GetForm());
}

std::unique_ptr<COrderInfo> Order(const std::string& id, const std::string& composite,
                                  const std::string& parent = "", const std::string& close = "0") {
    auto order = std::make_unique<COrderInfo>();
    order->cOrderId = id;
    order->compositeType = composite;
    order->parentOrderId = parent;
    order->currencyPair = "USD/JPY";
    order->buySellType = "3";
    order->isCloseOrder = close;
    order->orderType = "0";
    order->orderPrice = "149.500";
    order->orderAmount = "1";
    order->triggerPrice = "0";
    order->trailDistance = "0";
    order->expirationType = "2";
    order->orderDatetime = "20261214101500";
    return order;
}

// The rows the cell's join covers (1 when it stands alone).
int JoinedRows(CKXGrid& grid, uint32_t row, uint32_t col) {
    platform::grid::GridRange range;
    const platform::grid::GridRange* covered = grid.GetCoveredCells(row, col, range);
    return covered ? static_cast<int>(covered->bottom - covered->top + 1) : 1;
}

}  // namespace

// Six orders in three groups: a settling single order alone, an If-Done over four rows headed by
// its first order, an If-Done-OCO whose "5" is not listed (its "6" leg heads four rows with the
// "7" leg). The grid grows past five orders; the heads are the three group heads; 12033 is
// hidden; "戻る" answers 2 and "取消" 1.
TEST_F(MassCancelDialogTest, GroupsAreJoinedUnderTheirHeadsAndTheButtonsAnswer) {
    std::vector<std::unique_ptr<COrderInfo>> owned;
    owned.push_back(Order("A1", "0", "", "1"));
    owned.push_back(Order("B1", "1"));
    owned.push_back(Order("B2", "2", "B1"));
    owned.push_back(Order("C2", "6", "C1"));
    owned.push_back(Order("C3", "7", "C1"));
    owned.push_back(Order("D1", "0"));
    std::vector<COrderInfo*> list;
    for (const auto& order : owned)
        list.push_back(order.get());
    for (const bool cancel : {false, true}) {
        opener_->answers.clear();
        opener_->SetLinkDataItem("CANCELORDER_CONFIRM_ACCEPT", "1", 1, 0);
        opener_->SetLinkDataItemPtr("LINK_ALL_ORDER_INFO", &list, 1, 0);
        Open("2032", [&](CKXDialogWnd& dialog) {
            Scr2032Form& form = Form(dialog);
            CKXGrid& grid = form.Grid();
            EXPECT_EQ(12, grid.GetBodyRows());
            EXPECT_EQ("B1", grid.GetCellValue(2, 0));
            EXPECT_EQ(2, JoinedRows(grid, 0, 8));  // the single order
            EXPECT_EQ(4, JoinedRows(grid, 2, 8));  // If-Done: B1 with B2
            EXPECT_EQ(4, JoinedRows(grid, 2, 9));
            EXPECT_EQ(4, JoinedRows(grid, 6, 8));   // the "6" leg heads its "7" leg
            EXPECT_EQ(2, JoinedRows(grid, 10, 8));  // a single order again
            std::vector<std::string> heads;
            for (const auto& [id, order] : form.Heads())
                heads.push_back(id);
            EXPECT_EQ((std::vector<std::string>{"A1", "B1", "C2", "D1"}), heads);
            // The settling single order shows the counterpart button; the others do not.
            EXPECT_EQ("決済", grid.GetCellValue(0, 10));
            EXPECT_EQ("", grid.GetCellValue(10, 10));
            EXPECT_FALSE(form.ExecutionsButton().isVisible());
            EXPECT_EQ("取消", form.OkButton().GetWindowText());
            EXPECT_EQ("戻る", form.BackButton().GetWindowText());
            if (cancel)
                Picture(dialog, "mass-cancel-2032");
            Click(cancel ? &form.OkButton() : &form.BackButton());
        });
        EXPECT_EQ((std::vector<DialogAnswer>{{"2032", cancel ? 1 : 2}}), opener_->answers);
    }
}

// An If-Done-OCO listed whole: its "5" heads six rows.
TEST_F(MassCancelDialogTest, IfDoneOcoHeadJoinsSixRows) {
    std::vector<std::unique_ptr<COrderInfo>> owned;
    owned.push_back(Order("E1", "5"));
    owned.push_back(Order("E2", "6", "E1"));
    owned.push_back(Order("E3", "7", "E1"));
    std::vector<COrderInfo*> list;
    for (const auto& order : owned)
        list.push_back(order.get());
    opener_->SetLinkDataItem("CANCELORDER_CONFIRM_ACCEPT", "1", 1, 0);
    opener_->SetLinkDataItemPtr("LINK_ALL_ORDER_INFO", &list, 1, 0);
    Open("2032", [&](CKXDialogWnd& dialog) {
        Scr2032Form& form = Form(dialog);
        EXPECT_EQ(6, JoinedRows(form.Grid(), 0, 8));
        EXPECT_EQ(1u, form.Heads().size());
        Click(&form.BackButton());
    });
}

// An order's executions button hands the order to dialog 3013. When that dialog does not open
// (the host here opens nothing), nothing of the confirmation stays under the order key: its
// block stayed there for the next screen that opened, which could read it after the
// confirmation had gone.
TEST_F(MassCancelDialogTest, TheExecutionsHandOverIsWithdrawnWhenItsDialogDoesNotOpen) {
    std::vector<std::unique_ptr<COrderInfo>> owned;
    owned.push_back(Order("G1", "0"));
    std::vector<COrderInfo*> list{owned[0].get()};
    QWidget host;
    std::vector<std::string> asked;
    platform::ui::MessageWindowBinding binding{
        &host, [&](platform::Message& m) {
            if (m.message == kOpenDialogMessage) {
                asked.push_back(reinterpret_cast<const KXOpenDialogInfo*>(m.lParam)->screenNo);
            }
            return platform::MessageResult(0);
        }};
    // The cancel confirmation, whatever text an earlier screen left for a receipt.
    opener_->SetLinkDataItem("ORDER_CONFIRM_ACCEPT", std::string(), 1, 0);
    opener_->SetLinkDataItem("CANCELORDER_CONFIRM_ACCEPT", "1", 1, 0);
    opener_->SetLinkDataItemPtr("LINK_ALL_ORDER_INFO", &list, 1, 0);
    Scr2032Form form;
    ASSERT_TRUE(form.CreateForm(&host));
    form.OnInitialUpdate();
    ASSERT_EQ("G1", form.Grid().GetCellValue(0, 0));
    form.OnGridClickedButtonRowCol(&form.Grid(), 0, 8);
    EXPECT_EQ(std::vector<std::string>{"3013"}, asked);
    void* left = nullptr;
    DataLinkManager()->GetLinkDataItemPtr("LINK_ORDER_INFO", left);
    EXPECT_EQ(nullptr, left);
}

// The batch receipt 2035: each order with its legs and result; "注文一覧へ" answers 3003 and
// "約定照会へ" 3006.
TEST_F(MassCancelDialogTest, BatchReceiptListsEachOrderWithItsLegsAndResult) {
    std::vector<std::unique_ptr<CLinkOrderInfo>> owned;
    for (int i = 0; i < 2; ++i) {
        auto order = std::make_unique<CLinkOrderInfo>();
        order->cOrderId = "F" + std::to_string(i);
        order->compositeType = i == 0 ? "0" : "1";
        order->currencyPair = "USD/JPY";
        order->buySellType = "3";
        order->isCloseOrder = "0";
        order->orderType = "0";
        order->orderPrice = "149.5";
        order->orderAmountValue = 3;
        order->trailDistance = "0";
        order->triggerPrice = "0";
        order->expirationType = "2";
        order->spareText3 = i == 0 ? "成功" : "失敗";
        if (i == 1) {
            order->orderType2 = "0";
            order->buySellType2 = "1";
            order->orderPrice2 = "151";
            order->orderQty2 = 3;
            order->expirationType2 = "2";
        }
        owned.push_back(std::move(order));
    }
    std::vector<CLinkOrderInfo*> batch;
    for (const auto& order : owned)
        batch.push_back(order.get());
    for (const int32_t answer : {3003, 3006}) {
        opener_->answers.clear();
        opener_->SetLinkDataItem("ORDER_CONFIRM_ACCEPT", "2", 1, 0);
        opener_->SetLinkDataItemPtr("LINK_MASS_ORDER_INFO", &batch, 1, 0);
        Open("2035", [&](CKXDialogWnd& dialog) {
            Scr2032Form& form = Form(dialog);
            CKXGrid& grid = form.Grid();
            EXPECT_EQ("下記の内容で注文を受け付けました。 ", form.Title().GetWindowText());
            EXPECT_EQ("149.500", grid.GetCellValue(0, 4));
            EXPECT_EQ("3", grid.GetCellValue(1, 4));
            EXPECT_EQ("-", grid.GetCellValue(0, 9));  // no second leg
            EXPECT_EQ("-", grid.GetCellValue(0, 10));
            EXPECT_EQ("成功", grid.GetCellValue(0, 13));
            EXPECT_EQ("151.000", grid.GetCellValue(2, 9));
            EXPECT_EQ("3", grid.GetCellValue(2, 10));
            EXPECT_EQ("失敗", grid.GetCellValue(2, 13));
            EXPECT_TRUE(form.ExecutionsButton().isVisible());
            if (answer == 3003)
                Picture(dialog, "batch-receipt-2035");
            Click(answer == 3003 ? &form.BackButton() : &form.ExecutionsButton());
        });
        ASSERT_FALSE(opener_->answers.empty());
        EXPECT_EQ(answer, opener_->answers.back().result);
    }
}

}  // namespace masscanceltest
