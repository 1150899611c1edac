// What the order-reply step shows, by kind, status and flags.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "RSSZentiq/core/CCommWnd.h"
#include "RSSZentiq/core/CMasterManager.h"
#include "RSSZentiq/core/OrderReplies.h"
#include "platform/core/Text.h"

namespace order_replies_test {

using namespace rss;

// A pending request as the order functions send it, with the reply head the program wrote (its
// texts in the channel's CP932).
PendingRequest Answered(uint32_t kind, const char* status, bool receipt,
                        const std::string& method = "0", const std::string& execution = "0",
                        bool confirm = false, const std::string& code = "",
                        const std::string& message = "") {
    PendingRequest request;
    request.record.kind = kind;
    request.record.receiptFlag = receipt ? 1 : 0;
    request.record.confirmFlag = confirm ? 1 : 0;
    std::memcpy(request.record.replyCopy, status, std::strlen(status));
    std::memcpy(request.record.replyCopy + 12, code.data(), code.size());
    const std::string written = platform::Utf8ToCp932Lossy(message);
    std::memcpy(request.record.replyCopy + 25, written.data(), written.size());
    if (kind == RSS_REQ_NEW_ORDER || kind == RSS_REQ_QUICK_ORDER) {
        tagRSS_ORDER_REQUEST block{};
        std::memcpy(block.compositeType, method.data(), method.size());
        std::memcpy(block.orderType, execution.data(), execution.size());
        request.payload.assign(reinterpret_cast<unsigned char*>(&block),
                               reinterpret_cast<unsigned char*>(&block) + sizeof block);
    }
    return request;
}

TEST(OrderReplies, WindowsBoxesAndFollowUpsByKind) {
    CMasterManager master;
    master.SetProgramFolder(KX_RESOURCES_DIR);
    master.ReloadMasterFiles();
    const std::string known = master.GetErrorMessage("1001");
    ASSERT_FALSE(known.empty());
    struct Case {
        const char* what;
        PendingRequest request;
        bool messageShow;
        std::string screen;
        std::vector<std::string> boxes;
    };
    const std::string unknown(kUnknownOrderResult);
    const Case cases[] = {
        {"single, no receipt", Answered(2, "OK", false), true, "", {}},
        {"single", Answered(2, "OK", true), true, "2009", {}},
        {"streaming", Answered(2, "OK", true, "0", "3"), true, "2016", {}},
        {"quick", Answered(3, "OK", true), true, "2017", {}},
        {"if-done", Answered(2, "OK", true, "1"), true, "2011", {}},
        {"oco", Answered(2, "OK", true, "3"), true, "2013", {}},
        {"if-done-oco", Answered(2, "OK", true, "5"), true, "2015", {}},
        {"method 2", Answered(2, "OK", true, "2"), true, "", {}},
        {"change", Answered(4, "OK", true), true, "2019", {}},
        {"cancel", Answered(5, "OK", true), true, "2021", {}},
        {"settle all", Answered(6, "OK", true), true, "2029", {}},
        {"NG, display on",
         Answered(2, "NG", true, "0", "0", false, "CG-1001   "),
         true,
         "",
         {known}},
        {"NG, display off", Answered(2, "NG", true, "0", "0", false, "CG-1001   "), false, "", {}},
        {"NG, code without text",
         Answered(4, "NG", true, "0", "0", false, "XX-9999999", "サーバーエラー"),
         true,
         "",
         {"サーバーエラー"}},
        {"table NG, display off",
         Answered(28, "NG", false, "0", "0", false, "0016   "),
         false,
         "",
         {master.GetErrorMessage("0016")}},
        {"close designation", Answered(33, "OK", false), false, "", {"正常に終了しました。"}},
        // Neither "OK" nor "NG": the order may have been placed; say so, whatever the display.
        {"order, unknown status", Answered(2, "", true), false, "", {unknown}},
        {"cancel, unknown status", Answered(5, "??", false), false, "", {unknown}},
        {"table, unknown status", Answered(24, "", false), true, "", {}},
    };
    for (const Case& c : cases) {
        const OrderReplyAction action = DecideOrderReply(c.request, c.messageShow, master);
        EXPECT_EQ(action.screen, c.screen) << c.what;
        EXPECT_EQ(action.boxes, c.boxes) << c.what;
    }

    // Kind 7: settle all after the wait, or after the confirmation window.
    const OrderReplyAction plain = DecideOrderReply(Answered(7, "OK", false), true, master);
    EXPECT_TRUE(plain.settleAllAfterWait);
    EXPECT_TRUE(plain.screen.empty());
    const OrderReplyAction confirmed =
        DecideOrderReply(Answered(7, "OK", false, "0", "0", true), true, master);
    EXPECT_EQ(confirmed.screen, "2028");
    EXPECT_TRUE(confirmed.settleAllWhenConfirmed);
    // A refused log-in closes the connection and says why.
    const OrderReplyAction login = DecideOrderReply(
        Answered(0, "NG", false, "0", "0", false, "", "ログインできません"), false, master);
    EXPECT_TRUE(login.disconnect);
    EXPECT_EQ(login.boxes, std::vector<std::string>{"ログインできません"});
}

template <typename T>
void AppendBytes(std::vector<unsigned char>& to, const T& record) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    to.insert(to.end(), bytes, bytes + sizeof record);
}

// Guards receipts that showed only their caption: the records the window shows were named but
// never handed to it. What a receipt window is handed, by kind: the order as sent with the
// positions it settles and its number, the change with the order as listed, the cancel with the
// order as listed now, the totals a settle-all settled.
TEST(OrderReplies, AReceiptWindowIsHandedTheOrderItAccepted) {
    CMasterManager master;
    _tag_OrderInfo listed{};
    PutRssText(listed.cOrderId, "ORD1");
    PutRssText(listed.orderPrice, "150.5");
    const _tag_OrderInfo orders[] = {listed};
    _tag_PositionSumInfo now{};
    PutRssText(now.symbol, "EUR/JPY");
    now.buyTotal = 9;
    const _tag_PositionSumInfo sums[] = {now};
    const OrderReplyLists lists{orders, sums};

    // An If-Done order that settles a position, accepted as ORD7.
    PendingRequest ifDone = Answered(2, "OK", true, "1");
    RssCloseConditionRow row{};
    PutRssText(row.closeQty, "2");
    AppendBytes(ifDone.payload, row);
    ifDone.orderNumber = "ORD7";
    const OrderReplyAction accepted = DecideOrderReply(ifDone, true, master, lists);
    ScreenLinkItems items = accepted.windowItems();
    EXPECT_EQ(accepted.screen, "2011");
    EXPECT_EQ(items.registerModifyCancel, "1");
    EXPECT_EQ(items.confirmAccept, "2");
    EXPECT_EQ(items.ifDoneOco, "IfDone");
    EXPECT_EQ(items.acceptedOrderNumber, "ORD7");
    ASSERT_NE(items.registerOrder, nullptr);
    EXPECT_EQ(GetRssText(items.registerOrder->compositeType), "1");
    ASSERT_EQ(items.closeConditions.size(), 1u);
    EXPECT_EQ(GetRssText(items.closeConditions[0].closeQty), "2");

    // A change of ORD1.
    PendingRequest change = Answered(4, "OK", true);
    _tag_ModifyOrderRequest block{};
    PutRssText(block.orderId, "ORD1");
    PutRssText(block.orderPrice, "151");
    AppendBytes(change.payload, block);
    const OrderReplyAction changed = DecideOrderReply(change, true, master, lists);
    items = changed.windowItems();
    EXPECT_EQ(changed.screen, "2019");
    EXPECT_EQ(items.registerModifyCancel, "2");
    ASSERT_TRUE(items.order && items.modifyOrder);
    EXPECT_EQ(GetRssText(items.order->orderPrice), "150.5");
    EXPECT_EQ(GetRssText(items.modifyOrder->orderPrice), "151");

    // A cancel of ORD1: the order as listed now replaces the one the call saw.
    PendingRequest cancel = Answered(5, "OK", true);
    RssCancelListHead head{};
    PutRssText(head.count, "0001");
    _tag_CancelOrderRequestUnit unit{};
    PutRssText(unit.orderId, "ORD1");
    tagRSS_CANCEL_DISPLAY display{};
    PutRssText(display.order.cOrderId, "ORD1");
    PutRssText(display.order.orderPrice, "149");
    display.hasChild = 1;
    AppendBytes(cancel.payload, head);
    AppendBytes(cancel.payload, unit);
    AppendBytes(cancel.payload, display);
    const OrderReplyAction cancelled = DecideOrderReply(cancel, true, master, lists);
    items = cancelled.windowItems();
    EXPECT_EQ(cancelled.screen, "2021");
    EXPECT_EQ(items.registerModifyCancel, "3");
    ASSERT_NE(items.cancelOrder, nullptr);
    EXPECT_EQ(GetRssText(items.cancelOrder->order.orderPrice), "150.5");
    EXPECT_EQ(items.cancelOrder->hasChild, 1);

    // A settle-all: the totals it settled, not those of now.
    PendingRequest settle = Answered(6, "OK", true);
    settle.positionSums.resize(1);
    PutRssText(settle.positionSums[0].symbol, "USD/JPY");
    settle.positionSums[0].buyTotal = 3;
    const OrderReplyAction settled = DecideOrderReply(settle, true, master, lists);
    items = settled.windowItems();
    EXPECT_EQ(settled.screen, "2029");
    ASSERT_NE(items.positionSums, nullptr);
    ASSERT_EQ(items.positionSums->size(), 1u);
    EXPECT_EQ(GetRssText((*items.positionSums)[0].symbol), "USD/JPY");
    // Its confirmation: the totals as they stand.
    const OrderReplyAction confirm =
        DecideOrderReply(Answered(7, "OK", false, "0", "0", true), true, master, lists);
    items = confirm.windowItems();
    EXPECT_EQ(items.confirmAccept, "1");
    ASSERT_NE(items.positionSums, nullptr);
    ASSERT_EQ(items.positionSums->size(), 1u);
    EXPECT_EQ((*items.positionSums)[0].buyTotal, 9);

    // A payload too short for its record hands none (the window shows the bare notice).
    PendingRequest cut = Answered(4, "OK", true);
    cut.payload.resize(10);
    EXPECT_EQ(DecideOrderReply(cut, true, master, lists).windowItems().modifyOrder, nullptr);
}

}  // namespace order_replies_test
