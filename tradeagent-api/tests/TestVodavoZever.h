/*
 * Simulates an agent whose requests stay open until a test settles them. An asynchronous request
 * becomes an operation held in a table; a test later passes that operation to the delivery method
 * with an outcome, the base class's fire methods take it to the reply handler, and the operation
 * leaves the table. Cancelling takes its own route, from the operation back into the agent.
 * Subscription changes, logout and cancelling by message type also append a line to a log that
 * tests can read.
 */
#pragma once

// A client agent for tests: no transport, outcomes are delivered when the test says so. It
// delivers naively (the operation is still in its pending table while the handler runs, and its
// cancel is not guarded), so the once-only delivery seen by handlers is the abstract agent's.

#include <algorithm>
#include <string>
#include <vector>

#include "tradeagent-api/AbstractVodavoZever.h"
#include "tradeagent-api/ErrorInfo.h"

namespace kxl::testagent {

class TestVodavoZever;

class TestRequestOperation : public AbstractAsyncRequestOperation {
public:
    TestRequestOperation(TestVodavoZever* agent, const RefCountedPtr<VodavoZeverMessage>& request,
                         AsyncReplyHandler* handler, void* user)
        : AbstractAsyncRequestOperation(request, handler, user), agent_(agent) {}

    void cancel() override;

private:
    // Not counted: the agent's table holds counted pointers to its operations, so a counted
    // pointer back would form a cycle that keeps both alive. The agent must therefore outlive any
    // operation that may still be cancelled.
    TestVodavoZever* agent_;
};

class TestVodavoZever : public AbstractVodavoZever {
public:
    enum class Outcome { Reply, Timeout, Error, Cancel };

    void asyncStart() override {}
    // Starting is immediate: the status changes on the caller's thread and the error argument is
    // left untouched. Since stop() is empty, the agent still counts as started after it.
    void doStart(ErrorInfo*) override { setStatus(VZ_STATUS_STARTED); }
    bool isStarted() const override { return getStatus() == VZ_STATUS_STARTED; }
    bool isRealServiceRunning() const override { return false; }
    void asyncLogin() override {}
    void stop() override {}
    bool send(const RefCountedPtr<VodavoZeverMessage>&, ErrorInfo*) override { return true; }
    using AbstractVodavoZever::asyncRequest;
    using AbstractVodavoZever::request;
    // An override hides the base class's other overloads of the same name, which is why the
    // using-declarations above bring them back. The answer is null at once, with no error filled
    // in; only the timeout is kept.
    RefCountedPtr<VodavoZeverMessage> request(const RefCountedPtr<VodavoZeverMessage>&, int timeout,
                                              ErrorInfo*) override {
        lastTimeout = timeout;
        return nullptr;
    }
    RefCountedPtr<AsyncRequestOperation> asyncRequest(
        const RefCountedPtr<VodavoZeverMessage>& message, int timeout, AsyncReplyHandler* handler,
        void* user) override {
        lastTimeout = timeout;
        RefCountedPtr<AsyncRequestOperation> operation(
            new TestRequestOperation(this, message, handler, user));
        // From here the table and the returned pointer each hold a reference, so a caller that
        // drops its pointer does not end the operation. The handler is not called here; that waits
        // for deliver() or cancel().
        pending.push_back(operation);
        return operation;
    }
    void fireConfigChanged() override {}

    // Delivers one outcome to `operation` and then drops it from the pending table. Touches
    // nothing of the operation after the handler ran: the callback may have released it.
    void deliver(AsyncRequestOperation* operation, Outcome outcome) {
        if (outcome == Outcome::Cancel) {
            operation->cancel();
            return;
        }
        // Taken before the handler runs, and the request as a counted pointer, so that it stays
        // valid for the whole call even if the operation is released in the middle.
        const RefCountedPtr<VodavoZeverMessage> request = operation->getRequest();
        AsyncReplyHandler* handler = operation->getReplyHandler();
        void* user = operation->getUserObject();
        switch (outcome) {
            case Outcome::Reply:
                fireReplyHandlerOnReply(operation, handler, request /* as reply */, request, user);
                break;
            case Outcome::Timeout:
                fireReplyHandlerOnTimeout(operation, handler, request, user);
                break;
            case Outcome::Error:
                fireReplyHandlerOnError(operation, handler, request, ErrorInfo(), user);
                break;
            // Not reached, because the early return above handled it; it keeps the switch complete
            // over the enum.
            case Outcome::Cancel:
                break;
        }
        // If the handler cancelled the operation itself, cancel() has already removed it and this
        // finds nothing.
        doRemoveAsyncRequest(operation);
    }

    // The transport's view of what reached it.
    std::vector<std::string> calls;
    std::vector<RefCountedPtr<AsyncRequestOperation>> pending;
    // Stays -1 until the first request; both forms of request overwrite it.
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

    void doRemoveAsyncRequest(AsyncRequestOperation* operation) override {
        // Compares addresses only: the operation may be gone already.
        auto it = std::find_if(pending.begin(), pending.end(),
                               [operation](const auto& held) { return held.get() == operation; });
        if (it != pending.end()) {
            // Gives up the table's reference, which may destroy the operation.
            pending.erase(it);
        }
    }

protected:
    void doLogout() override { calls.push_back("logout"); }
    void doSubscribe(const std::string& type, const std::string& subject) override {
        calls.push_back("subscribe " + createSubjectCode(type, subject));
    }
    void doUnsubscribe(const std::string& type, const std::string& subject) override {
        calls.push_back("unsubscribe " + createSubjectCode(type, subject));
    }
    void doCancelAllAsyncRequests(ErrorInfo*) override {
        // Each cancel() erases its entry from the pending table, which would invalidate the
        // iterators of a loop over the table itself. The copy also holds a reference to each
        // operation, so none is destroyed while its cancel() is still running.
        const auto snapshot = pending;
        for (const auto& operation : snapshot) {
            operation->cancel();
        }
    }
    void doCancelAsyncRequestsByHandler(const AsyncReplyHandler* handler,
                                        const std::string& messageType) override {
        calls.push_back("cancel by handler and type " + messageType);
        // The type goes into the log only; the overload below matches on the handler alone.
        doCancelAsyncRequestsByHandler(handler);
    }
    void doCancelAsyncRequestsByHandler(const AsyncReplyHandler* handler) override {
        // Copied because matching entries leave the table during the loop. With operations of
        // handlers A, B and A pending, both of A's are cancelled and B's stays.
        const auto snapshot = pending;
        for (const auto& operation : snapshot) {
            if (operation->getReplyHandler() == handler) {
                operation->cancel();
            }
        }
    }

    friend class TestRequestOperation;
};

// The flags are set before the handler runs, so that it sees the operation as cancelled and no
// longer pending. Removal comes last because it may drop the last reference and destroy this
// object; no member may be touched after it. The definition stands here because it needs the
// agent's full declaration.
inline void TestRequestOperation::cancel() {
    setCanceled(true);
    setPending(false);
    agent_->fireReplyHandlerOnCanceled(this, getReplyHandler(), getRequest(), getUserObject());
    agent_->doRemoveAsyncRequest(this);
}

}  // namespace kxl::testagent
