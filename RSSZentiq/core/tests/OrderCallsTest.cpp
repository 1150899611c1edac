// The order functions' bodies against the program's side of the channel: what reaches the
// program's broker, what the user is shown and asked, and in which order.

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "BrokerStandIn.h"
#include "KXBizManager/addin/AddinChannel.h"
#include "RSSZentiq/core/CCommWnd.h"
#include "RSSZentiq/core/CMasterManager.h"
#include "RSSZentiq/core/OrderCalls.h"

namespace {

using rss::OrderCallOutcome;

// The user at the boxes and windows: answers windows from a script (then 2, closed) and the
// yes/no question with `yes`; keeps copies of what each window was given.
struct ScriptedUser final : rss::OrderCallPort {
    // Message box texts in the order shown. Tests compare the whole list, so an extra box fails as
    // well as a missing one.
    std::vector<std::string> boxes;
    std::vector<std::string> questions;
    std::vector<std::string> screens;
    // Taken from the front, one for each window. In these tests 1 confirms and lets the order go
    // out, while 3003 (戻る) and 2 end in NotConfirmed.
    std::deque<int> answers;
    bool yes = true;
    // Keeps the block of the last window that was given one; a window without one leaves the old
    // value standing, so tests that reuse the user assign a fresh one in between.
    tagRSS_ORDER_REQUEST shownOrder{};
    std::size_t shownRows = 0;
    std::vector<_tag_PositionSumInfo> shownSums;
    tagRSS_CANCEL_DISPLAY shownCancel{};
    std::string shownKind;

    void ShowMessage(const std::string& text) override { boxes.push_back(text); }
    bool AskYesNo(const std::string& text) override {
        questions.push_back(text);
        return yes;
    }
    // Copies the contents out of the items, so a test can compare them after the order call has
    // returned and its own data is gone.
    int OpenScreen(const std::string& screen, const rss::ScreenLinkItems& items) override {
        screens.push_back(screen);
        if (items.registerOrder) {
            shownOrder = *items.registerOrder;
        }
        shownRows = items.closeConditions.size();
        if (items.positionSums) {
            shownSums = *items.positionSums;
        }
        if (items.cancelOrder) {
            shownCancel = *items.cancelOrder;
        }
        shownKind = items.ifDoneOco;
        // With the script used up the answer is 2, so an unexpected window never confirms an order
        // by accident.
        const int answer = answers.empty() ? 2 : answers.front();
        if (!answers.empty()) {
            answers.pop_front();
        }
        return answer;
    }
};

class OrderCallsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(process.channel(), nullptr) << process.error();
        broker = std::make_unique<rsstest::BrokerStandIn>(*process.channel(), "/");
        broker->account.loginId = "demo001";
        // With "0" the account closes by designated position, as the text checked in the last test
        // shows; the closing tests need this to get rows.
        broker->account.isFifo = "0";
        broker->AddProduct("USD/JPY", 3, "0.001");
        broker->AddPosition("P1", "USD/JPY", "1", 30);
        // The two sell positions total 80, the limit the shortfall and settle-all tests count on.
        // P2 gets its own execution time because the closing test expects it to be taken before
        // P1.
        broker->AddPosition("P2", "USD/JPY", "1", 50).executionDateTime = "2026/01/01 00:00:00";
        window = std::make_unique<rss::CCommWnd>(*process.channel(), master, nullptr);
        ASSERT_TRUE(window->OpenChannel().ok());
        master.SetProgramFolder(KX_RESOURCES_DIR);
        master.ReloadMasterFiles();
        // Comes last because it sends over the channel opened above and reads the account, product
        // and positions set on the broker.
        Refresh();
    }
    // The kept rows as the program answers them now.
    void Refresh() {
        for (const uint32_t kind : {RSS_REQ_ACCOUNT, RSS_REQ_PRODUCT_MASTER, RSS_REQ_POSITIONS,
                                    RSS_REQ_WORKING_ORDERS, RSS_REQ_RELAY_ORDERS}) {
            rss::CCommWnd::Request request;
            request.kind = kind;
            // A failed assertion leaves this helper but not the test that called it; the failure
            // is still recorded.
            ASSERT_TRUE(window->SendRequest(request).ok()) << kind;
        }
        // Drops the refresh requests, so tests can count what the order call itself sent.
        broker->received.clear();
    }
    // Built anew for each call, so a test sets `enabled` or replaces the user's script before
    // calling.
    rss::OrderCallContext Context() { return {master, *window, user, enabled}; }
    // The kinds in order of arrival since the list was last cleared; comparing the whole list also
    // catches a request too many.
    std::vector<uint32_t> SentKinds() const {
        std::vector<uint32_t> kinds;
        for (const RssRequest& request : broker->received) {
            kinds.push_back(request.kind());
        }
        return kinds;
    }

    // Members are destroyed in reverse order: the window and the broker, both built on this
    // process's channel, go before it, and the window also goes before the master data it was
    // given. Keep this order when adding members.
    rsstest::ChannelTestProcess process;
    std::unique_ptr<rsstest::BrokerStandIn> broker;
    rss::CMasterManager master;
    std::unique_ptr<rss::CCommWnd> window;
    ScriptedUser user;
    bool enabled = true;
};

// A limit buy at 150.123 for the current day. Passed 決済 it closes sell positions, which is what P1
// and P2 are.
rss::OneOrderArgs Limit(const char* amount, const char* openClose = "新規") {
    return {"USD/JPY", "買", openClose, "指値", "150.123", "", "", "", "当日", "", amount};
}

// Each row stops at a different stage: the ordering switch, the argument check, the position
// check, the confirmation window, or not at all. The expected boxes and screens show that a later
// stage is not reached once an earlier one has refused.
TEST_F(OrderCallsTest, OneOrderGatesChecksConfirmationAndSend) {
    struct Case {
        const char* what;
        rss::OneOrderArgs args;
        bool enabled;
        const char* useConfirm;
        std::deque<int> answers;
        OrderCallOutcome outcome;
        std::vector<std::string> boxes;
        std::vector<std::string> screens;
    };
    // 81 is one more than the 30 + 50 that can be closed. The row with amount 0 asks for
    // confirmation, yet expects no screen: checks come before the window. In the last row
    // confirmation is "0", so the order goes out without one.
    const std::vector<Case> cases = {
        {"ordering disabled",
         Limit("10"),
         false,
         "",
         {},
         OrderCallOutcome::Refused,
         {std::string(rss::kOrderingDisabled)},
         {}},
        {"amount 0",
         Limit("0"),
         true,
         "1",
         {},
         OrderCallOutcome::Refused,
         {"数量は1～99999の範囲で入力してください。"},
         {}},
        {"closing more than the positions",
         Limit("81", "決済"),
         true,
         "",
         {},
         OrderCallOutcome::Refused,
         {"決済可能な建玉が不足しています。"},
         {}},
        {"戻る", Limit("10"), true, "1", {3003}, OrderCallOutcome::NotConfirmed, {}, {"2008"}},
        {"注文", Limit("10"), true, "1", {1}, OrderCallOutcome::Sent, {}, {"2008"}},
        {"no window", Limit("10"), true, "0", {}, OrderCallOutcome::Sent, {}, {}},
    };
    for (const Case& c : cases) {
        // Clears the boxes, screens and answers of the case before.
        user = {};
        user.answers = c.answers;
        enabled = c.enabled;
        const rss::OrderCallResult result =
            rss::CallOneOrder(Context(), c.args, {c.useConfirm, "1"});
        EXPECT_EQ(result.outcome, c.outcome) << c.what;
        // The kind to reset is reported for refused and declined orders too, not just for those
        // sent.
        EXPECT_EQ(result.resetKind, uint32_t{RSS_REQ_NEW_ORDER}) << c.what;
        EXPECT_EQ(user.boxes, c.boxes) << c.what;
        EXPECT_EQ(user.screens, c.screens) << c.what;
        const bool sent = c.outcome == OrderCallOutcome::Sent;
        // Fatal on purpose: front() below must not be called on an empty list.
        ASSERT_EQ(broker->received.size(), sent ? 1u : 0u) << c.what;
        if (sent) {
            const RssRequest& request = broker->received.front();
            EXPECT_EQ(request.kind(), uint32_t{RSS_REQ_NEW_ORDER});
            // Comes from the second option, "1", passed with each call; the closing test passes
            // "0" and expects 0.
            EXPECT_EQ(request.record.receiptFlag, 1);
            const auto block = request.payloadAs<tagRSS_ORDER_REQUEST>();
            ASSERT_TRUE(block);
            EXPECT_EQ(GetRssText(block->orderPrice), "150.123");
            EXPECT_EQ(GetRssText(block->orderQty), "10");
        }
        // Holds for the declined order as well: the window was given the filled block before the
        // answer was known.
        if (!c.screens.empty()) {
            EXPECT_EQ(GetRssText(user.shownOrder.orderQty), "10") << c.what;
        }
        // The broker outlives the case, so its list must be emptied for the next count.
        broker->received.clear();
    }
}

// A closing order confirmed with its rows: the window and the broker get the same positions,
// oldest first.
TEST_F(OrderCallsTest, ClosingOrderShowsAndSendsItsRows) {
    // Of the 60 to close, P2 as the older position gives its full 50 and P1 the remaining 10 of
    // its 30.
    user.answers = {1};
    const rss::OrderCallResult result =
        rss::CallOneOrder(Context(), Limit("60", "決済"), {"1", "0"});
    ASSERT_EQ(result.outcome, OrderCallOutcome::Sent);
    EXPECT_EQ(user.shownRows, 2u);
    const RssRequest& request = broker->received.at(0);
    EXPECT_EQ(request.record.receiptFlag, 0);
    // The rows start directly behind the order block, so the second lies one row size further on.
    // Both reads are checked before they are used.
    const auto first = request.payloadAs<RssCloseConditionRow>(sizeof(tagRSS_ORDER_REQUEST));
    const auto second = request.payloadAs<RssCloseConditionRow>(sizeof(tagRSS_ORDER_REQUEST) +
                                                                sizeof(RssCloseConditionRow));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(GetRssText(first->contractId), "P2");
    EXPECT_EQ(GetRssText(first->closeQty), "50");
    EXPECT_EQ(GetRssText(second->contractId), "P1");
    EXPECT_EQ(GetRssText(second->closeQty), "10");
}

// A request the channel cannot send was reset as if it had gone, with nothing said.
TEST_F(OrderCallsTest, AFailedSendIsReported) {
    // Makes the send fail after the order has passed its checks; with no confirmation asked, the
    // failure message is the one box expected.
    broker->result = -1;
    const rss::OrderCallResult result = rss::CallOneOrder(Context(), Limit("10"), {"", ""});
    EXPECT_EQ(result.outcome, OrderCallOutcome::NotSent);
    ASSERT_EQ(user.boxes.size(), 1u);
    // rfind from position 0 finds the text only at the very start, so this is a prefix test. The
    // next line wants something after the line break as well: the reason for the failure.
    EXPECT_EQ(user.boxes[0].rfind(std::string(rss::kNotSent) + "\n", 0), 0u) << user.boxes[0];
    EXPECT_GT(user.boxes[0].size(), rss::kNotSent.size() + 1);
}

TEST_F(OrderCallsTest, CompositeOrdersRuleAcrossLegsAndWindows) {
    // Both legs buy, so the second could not close what the first opens. Everything else is valid,
    // which leaves the side as the reason for the refusal.
    const rss::IfDoneArgs sameSide{"USD/JPY", "買",   "指値", "150", "",     "当日", "",
                                   "買",      "指値", "151",  "",    "当日", "",     "1"};
    EXPECT_EQ(rss::CallIfDoneOrder(Context(), sameSide, {"", ""}).outcome,
              OrderCallOutcome::Refused);
    EXPECT_EQ(user.boxes, std::vector<std::string>{std::string(rss::kIfDoneSameSide)});

    user = {};
    user.answers = {1};
    // Changing this one argument turns the refused order into one that is sent.
    rss::IfDoneArgs ifDone = sameSide;
    ifDone.doneSide = "売";
    EXPECT_EQ(rss::CallIfDoneOrder(Context(), ifDone, {"1", ""}).outcome, OrderCallOutcome::Sent);
    EXPECT_EQ(user.screens, std::vector<std::string>{"2010"});
    EXPECT_EQ(user.shownKind, "IfDone");

    user = {};
    // The same rule for If-Done-OCO, refused with a message of its own.
    const rss::IfDoneOcoArgs ifDoneOco{"USD/JPY", "売",     "指値", "150", "",     "当日", "", "売",
                                       "指値",    "トリガ", "151",  "149", "当日", "",     "1"};
    EXPECT_EQ(rss::CallIfDoneOcoOrder(Context(), ifDoneOco, {"", ""}).outcome,
              OrderCallOutcome::Refused);
    EXPECT_EQ(user.boxes, std::vector<std::string>{std::string(rss::kIfDoneOcoSameSide)});

    user = {};
    // This answer is never taken: the shortfall is found before a window opens, as the empty
    // screen list confirms.
    user.answers = {3003};
    const rss::OcoArgs oco{"USD/JPY", "売",  "決済", "指値", "151",
                           "トリガ",  "149", "当日", "",     "81"};
    EXPECT_EQ(rss::CallOcoOrder(Context(), oco, {"1", ""}).outcome, OrderCallOutcome::Refused);
    EXPECT_EQ(user.boxes, std::vector<std::string>{"決済可能な建玉が不足しています。"});
    EXPECT_TRUE(user.screens.empty());
    EXPECT_EQ(SentKinds(), (std::vector<uint32_t>{RSS_REQ_NEW_ORDER}));  // the If-Done only
}

// Planning and sending are tested apart: the table asks PlanModifyOrder for the refusal text, with
// nothing sent, and then the one accepted change goes through the whole call.
TEST_F(OrderCallsTest, ChangeOfAnOrder) {
    COrderInfo& limit = broker->AddOrder("1000000001", "USD/JPY");
    limit.orderPrice = "150.1";
    limit.isChangeable = "1";
    limit.expirationType = "3";
    // Read from left to right: 20260131 becomes the date, 1530 the time, and the seconds 00 are
    // dropped.
    limit.expirationDatetime = "20260131153000";
    COrderInfo& fixed = broker->AddOrder("1000000002", "USD/JPY");
    fixed.isChangeable = "0";
    // The plan is made from the window's kept orders, which do not hold the two new ones until
    // this runs.
    Refresh();
    struct Case {
        const char* what;
        rss::ModifyOrderArgs args;
        std::string refusal;
    };
    // Prices are compared by value, so 150.100 counts as the 150.1 the order already has. Several
    // faults in one request are gathered into one message, a line each. The last row is sent
    // further down as cases[5], so rows added before it shift that index.
    const Case cases[] = {
        {"same price",
         {"価格", "1000000001", "1", "150.100", "", "", ""},
         "この注文は現在処理中のため操作できません。\n"},
        {"unknown order",
         {"価格", "1000000009", "1", "150.2", "", "", ""},
         "指定された注文が見つかりません。\n注文一覧を更新してください。"},
        {"not changeable",
         {"価格", "1000000002", "1", "150.2", "", "", ""},
         "この注文は変更できません。"},
        {"order number of 11 characters",
         {"価格", "10000000011", "1", "150.2", "", "", ""},
         "注文受付番号を入力してください。\n"},
        {"price and amount both bad",
         {"価格＆数量", "1000000001", "1", "150.2x", "3x", "", ""},
         "価格が正しくありません。\n数量が正しくありません。\n"},
        {"a new price", {"価格", "1000000001", "1", "150.2", "", "", ""}, ""},
    };
    for (const Case& c : cases) {
        const rss::ModifyOrderPlan plan = rss::PlanModifyOrder(master, window->Orders(), c.args);
        EXPECT_EQ(plan.refusal, c.refusal) << c.what;
    }
    // A price change keeps the order's expiry, its digits without separators.
    user.answers = {1};
    // Sends the accepted row with a confirmation window, which the scripted 1 answers.
    ASSERT_EQ(rss::CallModifyOrder(Context(), cases[5].args, {"1", "1"}).outcome,
              OrderCallOutcome::Sent);
    EXPECT_EQ(user.screens, std::vector<std::string>{"2018"});
    const auto block = broker->received.at(0).payloadAs<tagRSS_MODIFY_REQUEST>();
    ASSERT_TRUE(block);
    EXPECT_EQ(GetRssText(block->changeType), "0");
    EXPECT_EQ(GetRssText(block->currencyPair), "USD/JPY");
    EXPECT_EQ(GetRssText(block->orderPrice), "150.2");
    // The change names no amount, so the 2 is taken over from the order itself, as the expiry is.
    EXPECT_EQ(block->orderQty, 2);
    EXPECT_EQ(GetRssText(block->expirationType), "3");
    EXPECT_EQ(GetRssText(block->expirationYmd), "20260131");
    EXPECT_EQ(GetRssText(block->expirationHm), "1530");
}

// The cancel display part is built on every call: sent without a window it showed the related
// orders of the last confirmed cancel.
TEST_F(OrderCallsTest, CancelDisplayByCompositeType) {
    // Three orders: a first leg, the second leg tied to it by parentOrderId, and a second leg
    // whose parent is not in the list.
    COrderInfo& parent = broker->AddOrder("2000000001", "USD/JPY");
    parent.compositeType = "1";
    COrderInfo& done = broker->AddOrder("2000000002", "USD/JPY");
    done.compositeType = "2";
    done.parentOrderId = "2000000001";
    done.triggerPrice = "149.5";
    COrderInfo& orphan = broker->AddOrder("2000000003", "USD/JPY");
    orphan.compositeType = "2";
    orphan.parentOrderId = "2000000099";
    Refresh();

    // The order cancelled is the second leg, yet the display must start with its parent and put
    // the cancelled order in the second place.
    ASSERT_EQ(rss::CallCancelOrder(Context(), "2000000002", "1", {"", "1"}).outcome,
              OrderCallOutcome::Sent);
    EXPECT_EQ(SentKinds(), (std::vector<uint32_t>{RSS_REQ_CANCEL_ORDER}));
    // The display part as the request keeps it for its receipt.
    ASSERT_EQ(window->Pending().size(), 1u);
    const std::vector<unsigned char>& payload = window->Pending()[0]->payload;
    // The display part begins 45 bytes into the kept payload. The size is checked first because
    // the copy below reads exactly that many bytes behind the offset.
    ASSERT_EQ(payload.size(), 45 + sizeof(tagRSS_CANCEL_DISPLAY));
    tagRSS_CANCEL_DISPLAY kept{};
    // Copied because offset 45 gives no alignment for the struct.
    std::memcpy(&kept, payload.data() + 45, sizeof kept);
    const tagRSS_CANCEL_DISPLAY* display = &kept;
    ASSERT_TRUE(display);
    EXPECT_EQ(GetRssText(display->order.cOrderId), "2000000001");
    EXPECT_EQ(GetRssText(display->cOrderId2), "2000000002");
    EXPECT_EQ(GetRssText(display->triggerPrice2), "149.5");
    EXPECT_EQ(display->orderAmount2, 2);

    user.answers = {2};
    EXPECT_EQ(rss::CallCancelOrder(Context(), "2000000003", "1", {"1", ""}).outcome,
              OrderCallOutcome::NotConfirmed);
    EXPECT_EQ(user.screens, std::vector<std::string>{"2022"});
    EXPECT_EQ(user.shownKind, "IfDone");
    // The missing parent is shown as dashes, while the order being cancelled keeps its second
    // place.
    EXPECT_EQ(GetRssText(user.shownCancel.order.cOrderId), "-");
    EXPECT_EQ(GetRssText(user.shownCancel.order.orderPrice), "-");
    EXPECT_EQ(GetRssText(user.shownCancel.cOrderId2), "2000000003");
    // Still the one request from the first cancel; closing the window sent nothing.
    EXPECT_EQ(broker->received.size(), 1u);

    user = {};
    // The order number exists, but not with 7 as its second part, so both have to match.
    EXPECT_EQ(rss::CallCancelOrder(Context(), "2000000001", "7", {"", ""}).outcome,
              OrderCallOutcome::Refused);
    EXPECT_EQ(user.boxes, std::vector<std::string>{
                              "指定された注文が見つかりません。\n注文一覧を更新してください。"});
}

// With working orders and a confirmation, settle-all asks before anything is sent: it cancelled
// the orders first and asked afterwards, so declining left them cancelled and the positions open.
TEST_F(OrderCallsTest, SettleAllAsksBeforeItSends) {
    broker->AddOrder("3000000001", "USD/JPY");
    Refresh();
    // The yes/no question is answered yes by default, so it is the window that declines here.
    user.answers = {3003};
    EXPECT_EQ(rss::CallCloseAllPositions(Context(), "1", {"1", "1"}).outcome,
              OrderCallOutcome::NotConfirmed);
    EXPECT_EQ(user.questions,
              std::vector<std::string>{"表示中の注文をすべて取消します。よろしいですか？"});
    EXPECT_EQ(user.screens, std::vector<std::string>{"2028"});
    ASSERT_EQ(user.shownSums.size(), 1u);
    // The two sell positions of USD/JPY are summed into one row: 30 + 50.
    EXPECT_EQ(user.shownSums[0].otherTotal, 80);
    // Neither the cancel nor the settlement may have gone out, so declining leaves orders and
    // positions as they were.
    EXPECT_TRUE(broker->received.empty());

    user = {};
    user.answers = {1};
    EXPECT_EQ(rss::CallCloseAllPositions(Context(), "0", {"1", "1"}).outcome,
              OrderCallOutcome::Sent);
    // Just the cancel is sent at this point, although positions are to be settled as well.
    ASSERT_EQ(SentKinds(), (std::vector<uint32_t>{RSS_REQ_SETTLE_CANCEL}));
    const RssRequest& cancel = broker->received[0];
    EXPECT_EQ(cancel.record.confirmFlag, 0);  // the settlement follows the cancel's OK unasked
    EXPECT_EQ(cancel.record.receiptFlag, 1);
    // The count travels as text, filled with zeros to four digits.
    EXPECT_EQ(GetRssText(cancel.payloadAs<RssCancelListHead>()->count), "0001");

    // No working orders: the settlement itself; no positions: 1001.
    broker->orders.clear();
    // Makes the window forget the orders and also empties the received list, so the next
    // comparison sees the settlement alone.
    Refresh();
    user = {};
    EXPECT_EQ(rss::CallCloseAllPositions(Context(), "1", {"", ""}).outcome, OrderCallOutcome::Sent);
    // With nothing to cancel there is nothing to ask, and the empty confirmation option opens no
    // window.
    EXPECT_TRUE(user.questions.empty());
    EXPECT_EQ(SentKinds(), (std::vector<uint32_t>{RSS_REQ_SETTLE_ALL}));
    broker->positions.clear();
    Refresh();
    EXPECT_EQ(rss::CallCloseAllPositions(Context(), "1", {"", ""}).outcome,
              OrderCallOutcome::Refused);
    // The user was last replaced before the settlement above, so the newest box is the one that
    // counts.
    EXPECT_EQ(user.boxes.back(), "対象となる注文または建玉がありません。");
}

TEST_F(OrderCallsTest, CloseDesignation) {
    enabled = false;  // no order-enable gate
    ASSERT_EQ(rss::CallSetOpenCloseInfo(Context(), "不可(オートネッティング)").outcome,
              OrderCallOutcome::Sent);
    const auto block = broker->received.at(0).payloadAs<RssCloseDesignationRequest>();
    ASSERT_TRUE(block);
    // The chosen text is sent as its code, "1", the opposite of the "0" the account starts with.
    EXPECT_EQ(GetRssText(block->isFifo), "1");
    EXPECT_EQ(rss::CallSetOpenCloseInfo(Context(), "").outcome, OrderCallOutcome::Refused);
    EXPECT_EQ(user.boxes, std::vector<std::string>{"決済指定区分を入力してください。"});
    // Sending the designation does not touch the kept account: it still shows the "0" read by the
    // last refresh.
    EXPECT_EQ(rss::OpenCloseInfoText(window->Account()), "可能(建玉指定決済)");
}

}  // namespace
