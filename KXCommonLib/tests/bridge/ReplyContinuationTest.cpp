// Reading a reply's outcome, showing a failed one, and requests whose outcome goes to a
// continuation: which outcome arrives, that the sender's own callbacks stay out of it, and that
// a window destroyed before its reply never has its continuation run.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "KXCommonLib/reply/ReplyOutcome.h"
#include "kxtest/Messages.h"
#include "kxtest/RecordingAgents.h"
#include "kxtest/TestApp.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/QtMessagePump.h"
#include "tradeagent-api/VodavoZeverContainer.h"
#include "tradeagent-api/VodavoZeverErrorManagerImpl.h"

namespace continuationtest {

using MessagePtr = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;

constexpr const char* kOrders = "reference/GetOrderList";      // paced
constexpr const char* kPdf = "login/GetAgreementDocumentPdf";  // never paced

MessagePtr Reply(const std::string& status) {
    kxtest::MessageFields header;
    if (!status.empty())
        header.push_back({"status", status});
    return kxtest::MakeMessage("reply", kxl::MESSAGE_REPLY, {}, header);
}

const char* KindName(ReplyKind kind) {
    switch (kind) {
        case ReplyKind::Good:
            return "Good";
        case ReplyKind::Ng:
            return "Ng";
        case ReplyKind::SessionError:
            return "SessionError";
        case ReplyKind::Timeout:
            return "Timeout";
        case ReplyKind::AgentError:
            return "AgentError";
        case ReplyKind::Canceled:
            return "Canceled";
    }
    return "?";
}

// The business library's part as a table: the status triple of each reply (by its header
// status) and the error texts by key.
struct FakeTextSource : IReplyTextSource {
    struct Triple {
        std::string status, code, text;
    };
    std::map<std::string, Triple> byStatus;
    std::map<std::string, std::string> texts;

    void ReadStatus(const MessagePtr& reply, std::string& status, std::string& code,
                    std::string& text) const override {
        const auto field = reply->header().getFieldValue("status");
        const auto it = byStatus.find(field ? field->asString() : std::string());
        if (it == byStatus.end())
            return;
        status = it->second.status;
        code = it->second.code;
        text = it->second.text;
    }
    std::string ErrorText(const std::string& key) const override {
        const auto it = texts.find(key);
        return it == texts.end() ? std::string() : it->second;
    }
};

// Registers a source for the life of a test.
struct RegisteredSource {
    explicit RegisteredSource(const IReplyTextSource& source) { SetReplyTextSource(&source); }
    ~RegisteredSource() { SetReplyTextSource(nullptr); }
};

TEST(ReplyOutcome, ReadsTheKindOfAReply) {
    FakeTextSource source;
    source.byStatus = {
        {"OK", {"OK", "", ""}},
        {"NG", {"NG", "GW-E0012345", "rejected"}},
        // After a re-login error the reader empties all three.
        {"RELOGIN", {"", "", ""}},
        // A reply without a status that still names an error is an NG.
        {"NOSTATUS", {"", "GW-1", "odd"}},
    };
    struct Case {
        const char* status;
        bool withSource;
        ReplyKind kind;
        const char* code;
        const char* text;
    };
    const Case cases[] = {
        {"OK", true, ReplyKind::Good, "", ""},
        {"NG", true, ReplyKind::Ng, "GW-E0012345", "rejected"},
        {"RELOGIN", true, ReplyKind::SessionError, "", ""},
        {"NOSTATUS", true, ReplyKind::Ng, "GW-1", "odd"},
        // Without the business library only the header's status word counts.
        {"OK", false, ReplyKind::Good, "", ""},
        {"NG", false, ReplyKind::Ng, "", ""},
        {"", false, ReplyKind::Ng, "", ""},
    };
    const MessagePtr request = kxtest::RequestMessage(kPdf);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "status=" << c.status << " source=" << c.withSource);
        std::unique_ptr<RegisteredSource> registered;
        if (c.withSource)
            registered = std::make_unique<RegisteredSource>(source);
        const ReplyOutcome outcome = ReadReplyOutcome(Reply(c.status), request);
        EXPECT_STREQ(KindName(c.kind), KindName(outcome.kind));
        EXPECT_EQ(c.code, outcome.code);
        EXPECT_EQ(c.text, outcome.text);
        EXPECT_EQ(kPdf, outcome.Path());
    }
    EXPECT_EQ(ReplyKind::AgentError, ReadReplyOutcome(MessagePtr(), request).kind);
}

TEST(ReplyOutcome, AFailedReplyShowsTheTableTextOfItsCodeTailOnce) {
    FakeTextSource source;
    source.texts = {{"0012345", "table text"}, {"E1", "short code text"}};
    const RegisteredSource registered(source);
    struct Case {
        ReplyKind kind;
        const char* code;
        const char* message;
        const char* shown;  // null: no box
    };
    const Case cases[] = {
        {ReplyKind::Ng, "GW-E0012345", "reply text", "table text"},  // last seven characters
        {ReplyKind::Ng, "0012345", "reply text", "table text"},
        {ReplyKind::Ng, "E1", "reply text", "short code text"},      // shorter: the whole code
        {ReplyKind::Ng, "GW-E0099999", "reply text", "reply text"},  // no table text
        {ReplyKind::Ng, "", "reply text", "reply text"},
        {ReplyKind::Ng, "GW-E0099999", "", nullptr},  // nothing to say
        {ReplyKind::Good, "GW-E0012345", "reply text", nullptr},
        {ReplyKind::SessionError, "", "", nullptr},
        {ReplyKind::Timeout, "", "", nullptr},
        {ReplyKind::Canceled, "", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << KindName(c.kind) << " code=" << c.code);
        ReplyOutcome outcome;
        outcome.kind = c.kind;
        outcome.code = c.code;
        outcome.text = c.message;
        std::vector<std::string> boxes;
        const bool shown =
            ShowReplyError(outcome, [&](const std::string& text) { boxes.push_back(text); });
        EXPECT_EQ(c.shown != nullptr, shown);
        if (c.shown != nullptr)
            EXPECT_EQ(std::vector<std::string>{c.shown}, boxes);
        else
            EXPECT_TRUE(boxes.empty());
    }
}

// A screen: a window of its own, requests sent with continuations, and its own callbacks
// recorded so a test sees that they stay out of a continuation's outcome.
class Screen : public CVodavoZeverWnd {
public:
    platform::WindowHandle GetOwnWindowHandle() const override { return window.handle(); }
    void onReply(const MessagePtr& reply, const MessagePtr& request, void* user) override {
        ownCallbacks.push_back("reply");
        CVodavoZeverWnd::onReply(reply, request, user);
    }
    void onTimeout(const MessagePtr& request, void* user) override {
        ownCallbacks.push_back("timeout");
        CVodavoZeverWnd::onTimeout(request, user);
    }

    // Sends a request whose outcome is recorded in the screen (captured by this).
    void Send(const char* path, bool waitCursor = false) {
        asyncRequestWith(
            kxtest::RequestMessage(path),
            [this](const ReplyOutcome& outcome) {
                outcomes.push_back(std::string(KindName(outcome.kind)) + ":" + outcome.Path());
            },
            waitCursor);
    }

    platform::MessageWindow window{[](platform::Message&) { return platform::MessageResult(0); }};
    std::vector<std::string> outcomes;
    std::vector<std::string> ownCallbacks;
};

class ReplyContinuation : public testing::Test {
protected:
    ReplyContinuation() {
        errors_ = kxl::RefCountedPtr<kxl::VodavoZeverErrorManagerImpl>(
            new kxl::VodavoZeverErrorManagerImpl());
        agent_ = kxl::RefCountedPtr<kxtest::ScriptedAgent>(new kxtest::ScriptedAgent());
        kxl::VodavoZeverContainer::instance()->setVodavoZever(agent_.get());
        kxl::VodavoZeverContainer::instance()->setErrorManager(errors_.get());
    }
    ~ReplyContinuation() override {
        CVodavoZeverWnd::DestroyVodavoZeverWnd();
        kxl::VodavoZeverContainer::instance()->setVodavoZever(nullptr);
        kxl::VodavoZeverContainer::instance()->setErrorManager(nullptr);
    }
    kxtest::ScriptedAgent& agent() { return *agent_; }

    platform::QtMessagePump pump_;
    kxl::RefCountedPtr<kxl::VodavoZeverErrorManagerImpl> errors_;
    kxl::RefCountedPtr<kxtest::ScriptedAgent> agent_;
};

TEST_F(ReplyContinuation, EachOutcomeReachesTheContinuationAndNotTheSendersCallbacks) {
    Screen screen;
    screen.Send(kPdf, true);
    screen.Send(kPdf, true);
    ASSERT_EQ(2u, agent().sent.size());
    EXPECT_EQ(2, screen.GetWaitCount());
    EXPECT_EQ(2u, screen.PendingContinuations());

    agent().reply(0, Reply("OK"));
    agent().timeout(1);

    EXPECT_EQ(
        (std::vector<std::string>{std::string("Good:") + kPdf, std::string("Timeout:") + kPdf}),
        screen.outcomes);
    EXPECT_TRUE(screen.ownCallbacks.empty()) << "onReply and onTimeout are not called";
    EXPECT_EQ(0, screen.GetWaitCount()) << "the bridge's default handling ended the wait state";
    EXPECT_EQ(0u, screen.PendingContinuations());
}

TEST_F(ReplyContinuation, NoAgentGivesAnAgentErrorAtOnce) {
    kxl::VodavoZeverContainer::instance()->setVodavoZever(nullptr);
    Screen screen;
    screen.Send(kPdf, true);
    EXPECT_EQ(std::vector<std::string>{std::string("AgentError:") + kPdf}, screen.outcomes);
    EXPECT_EQ(0, screen.GetWaitCount());
    EXPECT_EQ(0u, screen.PendingContinuations());
}

TEST_F(ReplyContinuation, CancellingTheSenderCancelsItsQueuedContinuations) {
    Screen screen;
    screen.Send(kOrders);
    screen.Send(kOrders);  // waits for the path's next pacing tick
    ASSERT_EQ(1u, agent().sent.size());

    screen.cancelAsyncRequestsByHandler(&screen);

    EXPECT_EQ(std::vector<std::string>{std::string("Canceled:") + kOrders}, screen.outcomes);
    // At the agent: the screen's own requests, then each continuation's.
    EXPECT_EQ((std::vector<std::string>{"*", "*", "*"}), agent().canceledPaths);
    EXPECT_EQ(1u, screen.PendingContinuations())
        << "the request that left waits for the agent's cancellation outcome";
}

// The fault guarded: a reply (or a pacing tick) that arrives after its screen closed ran a
// continuation over a destroyed screen.
TEST_F(ReplyContinuation, AScreenDestroyedBeforeItsReplyNeverRunsItsContinuation) {
    auto screen = std::make_unique<Screen>();
    const platform::WindowHandle window = screen->window.handle();
    screen->Send(kOrders);
    screen->Send(kOrders);  // queued behind the first
    ASSERT_EQ(1u, agent().sent.size());
    kxl::AsyncReplyHandler* const handler = agent().sent[0].handler;
    ASSERT_NE(nullptr, handler);
    EXPECT_NE(static_cast<kxl::AsyncReplyHandler*>(screen.get()), handler)
        << "the request carries its continuation's handler";

    screen.reset();
    EXPECT_FALSE(platform::IsWindowAlive(window));
    EXPECT_EQ((std::vector<std::string>{"*", "*"}), agent().canceledPaths)
        << "the agent forgets each continuation's request";

    // The queued request never leaves: the pacing timer ticks, finds nothing and stops.
    const CAPIRequestDataInfo* info = VodavoZeverWnd()->FindRequestDataInfo(kOrders);
    ASSERT_NE(nullptr, info);
    EXPECT_TRUE(info->queue.empty());
    ASSERT_TRUE(
        kxtest::PumpUntil([&] { return info->timerId == CAPIRequestDataInfo::kNoTimer; }, 5000));
    EXPECT_EQ(1u, agent().sent.size());
}

TEST_F(ReplyContinuation, AContinuationMaySendTheNextRequest) {
    Screen screen;
    int pages = 0;
    std::function<void(const ReplyOutcome&)> next = [&](const ReplyOutcome& outcome) {
        ASSERT_TRUE(outcome.IsGood());
        if (++pages < 3)
            screen.asyncRequestWith(kxtest::RequestMessage(kPdf), next, false);
    };
    screen.asyncRequestWith(kxtest::RequestMessage(kPdf), next, false);
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(i + 1, agent().sent.size());
        agent().reply(i, Reply("OK"));
    }
    EXPECT_EQ(3, pages);
    EXPECT_EQ(0u, screen.PendingContinuations());
}

}  // namespace continuationtest
