#pragma once
// A client agent for tests: no transport, outcomes are delivered when the test says so. It
// delivers naively (the operation is still in its pending table while the handler runs, and its
// cancel is not guarded), so the once-only delivery seen by handlers is the abstract agent's.
// Library kx-test-support-api; the test program brings tradeagent-api (or its objects).

#include <string>
#include <vector>

#include "tradeagent-api/AbstractVodavoZever.h"
#include "tradeagent-api/ErrorInfo.h"

namespace kxtest {

class TestVodavoZever;

class TestRequestOperation : public kxl::AbstractAsyncRequestOperation {
public:
    TestRequestOperation(TestVodavoZever* agent,
                         const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request,
                         kxl::AsyncReplyHandler* handler, void* user)
        : AbstractAsyncRequestOperation(request, handler, user), agent_(agent) {}

    void cancel() override;

private:
    TestVodavoZever* agent_;
};

class TestVodavoZever : public kxl::AbstractVodavoZever {
public:
    using MessagePtr = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;
    enum class Outcome { Reply, Timeout, Error, Cancel };

    void asyncStart() override {}
    void doStart(kxl::ErrorInfo*) override { setStatus(kxl::VZ_STATUS_STARTED); }
    bool isStarted() const override { return getStatus() == kxl::VZ_STATUS_STARTED; }
    bool isRealServiceRunning() const override { return false; }
    void asyncLogin() override {}
    void stop() override {}
    bool send(const MessagePtr&, kxl::ErrorInfo*) override { return true; }
    using AbstractVodavoZever::asyncRequest;
    using AbstractVodavoZever::request;
    // Keeps the time-out and answers nothing.
    MessagePtr request(const MessagePtr&, int timeout, kxl::ErrorInfo*) override;
    // Keeps the time-out and puts the operation in the pending table.
    kxl::RefCountedPtr<kxl::AsyncRequestOperation> asyncRequest(const MessagePtr& message,
                                                                int timeout,
                                                                kxl::AsyncReplyHandler* handler,
                                                                void* user) override;
    void fireConfigChanged() override {}

    // Delivers one outcome to `operation` and then drops it from the pending table. Touches
    // nothing of the operation after the handler ran: the callback may have released it.
    void deliver(kxl::AsyncRequestOperation* operation, Outcome outcome);

    // The transport's view of what reached it.
    std::vector<std::string> calls;
    std::vector<kxl::RefCountedPtr<kxl::AsyncRequestOperation>> pending;
    int lastTimeout = -1;

    using AbstractVodavoZever::fireConnected;
    using AbstractVodavoZever::fireNoticeMessage;
    using AbstractVodavoZever::fireOnLoginReply;
    using AbstractVodavoZever::fireOnRealTimeServiceStarted;
    using AbstractVodavoZever::fireOnRealTimeServiceStopped;
    using AbstractVodavoZever::fireOnReloginRequired;
    using AbstractVodavoZever::fireOnStopped;
    using AbstractVodavoZever::fireReplyHandlerOnCanceled;
    using AbstractVodavoZever::fireReplyHandlerOnReply;
    using AbstractVodavoZever::fireVodavoZeverError;
    using AbstractVodavoZever::fivoDazarevCompleted;
    using AbstractVodavoZever::getActiveSubscriptions;
    using AbstractVodavoZever::setTimeout;

    // Compares addresses only: the operation may be gone already.
    void doRemoveAsyncRequest(kxl::AsyncRequestOperation* operation) override;

protected:
    void doLogout() override { calls.push_back("logout"); }
    void doSubscribe(const std::string& type, const std::string& subject) override {
        calls.push_back("subscribe " + createSubjectCode(type, subject));
    }
    void doUnsubscribe(const std::string& type, const std::string& subject) override {
        calls.push_back("unsubscribe " + createSubjectCode(type, subject));
    }
    void doCancelAllAsyncRequests(kxl::ErrorInfo*) override;
    void doCancelAsyncRequestsByHandler(const kxl::AsyncReplyHandler* handler,
                                        const std::string& messageType) override;
    void doCancelAsyncRequestsByHandler(const kxl::AsyncReplyHandler* handler) override;

    friend class TestRequestOperation;
};

}  // namespace kxtest
