#pragma once
// The chart-data service: the vendor's real-time feed over one TCP connection (direct, or through
// an HTTP CONNECT proxy) and its historical files over HTTP.
//
// Threads: everything runs on the UI thread. The service is a hidden message window; socket
// readiness (WM_SOCKET_EVENT) and its timers arrive as window messages, and every listener is
// called synchronously from those handlers. Listeners are not owned; a listener removed while a
// dispatch is running is not called by that dispatch any more.
//
// Session: start() connects and logs in ("CON"); the server's "ACP" brings the service up and
// calls onChartServiceStarted. Every stop calls onChartServiceStopped. A stop caused by an error
// that allows a retry reconnects after the retry interval, at most five times in a row.
// Anything the feed sends is checked before use: a bad length, a short session message or a
// closed connection ends the session with an error, never with a crash.
//
// Outgoing queue: messages go out in order, one per write notification. The queue holds at most
// MAX_OUTGOING_MESSAGES; a message of the client's own that finds it full is refused with an
// error to the chart listeners. Answers to the peer (the heartbeat echo, the reply to "CLS")
// belong to their connection: at most one of each kind waits at a time, a further one is dropped,
// and a stop drops those still waiting. The client's own messages wait across reconnects. Only the
// head of the queue is timed: it must go out within the send time-out, counted from when it
// became the head or from the start of the next connection; between a stop and the next
// connection only a newly queued message starts the clock again.
//
// Connections: each new connection, and each close, starts a new connection epoch. The session
// timers (connect, heartbeat check, retry, send time-out) remember the epoch they were started in
// and are ignored in another one; socket notifications go to a window that lives only as long as
// its connection. Nothing of an old connection touches a later one.
//
// Historical files: fetched from the "chart_request_base_url" over HTTP(S); an HTTPS peer is
// verified against the "cacert-file" of the properties (the system's authorities without one).
//
// Process-wide wiring: the historical files are fetched on the worker pool of the container
// (VodavoZeverContainer::getThreadPool) and their transfer events are posted to the transfer
// event window, the gateway agent's window. Both come from the process start-up (AgentStack);
// initialize writes a line to standard error for each one that is missing.

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/ListenerList.h"
#include "platform/core/MessageQueue.h"
#include "tradeagent-api/ChartService.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/InetClientInfo.h"
#include "tradeagent-api/PriceKindEnum.h"
#include "varenda-tradeagent/DaruChartMessageUtil.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace platform {
class AsyncSocket;
class MessageWindow;
class WindowTimers;
}  // namespace platform

namespace kxl {

class DaruChartAsyncRequestOperation;
class FeedFramer;
struct FeedBytes;
class FileLogger;
class VodavoZeverErrorManager;

class DaruChartService : public ChartService {
public:
    static const int32_t IDX_fireOnHistoricalDataReceived;
    static const int32_t IDX_fireOnHistoricalDataRequestCanceled;
    static const int32_t IDX_fireOnChartError;
    static const int32_t IDX_fireOnChartServiceStarted;
    static const int32_t IDX_fireOnChartServiceStopped;
    static const int32_t IDX_fireOnRealDataReceived;
    static const int32_t IDX_fireOnServerNotice;
    static const int32_t CALLBACK_COUNT;

    // Connection states.
    static constexpr int32_t STATE_NOT_CONNECTED = 0;
    static constexpr int32_t STATE_CONNECTING = 1;
    static constexpr int32_t STATE_CONNECTED = 2;

    // At most this many distinct request codes are subscribed at a time.
    static constexpr std::size_t MAX_SUBSCRIBED_CODES = 10;
    static constexpr int32_t RETRY_LIMIT = 5;
    // Messages waiting to be sent, at most.
    static constexpr std::size_t MAX_OUTGOING_MESSAGES = 1024;

    // UI thread. Creates the service's window.
    DaruChartService();
    // Frees the listener registries, the subscriptions, the chart product table and the logger.
    // Closes the socket without a word to the peer.
    ~DaruChartService() override;
    DaruChartService(const DaruChartService&) = delete;
    DaruChartService& operator=(const DaruChartService&) = delete;

    // ChartService
    void initialize(const RefCountedPtr<PropertySet>& properties) override;
    void addChartListener(ChartListener* listener) override;
    void removeChartListener(ChartListener* listener) override;
    bool hasChartListener(ChartListener* listener) override;
    void removeAllChartListeners() override;
    void addChartNoticeListener(ChartNoticeMessageListener* listener, std::string messageType,
                                std::string subject) override;
    void removeChartNoticeListener(ChartNoticeMessageListener* listener, std::string messageType,
                                   std::string subject) override;
    void removeAllChartNoticeListeners() override;
    void removeAllChartNoticeListeners(ChartNoticeMessageListener* listener,
                                       std::string messageType, std::string subject) override;
    void removeAllChartNoticeListenersForMessage(std::string messageType,
                                                 std::string subject) override;
    bool hasChartNoticeListenerForMessage(ChartNoticeMessageListener* listener,
                                          std::string messageType, std::string subject) override;
    std::vector<ChartNoticeMessageListener*> getChartNoticeListenersForMessage(
        std::string messageType, std::string subject) override;
    void start(std::string userId) override;
    void SendCLS() override;
    void stop() override;
    bool running() override { return running_; }
    bool connected() override { return connectionState_ == STATE_CONNECTED && accepted_; }
    RefCountedPtr<AsyncChartRequestOperation> asyncRequestHistoricalData(ChartListener* listener,
                                                                         std::string requestCode,
                                                                         std::string periodType,
                                                                         std::string suffix,
                                                                         void* user) override;
    void cancelAllHistoricalRequests() override;
    void cancelAsyncHistoricalRequestsByHandler(const ChartListener* listener) override;
    bool requestRealData(std::string requestCode, std::string periodType, std::string date,
                         std::string time) override;
    void stopRealDataFor(std::string requestCode) override;
    void stopRealDataFor(std::string requestCode, std::string periodType) override;

    // Resets the state and appends the chart product file's rows to the currency-pair table.
    void init();
    // The proxy of the feed and of historical requests, "host:port"; empty for none.
    virtual void setProxy(const std::string& proxy);
    std::string getRequestCode(const std::string& symbolCode, PriceKindEnum kind) const;
    // The chart product file read by initialize(); the install folder's by default.
    void setChartProductFilePath(std::string path) { chartProductFile_ = std::move(path); }

    int32_t getVerbose() const { return verbose_; }
    FileLogger* getLogger() const { return logger_.get(); }
    RefCountedPtr<VodavoZeverErrorManager> getErrorManager() const;
    void setErrorManager(const RefCountedPtr<VodavoZeverErrorManager>& manager);
    platform::WindowHandle getWindowHandle() const;
    const InetClientInfo& getClientInfo() const { return clientInfo_; }
    int32_t getRequestTimeout() const { return requestTimeout_; }
    const std::string& getHistoricalBaseUrl() const { return historicalBaseUrl_; }

    void fireOnChartServiceStarted(const RefCountedPtr<VodavoZeverMessage>& message);
    void fireOnChartServiceStopped(const ErrorInfo* error);
    // All chart listeners when `listener` is null, else that one if it is registered.
    void fireOnChartError(ChartListener* listener, const ErrorInfo& error, const std::string& text,
                          void* user);
    void fireOnRealDataReceived(const RefCountedPtr<ChartRealDataRecImpl>& record);
    void fireOnServerNotice(const RefCountedPtr<VodavoZeverMessage>& message);
    void fireOnHistoricalDataReceived(ChartListener* listener,
                                      std::vector<RefCountedPtr<ChartHistoricalDataRec>>& records,
                                      const std::string& requestCode, const std::string& period,
                                      const std::string& suffix, void* user);
    void fireOnHistoricalDataRequestCanceled(DaruChartAsyncRequestOperation* operation,
                                             ChartListener* listener,
                                             const std::string& requestCode,
                                             const std::string& period, const std::string& suffix,
                                             void* user);
    void fireReplyHandlerOnTimeout(DaruChartAsyncRequestOperation* operation,
                                   ChartListener* listener, const std::string& text, void* user);

    static std::string getSubjectCode(const std::string& messageType, const std::string& subject);

    // Empties the outgoing queue, killing the send time-out timers.
    void cancelAllOutgoingData(ErrorInfo* error);
    // Takes the operation out of the historical request registry, stopping its time-out timer.
    void internalRemoveAsyncRequest(DaruChartAsyncRequestOperation* operation);
    // Ends the logger's line with "\r\n"; nothing below the verbose level or without a logger.
    void logLine(int32_t minimumVerbose, const char* format, ...)
        __attribute__((format(printf, 3, 4)));

    // What the feed's input path has done, for diagnostics and benchmarks.
    struct FeedStatistics {
        uint64_t bytesReceived = 0;       // read from the socket
        uint64_t bytesCopied = 0;         // moved inside the service after the read
        uint64_t messagesDispatched = 0;  // whole messages handed to the dispatch
    };
    FeedStatistics feedStatistics() const;

protected:
    // Queues a message of the client's own (taking the bytes) and tries to send. False, with an
    // onChartError naming the limit to every chart listener, when the queue is full.
    bool asyncWrite(std::unique_ptr<uint8_t[]> data, uint32_t size);
    // The length of one second of the timing settings (connect, retry, send time-out, heartbeat);
    // a test shortens it so that its timings pass in milliseconds.
    void setTimeUnit(std::chrono::milliseconds unit) { timeUnit_ = unit; }

private:
    // The send time-out of the queue's head: the id between the service's fixed timers and the
    // ids handed to historical requests.
    static constexpr uintptr_t SEND_TIMEOUT_TIMER_ID = 14;
    // The check for an overdue heartbeat of the feed: an id below the service's fixed timers.
    static constexpr uintptr_t HEARTBEAT_OVERDUE_TIMER_ID = 10;

    struct Subscription {
        std::string requestCode;
        std::string periodType;
        int32_t count = 0;
    };

    platform::MessageResult onWindowMessage(uint32_t message, platform::WParam wParam,
                                            platform::LParam lParam);
    // Connection and session.
    void commLoop();
    // Starts the connect to the proxy; the tunnel is built as the connection's messages arrive.
    int ConnectToProxyServer();
    // Queues the CONNECT request for the chart server ahead of every feed message.
    void sendTunnelRequest();
    int resolveTo(const std::string& host, int32_t port);
    void onSocketConnected();
    void internalOnConnected();
    void onCommEvent(platform::WParam socket, platform::LParam event);
    void OnTimer(uintptr_t id);
    void internalStopOnError(const ErrorInfo* error);
    void internalNormalStop();
    void safeCloseSocket();
    void connectNow();
    void stopOnSocketError(const char* operation, int code, const char* file, int line,
                           bool networkFailure, int32_t componentCode = 7);
    // False (no timer) for an interval of 0 seconds or less.
    bool setupTimer(uintptr_t id, int32_t seconds, const char* setupLine);
    // Starts (or restarts) one of the service's own timers in the current connection epoch.
    void startTimer(uintptr_t id, std::chrono::milliseconds interval);
    void cancelTimer(uintptr_t& timer, const char* cancelLine);
    // False for a timer started in another connection epoch (or not started by startTimer).
    bool timerIsCurrent(uintptr_t id) const;
    std::chrono::milliseconds settingDuration(int32_t seconds) const;
    void setupRetryTimer();
    void cancelRetryTimer();
    void setupHeartbeatTimer();
    void cancelHeartbeatTimer();
    // The feed's heartbeats: one arrived (its gap from the one before, or from the accept, is
    // kept), and the check that one is overdue.
    void noteHeartbeat();
    void armOverdueCheck(std::chrono::milliseconds delay);
    void onOverdueCheck();
    // Tells the chart listeners of a change of whether the feed's data is current.
    void setDataCurrent(bool current);
    void setupConnectTimer();
    void cancelConnectTimer();
    // Feed input and output.
    void processIncomingData();
    enum class ChunkKind { None, ProxyReply, Messages };
    ChunkKind readOneMessageChunk(FeedBytes& chunk);
    void processProxyReply(const FeedBytes& chunk);
    void dispatchChunk(const FeedBytes& chunk, uint64_t epoch);
    void internalProcessNoticeMessage(const uint8_t* data, int32_t offset, int32_t size);
    void processMessage(const uint8_t* data, int32_t size);
    void reportFeedError(int32_t code, const std::string& message);
    void rearmNotifications();
    void processOutgoingData();
    bool enqueue(DaruChartMessageUtil::ByteBuffer message);
    // Queues an answer to the peer message `data` (its first `size` bytes go back as given)
    // unless an answer of the same type is still waiting.
    void queueAnswer(std::unique_ptr<uint8_t[]> data, uint32_t size);
    // Runs the send time-out for the head of the queue unless it runs already; stops it when the
    // queue is empty.
    void timeQueueHead();
    void cancelSendTimer();
    // Takes out the answers of a connection that has ended.
    void dropAnswers();
    void SendDataToProxyServer(const char* text, uint32_t length);
    // Takes the proxy's CONNECT request out of the queue: it belongs to one connection only.
    void dropProxyRequest();
    void onHeartbeatTimer();
    void onOutgoingDataTimeout(const uint8_t* data, uint32_t size);
    void logRaw(int32_t minimumVerbose, const char* tag, const uint8_t* data, std::size_t size);
    // Real-time data.
    void internalStopRealData(const std::string& requestCode);
    void forgetSubscriptions();
    // Historical data.
    // The time-out timer of a registered historical request fired.
    void onHistoricalRequestTimeout(DaruChartAsyncRequestOperation* operation);

    // Settings.
    std::string historicalBaseUrl_;
    std::string connectHost_;
    std::string realServer_;
    int32_t connectPort_ = 0;
    int32_t realPort_ = 0;
    int32_t requestTimeout_ = 30;
    int32_t sendTimeout_ = 0;
    int32_t retryInterval_ = 0;
    int32_t heartbeatInterval_ = 0;
    int32_t verbose_ = 0;
    std::string chartProductFile_;

    // Connection.
    std::unique_ptr<platform::MessageWindow> window_;
    std::unique_ptr<platform::AsyncSocket> socket_;
    struct CachedAddress;
    std::unique_ptr<CachedAddress> serverAddress_;
    bool running_ = false;
    int32_t connectionState_ = STATE_NOT_CONNECTED;
    bool accepted_ = false;
    std::string userId_;
    int32_t retryCount_ = 0;
    uintptr_t retryTimer_ = 0;
    uintptr_t connectTimer_ = 0;
    uintptr_t heartbeatTimer_ = 0;
    uintptr_t overdueTimer_ = 0;
    // When the feed's last heartbeat (or its accept) came, and the last gaps between them; the
    // largest gap is the feed's heartbeat interval (0: not known yet), the largest so that two
    // heartbeats read together after a stall do not make a quiet feed look overdue.
    uint64_t lastHeartbeatTick_ = 0;
    std::array<uint64_t, 3> heartbeatGaps_{};
    std::size_t nextHeartbeatGap_ = 0;
    bool dataCurrent_ = true;
    uintptr_t sendTimer_ = 0;
    // Every timer of the service window: the fixed ids of the connection's own timers, and the
    // historical requests' callback timers, whose ids it allocates from FIRST_REQUEST_TIMER_ID up.
    std::unique_ptr<platform::WindowTimers> timers_;
    // The connection epoch each running timer of the service was started in.
    std::map<uintptr_t, uint64_t> timerEpochs_;
    std::chrono::milliseconds timeUnit_{1000};
    uint64_t lastReceiveTick_ = 0;
    bool proxyHandshakePending_ = false;
    // The queued CONNECT request of the proxy handshake, which goes out before anything else.
    const uint8_t* proxyRequest_ = nullptr;
    int32_t proxyReplyStatus_ = -1;
    // Changes whenever the socket is closed or a new connection begins: a dispatch that sees
    // another value stops handing on bytes of the connection it started with.
    uint64_t connectionEpoch_ = 0;
    // The target of the socket's notifications, made for each connection and destroyed with it,
    // so that a notification still queued for a closed socket is never delivered.
    std::unique_ptr<platform::MessageWindow> connectionWindow_;
    bool peerClosed_ = false;

    // Listeners, by the rules of platform::ListenerList: a dispatch skips a listener removed
    // after it began and leaves one added meanwhile for the next dispatch. Notice listeners have
    // one list per subject code.
    using NoticeListenerList = platform::ListenerList<ChartNoticeMessageListener>;
    platform::ListenerList<ChartListener> chartListeners_;
    std::map<std::string, NoticeListenerList> noticeListeners_;
    template <typename Call>
    void forEachNoticeListener(const std::string& subjectCode, Call&& call);

    // The historical requests still waiting for their outcome, oldest first.
    std::vector<RefCountedPtr<DaruChartAsyncRequestOperation>> historicalRequests_;
    // Every operation whose transfer has not ended, registered or not: told when the service
    // goes away.
    std::vector<DaruChartAsyncRequestOperation*> liveOperations_;
    std::vector<DaruChartMessageUtil::ByteBuffer> outgoing_;
    std::vector<Subscription> subscriptions_;
    std::unique_ptr<FileLogger> logger_;
    InetClientInfo clientInfo_;
    std::unique_ptr<FeedFramer> framer_;
    FeedStatistics statistics_;
    RefCountedPtr<VodavoZeverErrorManager> errorManager_;
};

}  // namespace kxl

#pragma GCC visibility pop
