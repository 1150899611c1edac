/*
 * Holds asynchronous requests in a table until the test delivers an outcome or something cancels
 * them. Replies, time-outs and errors go through the base class to the handler, and only then does
 * the operation leave the table. Cancelling takes its own path through the operation, which
 * reports back to the agent and has itself removed. Handlers may therefore change the table while
 * they run, and the loops here are built for that.
 */
#include "kxtest/TestVodavoZever.h"

#include <algorithm>

namespace kxtest {

void TestRequestOperation::cancel() {
    // The state is changed before the handler is told, so a handler that asks the operation finds
    // it cancelled and no longer pending.
    setCanceled(true);
    setPending(false);
    agent_->fireReplyHandlerOnCanceled(this, getReplyHandler(), getRequest(), getUserObject());
    // This must stay last: the table may hold the final reference, and removal then destroys this
    // object.
    agent_->doRemoveAsyncRequest(this);
}

TestVodavoZever::MessagePtr TestVodavoZever::request(const MessagePtr&, int timeout,
                                                     kxl::ErrorInfo*) {
    lastTimeout = timeout;
    return nullptr;
}

kxl::RefCountedPtr<kxl::AsyncRequestOperation> TestVodavoZever::asyncRequest(
    const MessagePtr& message, int timeout, kxl::AsyncReplyHandler* handler, void* user) {
    lastTimeout = timeout;
    kxl::RefCountedPtr<kxl::AsyncRequestOperation> operation(
        new TestRequestOperation(this, message, handler, user));
    pending.push_back(operation);
    return operation;
}

void TestVodavoZever::deliver(kxl::AsyncRequestOperation* operation, Outcome outcome) {
    // cancel() tells the handler and removes the operation itself, so the steps below must not run
    // as well.
    if (outcome == Outcome::Cancel) {
        operation->cancel();
        return;
    }
    // Read before the handler runs, since the operation may be gone afterwards.
    const MessagePtr request = operation->getRequest();
    kxl::AsyncReplyHandler* handler = operation->getReplyHandler();
    void* user = operation->getUserObject();
    switch (outcome) {
        case Outcome::Reply:
            fireReplyHandlerOnReply(operation, handler, request /* as reply */, request, user);
            break;
        case Outcome::Timeout:
            fireReplyHandlerOnTimeout(operation, handler, request, user);
            break;
        case Outcome::Error:
            fireReplyHandlerOnError(operation, handler, request, kxl::ErrorInfo(), user);
            break;
        case Outcome::Cancel:
            break;
    }
    doRemoveAsyncRequest(operation);
}

void TestVodavoZever::doRemoveAsyncRequest(kxl::AsyncRequestOperation* operation) {
    auto it = std::find_if(pending.begin(), pending.end(),
                           [operation](const auto& held) { return held.get() == operation; });
    // Finding nothing is normal: a handler may have had the operation removed already.
    if (it != pending.end()) {
        pending.erase(it);
    }
}

void TestVodavoZever::doCancelAllAsyncRequests(kxl::ErrorInfo*) {
    // Each cancel erases from pending, which would invalidate a loop over it. The copy also holds
    // a reference to each operation, so none is destroyed in the middle of its own cancel.
    const auto snapshot = pending;
    for (const auto& operation : snapshot) {
        operation->cancel();
    }
}

void TestVodavoZever::doCancelAsyncRequestsByHandler(const kxl::AsyncReplyHandler* handler,
                                                     const std::string& messageType) {
    calls.push_back("cancel by handler and type " + messageType);
    // The type is only recorded in calls; every pending operation of the handler is cancelled,
    // whatever its type.
    doCancelAsyncRequestsByHandler(handler);
}

void TestVodavoZever::doCancelAsyncRequestsByHandler(const kxl::AsyncReplyHandler* handler) {
    const auto snapshot = pending;
    for (const auto& operation : snapshot) {
        if (operation->getReplyHandler() == handler) {
            operation->cancel();
        }
    }
}

}  // namespace kxtest
