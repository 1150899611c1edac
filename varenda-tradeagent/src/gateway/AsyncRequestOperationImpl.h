#pragma once
// One gateway request in flight: collects the reply bytes of its transfer, checks and decodes
// them into a reply message and delivers exactly one outcome to its reply handler. Every
// callback runs on the UI thread.

#include <cstdint>
#include <memory>
#include <string>

#include "tradeagent-api/AsyncRequestOperation.h"
#include "tradeagent-api/ErrorInfo.h"
#include "transfer/AsyncUrlLoader.h"
#include "transfer/ReplyBuffer.h"
#include "transfer/ReplyTextDecoder.h"

namespace kxl {

// Declared with the visibility of its public header: GCC gives a class the visibility of its
// first declaration in a translation unit, and the library exports it.
#pragma GCC visibility push(default)
class CommonGwVodavoZever;
#pragma GCC visibility pop

class MessageConverter;

class AsyncRequestOperationImpl : public AbstractAsyncRequestOperation,
                                  public AsyncUrlStreamingListener {
public:
    // The most reply-body bytes a gateway reply may have: the largest reply text, fully
    // percent-encoded, and its prefix. The transfer is stopped by its worker beyond it.
    static const uint64_t MAX_REPLY_BODY_SIZE;

    // `loader` null: an operation that was never sent (not pending).
    AsyncRequestOperationImpl(CommonGwVodavoZever* agent, AsyncUrlLoader* loader,
                              const RefCountedPtr<VodavoZeverMessage>& request,
                              AsyncReplyHandler* handler, void* user);
    ~AsyncRequestOperationImpl() override;

    // While pending: marks the operation canceled, cancels the transfer and tells the handler
    // onCanceled. Otherwise nothing.
    void cancel() override;
    // Frees the reply buffer.
    virtual void releaseRequestData();

    AsyncUrlLoader* getLoader() const { return loader_; }
    // The time-out of the agent's timer: no longer pending, transfer canceled, onTimeout.
    void timeOut();
    // The agent is going away: the operation is no longer pending, its transfer is canceled and
    // forgets it, and nothing reaches the agent or the handler any more.
    void detachAgent();

    void onUrlDataReceived(AsyncUrlLoader* loader, const std::string& url, const char* data,
                           std::size_t size) override;
    void onUrlLoadingFinished(AsyncUrlLoader* loader, const std::string& url) override;
    void onUrlLoadingFailed(AsyncUrlLoader* loader, const std::string& url,
                            const ErrorInfo* error) override;
    void onUrlLoadingCanceled(AsyncUrlLoader* loader, const std::string& url) override;
    void onUrlLoaderDestroyed(AsyncUrlLoader* loader, const std::string& url) override;

private:
    void finishWithError(const ErrorInfo& error);
    void finishAgreementDocument(const std::string& messageType, uint32_t t0);
    void failTooLarge(const std::string& facts);
    // Keeps the next reply bytes: the document's bytes as they are, or the reply prefix and the
    // decoded text after it. False beyond MAX_REPLY_BODY_SIZE or when memory runs out.
    bool storeReplyBytes(const char* data, std::size_t size);

    CommonGwVodavoZever* agent_;  // null once detached
    AsyncUrlLoader* loader_;      // not owned; gone after its destroy event
    uint32_t startTick_ = 0;
    // The reply so far: its bytes count, the document's bytes (rawBody_), or the prefix and the
    // text decoded as it arrives, so the encoded reply is never held whole.
    const bool rawBody_;
    uint64_t received_ = 0;
    ReplyBuffer body_;
    std::string head_;
    ReplyTextDecoder text_;
};

}  // namespace kxl
