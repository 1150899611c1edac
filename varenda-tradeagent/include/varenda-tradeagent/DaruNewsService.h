#pragma once
// The news service of the news vendor Daru: the master index, the headline file of a date and
// the detail file of one item, fetched over HTTPS with the news account's credentials, parsed
// while they arrive and handed to the one news listener as XML documents.
//
// Everything runs on the UI thread: requests, cancels and every listener callback (the
// transfers themselves run on the worker pool and post their events back). Every request ends
// with exactly one listener callback: a document, an error (transfer, HTTP status or XML, all
// of component 5) or the cancel notice. Nothing is logged or shown by the service.
//
// The transfers share the agent's worker pool with the gateway's requests. So that stalled news
// servers can never take every worker, at most MAX_TRANSFERS_IN_FLIGHT transfers of a service
// hold a worker at once; later requests wait in the service, in the order they were made, and
// start as transfers end. A transfer's slot is free again when the transfer has let go of its
// worker (for a canceled one, once it has been aborted). A waiting request that is canceled is
// told at once and never starts.
//
// Process-wide wiring: the transfers run on the worker pool of the container
// (VodavoZeverContainer::getThreadPool) and post their events to the transfer event window, the
// gateway agent's window. Both come from the process start-up (AgentStack); initialize writes a
// line to standard error for each one that is missing.

#include <cstddef>
#include <deque>
#include <list>
#include <memory>
#include <string>

#include "tradeagent-api/InetClientInfo.h"
#include "tradeagent-api/RefCountedPtr.h"
#include "tradeagent-api/VodavoZeverErrorManager.h"
#include "tradeagent-api/XmlNewsService.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

class DaruNewsRequestOperation;

class DaruNewsService : public XmlNewsService {
public:
    static constexpr std::size_t MAX_TRANSFERS_IN_FLIGHT = 4;

    DaruNewsService();
    // Pending requests are detached: their late events reach neither this service nor its
    // listener.
    ~DaruNewsService() override;
    DaruNewsService(const DaruNewsService&) = delete;
    DaruNewsService& operator=(const DaruNewsService&) = delete;

    // Reads "user-agent-string", "proxy-info", "news-service-url", "news-service-timeout"
    // (60 when empty), "news-user-name" and "news-password" (the built-in account when absent)
    // and "cacert-file"; takes the container's error manager when none is set.
    void initialize(const RefCountedPtr<PropertySet>& properties) override;
    RefCountedPtr<AsyncNewsRequestOperation> asyncRequestMasterIndex(void* user) override;
    // The date text goes into the file name unchanged.
    RefCountedPtr<AsyncNewsRequestOperation> asyncRequestHeaderLine(const std::string& date,
                                                                    void* user) override;
    // The file name is a path below the service URL: names separated by '/'.
    RefCountedPtr<AsyncNewsRequestOperation> asyncRequestNewsDetail(const std::string& fileName,
                                                                    void* user) override;
    // True until the transfer of every request has been released, also after a cancel; a
    // waiting request counts until it is canceled or its transfer has been released.
    bool hasPendingAsyncRequests() const override { return !pendingRequests_.empty(); }
    // Cancels every pending request in the order they were made.
    void cancelAllPendingAsyncRequests() override;
    XmlNewsListener* getNewsListener() const override { return listener_; }
    void setNewsListener(XmlNewsListener* listener) override;
    std::string getMasterIndexFileName() const override;
    std::string getNewsHeaderLineNameForDate(const std::string& date) const override;
    virtual void setProxy(const std::string& proxy);

    // Starts one request; the operation is the caller's handle. The file name (of every kind
    // of request) goes into the URL percent-encoded, part by part. A name with a part that is
    // not a plain name (platform::IsSafePathComponent: empty, "." or "..", with a backslash or a
    // control character), which would leave the news folder, is refused at once: the listener
    // hears onNewsError (ERR_InvalidMessageData, naming the part) before the call returns, and
    // the operation it returns is already finished.
    RefCountedPtr<AsyncNewsRequestOperation> internalAsyncRequestNewsFile(
        void* user, int requestType, const std::string& date, const std::string& fileName);
    // Called when a request's transfer has been released: its slot goes to the next waiting
    // request.
    void removeAsyncRequest(DaruNewsRequestOperation* operation);
    // Called when a request that waits for a slot is canceled: it leaves the queue unstarted.
    void removeWaitingRequest(DaruNewsRequestOperation* operation);
    void setErrorManager(const RefCountedPtr<VodavoZeverErrorManager>& manager) {
        errorManager_ = manager;
    }
    RefCountedPtr<VodavoZeverErrorManager> getErrorManager() const { return errorManager_; }

    // Settings as initialize left them.
    const InetClientInfo& getClientInfo() const { return clientInfo_; }
    const std::string& getBaseUrl() const { return baseUrl_; }
    int32_t getTimeout() const { return timeout_; }
    const std::string& getUserName() const { return userName_; }

    // Forward to the listener (when one is set) with this service first.
    void fireOnNewsMasterIndexReceived(void* user, const RefCountedPtr<XmlDocument>& document);
    void fireOnNewsHeaderLineReceived(void* user, const RefCountedPtr<XmlDocument>& document,
                                      const std::string& date);
    void fireOnNewsDetailReceived(void* user, const RefCountedPtr<XmlDocument>& document,
                                  const std::string& fileName);
    void fireOnNewsError(void* user, const ErrorInfo& error, const std::string& fileName);
    void fireOnNewsRequestCanceled(void* user, int requestType, const std::string& date,
                                   const std::string& fileName);

private:
    struct WaitingRequest {
        RefCountedPtr<DaruNewsRequestOperation> operation;
        std::string url;
    };

    // Starts waiting requests while slots are free.
    void startWaitingRequests();

    InetClientInfo clientInfo_;
    std::string baseUrl_;
    int32_t timeout_ = 30;
    std::string userName_;
    std::string password_;
    std::list<RefCountedPtr<DaruNewsRequestOperation>> pendingRequests_;
    std::deque<WaitingRequest> waitingRequests_;
    std::size_t transfersInFlight_ = 0;
    XmlNewsListener* listener_ = nullptr;
    RefCountedPtr<VodavoZeverErrorManager> errorManager_;
};

}  // namespace kxl

#pragma GCC visibility pop
