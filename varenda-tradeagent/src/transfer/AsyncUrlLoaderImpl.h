#pragma once
// HTTP transfers over libcurl, run as tasks of the worker pool.
//
// A loader is configured on the UI thread and started with asyncLoad: it enters the loader
// registry and is submitted to the process's worker pool. A worker performs one blocking
// transfer and posts every event (data chunks, then finished or failed, then destroy) to the
// URL-loading event window. That window's handler passes them to handleUrlLoadingMessage, which
// delivers them to the listener on the UI thread and deletes the loader after its destroy event.
//
// Identity: every loader has a serial, given at construction and never reused. Each event record
// carries it, and the registry delivers an event only to the live loader of that serial; an
// event that arrives after its loader was deleted is dropped, even when a new loader now lives
// at the old address. A cancel made while the transfer is still under way posts its canceled
// event before the worker posts the destroy event; a later cancel posts none.
//
// Results: HTTP 200 → finished. Any other status → failed, domain "http", code = the status
// (for 3xx the user info "redirect-location" holds the Location target). No HTTP answer → failed,
// domain of the agent, ERR_UnexpectedError, "no http response from server". A libcurl error →
// failed, domain "curl", code = the libcurl result, message = libcurl's text, hinted as a network
// failure. A POST is sent once: when its kept connection dies before any answer, libcurl would
// send it again on a new connection, which the worker refuses, since the server may have carried
// it out; the transfer fails, domain "curl", code 65 (CURLE_SEND_FAIL_REWIND), hinted as a network
// failure. Refusals of the reply itself are failed, domain "curl", hinted as a system error:
// a body beyond the size limit → code 63 (CURLE_FILESIZE_EXCEEDED), "reply too large: ..." with
// the size and the limit, checked by the worker as the bytes arrive (isReplyTooLarge); a
// compressed Transfer-Encoding, which this client never asks for → code 61
// (CURLE_BAD_CONTENT_ENCODING), refused before any of the body is decoded.
//
// TLS peers are always verified against the CA file of the client settings (the system's
// authorities when none is set); nothing switches verification off.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/MessageQueue.h"
#include "tradeagent-api/InetClientInfo.h"
#include "tradeagent-api/ThreadPool.h"
#include "transfer/AsyncUrlLoader.h"

namespace kxl {

class ErrorInfo;
class FileLogger;
struct UrlLoadingEvent;

class AsyncUrlLoaderImpl : public AsyncUrlLoader, public ThreadPool::Task {
public:
    static const std::string KEY_REDIRECT_LOCATION;  // "redirect-location"

    // Keeps its own copy of the client settings (proxy, user agent, CA file) as they are now:
    // the worker reads only that copy, so the owner of clientInfo may change or destroy it at
    // any time. Null means no proxy, no user agent and the system's certificate authorities.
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
    // The request body carries a session secret (the gateway's serialNo): the raw body is then
    // never written to the log, only its size (the agent logs a masked dump of the request).
    void setPostDataSecret(bool secret) { postDataSecret_ = secret; }
    // What the log may show of outgoing body bytes: their size alone for a secret body.
    std::string loggableOutgoing(std::string_view bytes) const;
    int32_t getUserData() const override { return userData_; }
    void setUserData(int32_t tag) override { userData_ = tag; }
    std::string getUrl() const override { return url_; }
    using AsyncUrlLoader::asyncLoad;
    void asyncLoad(const std::string& url, AsyncUrlStreamingListener* listener) override;
    bool isLoading() const override { return loading_; }
    bool isCanceled() const override { return canceled_; }
    void cancel() override;
    void detachListener() override;

    // The loader's serial: unique in the process, never reused.
    uint64_t getSerial() const { return serial_; }

    // Settings the users set right after construction (UI thread, before asyncLoad).
    // Whole-transfer time-out in seconds (30 by default).
    void setTimeout(int32_t seconds) { timeout_ = seconds; }
    // For an owner that times the request with its own timer of `seconds`: the transfer's own
    // time-out is set BACKSTOP_GRACE_SECONDS later, so that the owner's timer always decides a
    // time-out and the two never race. Zero or less sets the time-out as given.
    static constexpr int32_t BACKSTOP_GRACE_SECONDS = 5;
    void setBackstopTimeout(int32_t seconds) {
        timeout_ = seconds > 0 ? seconds + BACKSTOP_GRACE_SECONDS : seconds;
    }
    int32_t getTimeout() const { return timeout_; }
    // Take the libcurl handle from the per-host pool (the default), so that connections stay
    // open between transfers to one host; false: a fresh handle per transfer.
    void setUsePooledHandle(bool pooled) { usePooledHandle_ = pooled; }
    bool getUsePooledHandle() const { return usePooledHandle_; }
    // The most reply-body bytes the transfer accepts (0, the default: no limit). Beyond it the
    // worker stops the transfer and the listener is told "reply too large"; a Content-Length
    // above it is refused before the body is read.
    void setMaxReplySize(uint64_t bytes) { maxReplySize_ = bytes; }
    uint64_t getMaxReplySize() const { return maxReplySize_; }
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
    // Delivers one event (the record is consumed). Events whose serial names no registered
    // loader are dropped.
    static void dispatchUrlLoadingEvent(uint32_t kind, std::unique_ptr<UrlLoadingEvent> record);
    // True while the loader is started and its destroy event not yet delivered. Never reads
    // through the pointer.
    static bool isRegistered(const AsyncUrlLoader* loader);
    // The registered loader of that serial, or null.
    static AsyncUrlLoaderImpl* findRegistered(uint64_t serial);
    static std::size_t registeredCount();
    // Scheme, host and port of a URL: the text up to the first "/" after "http://" or
    // "https://".
    static std::string transferHandleKey(const std::string& url);
    // True for the failure of a reply beyond the size limit (see setMaxReplySize).
    static bool isReplyTooLarge(const ErrorInfo& error);

private:
    struct TransferContext;

    void perform();
    void postUrlLoadingEvent(uint32_t kind, std::unique_ptr<UrlLoadingEvent> record);
    std::unique_ptr<UrlLoadingEvent> makeEvent() const;
    void postFailure(std::unique_ptr<ErrorInfo> error);
    std::unique_ptr<ErrorInfo> resultError(void* handle, int result,
                                           const TransferContext& context) const;
    bool logs(int32_t level) const { return logger_ != nullptr && logLevel_ >= level; }

    static std::size_t writeCallback(char* bytes, std::size_t size, std::size_t count,
                                     void* context);
    static std::size_t headerCallback(char* line, std::size_t size, std::size_t count,
                                      void* context);
    static int debugCallback(void* handle, int kind, char* bytes, std::size_t size, void* context);
    static int prerequestCallback(void* context, char* peerAddress, char* localAddress,
                                  int peerPort, int localPort);

    const uint64_t serial_;

    std::atomic<bool> canceled_{false};
    std::atomic<bool> loading_{false};
    int32_t userData_ = 0;
    std::map<std::string, std::string> headers_;
    bool usePooledHandle_ = true;
    std::string url_;
    std::string method_ = "GET";
    std::string postData_;
    bool hasPostData_ = false;
    bool postDataSecret_ = false;
    std::string userName_;
    std::string password_;
    int32_t timeout_ = 30;
    uint64_t maxReplySize_ = 0;
    // Read and written on the UI thread only.
    AsyncUrlStreamingListener* listener_ = nullptr;
    const InetClientInfo clientInfo_;
    FileLogger* logger_ = nullptr;
    int32_t logLevel_ = 0;
    std::string logTag_;
    char errorText_[256] = {};
};

}  // namespace kxl
