#pragma once
// One gateway request in flight: collects the reply bytes of its transfer, checks and decodes
// them into a reply message and delivers exactly one outcome to its reply handler. Every
// callback runs on the UI thread.

#include <cstdint>
#include <memory>
#include <string>

#include "tradeagent-api/AsyncRequestOperation.h"
#include "tradeagent-api/ErrorInfo.h"
#include "varenda-tradeagent/AsyncUrlLoader.h"

namespace kxl {

class CommonGwVodavoZever;
class MessageConverter;

class AsyncRequestOperationImpl : public AbstractAsyncRequestOperation,
                                  public AsyncUrlStreamingListener {
public:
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

    void setTimerId(uint32_t id) { timerId_ = id; }
    uint32_t getTimerId() const { return timerId_; }
    AsyncUrlLoader* getLoader() const { return loader_; }
    // The time-out of the agent's timer: no longer pending, transfer canceled, onTimeout.
    void timeOut();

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

    CommonGwVodavoZever* agent_;
    AsyncUrlLoader* loader_;  // not owned; gone after its destroy event
    uint32_t startTick_ = 0;
    std::unique_ptr<char[]> buffer_;
    uint32_t capacity_ = 0;
    uint32_t size_ = 0;
    uint32_t timerId_ = 0;
};

}  // namespace kxl
