#pragma once
// One request for a historical chart file: the handle the caller may cancel, and the listener of
// the HTTP transfer that fetches the file.
//
// Exactly one outcome reaches the chart listener: the records (or an error) when the transfer
// ends, an error when it fails, onHistoricalDataRequestCanceled after cancel(), or onTimeout when
// the request time-out passes first. The operation keeps itself alive until its transfer has
// reported its end, and never touches the transfer after that. UI thread only.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/WindowTimers.h"
#include "tradeagent-api/ChartService.h"
#include "tradeagent-api/ErrorInfo.h"
#include "transfer/AsyncUrlLoader.h"
#include "transfer/ReplyBuffer.h"

namespace kxl {

// Declared with the visibility of its public header: GCC gives a class the visibility of its
// first declaration in a translation unit, and the library exports it.
#pragma GCC visibility push(default)
class DaruChartService;
#pragma GCC visibility pop

class DaruChartAsyncRequestOperation : public AsyncChartRequestOperation,
                                       public AsyncUrlStreamingListener {
public:
    // A historical file larger than this is refused.
    static constexpr std::size_t MAX_FILE_SIZE = 64u * 1024 * 1024;

    DaruChartAsyncRequestOperation(DaruChartService* service, AsyncUrlLoader* loader,
                                   ChartListener* listener, std::string fileName,
                                   std::string requestCode, std::string periodType,
                                   std::string suffix, void* user);
    ~DaruChartAsyncRequestOperation() override;

    void* getUserObject() const override { return user_; }
    void cancel() override;
    ChartListener* getChartListener() const override { return listener_; }
    virtual bool isPending() const { return pending_; }
    virtual bool isFired() const { return fired_; }
    virtual void setFired(bool fired) { fired_ = fired; }

    void onUrlDataReceived(AsyncUrlLoader* loader, const std::string& url, const char* data,
                           std::size_t size) override;
    void onUrlLoadingFinished(AsyncUrlLoader* loader, const std::string& url) override;
    void onUrlLoadingFailed(AsyncUrlLoader* loader, const std::string& url,
                            const ErrorInfo* error) override;
    void onUrlLoadingCanceled(AsyncUrlLoader* loader, const std::string& url) override;
    void onUrlLoaderDestroyed(AsyncUrlLoader* loader, const std::string& url) override;

    // Starts the transfer of `url`; the operation stays alive until the transfer has ended.
    void start(const std::string& url);
    // The request time-out has passed (called by the service's timer).
    void onRequestTimeout();
    // The service is going away: the operation is no longer pending, its transfer is canceled
    // and forgets it, and nothing reaches the service or the listener any more. Releases the
    // operation's hold on itself, so it may be deleted before this call returns.
    void detachService();

    // Starts the request's time-out timer (a callback timer of the service's window); the
    // operation stops it when an outcome comes first, and its destruction stops it too.
    void startTimeout(platform::ScopedTimer timer, std::chrono::milliseconds interval);
    void stopTimeout() { timeout_.stop(); }
    bool isCanceled() const { return canceled_; }
    const std::string& getFileName() const { return fileName_; }
    const std::string& getRequestCode() const { return requestCode_; }
    const std::string& getPeriodType() const { return periodType_; }
    const std::string& getSuffix() const { return suffix_; }
    // The transfer, or null once it has ended.
    AsyncUrlLoader* getLoader() const { return loader_; }

private:
    void freeData();
    // The error of a file beyond MAX_FILE_SIZE; `facts` say what was seen.
    ErrorInfo fileTooLargeError(const std::string& facts) const;

    ChartListener* listener_;  // not owned
    bool canceled_ = false;
    bool pending_ = true;
    bool fired_ = false;
    std::string fileName_;
    std::string requestCode_;
    std::string periodType_;
    std::string suffix_;
    ReplyBuffer data_;  // the file so far
    uint64_t firstDataTick_ = 0;
    DaruChartService* service_;  // not owned
    AsyncUrlLoader* loader_;     // not owned; deleted by the transfer layer after its last event
    platform::ScopedTimer timeout_;
    void* user_;
    // Held from start() until the transfer reports its end.
    RefCountedPtr<DaruChartAsyncRequestOperation> self_;
};

}  // namespace kxl
