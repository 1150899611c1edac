#pragma once
// The reply handler of one request sent with a continuation (CVodavoZeverWnd::asyncRequestWith).
//
// The bridge object that sent the request owns the handler. Its one outcome first runs the
// bridge's default handling on the owner (the wait state, the maintenance redirect), then the
// owner lets the handler go and the continuation runs with the outcome. When the owner is
// destroyed first, the handler is orphaned: the owner cancels its request at the agent (which
// reports the cancellation at once) and drops it from the pacing queues, and an orphaned handler
// does nothing, so the continuation, and whatever it captured, is never called. UI thread only.

#include "KXCommonLib/bridge/CVodavoZeverWnd.h"

namespace bridge {

class ReplyContinuationHandler final : public kxl::AsyncReplyHandler {
public:
    ReplyContinuationHandler(CVodavoZeverWnd& owner, ReplyContinuation then)
        : m_pOwner(&owner), m_then(std::move(then)) {}

    CVodavoZeverWnd* Owner() const { return m_pOwner; }
    void Orphan() { m_pOwner = nullptr; }

    void onReply(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply,
                 const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request, void* user) override;
    void onTimeout(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request, void* user) override;
    void onCanceled(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request,
                    void* user) override;
    void onError(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request,
                 const kxl::ErrorInfo& error, void* user) override;

private:
    // Hands the outcome to the continuation after the owner has let this handler go.
    void Finish(ReplyOutcome outcome);

    CVodavoZeverWnd* m_pOwner;
    ReplyContinuation m_then;
};

}  // namespace bridge
