#pragma once
// The gateway agent: the client agent that talks to the broker's trading gateway.
//
// Every request is one HTTPS POST ("requestParameter=" and the form-encoded wire text) run on the
// worker pool; the agent stamps the session identity on it, watches its time-out with a window
// timer and delivers exactly one outcome (reply, time-out, cancel or error) to the request's
// reply handler. Real-time notices come through the push channel, which the agent starts after a
// successful login reply and which re-subscribes the agent's topics at every connection.
//
// Threads: the agent is created, configured and used on the UI thread. Workers and the push
// channel thread only post records to the agent's hidden window; listeners, reply handlers and
// notice handlers are always called on the UI thread. The subscription table is read and
// changed on the UI thread only: the push channel's connect report is handed over to it. The
// entry points (start, stop, requests, cancels, subscriptions, login and logout) check the
// thread: a call from another one aborts in the sanitizer build and is logged in others.
//
// Process-wide wiring: the transfers run on the worker pool registered in the container
// (VodavoZeverContainer::setThreadPool), and the agent's window is the transfer event window of
// the process, to which every transfer of the agent, the news service and the historical chart
// files posts its events. So the pool is registered before the first request, and the agent is
// made before the services; AgentStack does both. initialize(config) writes a line to standard
// error when the pool is missing.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/MessageWindow.h"
#include "platform/core/WindowTimers.h"
#include "tradeagent-api/AbstractVodavoZever.h"
#include "tradeagent-api/AsyncRequestOperation.h"
#include "tradeagent-api/InetClientInfo.h"
#include "varenda-tradeagent/LumawaveChannelOwner.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

class FileLogger;
class JsonMessageParser;
class LumawaveChannel;
class MessageConverter;
class SimpleObjectCache;
struct VodavoZeverEventInfo;

class CommonGwVodavoZever : public AbstractVodavoZever, public LumawaveChannelOwner {
public:
    // The stage of recovery an error calls for.
    enum RetryOnErrorEnum : int32_t {
        RETRY_NONE = 0,
        RETRY_ON_SYSTEM_ERROR = 1,
        RETRY_ON_NETWORK_FAILURE = 2,
    };
    // Kinds of the records posted to the agent's window (wParam of WM_CLIENT_AGENT_EVENT).
    static constexpr int EVENT_ERROR_LEGACY = 1;  // treated as EVENT_ERROR
    static constexpr int EVENT_REAL_SERVICE_CONNECTED = 2;
    static constexpr int EVENT_REAL_SERVICE_STOPPED = 3;
    static constexpr int EVENT_REAL_NOTICE = 4;
    static constexpr int EVENT_ERROR = 5;
    static constexpr int EVENT_REPLY_HANDLER_ERROR = 6;
    static constexpr int EVENT_REAL_EVENTS_CURRENT = 7;  // text1 "1": current, "0": not
    // The push channel works again: its error flags are cleared on the UI thread.
    static constexpr int EVENT_CLEAR_REAL_SERVICE_ERRORS = 100;
    // The fixed topics subscribed at every connection, in this order.
    static const char* const FIXED_TOPICS[4];

    // Process-wide set-up and clean-up, around the life of every agent (UI thread). `cleanup`
    // runs after the worker pool has shut down.
    static void initialize();
    static void cleanup();

    // UI thread: creates the agent's hidden window and the (idle) push channel.
    CommonGwVodavoZever();
    ~CommonGwVodavoZever() override;

    // Configuration and start.
    void initialize(const RefCountedPtr<VodavoZeverConfig>& config, ErrorInfo* error) override;
    void fireConfigChanged() override;
    // Host, colon and port of the proxy for later transfers and channel connections.
    virtual void setProxy(const std::string& proxy);
    void asyncStart() override;
    void doStart(ErrorInfo* error) override;
    bool isStarted() const override { return running_; }
    bool isRealServiceRunning() const override { return running_; }
    // Reports "unsupported function": logging in is the "login/Login" request.
    void asyncLogin() override;
    void stop() override;
    // Always false with ERR_UNSOPPORTED_FUNCTION: the gateway takes no notices from clients.
    bool send(const RefCountedPtr<VodavoZeverMessage>& message, ErrorInfo* error) override;

    // Requests. `timeout` is in seconds (see setTimeoutUnit).
    using AbstractVodavoZever::asyncRequest;
    using AbstractVodavoZever::request;
    RefCountedPtr<AsyncRequestOperation> asyncRequest(
        const RefCountedPtr<VodavoZeverMessage>& message, int timeout, AsyncReplyHandler* handler,
        void* user) override;
    // Sends the request and runs a nested loop over the agent window's messages only (other
    // windows' messages wait) until its outcome. Null on failure with *error filled: code 9 on
    // time-out, 8 when canceled or when the loop ended before an outcome.
    RefCountedPtr<VodavoZeverMessage> request(const RefCountedPtr<VodavoZeverMessage>& message,
                                              int timeout, ErrorInfo* error) override;

    // The type alone for an empty subject, else type "." ["SPOT_"] subject.
    std::string createSubjectCode(const std::string& messageType,
                                  const std::string& subject) const override;

    // Accessors.
    int getVerbose() const { return verbose_; }
    int getRealServiceVerbose() const { return realServiceVerbose_; }
    bool isRunning() const { return running_; }
    MessageConverter* getMessageConverter() const { return converter_.get(); }
    FileLogger* getLogger() const { return logger_.get(); }
    LumawaveChannel* getChannel() const { return channel_.get(); }
    const InetClientInfo& getClientInfo() const { return clientInfo_; }
    platform::WindowHandle getWindow() const { return window_.handle(); }
    std::size_t getPendingRequestCount() const { return pending_.size(); }
    int getHeartbeatInterval() const { return heartbeatInterval_; }
    int getRetryInterval() const { return retryInterval_; }
    int getMaxRetryCount() const { return maxRetryCount_; }
    const std::string& getServiceBaseUrl() const { return serviceBaseUrl_; }
    const std::string& getAccountId() const { return accountId_; }
    const std::string& getLoginId() const { return loginId_; }
    const std::string& getSerialNo() const { return serialNo_; }

    // The length of one time-out second (tests shorten it; 1000 ms by default).
    void setTimeoutUnit(std::chrono::milliseconds unit) { timeoutUnit_ = unit; }
    // How long a synchronous request's loop runs at most before it gives up on its own: by
    // default its time-out plus a minute (its own timer normally ends it first).
    void setSyncRequestTimeLimit(std::chrono::milliseconds limit) { syncLimit_ = limit; }

    // Recovery helpers (no caller in the client yet).
    RetryOnErrorEnum getRetryOnErrorStage(const ErrorInfo& error) const;
    void stopRealService(const ErrorInfo* error);
    bool isAwakingFromSleep() const { return false; }

    // Push channel reports (LumawaveChannelOwner); each only posts to the agent's window.
    void handleRealServiceConnected() override;
    void handleRealNotice(const char* text, std::size_t length) override;
    void handleRealServiceStopped(std::unique_ptr<ErrorInfo> error) override;
    void handleRealServiceRetryFailed(std::unique_ptr<ErrorInfo> error) override;
    void handleRealEventsCurrent(bool current) override;
    void clearRealServiceErrors() override;

    // Delivers a notice to the handlers of (type, subject "<realkey>"), (type, "*"), ("*", "*").
    void dispatchNoticeMessage(const std::string& messageType,
                               const RefCountedPtr<VodavoZeverMessage>& notice);

    // Used by the request operations (UI thread).
    void preprocessOutgoingMessage(VodavoZeverMessage& message);
    void preprocessReplyMessage(const RefCountedPtr<VodavoZeverMessage>& reply,
                                const RefCountedPtr<VodavoZeverMessage>& request);
    void fireReplyHandlerOnReply(AsyncRequestOperation* operation, AsyncReplyHandler* handler,
                                 const RefCountedPtr<VodavoZeverMessage>& reply,
                                 const RefCountedPtr<VodavoZeverMessage>& request,
                                 void* user) override;
    using AbstractVodavoZever::fireReplyHandlerOnCanceled;
    using AbstractVodavoZever::fireReplyHandlerOnError;
    using AbstractVodavoZever::fireReplyHandlerOnTimeout;
    void asyncFireReplyHandlerOnError(AsyncRequestOperation* operation, const ErrorInfo& error);
    void doRemoveAsyncRequest(AsyncRequestOperation* operation) override;
    // Writes one line ("%s" of text after the common line start) when verbose >= level.
    void logLine(int level, const std::string& tagAndText) const;
    void logRealService(int level, const std::string& text) const;

protected:
    void doLogout() override;
    void doSubscribe(const std::string& messageType, const std::string& subject) override;
    void doUnsubscribe(const std::string& messageType, const std::string& subject) override;
    void doCancelAllAsyncRequests(ErrorInfo* error) override;
    void doCancelAsyncRequestsByHandler(const AsyncReplyHandler* handler,
                                        const std::string& messageType) override;
    void doCancelAsyncRequestsByHandler(const AsyncReplyHandler* handler) override;

private:
    platform::MessageResult onWindowMessage(platform::Message& message);
    void OnTimer(uint32_t timerId);
    // The time-out timer of a pending request fired: stopped, then the operation times out.
    void onRequestTimedOut(AsyncRequestOperation* operation);
    void fireVodavoZeverEvent(VodavoZeverEventInfo& event);
    void onRealNotice(const char* text, uint32_t length);
    void onRealServiceConnected();
    void asyncFireVodavoZeverError(const ErrorInfo& error);
    void postEvent(std::unique_ptr<VodavoZeverEventInfo> event);
    RefCountedPtr<AsyncRequestOperation> internalAsyncRequest(
        const std::string& messageType, const std::string& postData,
        const RefCountedPtr<VodavoZeverMessage>& request, int timeout, AsyncReplyHandler* handler,
        void* user);
    void readChangeableProperties();

    InetClientInfo clientInfo_;
    bool running_ = false;
    int verbose_ = 0;
    int realServiceVerbose_ = 0;
    bool ignoreCertErrors_ = false;
    std::unique_ptr<FileLogger> logger_;
    std::string serviceBaseUrl_;
    std::string realServiceUrl_;
    int heartbeatInterval_ = 10;
    int retryInterval_ = 5;
    int retryCounter_ = 0;
    int maxRetryCount_ = 36;
    std::unique_ptr<MessageConverter> converter_;
    std::unique_ptr<SimpleObjectCache> jsonCache_;
    std::unique_ptr<JsonMessageParser> jsonParser_;
    // A request in flight with its time-out timer, in the order the requests were made.
    struct PendingRequest {
        RefCountedPtr<AsyncRequestOperation> operation;
        platform::ScopedTimer timeout;
    };
    std::list<PendingRequest> pending_;
    std::string accountId_;
    std::string fxAccountId_;
    std::string loginId_;
    std::string serialNo_;
    std::string addInLoginId_;
    std::string addInSerialNo_;
    platform::MessageWindow window_;
    // The window's timers: the requests' time-outs take ids from FIRST_REQUEST_TIMER_ID up.
    platform::WindowTimers timers_;
    std::chrono::milliseconds timeoutUnit_{1000};
    std::optional<std::chrono::milliseconds> syncLimit_;
    // A clear of the push channel's error flags is on its way to the UI thread.
    std::atomic<bool> clearErrorsPending_{false};
    std::unique_ptr<LumawaveChannel> channel_;
};

}  // namespace kxl

#pragma GCC visibility pop
