#pragma once
// HTTP transfers over libcurl, run as tasks of the worker pool.
//
// A loader is configured on the UI thread and started with asyncLoad: it enters the loader
// registry and is submitted to the process's worker pool. A worker performs one blocking
// transfer and posts every event (data chunks, then finished or failed, then destroy) to the
// URL-loading event window. That window's handler passes them to handleUrlLoadingMessage, which
// delivers them to the listener on the UI thread and deletes the loader after its destroy event.
//
// Results: HTTP 200 → finished. Any other status → failed, domain "http", code = the status
// (for 3xx the user info "redirect-location" holds the Location target). No HTTP answer → failed,
// domain of the agent, ERR_UnexpectedError, "no http response from server". A libcurl error →
// failed, domain "curl", code = the libcurl result, message = libcurl's text, hinted as a network
// failure.
//
// TLS peers are always verified against the CA file of the client settings (the system's
// authorities when none is set); nothing switches verification off.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/core/MessageQueue.h"
#include "tradeagent-api/ThreadPool.h"
#include "varenda-tradeagent/AsyncUrlLoader.h"

namespace kxl {

class FileLogger;
class InetClientInfo;
struct UrlLoadingEvent;

class AsyncUrlLoaderImpl : public AsyncUrlLoader, public ThreadPool::Task {
public:
    static const std::string KEY_REDIRECT_LOCATION;  // "redirect-location"

    // clientInfo is not owned and must outlive the loader; null means no proxy, no user agent
    // and the system's certificate authorities.
    explicit AsyncUrlLoaderImpl(const InetClientInfo* clientInfo);
    ~AsyncUrlLoaderImpl() override;
    AsyncUrlLoaderImpl(const AsyncUrlLoaderImpl&) = delete;
    AsyncUrlLoaderImpl& operator=(const AsyncUrlLoaderImpl&) = delete;

    // AsyncUrlLoader
    void setMethod(const std::string& method) override { method_ = method; }
    std::string getMethod() const override { return method_; }
    void setHeader(const std::string& name, const std::string& value) override;
    bool hasHeader(const std::string& name) const override;
    std::string getHeader(const std::string& name) const override;
    void removeHeader(const std::string& name) override;
    void setPostData(const void* bytes, std::size_t size) override;
    std::string getPostData() const override;
    const char* getPostDataBuffer() const override;
    std::size_t getPostDataSize() const override { return postData_.size(); }
    int32_t getUserData() const override { return userData_; }
    void setUserData(int32_t tag) override { userData_ = tag; }
    std::string getUrl() const override { return url_; }
    using AsyncUrlLoader::asyncLoad;
    void asyncLoad(const std::string& url, AsyncUrlStreamingListener* listener) override;
    bool isLoading() const override { return loading_; }
    bool isCanceled() const override { return canceled_; }
    void cancel() override;

    // Settings the users set right after construction (UI thread, before asyncLoad).
    // Whole-transfer time-out in seconds (30 by default).
    void setTimeout(int32_t seconds) { timeout_ = seconds; }
    int32_t getTimeout() const { return timeout_; }
    // Take the libcurl handle from the per-host pool (the default), so that connections stay
    // open between transfers to one host; false: a fresh handle per transfer.
    void setUsePooledHandle(bool pooled) { usePooledHandle_ = pooled; }
    bool getUsePooledHandle() const { return usePooledHandle_; }
    // Credentials for the server (HTTP authentication).
    void setCredentials(const std::string& userName, const std::string& password);
    // Log lines of this loader: logger (not owned, may be null), level 0-6, tag in brackets.
    // Passwords, secret request bodies and credentials headers are masked.
    void setLogger(FileLogger* logger, int32_t level, const std::string& tag);

    // The worker side: the transfer. Called by the pool.
    void run() override;

    // Process-wide state, UI thread.
    // Global libcurl set-up; safe to call more than once.
    static void initializeProcessState();
    // Deletes every loader still registered without telling its listener, and closes every
    // pooled handle. Call only after the worker pool has shut down.
    static void cleanupProcessState();
    // The window every loader posts its events to.
    static void setUrlLoadingEventWindow(platform::WindowHandle window);
    static platform::WindowHandle getUrlLoadingEventWindow();
    // For the event window's handler: delivers a WM_URL_LOADING_EVENT record and returns true;
    // false for any other message.
    static bool handleUrlLoadingMessage(platform::Message& message);
    // Delivers one event (the record is consumed). Events of unregistered loaders are dropped.
    static void dispatchUrlLoadingEvent(uint32_t kind, std::unique_ptr<UrlLoadingEvent> record);
    // True while the loader is started and its destroy event not yet delivered.
    static bool isRegistered(const AsyncUrlLoader* loader);
    static std::size_t registeredCount();
    // Scheme, host and port of a URL: the text up to the first "/" after "http://" or
    // "https://".
    static std::string transferHandleKey(const std::string& url);

private:
    struct TransferContext;

    void perform();
    void postUrlLoadingEvent(uint32_t kind, std::unique_ptr<UrlLoadingEvent> record);
    std::unique_ptr<UrlLoadingEvent> makeEvent() const;
    void postFailure(std::unique_ptr<ErrorInfo> error);
    bool logs(int32_t level) const { return logger_ != nullptr && logLevel_ >= level; }

    static std::size_t writeCallback(char* bytes, std::size_t size, std::size_t count,
                                     void* context);
    static std::size_t readCallback(char* buffer, std::size_t size, std::size_t count,
                                    void* context);
    static std::size_t headerCallback(char* line, std::size_t size, std::size_t count,
                                      void* context);
    static int debugCallback(void* handle, int kind, char* bytes, std::size_t size, void* context);

    std::atomic<bool> canceled_{false};
    std::atomic<bool> loading_{false};
    int32_t userData_ = 0;
    std::map<std::string, std::string> headers_;
    bool usePooledHandle_ = true;
    std::string url_;
    std::string method_ = "GET";
    std::string postData_;
    bool hasPostData_ = false;
    std::string userName_;
    std::string password_;
    int32_t timeout_ = 30;
    AsyncUrlStreamingListener* listener_ = nullptr;
    const InetClientInfo* clientInfo_;
    FileLogger* logger_ = nullptr;
    int32_t logLevel_ = 0;
    std::string logTag_;
    char errorText_[256] = {};
};

}  // namespace kxl
