#pragma once

#include "tradeagent-api/RefCountedPtr.h"
#include "tradeagent-api/VodavoZeverMessage.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

class AsyncReplyHandler;

// The handle of one asynchronous request.
class AsyncRequestOperation : public RefCounted {
public:
    // Cancels the request; its handler then receives onCanceled once (unless an outcome was
    // already delivered).
    virtual void cancel() = 0;
    virtual bool isCanceled() const = 0;
    virtual bool isPending() const = 0;
    // True once an outcome has been delivered to the reply handler.
    virtual bool isFired() const = 0;
    virtual void setFired(bool fired) = 0;
    virtual RefCountedPtr<VodavoZeverMessage> getRequest() const = 0;
    virtual AsyncReplyHandler* getReplyHandler() const = 0;
    virtual void* getUserObject() const = 0;
};

// Keeps the state of a request operation; the concrete operation supplies `cancel` and moves the
// canceled and pending flags.
class AbstractAsyncRequestOperation : public AsyncRequestOperation {
public:
    AbstractAsyncRequestOperation(const RefCountedPtr<VodavoZeverMessage>& request,
                                  AsyncReplyHandler* handler, void* userObject);
    ~AbstractAsyncRequestOperation() override;

    bool isCanceled() const override { return canceled_; }
    bool isPending() const override { return pending_; }
    bool isFired() const override { return fired_; }
    void setFired(bool fired) override { fired_ = fired; }
    RefCountedPtr<VodavoZeverMessage> getRequest() const override;
    AsyncReplyHandler* getReplyHandler() const override { return replyHandler_; }
    void* getUserObject() const override { return userObject_; }

protected:
    void setCanceled(bool canceled) { canceled_ = canceled; }
    void setPending(bool pending) { pending_ = pending; }

private:
    bool canceled_ = false;
    bool pending_ = true;
    bool fired_ = false;
    RefCountedPtr<VodavoZeverMessage> request_;
    AsyncReplyHandler* replyHandler_;  // not owned
    void* userObject_;
};

}  // namespace kxl

#pragma GCC visibility pop
