#pragma once
// One pending request of the news service: the caller's handle and the listener of its
// transfer. The body is parsed chunk by chunk as it arrives. When the parser refuses a chunk
// (malformed XML, or a body past the parser's size bound), the rest of the body is dropped and
// the error is reported once the transfer has ended with status 200; an HTTP error reply (whose
// body is delivered as well, of any size) reports the HTTP error instead.
//
// The operation is pending from its creation until the first of: a document or an error for
// the listener, or cancel. Afterwards no listener callback comes for it. It stays alive until
// its transfer has been released (the loader keeps a plain pointer to it), even when the
// service or the caller let it go earlier.

#include <cstddef>
#include <memory>
#include <string>

#include "news/LibXmlFastParser.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/InetClientInfo.h"
#include "tradeagent-api/RefCountedPtr.h"
#include "tradeagent-api/XmlNewsService.h"
#include "transfer/AsyncUrlLoader.h"

namespace kxl {

// Declared with the visibility of its public header: GCC gives a class the visibility of its
// first declaration in a translation unit, and the library exports it.
#pragma GCC visibility push(default)
class DaruNewsService;
#pragma GCC visibility pop

class AsyncUrlLoaderImpl;

class DaruNewsRequestOperation : public AsyncNewsRequestOperation,
                                 public AsyncUrlStreamingListener {
public:
    DaruNewsRequestOperation(DaruNewsService* service, int requestType, const std::string& date,
                             const std::string& fileName, void* userObject);
    ~DaruNewsRequestOperation() override;
    DaruNewsRequestOperation(const DaruNewsRequestOperation&) = delete;
    DaruNewsRequestOperation& operator=(const DaruNewsRequestOperation&) = delete;

    // Starts the transfer of url with the given credentials and time-out (seconds), on a copy
    // of the client settings taken now. Until then the request waits in the service.
    void start(const std::string& url, const InetClientInfo& clientInfo,
               const std::string& userName, const std::string& password, int32_t timeout);
    // Ends the request without a transfer: the listener hears `error` now.
    void refuse(const ErrorInfo& error);
    // The service is going away: later events reach neither it nor its listener.
    void detach() { service_ = nullptr; }

    // AsyncNewsRequestOperation
    void* getUserObject() const override { return userObject_; }
    // While pending: cancels the transfer (or takes the request out of the service's queue when
    // it has not started) and tells the listener at once. Otherwise nothing.
    void cancel() override;
    bool isCanceled() const override { return canceled_; }
    int getRequestType() const override { return requestType_; }
    std::string getRequestDate() const override { return date_; }
    std::string getFileName() const override { return fileName_; }
    bool isPending() const { return pending_; }

    // AsyncUrlStreamingListener (UI thread)
    void onUrlDataReceived(AsyncUrlLoader* loader, const std::string& url, const char* data,
                           std::size_t size) override;
    void onUrlLoadingFinished(AsyncUrlLoader* loader, const std::string& url) override;
    void onUrlLoadingFailed(AsyncUrlLoader* loader, const std::string& url,
                            const ErrorInfo* error) override;
    void onUrlLoadingCanceled(AsyncUrlLoader* loader, const std::string& url) override;
    void onUrlLoaderDestroyed(AsyncUrlLoader* loader, const std::string& url) override;

private:
    void reportError(const ErrorInfo& error);

    bool canceled_ = false;
    bool pending_ = true;
    int requestType_;
    std::string date_;
    std::string fileName_;
    DaruNewsService* service_;
    AsyncUrlLoaderImpl* loader_ = nullptr;  // until the loader is released
    void* userObject_;
    RefCountedPtr<LibXmlFastParser> parser_;
    std::unique_ptr<ErrorInfo> parseError_;                    // the parser refused a chunk
    InetClientInfo clientInfo_;                                // what the loader reads
    RefCountedPtr<DaruNewsRequestOperation> loaderReference_;  // keeps this alive for the loader
};

}  // namespace kxl
