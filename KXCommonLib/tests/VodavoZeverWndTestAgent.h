/*
 * Lets a test decide when a request is answered. An asynchronous request sent through the bridge
 * lands in TestAgent's sent list with its handler and user pointer, and the agent gives no outcome
 * until the test calls reply() with its index, which calls that handler. RecordingHandler notes
 * each outcome as text and passes it on to CVodavoZeverWnd. BridgeFixture fills the process-wide
 * container around them and must clear it again, or the next test could start with this test's
 * agent.
 */
#pragma once
// A client agent without a transport for the bridge's tests: it records every request with the
// time it left, answers synchronous requests at once, and lets the test deliver outcomes. It is
// put in the agent container for the life of the fixture, beside a message pump and an error
// manager; the fixture ends with the process-wide bridge destroyed.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "KXCommonLib/CVodavoZeverWnd.h"
#include "platform/core/QtMessagePump.h"
#include "tradeagent-api/AbstractVodavoZever.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/VodavoZeverContainer.h"
#include "tradeagent-api/VodavoZeverErrorManagerImpl.h"

namespace bridgetest {

using Clock = std::chrono::steady_clock;
using MessagePtr = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;

// A message with a type id and no other field set. Both pointers are built from the same raw
// pointer, which relies on the reference count living in the message.
inline MessagePtr Message(const std::string& path) {
    kxl::RefCountedPtr<kxl::MappedMessage> m(new kxl::MappedMessage());
    m->header().setMessageTypeId(path);
    return MessagePtr(m.get());
}

class TestOperation : public kxl::AbstractAsyncRequestOperation {
public:
    using AbstractAsyncRequestOperation::AbstractAsyncRequestOperation;
    // Marks the operation; it adds nothing to the agent's canceledPaths itself.
    void cancel() override { setCanceled(true); }
};

class TestAgent : public kxl::AbstractVodavoZever {
public:
    struct Sent {
        std::string path;
        Clock::time_point at;
        MessagePtr message;
        // Not owned: the handler must live until the test has called reply() for it. Null for
        // synchronous requests.
        kxl::AsyncReplyHandler* handler;
        void* user;
    };
    std::vector<Sent> sent;                  // asynchronous requests, in the order they left
    std::vector<Sent> sentSync;              // synchronous requests
    std::vector<std::string> canceledPaths;  // per cancel call: the path, or "*" for all

    void asyncStart() override {}
    void doStart(kxl::ErrorInfo*) override {}
    bool isStarted() const override { return true; }
    bool isRealServiceRunning() const override { return false; }
    void asyncLogin() override {}
    void stop() override {}
    // Claims success without a record, so a message sent this way shows in neither list.
    bool send(const MessagePtr&, kxl::ErrorInfo*) override { return true; }
    void fireConfigChanged() override {}
    MessagePtr request(const MessagePtr& message, int, kxl::ErrorInfo*) override {
        sentSync.push_back(
            {message->header().getMessageTypeId(), Clock::now(), message, nullptr, nullptr});
        return Message("reply");
    }
    kxl::RefCountedPtr<kxl::AsyncRequestOperation> asyncRequest(const MessagePtr& message, int,
                                                                kxl::AsyncReplyHandler* handler,
                                                                void* user) override {
        sent.push_back(
            {message->header().getMessageTypeId(), Clock::now(), message, handler, user});
        return kxl::RefCountedPtr<kxl::AsyncRequestOperation>(
            new TestOperation(message, handler, user));
    }
    // Answers the i-th asynchronous request.
    void reply(std::size_t i) {
        // at() throws on an index that was never sent. The entry stays in the list, so the indexes
        // of later requests do not shift.
        sent.at(i).handler->onReply(Message("reply"), sent.at(i).message, sent.at(i).user);
    }
    std::vector<std::string> sentPaths() const {
        std::vector<std::string> out;
        for (const Sent& s : sent)
            out.push_back(s.path);
        return out;
    }

protected:
    void doLogout() override {}
    void doSubscribe(const std::string&, const std::string&) override {}
    void doUnsubscribe(const std::string&, const std::string&) override {}
    void doRemoveAsyncRequest(kxl::AsyncRequestOperation*) override {}
    // Leaves no record, unlike the two cancellations by handler below, which note the call but
    // deliver no canceled outcome.
    void doCancelAllAsyncRequests(kxl::ErrorInfo*) override {}
    void doCancelAsyncRequestsByHandler(const kxl::AsyncReplyHandler*,
                                        const std::string& type) override {
        canceledPaths.push_back(type);
    }
    void doCancelAsyncRequestsByHandler(const kxl::AsyncReplyHandler*) override {
        canceledPaths.push_back("*");
    }
};

// Records every outcome it receives, by kind and user text.
struct RecordingHandler : CVodavoZeverWnd {
    std::vector<std::string> outcomes;  // "reply:<user>", "canceled:<user>", "error:<user>"

    // The user pointer must be null or point to a NUL-terminated text; null gives an empty one, as
    // in "reply:".
    static std::string text(void* user) { return user ? static_cast<const char*>(user) : ""; }
    void onReply(const MessagePtr& r, const MessagePtr& q, void* user) override {
        // Noted before the base class runs, so the record is there whatever that handling does
        // next.
        outcomes.push_back("reply:" + text(user));
        CVodavoZeverWnd::onReply(r, q, user);
    }
    void onCanceled(const MessagePtr& q, void* user) override {
        outcomes.push_back("canceled:" + text(user));
        CVodavoZeverWnd::onCanceled(q, user);
    }
    void onTimeout(const MessagePtr& q, void* user) override {
        outcomes.push_back("timeout:" + text(user));
        CVodavoZeverWnd::onTimeout(q, user);
    }
    void onError(const MessagePtr& q, const kxl::ErrorInfo& e, void* user) override {
        outcomes.push_back("error:" + text(user));
        CVodavoZeverWnd::onError(q, e, user);
    }
};

class BridgeFixture : public testing::Test {
protected:
    BridgeFixture() {
        errors_ = kxl::RefCountedPtr<kxl::VodavoZeverErrorManagerImpl>(
            new kxl::VodavoZeverErrorManagerImpl());
        agent_ = kxl::RefCountedPtr<TestAgent>(new TestAgent());
        container()->setVodavoZever(agent_.get());
        container()->setErrorManager(errors_.get());
    }
    ~BridgeFixture() override {
        // The bridge goes first, while the agent and error manager are still in the container;
        // both are then taken out before the members that hold them are released.
        CVodavoZeverWnd::DestroyVodavoZeverWnd();
        container()->setVodavoZever(nullptr);
        container()->setErrorManager(nullptr);
    }
    static kxl::VodavoZeverContainer* container() { return kxl::VodavoZeverContainer::instance(); }
    TestAgent& agent() { return *agent_; }

    // Declared first, so it is built before the agent and error manager pointers and destroyed
    // after them.
    platform::QtMessagePump pump_;
    kxl::RefCountedPtr<kxl::VodavoZeverErrorManagerImpl> errors_;
    kxl::RefCountedPtr<TestAgent> agent_;
};

}  // namespace bridgetest
