#pragma once
// A list request ("[]"): its sub-messages go to the gateway one after the other, each as its own
// request, in order, and the handler is answered once.
//
// - Every sub-request answered: onReply with a list reply ("[]", kind reply) whose sub-messages
//   are the sub-replies in the same order. Its header "status" is "OK" when every sub-reply's
//   status is "OK"; otherwise the first other sub-reply's status, with its "errorInfoList".
// - A sub-request that times out or fails ends the list: that outcome (onTimeout, onError) is
//   the list's, and the sub-requests after it are not sent.
// - Cancelling the list cancels the sub-request in flight; the handler gets onCanceled once.
// - An empty list is answered with an empty "OK" list reply without sending anything.
// The operation keeps itself alive while a sub-request is in flight. UI thread only.

#include <vector>

#include "tradeagent-api/AsyncRequestOperation.h"
#include "tradeagent-api/VodavoZeverListener.h"

namespace kxl {

// Declared with the visibility of its public header: GCC gives a class the visibility of its
// first declaration in a translation unit, and the library exports it.
#pragma GCC visibility push(default)
class CommonGwVodavoZever;
#pragma GCC visibility pop

class ListRequestOperation : public AbstractAsyncRequestOperation, public AsyncReplyHandler {
public:
    ListRequestOperation(CommonGwVodavoZever* agent,
                         const RefCountedPtr<VodavoZeverMessage>& listRequest, int timeout,
                         AsyncReplyHandler* handler, void* user);
    ~ListRequestOperation() override;

    // Sends the first sub-request (or answers an empty list at once).
    void start();
    void cancel() override;

    // Outcomes of the sub-requests.
    void onReply(const RefCountedPtr<VodavoZeverMessage>& reply,
                 const RefCountedPtr<VodavoZeverMessage>& request, void* user) override;
    void onTimeout(const RefCountedPtr<VodavoZeverMessage>& request, void* user) override;
    void onCanceled(const RefCountedPtr<VodavoZeverMessage>& request, void* user) override;
    void onError(const RefCountedPtr<VodavoZeverMessage>& request, const ErrorInfo& error,
                 void* user) override;

private:
    void sendNext();
    void finish();

    CommonGwVodavoZever* agent_;
    int timeout_;
    std::vector<RefCountedPtr<VodavoZeverMessage>> replies_;
    RefCountedPtr<AsyncRequestOperation> current_;  // the sub-request in flight
    RefCountedPtr<AsyncRequestOperation> self_;     // held while in flight
};

}  // namespace kxl
