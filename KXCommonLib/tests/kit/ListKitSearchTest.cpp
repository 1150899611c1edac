// The list kit's paged search and the one failure handler of a screen's requests, against the
// bridge with a scripted agent: pages follow from the answered request, a new search drops the
// older series, and each kind of failure is shown or not, and gives the screen back, once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "KXCommonLib/kit/PagedListSearch.h"
#include "KXCommonLib/reply/ReplyOutcome.h"
#include "kxtest/Messages.h"
#include "kxtest/RecordingAgents.h"
#include "kxtest/TestApp.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/QtMessagePump.h"
#include "tradeagent-api/StringData.h"
#include "tradeagent-api/VodavoZeverContainer.h"
#include "tradeagent-api/VodavoZeverErrorManagerImpl.h"

namespace listkittest {

using MessagePtr = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;
constexpr const char* kOrders = "reference/GetOrderList";

MessagePtr Page(const std::string& pageNo, const std::string& total,
                const std::string& size = "1000") {
    kxtest::MessageFields body{{"pageNo", pageNo}, {"totalCount", total}};
    if (!size.empty())
        body.push_back({"pageSize", size});
    return kxtest::MakeMessage("reply", kxl::MESSAGE_REPLY, body, {{"status", "OK"}});
}

std::string Field(const MessagePtr& message, const char* name) {
    const auto value = message->getFieldValue(name);
    return value ? value->asString() : std::string("<none>");
}

class Screen : public CVodavoZeverWnd {
public:
    platform::WindowHandle GetOwnWindowHandle() const override { return window.handle(); }
    platform::MessageWindow window{[](platform::Message&) { return platform::MessageResult(0); }};
};

class ListKitSearch : public testing::Test {
protected:
    ListKitSearch() {
        kxtest::TestApp();
        errors_ = kxl::RefCountedPtr<kxl::VodavoZeverErrorManagerImpl>(
            new kxl::VodavoZeverErrorManagerImpl());
        agent_ = kxl::RefCountedPtr<kxtest::ScriptedAgent>(new kxtest::ScriptedAgent());
        kxl::VodavoZeverContainer::instance()->setVodavoZever(agent_.get());
        kxl::VodavoZeverContainer::instance()->setErrorManager(errors_.get());
    }
    ~ListKitSearch() override {
        CVodavoZeverWnd::DestroyVodavoZeverWnd();
        kxl::VodavoZeverContainer::instance()->setVodavoZever(nullptr);
        kxl::VodavoZeverContainer::instance()->setErrorManager(nullptr);
    }
    kxtest::ScriptedAgent& agent() { return *agent_; }
    // Waits (bounded) until n requests have left the bridge's pacing.
    void WaitSent(std::size_t n) {
        ASSERT_TRUE(kxtest::PumpUntil([&] { return agent().sent.size() >= n; }, 3000))
            << "only " << agent().sent.size() << " of " << n << " requests were sent";
    }

    platform::QtMessagePump pump_;
    kxl::RefCountedPtr<kxl::VodavoZeverErrorManagerImpl> errors_;
    kxl::RefCountedPtr<kxtest::ScriptedAgent> agent_;
};

// Guards: a next page built from the screen's controls instead of the answered request, and the
// pages of an older search reaching the list after a new search started.
TEST_F(ListKitSearch, NextPagesCopyTheAnsweredRequestAndANewSearchDropsTheOlderSeries) {
    Screen screen;
    std::vector<std::string> pages;  // "<product>:<pageNo>" of each page handed to the screen
    int done = 0;
    PagedListSearch search(PagedListChannel::Of(screen),
                           {.onPage =
                                [&](const MessagePtr& reply, bool first) {
                                    pages.push_back(Field(reply, "productId") + ":" +
                                                    Field(reply, "pageNo") + (first ? "*" : ""));
                                },
                            .onDone = [&] { ++done; },
                            .onFailed = [&](const ReplyOutcome&) { ADD_FAILURE(); }});
    auto answer = [&](std::size_t i, const std::string& total) {
        const MessagePtr& asked = agent().sent[i].message;
        MessagePtr reply = Page(Field(asked, "pageNo"), total);
        reply->setFieldValue("productId", Field(asked, "productId"));
        agent().reply(i, reply);
    };

    search.Start(kxtest::RequestMessage(kOrders, {{"productId", "SPOT_USD/JPY"}}));
    ASSERT_NO_FATAL_FAILURE(WaitSent(1));
    EXPECT_EQ("1000", Field(agent().sent[0].message, "pageSize"));
    EXPECT_EQ("0", Field(agent().sent[0].message, "pageNo"));
    answer(0, "2500");
    ASSERT_NO_FATAL_FAILURE(WaitSent(2));
    const MessagePtr second = agent().sent[1].message;
    EXPECT_EQ(kOrders, second->header().getMessageTypeId());
    EXPECT_EQ("1", Field(second, "pageNo"));
    EXPECT_EQ("1000", Field(second, "pageSize"));
    EXPECT_EQ("SPOT_USD/JPY", Field(second, "productId"));

    // A new search while page 1 of the first is out.
    search.Start(kxtest::RequestMessage(kOrders, {{"productId", "SPOT_EUR/JPY"}}));
    EXPECT_FALSE(agent().canceledPaths.empty()) << "the older series' request is cancelled";
    ASSERT_NO_FATAL_FAILURE(WaitSent(3));
    answer(1, "2500");  // the older series answers late
    answer(2, "0");
    kxtest::PumpUntil([] { return false; }, 700);  // a next page would have left by now

    EXPECT_EQ((std::vector<std::string>{"SPOT_USD/JPY:0*", "SPOT_EUR/JPY:0*"}), pages);
    EXPECT_EQ(1, done);
    EXPECT_EQ(3u, agent().sent.size());
    EXPECT_FALSE(search.IsRunning());
}

// Guards: a page without "pageSize" read as the end of the list.
TEST_F(ListKitSearch, APageWithoutItsSizeCountsAThousand) {
    Screen screen;
    std::vector<bool> firsts;
    PagedListSearch search(
        PagedListChannel::Of(screen),
        {.onPage = [&](const MessagePtr&, bool first) { firsts.push_back(first); },
         .onDone = {},
         .onFailed = {}});
    search.Start(kxtest::RequestMessage(kOrders));
    ASSERT_NO_FATAL_FAILURE(WaitSent(1));
    agent().reply(0, Page("0", "1500", ""));
    ASSERT_NO_FATAL_FAILURE(WaitSent(2));
    EXPECT_EQ("1", Field(agent().sent[1].message, "pageNo"));
    agent().reply(1, Page("1", "1500", ""));
    EXPECT_EQ((std::vector<bool>{true, false}), firsts);
    EXPECT_FALSE(search.IsRunning());
}

// Guards: a failure shown twice or not at all, a screen left with its buttons off, and a
// redirect treated as a plain failure.
TEST_F(ListKitSearch, EachFailureIsShownAndTheScreenRestoredOnce) {
    struct Case {
        const char* name;
        ReplyKind kind;
        const char* code;
        int errorCode;     // AgentError: the transport status
        bool location;     // AgentError: with "redirect-location"
        const char* line;  // the time-out's added line
        ReplyFailureAction action;
        const char* shown;  // null: no box
    };
    const Case cases[] = {
        {"table text", ReplyKind::Ng, "GW-E0012345", 0, false, "", ReplyFailureAction::Shown,
         "table 0012345"},
        {"reply's message", ReplyKind::Ng, "GW-E0099999", 0, false, "", ReplyFailureAction::Shown,
         "reply text"},
        {"time-out", ReplyKind::Timeout, "", 0, false, "", ReplyFailureAction::Shown,
         "table 99993"},
        {"time-out with a line", ReplyKind::Timeout, "", 0, false, "please retry",
         ReplyFailureAction::Shown, "table 99993\nplease retry"},
        {"redirect", ReplyKind::AgentError, "", 302, true, "", ReplyFailureAction::Redirected,
         nullptr},
        {"bare 302", ReplyKind::AgentError, "", 302, false, "", ReplyFailureAction::Restored,
         nullptr},
        {"transport", ReplyKind::AgentError, "", 7, false, "", ReplyFailureAction::Restored,
         nullptr},
        {"session", ReplyKind::SessionError, "", 0, false, "", ReplyFailureAction::Restored,
         nullptr},
        {"good", ReplyKind::Good, "", 0, false, "", ReplyFailureAction::None, nullptr},
        {"cancelled", ReplyKind::Canceled, "", 0, false, "", ReplyFailureAction::None, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReplyOutcome outcome;
        outcome.kind = c.kind;
        outcome.code = c.code;
        outcome.text = "reply text";
        outcome.error.setDomain(kxl::ErrorInfo::ErrorDomain_UrlLoading);
        outcome.error.setErrorCode(c.errorCode);
        if (c.location)
            outcome.error.setUserInfo("redirect-location",
                                      new kxl::StringData("https://example.invalid/sorry/"));
        std::vector<std::string> boxes;
        int restored = 0;
        ReplyFailureScreen view{.errorText =
                                    [](const std::string& key) {
                                        return key == "0012345" || key == "99993" ? "table " + key
                                                                                  : std::string();
                                    },
                                .box = [&](const std::string& text) { boxes.push_back(text); },
                                .restore = [&] { ++restored; },
                                .timeoutLine = c.line};
        EXPECT_EQ(c.action, HandleReplyFailure(outcome, view));
        EXPECT_EQ(c.shown ? std::vector<std::string>{c.shown} : std::vector<std::string>{}, boxes);
        const bool restores =
            c.action == ReplyFailureAction::Shown || c.action == ReplyFailureAction::Restored;
        EXPECT_EQ(restores ? 1 : 0, restored);
    }
}

// Guards: the wait cursor of a failed page left on. A bare 302 from the agent ends the wait
// state and gives the buttons back; the search's failure comes once.
TEST_F(ListKitSearch, ATransportFailureEndsTheWaitAndRestoresTheScreen) {
    Screen screen;
    int restored = 0;
    std::vector<ReplyFailureAction> actions;
    PagedListSearch search(PagedListChannel::Of(screen),
                           {.onPage = [](const MessagePtr&, bool) { ADD_FAILURE(); },
                            .onDone = [] { ADD_FAILURE(); },
                            .onFailed =
                                [&](const ReplyOutcome& outcome) {
                                    ReplyFailureScreen view;
                                    view.box = [](const std::string&) { ADD_FAILURE(); };
                                    view.restore = [&] { ++restored; };
                                    actions.push_back(HandleReplyFailure(outcome, view));
                                }});
    search.Start(kxtest::RequestMessage(kOrders));
    ASSERT_NO_FATAL_FAILURE(WaitSent(1));
    EXPECT_EQ(1, screen.GetWaitCount());
    kxl::ErrorInfo error;
    error.setDomain(kxl::ErrorInfo::ErrorDomain_UrlLoading);
    error.setErrorCode(302);
    kxtest::RecordingAgent::Sent& sent = agent().sent[0];
    sent.answered = true;
    sent.handler->onError(sent.message, error, sent.user);

    EXPECT_EQ(std::vector<ReplyFailureAction>{ReplyFailureAction::Restored}, actions);
    EXPECT_EQ(1, restored);
    EXPECT_EQ(0, screen.GetWaitCount());
    EXPECT_FALSE(search.IsRunning());
}

}  // namespace listkittest
