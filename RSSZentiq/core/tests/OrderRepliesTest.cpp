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
    const OrderReplyAction ifDone = DecideOrderReply(Answered(2, "OK", true, "1"), true, master);
    EXPECT_EQ(ifDone.textLinks.front(),
              (std::pair<std::string, std::string>{"ORDER_IFDONE_OCO", "IfDone"}));
    const OrderReplyAction quick = DecideOrderReply(Answered(3, "OK", true), true, master);
    EXPECT_TRUE(quick.textLinks.empty());
    EXPECT_EQ(quick.pointerLinks, std::vector<std::string>{"LINK_REGISTORDER_INFO"});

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

}  // namespace order_replies_test
