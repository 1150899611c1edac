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

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/MessageQueue.h"
#include "tradeagent-api/ChartService.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/InetClientInfo.h"
#include "tradeagent-api/PriceKindEnum.h"
#include "varenda-tradeagent/DaruChartMessageUtil.h"

namespace platform {
class AsyncSocket;
class MessageWindow;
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
    // Takes the operation out of the historical request registry (killing its timer when asked).
    void internalRemoveAsyncRequest(DaruChartAsyncRequestOperation* operation, bool killTimer);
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
    // Queues a message (taking the bytes) with a send time-out timer and tries to send.
    void asyncWrite(std::unique_ptr<uint8_t[]> data, uint32_t size);

private:
    struct Subscription {
        std::string requestCode;
        std::string periodType;
        int32_t count = 0;
    };

    platform::MessageResult onWindowMessage(uint32_t message, platform::WParam wParam,
                                            platform::LParam lParam);
    // Connection and session.
    void commLoop();
    int ConnectToProxyServer();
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
    // A send time-out timer for one queued message; 0 when none is configured.
    uint32_t armSendTimer();
    void cancelTimer(uintptr_t& timer, const char* cancelLine);
    void setupRetryTimer();
    void cancelRetryTimer();
    void setupHeartbeatTimer();
    void cancelHeartbeatTimer();
    void setupConnectTimer();
    void cancelConnectTimer();
    uint32_t nextTimerId();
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
    void onHistoricalRequestTimeout(uint32_t timerId);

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
    uint32_t nextTimerId_ = 15;
    uint64_t lastReceiveTick_ = 0;
    bool proxyHandshakePending_ = false;
    // The queued CONNECT request of the proxy handshake, which goes out before anything else.
    const uint8_t* proxyRequest_ = nullptr;
    int32_t proxyReplyStatus_ = -1;
    // Changes whenever the socket is closed or a new connection begins: a dispatch that sees
    // another value stops handing on bytes of the connection it started with.
    uint64_t connectionEpoch_ = 0;
    bool peerClosed_ = false;

    // Listeners. Each registration has a serial number, growing along each list, so that a
    // dispatch skips a registration removed after the dispatch began.
    struct ChartListenerEntry {
        ChartListener* listener;
        uint64_t serial;
    };
    struct NoticeListenerEntry {
        ChartNoticeMessageListener* listener;
        uint64_t serial;
    };
    std::vector<ChartListenerEntry> chartListeners_;
    std::map<std::string, std::vector<NoticeListenerEntry>> noticeListeners_;
    uint64_t nextListenerSerial_ = 1;
    template <typename Call>
    void forEachChartListener(Call&& call);
    template <typename Call>
    void forEachNoticeListener(const std::string& subjectCode, Call&& call);

    std::map<uint32_t, RefCountedPtr<DaruChartAsyncRequestOperation>> historicalRequests_;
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
