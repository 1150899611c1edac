// Request pacing on real timers: per path one request per 600 ms, the rest queued; what becomes
// of queued requests whose window or owner went away, of cancelled ones, of a path whose timer
// cannot start, and of a synchronous request behind a busy path.
#include <gtest/gtest.h>

#include "KXCommonLib/bridge/CRequestTimerEventWnd.h"
#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "VodavoZeverWndTestAgent.h"
#include "kxtest/Messages.h"
#include "kxtest/TestApp.h"
#include "platform/core/MessageWindow.h"
#include "platform/ui/Cursors.h"

namespace {

using namespace bridgetest;
using std::chrono::milliseconds;

constexpr const char* kOrders = "reference/GetOrderList";          // paced, timer 1053
constexpr const char* kExecutions = "reference/GetExecutionList";  // paced, timer 1055

void* User(const char* text) {
    return const_cast<char*>(text);
}

milliseconds Between(const TestAgent::Sent& a, const TestAgent::Sent& b) {
    return std::chrono::duration_cast<milliseconds>(b.at - a.at);
}

// A hidden window standing for a screen that can be closed.
struct ScreenWindow {
    platform::MessageWindow window{[](platform::Message&) { return platform::MessageResult(0); }};
};

class RequestPacing : public BridgeFixture {};

TEST_F(RequestPacing, OnePathLeavesOneRequestPerPeriodAndStopsOnAnEmptyTick) {
    RecordingHandler form;
    const CVodavoZeverWnd* bridge = VodavoZeverWnd();
    EXPECT_TRUE(form.asyncRequest(kxtest::RequestMessage(kOrders), &form, User("1"), false));
    EXPECT_FALSE(form.asyncRequest(kxtest::RequestMessage(kOrders), &form, User("2"), false));
    EXPECT_FALSE(form.asyncRequest(kxtest::RequestMessage(kOrders), &form, User("3"), false));
    ASSERT_EQ(1u, agent().sent.size()) << "the first request leaves at once, the others wait";
    const CAPIRequestDataInfo* info = bridge->FindRequestDataInfo(kOrders);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(1053, info->timerId);
    EXPECT_EQ(2u, info->queue.size());

    ASSERT_TRUE(kxtest::PumpUntil([&] { return agent().sent.size() == 3; }, 10000));
    EXPECT_GE(Between(agent().sent[0], agent().sent[1]).count(), 595);
    EXPECT_GE(Between(agent().sent[1], agent().sent[2]).count(), 595);
    EXPECT_EQ(1053, info->timerId) << "the timer runs until a tick finds the queue empty";
    ASSERT_TRUE(kxtest::PumpUntil([&] { return info->timerId == -1; }, 5000));
    EXPECT_EQ(3u, agent().sent.size());
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(std::to_string(i + 1), RecordingHandler::text(agent().sent[i].user));
}

TEST_F(RequestPacing, UnpacedPathsAndLoginNeverWait) {
    RecordingHandler form;
    form.asyncRequest(kxtest::RequestMessage(kOrders), &form, nullptr, false);
    form.asyncRequest(kxtest::RequestMessage(kOrders), &form, nullptr,
                      false);  // queued: the path is pacing
    for (const char* path : {"login/GetAgreementDocumentPdf", "login/Login"}) {
        SCOPED_TRACE(path);
        const std::size_t before = agent().sent.size();
        EXPECT_TRUE(form.asyncRequest(kxtest::RequestMessage(path), &form, nullptr, false));
        EXPECT_TRUE(form.asyncRequest(kxtest::RequestMessage(path), &form, nullptr, false));
        EXPECT_EQ(before + 2, agent().sent.size());
    }
    const CAPIRequestDataInfo* unpaced =
        VodavoZeverWnd()->FindRequestDataInfo("login/GetAgreementDocumentPdf");
    ASSERT_NE(nullptr, unpaced);
    EXPECT_TRUE(unpaced->isIdle());
    EXPECT_EQ(nullptr, VodavoZeverWnd()->FindRequestDataInfo("login/Login"));
    EXPECT_EQ(1u, VodavoZeverWnd()->FindRequestDataInfo(kOrders)->queue.size());
}

// Guards the queued request of a closed screen: it must neither reach its gone handler nor hold
// up the path; the next request takes its tick.
TEST_F(RequestPacing, AClosedScreensQueuedRequestIsReleasedAndTheNextLeavesInTheSameTick) {
    RecordingHandler closing, staying, dropped;
    auto closingWindow = std::make_unique<ScreenWindow>();
    ScreenWindow stayingWindow;
    closing.SetRequesterWindow(closingWindow->window.handle());
    staying.SetRequesterWindow(stayingWindow.window.handle());
    auto gone = std::make_unique<RecordingHandler>();  // a bridge object without a window

    staying.asyncRequest(kxtest::RequestMessage(kOrders), &staying, User("first"), false);
    closing.asyncRequest(kxtest::RequestMessage(kOrders), &closing, User("closed"), true);
    gone->asyncRequest(kxtest::RequestMessage(kOrders), gone.get(), User("owner gone"), true);
    staying.asyncRequest(kxtest::RequestMessage(kOrders), &staying, User("next"), false);
    closingWindow.reset();
    gone.reset();
    const CAPIRequestDataInfo* info = VodavoZeverWnd()->FindRequestDataInfo(kOrders);
    EXPECT_EQ(2u, info->queue.size()) << "a destroyed bridge object takes its requests along";

    testing::internal::CaptureStderr();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return agent().sent.size() == 2; }, 10000));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ("next", RecordingHandler::text(agent().sent[1].user));
    EXPECT_TRUE(info->queue.empty()) << "both went in one tick";
    EXPECT_NE(std::string::npos, log.find("reference/GetOrderList request was released unsent"))
        << log;
    EXPECT_TRUE(closing.outcomes.empty());
    EXPECT_EQ(0, closing.GetWaitCount()) << "a released request never raised the wait state";
}

TEST_F(RequestPacing, CancelledQueuedRequestsGetOneCanceledEach) {
    RecordingHandler leader, form;
    leader.asyncRequest(kxtest::RequestMessage(kOrders), &leader, nullptr, false);
    leader.asyncRequest(kxtest::RequestMessage(kExecutions), &leader, nullptr, false);
    form.asyncRequest(kxtest::RequestMessage(kOrders), &form, User("o1"), true);
    form.asyncRequest(kxtest::RequestMessage(kExecutions), &form, User("e1"), true);
    form.asyncRequest(kxtest::RequestMessage(kOrders), &form, User("o2"), true);
    leader.asyncRequest(kxtest::RequestMessage(kOrders), &leader, User("leader"), false);

    form.cancelAsyncRequestsByHandler(&form, kOrders);
    EXPECT_EQ((std::vector<std::string>{"canceled:o1", "canceled:o2"}), form.outcomes);
    EXPECT_EQ((std::vector<std::string>{kOrders}), agent().canceledPaths);
    EXPECT_EQ(1u, VodavoZeverWnd()->FindRequestDataInfo(kOrders)->queue.size());

    form.cancelAsyncRequestsByHandler(&form);
    EXPECT_EQ((std::vector<std::string>{"canceled:o1", "canceled:o2", "canceled:e1"}),
              form.outcomes);
    EXPECT_TRUE(VodavoZeverWnd()->FindRequestDataInfo(kExecutions)->queue.empty());
    EXPECT_EQ(0, form.GetWaitCount()) << "the wait count never goes below zero";

    // The other handler's request still leaves at its tick.
    ASSERT_TRUE(kxtest::PumpUntil([&] { return agent().sent.size() == 3; }, 10000));
    EXPECT_EQ("leader", RecordingHandler::text(agent().sent[2].user));
}

TEST_F(RequestPacing, APathWhoseTimerCannotStartSendsAtOnce) {
    VodavoZeverWnd()->GetTimerWindow()->DestroyWindow();
    RecordingHandler form;
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(form.asyncRequest(kxtest::RequestMessage(kOrders), &form, nullptr, false));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(3u, agent().sent.size());
    EXPECT_TRUE(VodavoZeverWnd()->FindRequestDataInfo(kOrders)->isIdle());
    EXPECT_NE(std::string::npos,
              log.find("pacing timer 1053 of reference/GetOrderList cannot start"))
        << log;
}

TEST_F(RequestPacing, ASynchronousRequestWaitsForItsPathAndStartsANewPeriod) {
    RecordingHandler form;
    form.asyncRequest(kxtest::RequestMessage(kOrders), &form, User("1"), false);
    form.asyncRequest(kxtest::RequestMessage(kOrders), &form, User("2"), false);
    kxl::ErrorInfo error;
    const MessagePtr reply = form.request(kxtest::RequestMessage(kOrders), &error, true, true);
    ASSERT_TRUE(reply);
    ASSERT_EQ(2u, agent().sent.size());
    ASSERT_EQ(1u, agent().sentSync.size());
    // The queued request left at the first tick, the period ended at the second.
    EXPECT_GE(std::chrono::duration_cast<milliseconds>(agent().sentSync[0].at - agent().sent[0].at)
                  .count(),
              1190);
    const CAPIRequestDataInfo* info = VodavoZeverWnd()->FindRequestDataInfo(kOrders);
    EXPECT_EQ(1053, info->timerId);
    EXPECT_FALSE(form.asyncRequest(kxtest::RequestMessage(kOrders), &form, nullptr, false))
        << "a request right after the synchronous one waits for the next tick";
    EXPECT_EQ(0, form.GetWaitCount());
}

// Guards the wait cursor of a request still out: the outcome reported for a queued request that
// never left (cancelled in its queue, or failing because the agent went away before its turn)
// lowered the wait count that the other request had raised, and the arrow came back.
TEST_F(RequestPacing, AQueuedRequestThatNeverLeftEndsNoOtherRequestsWait) {
    struct Case {
        const char* name;
        bool queuedWithWaitCursor;
        bool agentGone;  // else the screen cancels the queued request
        const char* outcome;
    };
    const Case cases[] = {
        {"cancelled, with the wait cursor", true, false, "canceled:queued"},
        {"cancelled, without the wait cursor", false, false, "canceled:queued"},
        {"agent gone before its turn", true, true, "error:queued"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHandler other, form;
        other.asyncRequest(kxtest::RequestMessage(kExecutions), &other, nullptr, false);
        const std::size_t out = agent().sent.size();
        ASSERT_TRUE(form.asyncRequest(kxtest::RequestMessage(kOrders), &form, User("out"), true));
        ASSERT_FALSE(form.asyncRequest(kxtest::RequestMessage(kExecutions), &form, User("queued"),
                                       c.queuedWithWaitCursor));
        ASSERT_EQ(1, form.GetWaitCount());
        ASSERT_TRUE(platform::ui::IsWaitCursorShown());

        if (c.agentGone) {
            container()->setVodavoZever(nullptr);
            testing::internal::CaptureStderr();
            ASSERT_TRUE(kxtest::PumpUntil([&] { return !form.outcomes.empty(); }, 5000));
            testing::internal::GetCapturedStderr();
            container()->setVodavoZever(agent_.get());
        } else {
            form.cancelAsyncRequestsByHandler(&form, kExecutions);
        }
        EXPECT_EQ((std::vector<std::string>{c.outcome}), form.outcomes);
        EXPECT_EQ(1, form.GetWaitCount()) << "the request still out keeps its wait";
        EXPECT_TRUE(platform::ui::IsWaitCursorShown());

        agent().reply(out);
        EXPECT_EQ(0, form.GetWaitCount());
        EXPECT_FALSE(platform::ui::IsWaitCursorShown()) << "its reply ends it";
        CVodavoZeverWnd::DestroyVodavoZeverWnd();  // the next case starts with idle paths
    }
}

}  // namespace

namespace {

// Guards against another process's flood on a paced path: its requests wait behind the
// program's own, only kMaxPeerRequestsQueuedPerPath of them wait (the next fails at once), and a
// synchronous request of the program's does not wait for them.
TEST_F(RequestPacing, RequestsForAnotherProcessWaitBehindTheProgramsOwnAndAreBounded) {
    RecordingHandler peer;
    peer.SetRequestsForPeer(true);
    RecordingHandler own;
    static const char* const kUsers[] = {"p0", "p1", "p2", "p3", "p4", "p5",
                                         "p6", "p7", "p8", "p9", "pA"};
    for (const char* user : kUsers)
        peer.asyncRequest(kxtest::RequestMessage(kOrders), &peer, User(user), false);
    ASSERT_EQ(1u, agent().sent.size());
    const CAPIRequestDataInfo* info = VodavoZeverWnd()->FindRequestDataInfo(kOrders);
    EXPECT_EQ(kMaxPeerRequestsQueuedPerPath, info->queue.size());
    EXPECT_EQ((std::vector<std::string>{"error:p9", "error:pA"}), peer.outcomes)
        << "past the bound a request fails at once";

    own.asyncRequest(kxtest::RequestMessage(kOrders), &own, User("own"), false);
    EXPECT_EQ("own", RecordingHandler::text(info->queue.front().user)) << "ahead of the flood";
    ASSERT_TRUE(kxtest::PumpUntil([&] { return agent().sent.size() == 2; }, 5000));
    EXPECT_EQ("own", RecordingHandler::text(agent().sent[1].user));

    // A synchronous request leaves without waiting out the queued requests of the other
    // process.
    const auto start = std::chrono::steady_clock::now();
    kxl::ErrorInfo error;
    EXPECT_TRUE(own.request(kxtest::RequestMessage(kOrders), &error, false, false));
    EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(300));
    EXPECT_EQ(kMaxPeerRequestsQueuedPerPath, info->queue.size())
        << "the other process's requests still wait their turns";
}

}  // namespace
