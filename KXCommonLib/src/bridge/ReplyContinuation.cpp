// Requests sent with a continuation: the handler that turns the agent's callbacks into one
// ReplyOutcome, and the bridge's side of its lifetime.
#include "bridge/ReplyContinuation.h"

#include "bridge/CommStack.h"

#include <algorithm>

#include "platform/core/UiThread.h"

namespace bridge {

void ReplyContinuationHandler::onReply(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply,
                                       const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request,
                                       void* user) {
    if (m_pOwner == nullptr)
        return;
    m_pOwner->CVodavoZeverWnd::onReply(reply, request, user);
    ReplyOutcome outcome = ReadReplyOutcome(reply, request);
    // A continuation's request carries no user pointer, so one that comes back is the agent's:
    // the path of the document it saved for a download request.
    if (user != nullptr)
        outcome.savedFile = static_cast<const char*>(user);
    Finish(std::move(outcome));
}

void ReplyContinuationHandler::onTimeout(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request,
                                         void* user) {
    if (m_pOwner == nullptr)
        return;
    m_pOwner->CVodavoZeverWnd::onTimeout(request, user);
    ReplyOutcome outcome;
    outcome.kind = ReplyKind::Timeout;
    outcome.request = request;
    Finish(std::move(outcome));
}

void ReplyContinuationHandler::onCanceled(
    const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request, void* user) {
    if (m_pOwner == nullptr)
        return;
    m_pOwner->CVodavoZeverWnd::onCanceled(request, user);
    ReplyOutcome outcome;
    outcome.kind = ReplyKind::Canceled;
    outcome.request = request;
    Finish(std::move(outcome));
}

void ReplyContinuationHandler::onError(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request,
                                       const kxl::ErrorInfo& error, void* user) {
    if (m_pOwner == nullptr)
        return;
    m_pOwner->CVodavoZeverWnd::onError(request, error, user);
    ReplyOutcome outcome;
    outcome.kind = ReplyKind::AgentError;
    outcome.request = request;
    outcome.error = error;
    Finish(std::move(outcome));
}

void ReplyContinuationHandler::Finish(ReplyOutcome outcome) {
    ReplyContinuation then = std::move(m_then);
    // Destroys this handler: nothing of it is touched below.
    m_pOwner->ReleaseContinuation(this);
    if (then)
        then(outcome);
}

}  // namespace bridge

kxl::RefCountedPtr<kxl::AsyncRequestOperation> CVodavoZeverWnd::asyncRequestWith(
    const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& message, ReplyContinuation then,
    bool waitCursor) {
    KX_CHECK_UI_THREAD();
    m_continuations.push_back(
        std::make_unique<bridge::ReplyContinuationHandler>(*this, std::move(then)));
    // The handler may already be gone when this returns (an outcome reported at once).
    return asyncRequest(message, m_continuations.back().get(), nullptr, waitCursor);
}

void CVodavoZeverWnd::ReleaseContinuation(const kxl::AsyncReplyHandler* handler) {
    const auto it = std::find_if(m_continuations.begin(), m_continuations.end(),
                                 [&](const auto& held) { return held.get() == handler; });
    if (it == m_continuations.end())
        return;
    // Off the list before it is destroyed, so a continuation that sends again finds it tidy.
    std::unique_ptr<bridge::ReplyContinuationHandler> gone = std::move(*it);
    m_continuations.erase(it);
}

void CVodavoZeverWnd::CancelContinuations(const std::string* path) {
    // Cancelling reports each outcome at once and releases its handler: work on a snapshot.
    std::vector<kxl::AsyncReplyHandler*> handlers;
    for (const auto& held : m_continuations)
        handlers.push_back(held.get());
    for (kxl::AsyncReplyHandler* handler : handlers) {
        const bool alive = std::any_of(m_continuations.begin(), m_continuations.end(),
                                       [&](const auto& held) { return held.get() == handler; });
        if (!alive)
            continue;
        if (path != nullptr)
            cancelAsyncRequestsByHandler(handler, *path);
        else
            cancelAsyncRequestsByHandler(handler);
    }
}

void CVodavoZeverWnd::OrphanContinuations() {
    for (const auto& held : m_continuations)
        held->Orphan();
    for (const auto& held : m_continuations)
        bridge::CommStack::Cancel(held.get());
}
