// The change and cancel actions of the working-order list on the demo customer's portfolio at
// the simulated broker: a cancel of each composite kind through its confirmation and receipt
// (the dialog screens run from their built libraries), the mass cancel, and the order change
// screen opened with the order; each cancel checked in the broker's state.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <chrono>

#include "KXBizManager/forms/OrderCancelConfirm.h"
#include "KXBizManager/records/CLinkOrderInfo.h"
#include "KXBizManager/records/OrderLegs.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/link/CDataLinkManager.h"
#include "OrderActions.h"
#include "WorkingOrderFixture.h"
#include "WorkingOrderRows.h"
#include "kxtest/BridgeTimeout.h"
#include "kxtest/Messages.h"
#include "kxtest/WindowInput.h"
#include "varenda-tradeagent/CommonGwVodavoZever.h"

namespace orderactionstest {
using workingordertest::WorkingOrderTest;
namespace {

constexpr const char* kSettlingIfdSecond = "1000000010";
constexpr const char* kIfdFirst = "1000000012";
constexpr const char* kIfdSecond = "1000000013";
constexpr const char* kOco3 = "1000000014";
constexpr const char* kOco4 = "1000000015";
constexpr const char* kIfdOco5 = "1000000016";
constexpr const char* kIfdOco6 = "1000000017";
constexpr const char* kIfdOco7 = "1000000018";

void ClickButton(CKXDialogWnd& dialog, int32_t id) {
    auto* button = kxtest::DialogControl<CKXButton>(dialog, id);
    ASSERT_NE(nullptr, button) << id;
    kxtest::MouseClick(button, button->rect().center());
}

class OrderActionsTest : public WorkingOrderTest {
protected:
    // The broker's status of each order ("2": cancelled).
    std::map<std::string, std::string> BrokerStatus() {
        const QJsonObject state =
            QJsonDocument::fromJson(
                QByteArray::fromStdString(Admin("state", R"({"loginId":"zq100001"})")))
                .object();
        std::map<std::string, std::string> status;
        for (const QJsonValue& order : state["orders"].toArray())
            status[order.toObject()["orderId"].toString().toStdString()] =
                order.toObject()["status"].toString().toStdString();
        return status;
    }
    // What a batch receipt (2035) showed: its title, its buttons' texts, its executions button.
    struct BatchReceiptLook {
        std::string title, close, back;
        bool executions = false;
        std::vector<kxtest::DialogAnswer> answers;
    };
    // Opens the batch receipt of one answered order with the items the order screen and the
    // rate panel hand it, and closes it with its close button.
    BatchReceiptLook OpenBatchReceipt() {
        CLinkOrderInfo part;
        part.cOrderId = "A1";
        part.compositeType = "0";
        part.currencyPair = "USD/JPY";
        part.buySellType = "3";
        part.isCloseOrder = "0";
        part.orderType = "2";
        part.orderAmountValue = 1;
        part.expirationType = "0";
        part.spareText3 = "成功";
        std::vector<CLinkOrderInfo*> batch{&part};
        kxtest::RecordingOpener opener;
        BatchReceiptLook look;
        if (!opener.CreateIn(&frame_)) {
            ADD_FAILURE() << "no opener";
            return look;
        }
        frame_.Then([&](CKXDialogWnd& dialog) {
            auto* text = kxtest::DialogControl<CKXStatic>(dialog, 12037);
            auto* ok = kxtest::DialogControl<CKXButton>(dialog, 12031);
            auto* list = kxtest::DialogControl<CKXButton>(dialog, 12032);
            auto* more = kxtest::DialogControl<CKXButton>(dialog, 12033);
            ASSERT_TRUE(text && ok && list && more);
            look.title = text->GetWindowText();
            look.close = ok->GetWindowText();
            look.back = list->GetWindowText();
            look.executions = more->isVisible();
            ClickButton(dialog, 12031);
        });
        opener.SetLinkDataItem("ORDER_CONFIRM_ACCEPT", "2", 1, 0);
        opener.SetLinkDataItemPtr("LINK_MASS_ORDER_INFO", &batch, 1, 0);
        opener.OpenDialog("2035", std::string(), 3, nullptr, platform::ui::Point{-1, -1});
        look.answers = opener.answers;
        return look;
    }
    static void ExpectOrderReceipt(const BatchReceiptLook& look) {
        EXPECT_EQ("下記の内容で注文を受け付けました。 ", look.title);
        EXPECT_EQ("閉じる", look.close);
        EXPECT_EQ("注文一覧へ", look.back);
        EXPECT_TRUE(look.executions) << "the order receipt's executions button";
        EXPECT_EQ((std::vector<kxtest::DialogAnswer>{{"2035", 1}}), look.answers);
    }
    // The cancel button of the order's record, clicked as the grid reports it.
    void ClickCancel(const std::string& id) {
        const int row = RowOf(id);
        ASSERT_GE(row, 0) << id;
        form_->OnGridClickedButtonRowCol(form_->Grid(), row, workingorder::kColCancel);
    }
    // A click on the group's cancel button, which the grid joins over the rows of the whole
    // group, as a person clicks it (the list scrolled to the group first).
    void ClickJoinedCancel(const std::string& head, int groupRecords) {
        const int row = RowOf(head);
        ASSERT_GE(row, 0) << head;
        ASSERT_EQ(groupRecords * 2, SpanOf(row, workingorder::kColCancel)) << "one joined button";
        CKXGrid& grid = *form_->Grid();
        const int headerRows = grid.GetHeaderRows();
        grid.setTopRow(headerRows + row);
        grid.viewport()->repaint();  // painted now: the button's picture is placed where it is
        kxtest::PumpUntil([] { return false; }, 100);
        const tagGridCtrlInfo* ctrl =
            grid.GetGridCellCtrlInfo(headerRows + row, workingorder::kColCancel + 1);
        ASSERT_NE(nullptr, ctrl);
        ASSERT_FALSE(ctrl->rcImage.isEmpty()) << "the button was never drawn";
        // In the middle of the joined cell, where the grid centres the picture: rcImage gives
        // the picture's size, its place is that of whichever row of the column was drawn last.
        const int col = workingorder::kColCancel + 1;
        const platform::grid::Rect first = grid.cellRect(headerRows + row, col);
        const platform::grid::Rect last =
            grid.cellRect(headerRows + row + groupRecords * 2 - 1, col);
        ASSERT_GT(last.bottom, first.top) << "the group is not in view";
        kxtest::MouseClick(grid.viewport(), QPoint(first.left + ctrl->rcImage.width() / 2,
                                                   (first.top + last.bottom) / 2));
    }
    // The "label|value|value" texts of the cancel confirmation's main table.
    static std::vector<std::string> TableTexts(CKXGrid& grid) {
        std::vector<std::string> rows;
        const tagGridTableInfo& table = grid.GetGridTableInfo();
        for (uint32_t r = 0; r < table.nRows; ++r) {
            std::string line;
            for (uint32_t c = 0; c < table.nCols; ++c)
                line += (c ? "|" : "") + std::string(table.ppCells[r][c].szText.view());
            rows.push_back(line);
        }
        return rows;
    }
    std::vector<std::string> CancelRequestIds() {
        std::vector<std::string> ids;
        const auto lines = broker_->Requests("order/cancel/CancelOrder");
        if (lines.empty())
            return ids;
        const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(lines.back()))
                                     .object()["body"]
                                     .toObject();
        for (const QJsonValue& row : body["orderList"].toArray())
            ids.push_back(row.toObject()["orderId"].toString().toStdString());
        return ids;
    }
    std::string FirstSingleNewOrder() {
        for (const std::string& id : ShownOrders()) {
            const COrderInfo* order = form_->FindOrderById(id);
            if (order && order->compositeType == "0" && order->isCloseOrder == "0")
                return id;
        }
        return {};
    }
};

}  // namespace

// One cancel per composite kind: the confirmation of the kind with the related legs, "取消",
// one request naming the order, the receipt of the kind; the broker cancels the order with its
// legs.
TEST_F(OrderActionsTest, EachCompositeKindCancelsThroughItsConfirmationAndReceipt) {
    LoginInfoManager()->SetOrderConfirmNotUse(false);
    LoginInfoManager()->SetOrderAcceptNotUse(false);
    Open();
    Show();
    struct Case {
        std::string id;
        const char* confirmation;
        const char* receipt;
        std::vector<std::string> cancelled;  // at the broker afterwards
        std::string leg2, leg3;              // the related legs handed over
    };
    const std::string single = FirstSingleNewOrder();
    ASSERT_NE("", single);
    const std::vector<Case> cases = {
        {single, "2020", "2021", {single}, "", ""},
        {kIfdFirst, "2022", "2023", {kIfdFirst, kIfdSecond}, kIfdSecond, ""},
        {kSettlingIfdSecond, "2022", "2027", {kSettlingIfdSecond}, "", ""},
        {kOco3, "2024", "2025", {kOco3, kOco4}, kOco4, ""},
        {kIfdOco5, "2026", "2027", {kIfdOco5, kIfdOco6, kIfdOco7}, kIfdOco6, kIfdOco7},
    };
    size_t requests = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string shownLeg2;
        frame_.Then([&](CKXDialogWnd& dialog) {
            auto* form = dynamic_cast<OrderCancelConfirmForm*>(dialog.GetForm());
            ASSERT_NE(nullptr, form);
            shownLeg2 = LegOf(form_->Actions().Block(), 2).cOrderId;
            ClickButton(dialog, 12031);
        });
        frame_.Then([&](CKXDialogWnd& dialog) { ClickButton(dialog, 12031); });
        const size_t opened = frame_.Opened().size();
        ClickCancel(c.id);
        ASSERT_TRUE(kxtest::PumpUntil([&] { return frame_.Opened().size() >= opened + 2; }, 15000))
            << testing::PrintToString(frame_.Opened());
        EXPECT_EQ(c.confirmation, frame_.Opened()[opened]);
        EXPECT_EQ(c.receipt, frame_.Opened()[opened + 1]);
        EXPECT_EQ(c.leg2, shownLeg2);
        EXPECT_EQ(c.leg3, LegOf(form_->Actions().Block(), 3).cOrderId);
        ASSERT_EQ(++requests, broker_->Requests("order/cancel/CancelOrder").size());
        EXPECT_EQ(std::vector<std::string>{c.id}, CancelRequestIds());
        const auto status = BrokerStatus();
        for (const std::string& id : c.cancelled)
            EXPECT_EQ("2", status.at(id)) << id;
    }
}

// An If-Done-OCO whose first order filled: its "6" leg heads the group and opens 2026 with the
// "7" leg as the second order; the receipt is 2027.
TEST_F(OrderActionsTest, OcoLegOfAFilledIfDoneOcoCancelsThroughTheThreeLegConfirmation) {
    LoginInfoManager()->SetOrderConfirmNotUse(false);
    LoginInfoManager()->SetOrderAcceptNotUse(false);
    Open();
    Show();
    // The If-Done-OCO buys at 149.300: a bid below it fills the first order.
    Admin("price", R"({"product": "USD/JPY", "bid": "149.250"})");
    kxtest::MouseClick(form_->SearchButton(), form_->SearchButton()->rect().center());
    ASSERT_TRUE(kxtest::PumpUntil([&] { return RowOf(kIfdOco5) < 0; }, 10000));
    std::string shownLeg2;
    frame_.Then([&](CKXDialogWnd& dialog) {
        shownLeg2 = LegOf(form_->Actions().Block(), 2).cOrderId;
        ClickButton(dialog, 12031);
    });
    frame_.Then([&](CKXDialogWnd& dialog) { ClickButton(dialog, 12031); });
    ClickCancel(kIfdOco6);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return frame_.Opened().size() >= 2; }, 15000))
        << testing::PrintToString(frame_.Opened());
    EXPECT_EQ((std::vector<std::string>{"2026", "2027"}), frame_.Opened());
    EXPECT_EQ(kIfdOco7, shownLeg2);
    EXPECT_EQ(std::vector<std::string>{kIfdOco6}, CancelRequestIds());
    const auto status = BrokerStatus();
    EXPECT_EQ("2", status.at(kIfdOco6));
    EXPECT_EQ("2", status.at(kIfdOco7));
}

// A settling order's positions come from the history request; an answer with an error still
// opens the confirmation, without positions.
TEST_F(OrderActionsTest, SettlingOrderTakesItsPositionsFromTheHistory) {
    LoginInfoManager()->SetOrderConfirmNotUse(false);
    Open();
    Show();
    size_t positions = 99;
    frame_.Then([&](CKXDialogWnd& dialog) {
        positions = form_->Actions().Block().closeConditions.size();
        ClickButton(dialog, 12032);
    });
    ClickCancel(kSettlingIfdSecond);
    EXPECT_EQ(1u, broker_->Requests("reference/GetOrderStateHistory").size());
    EXPECT_EQ(1u, positions);
    Admin("script", R"({"replies": {"reference/GetOrderStateHistory": [{"status": "NG",
        "errors": [{"errorCode": "OR-0001009", "errorMessage": "no order"}]}]}})");
    frame_.Then([&](CKXDialogWnd& dialog) {
        positions = form_->Actions().Block().closeConditions.size();
        ClickButton(dialog, 12032);
    });
    const size_t opened = frame_.Opened().size();
    ClickCancel(kSettlingIfdSecond);
    ASSERT_EQ(opened + 1, frame_.Opened().size());
    EXPECT_EQ("2022", frame_.Opened().back());
    EXPECT_EQ(0u, positions);
    EXPECT_TRUE(broker_->Requests("order/cancel/CancelOrder").empty());
}

// The second leg of an OCO and the OCO legs of an If-Done-OCO have no cancel of their own.
TEST_F(OrderActionsTest, SecondOcoLegsHaveNoCancel) {
    LoginInfoManager()->SetOrderConfirmNotUse(false);
    Open();
    for (const char* id : {kOco4, kIfdOco7}) {
        COrderInfo* order = form_->FindOrderById(id);
        ASSERT_NE(nullptr, order);
        form_->CancelOrder(*order, RowOf(id));
    }
    EXPECT_TRUE(frame_.Opened().empty());
    EXPECT_TRUE(broker_->Requests("order/cancel/CancelOrder").empty());
}

// Confirmations off: the request goes at once; receipts off: nothing opens after it. Nothing
// of the list is left under the order key either (its block stayed there for the next screen
// that opened, which read it after the list had gone).
TEST_F(OrderActionsTest, WithoutConfirmationAndReceiptTheCancelGoesAtOnce) {
    LoginInfoManager()->SetOrderConfirmNotUse(true);
    LoginInfoManager()->SetOrderAcceptNotUse(true);
    Open();
    Show();
    ClickCancel(kOco3);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return BrokerStatus()[kOco3] == "2"; }, 10000));
    kxtest::PumpUntil([] { return false; }, 300);
    EXPECT_TRUE(frame_.Opened().empty());
    EXPECT_EQ(std::vector<std::string>{kOco3}, CancelRequestIds());
    void* left = nullptr;
    DataLinkManager()->GetLinkDataItemPtr("LINK_ORDER_INFO", left);
    EXPECT_EQ(nullptr, left);
}

// Guards: the OCO confirmation hid the trigger row and put the second leg's trigger price in its
// price cell, so an OCO whose first leg is the stop showed "-" for both legs. The demo's OCO
// (limit, then stop) and one placed at the broker the other way round (stop, then limit), each
// opened by a click on the group's joined cancel button.
TEST_F(OrderActionsTest, TheOcoConfirmationShowsEachLegsOwnPrice) {
    LoginInfoManager()->SetOrderConfirmNotUse(false);
    LoginInfoManager()->SetOrderAcceptNotUse(false);
    kxl::ErrorInfo error;
    // A sell OCO far from the market: the leg below it is a stop, the one above a limit.
    const auto placed = VodavoZeverWnd()->request(
        kxtest::RequestMessage("order/neworder/NewOrderOco", {{"productId", "SPOT_USD/JPY"},
                                                              {"buySellType", "1"},
                                                              {"buySellTypeOco", "1"},
                                                              {"orderPriceOco1", "146.000"},
                                                              {"orderPriceOco2", "154.000"},
                                                              {"orderAmount", "10000"},
                                                              {"expirationType", "2"}}),
        &error, false, false);
    ASSERT_TRUE(placed) << error.toString();
    const std::string stopFirst = GetStringValue(placed, "cOrderId", true);
    std::string status, code, text;
    GetMessageStatusAndErrorInfoAndClientMessageId(placed, status, code, text, "");
    ASSERT_FALSE(stopFirst.empty()) << status << " " << code << " " << text;
    Open();
    Show();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return RowOf(stopFirst) >= 0; }, 10000));
    struct Case {
        std::string head;
        std::string conditions, prices;
    };
    const Case cases[] = {
        {kOco3, "執行条件|指値|逆指値", "価格|151.000|149.000"},
        {stopFirst, "執行条件|逆指値|指値", "価格|146.000|154.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head);
        std::vector<std::string> rows;
        frame_.Then([&](CKXDialogWnd& dialog) {
            auto* form = dynamic_cast<OrderCancelConfirmForm*>(dialog.GetForm());
            ASSERT_NE(nullptr, form);
            rows = TableTexts(form->MainGrid());
            ClickButton(dialog, 12032);  // 戻る
        });
        const size_t opened = frame_.Opened().size();
        ASSERT_NO_FATAL_FAILURE(ClickJoinedCancel(c.head, 2));
        ASSERT_TRUE(kxtest::PumpUntil([&] { return frame_.Opened().size() > opened; }, 15000));
        EXPECT_EQ("2024", frame_.Opened()[opened]);
        EXPECT_NE(rows.end(), std::find(rows.begin(), rows.end(), c.conditions))
            << testing::PrintToString(rows);
        EXPECT_NE(rows.end(), std::find(rows.begin(), rows.end(), c.prices))
            << testing::PrintToString(rows);
        for (const std::string& row : rows)
            EXPECT_NE(0u, row.rfind("トリガ価格", 0)) << "the OCO has no trigger row";
    }
    EXPECT_TRUE(broker_->Requests("order/cancel/CancelOrder").empty()) << "戻る cancels nothing";
}

// Guards: the time-out box of a cancel had an empty line between the table's text and the hint
// (the hint began with a line break and the failure display adds one).
TEST_F(OrderActionsTest, ACancelTheAgentGaveUpOnSaysSoInTwoLines) {
    LoginInfoManager()->SetOrderConfirmNotUse(true);
    LoginInfoManager()->SetOrderAcceptNotUse(true);
    Open();
    Show();
    Admin("script",
          R"({"replies":{"order/cancel/CancelOrder":[{"simulate":true,"delay_ms":4000}]}})");
    // The agent gives up on a request after 60 units: 2.4 seconds at 40 ms a unit.
    ASSERT_TRUE(kxtest::SetBridgeTimeoutUnit(std::chrono::milliseconds(40)));
    const std::size_t boxes = boxes_.shown().size();
    ASSERT_NO_FATAL_FAILURE(ClickJoinedCancel(kOco3, 2));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return boxes_.shown().size() > boxes; }, 15000));
    EXPECT_EQ(
        MasterManager()->GetErrorMessage("99993") + "\n注文一覧または建玉一覧をご確認ください。",
        boxes_.shown().back().request.text);
    EXPECT_EQ(std::vector<std::string>{kOco3}, CancelRequestIds());
}

// The mass cancel: one request naming each group head once; "戻る" of 2032 gives the grid and
// the button back and cancels nothing; "取消" cancels and the receipt 2033 follows.
TEST_F(OrderActionsTest, MassCancelNamesEachGroupHeadOnce) {
    LoginInfoManager()->SetOrderConfirmNotUse(false);
    LoginInfoManager()->SetOrderAcceptNotUse(false);
    Open();
    Show();
    std::vector<std::string> heads;
    for (const OrderGroup* group : form_->ShownGroups()) {
        if (group->Head().isCancelable == "1")
            heads.push_back(group->Head().cOrderId);
    }
    bool disabledWhileOpen = false;
    frame_.Then([&](CKXDialogWnd& dialog) {
        disabledWhileOpen = !form_->Grid()->isEnabled() && !form_->CancelAllButton()->isEnabled();
        ClickButton(dialog, 12032);
    });
    kxtest::MouseClick(form_->CancelAllButton(), form_->CancelAllButton()->rect().center());
    EXPECT_TRUE(disabledWhileOpen);
    EXPECT_TRUE(form_->Grid()->isEnabled());
    EXPECT_TRUE(form_->CancelAllButton()->isEnabled());
    EXPECT_TRUE(broker_->Requests("order/cancel/CancelOrder").empty());

    frame_.Then([&](CKXDialogWnd& dialog) { ClickButton(dialog, 12031); });
    frame_.Then([&](CKXDialogWnd& dialog) { ClickButton(dialog, 12031); });
    kxtest::MouseClick(form_->CancelAllButton(), form_->CancelAllButton()->rect().center());
    ASSERT_TRUE(kxtest::PumpUntil([&] { return frame_.Opened().size() >= 3; }, 15000))
        << testing::PrintToString(frame_.Opened());
    EXPECT_EQ((std::vector<std::string>{"2032", "2032", "2033"}), frame_.Opened());
    EXPECT_EQ(heads, CancelRequestIds());
    const auto status = BrokerStatus();
    for (const std::string& id : heads)
        EXPECT_EQ("2", status.at(id)) << id;
}

// Guards the mass-cancel hand-over: the confirmation reads copies, so a refresh of the list
// while it is open (an order notice) leaves what it shows intact.
TEST_F(OrderActionsTest, MassCancelHandOverSurvivesARefreshWhileTheConfirmationIsOpen) {
    LoginInfoManager()->SetOrderConfirmNotUse(false);
    Open();
    Show();
    std::vector<std::string> before, after;
    bool copies = true;
    frame_.Then([&](CKXDialogWnd& dialog) {
        for (const COrderInfo* order : form_->Actions().HandOverList()) {
            before.push_back(order->cOrderId);
            copies = copies && order != form_->FindOrderById(order->cOrderId);
        }
        // An order placed elsewhere: the list is fetched again and replaces its records while
        // the confirmation is open.
        const size_t groups = form_->Groups().size();
        Admin("bulk", R"({"loginId":"zq100001","kind":"orders","count":1})");
        form_->Search();
        ASSERT_TRUE(kxtest::PumpUntil([&] { return form_->Groups().size() != groups; }, 10000));
        for (const COrderInfo* order : form_->Actions().HandOverList())
            after.push_back(order->cOrderId);
        ClickButton(dialog, 12032);
    });
    kxtest::MouseClick(form_->CancelAllButton(), form_->CancelAllButton()->rect().center());
    EXPECT_TRUE(copies);
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(before, after);
}

// Guards the mass cancel of rows none of which heads a group: the user is told there is nothing
// to cancel (1001) rather than the button doing nothing. The gateway lists an If-Done whose
// first order can no longer be cancelled while its second order can.
TEST_F(OrderActionsTest, MassCancelWithoutAGroupHeadSaysSo) {
    Open();
    Show();
    const auto row = [](const std::string& id, const std::string& composite,
                        const std::string& parent, const std::string& cancelable) {
        return R"({"cOrderId":")" + id + R"(","version":"1","orderStatusType":"0",)" +
               R"("compositeType":")" + composite +
               R"(","productId":"SPOT_USD/JPY","currencyPair":"USD/JPY","buySellType":"3",)"
               R"("isCloseOrder":"0","isFifo":"0","orderType":"0","orderPrice":"150.000",)"
               R"("orderAmount":"10000","expirationType":"2","executionAmount":"0",)"
               R"("orderDatetime":"20240308091000","parentOrderId":")" +
               parent + R"(","ocoOrderId":"","isChangeable":"1","isCancelable":")" + cancelable +
               R"("})";
    };
    Admin("script", R"({"replies":{"reference/GetOrderList":[{"status":"OK","body":{)"
                    R"("pageSize":"1000","pageNo":"0","totalCount":"2","orderList":[)" +
                        row("I1", "1", "", "0") + "," + row("I2", "2", "I1", "1") + "]}}]}}");
    kxtest::MouseClick(form_->SearchButton(), form_->SearchButton()->rect().center());
    ASSERT_TRUE(kxtest::PumpUntil([&] { return ShownOrders().size() == 2; }, 10000));
    const size_t boxes = boxes_.shown().size();
    kxtest::MouseClick(form_->CancelAllButton(), form_->CancelAllButton()->rect().center());
    ASSERT_EQ(boxes + 1, boxes_.shown().size());
    EXPECT_EQ(MasterManager()->GetErrorMessage("1001"), boxes_.shown().back().request.text);
    EXPECT_TRUE(form_->CancelAllButton()->isEnabled());
    EXPECT_TRUE(form_->Grid()->isEnabled());
    EXPECT_TRUE(frame_.Opened().empty());
    EXPECT_TRUE(broker_->Requests("order/cancel/CancelOrder").empty());
    // Nor is the cancel mode left for the next screen that reads it.
    std::string mode;
    DataLinkManager()->GetLinkDataItem("CANCELORDER_CONFIRM_ACCEPT", mode);
    EXPECT_EQ("", mode);
}

// Guards the cancel mode a receipt left behind: the single cancel's receipt (2021) does not read
// CANCELORDER_CONFIRM_ACCEPT "2", which stayed in the store, and the next batch receipt (2035,
// opened with the items the order screen and the rate panel hand it) read it and showed itself
// as the receipt of a cancel, with the cancel's title and buttons.
TEST_F(OrderActionsTest, ACancelLeavesNoCancelModeForTheNextBatchReceipt) {
    LoginInfoManager()->SetOrderConfirmNotUse(true);
    LoginInfoManager()->SetOrderAcceptNotUse(false);
    Open();
    Show();
    const std::string id = FirstSingleNewOrder();
    ASSERT_NE("", id);
    frame_.Then([&](CKXDialogWnd& dialog) { ClickButton(dialog, 12031); });
    ClickCancel(id);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !frame_.Opened().empty(); }, 15000));
    EXPECT_EQ(std::vector<std::string>{"2021"}, frame_.Opened());
    EXPECT_EQ("2", BrokerStatus()[id]);

    const BatchReceiptLook look = OpenBatchReceipt();
    EXPECT_EQ((std::vector<std::string>{"2021", "2035"}), frame_.Opened());
    ExpectOrderReceipt(look);
}

// Guards the cancel mode held while the single cancel's receipt is open: a split order of the
// rate panel or the order screen answered meanwhile opens its batch receipt (2035) over it, and
// that receipt took CANCELORDER_CONFIRM_ACCEPT "2" and showed itself as the receipt of a cancel.
TEST_F(OrderActionsTest, ABatchReceiptOpenedOverACancelReceiptShowsTheOrders) {
    LoginInfoManager()->SetOrderConfirmNotUse(true);
    LoginInfoManager()->SetOrderAcceptNotUse(false);
    Open();
    Show();
    const std::string id = FirstSingleNewOrder();
    ASSERT_NE("", id);
    BatchReceiptLook look;
    frame_.Then([&](CKXDialogWnd& dialog) {
        look = OpenBatchReceipt();
        ClickButton(dialog, 12031);
    });
    ClickCancel(id);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return frame_.Opened().size() == 2; }, 15000));
    EXPECT_EQ((std::vector<std::string>{"2021", "2035"}), frame_.Opened());
    EXPECT_EQ("2", BrokerStatus()[id]);
    ExpectOrderReceipt(look);
}

// Guards the mass cancel answered by a bare redirect (a 302 without a location): nothing for the
// maintenance handling to do, so the list takes its grid and button back.
TEST_F(OrderActionsTest, BareRedirectOfTheCancelGivesTheListBack) {
    LoginInfoManager()->SetOrderConfirmNotUse(true);
    Open();
    Show();
    // The redirect comes a second after the request, so the list is seen waiting for it: a
    // quick answer could be handled while the click's own events are still being processed.
    Admin("script", R"({"replies":{"order/cancel/CancelOrder":[{"http":302,"delay_ms":1000}]}})");
    // The list loads the working orders after it opens: a mass cancel before they are in finds
    // nothing to cancel (and leaves the button enabled), which a loaded machine made happen.
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !ShownOrders().empty(); }, 10000));
    kxtest::MouseClick(form_->CancelAllButton(), form_->CancelAllButton()->rect().center());
    EXPECT_FALSE(form_->CancelAllButton()->isEnabled());
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] { return !broker_->Requests("order/cancel/CancelOrder").empty(); }, 10000));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return form_->CancelAllButton()->isEnabled(); }, 10000));
    EXPECT_TRUE(form_->Grid()->isEnabled());
}

// The change button opens 2007 with the order; a settling order carries its positions. The
// main window here opens nothing, as when the screen fails to open: the block handed over is not
// left under the order key (it stayed there for the next screen that opened, which could read
// it after the list had gone).
TEST_F(OrderActionsTest, ChangeOpensTheChangeScreenWithTheOrder) {
    Open();
    const std::string single = FirstSingleNewOrder();
    COrderInfo* order = form_->FindOrderById(single);
    ASSERT_NE(nullptr, order);
    form_->ChangeOrder(*order, RowOf(single));
    EXPECT_EQ(single, form_->Actions().Block().cOrderId);
    EXPECT_EQ(std::atoi(order->orderAmount.c_str()), form_->Actions().Block().orderAmountValue);
    EXPECT_TRUE(broker_->Requests("reference/GetOrderStateHistory").empty());
    void* left = nullptr;
    DataLinkManager()->GetLinkDataItemPtr("LINK_ORDER_INFO", left);
    EXPECT_EQ(nullptr, left);
}

}  // namespace orderactionstest
