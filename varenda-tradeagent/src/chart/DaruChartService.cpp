// The chart-data service: set-up, connection, login, timers, stops and the
// chart listeners.

#include "varenda-tradeagent/DaruChartService.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "chart/DaruChartAsyncRequestOperation.h"
#include "chart/DaruChartErrors.h"
#include "chart/FeedFramer.h"
#include "common/FileLogger.h"
#include "gateway/TransferWiring.h"
#include "platform/core/AsyncSocket.h"
#include "platform/core/Clock.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/UiThread.h"
#include "platform/core/WindowTimers.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/StringUtil.h"
#include "tradeagent-api/VodavoZeverContainer.h"
#include "tradeagent-api/VodavoZeverErrorManager.h"
#include "varenda-tradeagent/DaruChartConstants.h"
#include "varenda-tradeagent/UserMessageConstants.h"
#include "varenda-tradeagent/VarendaVuzadiFxConstants.h"
#include "varenda-tradeagent/VarendaVuzadiFxUtil.h"

namespace kxl {

// The indices run from 0 without a gap and CALLBACK_COUNT is one past the highest, so adding an
// index means raising the count too.
const int32_t DaruChartService::IDX_fireOnHistoricalDataReceived = 0;
const int32_t DaruChartService::IDX_fireOnHistoricalDataRequestCanceled = 1;
const int32_t DaruChartService::IDX_fireOnChartError = 2;
const int32_t DaruChartService::IDX_fireOnChartServiceStarted = 3;
const int32_t DaruChartService::IDX_fireOnChartServiceStopped = 4;
const int32_t DaruChartService::IDX_fireOnRealDataReceived = 5;
const int32_t DaruChartService::IDX_fireOnServerNotice = 6;
const int32_t DaruChartService::CALLBACK_COUNT = 7;

// The resolved address of the feed server, remembered with the host and port it
// was resolved for, so that a changed connect host (a proxy set or removed) is
// resolved afresh.
struct DaruChartService::CachedAddress {
    std::string host;
    int32_t port = 0;
    sockaddr_in address{};
};

namespace {

using Props = VarendaVuzadiFxConstants;
using Msg = UserMessageConstants;

// onCommEvent() has a branch for each of these three events; an event added here needs one there
// as well.
constexpr uint32_t kSocketEvents =
    platform::kSocketRead | platform::kSocketWrite | platform::kSocketConnect;

static_assert(Msg::CHART_REAL_SERVICE_RETRY_TIMER_ID < 14 && 14 < Msg::FIRST_REQUEST_TIMER_ID,
              "the send time-out timer needs an id of its own");

// How long past the feed's heartbeat interval a silent feed is still taken as live: a quarter of
// the interval, at least this.
constexpr std::chrono::milliseconds kMinFeedHeartbeatGrace{1000};
// How often a feed whose heartbeat interval is not known yet is looked at again.
constexpr std::chrono::milliseconds kFeedHeartbeatProbe{1000};

// The fallback stands in only for an empty property. A property set to "0" stays 0, which matters
// because setupTimer() takes 0 as "no timer".
int32_t propertyInt(const PropertySet& properties, const std::string& name, int32_t fallback) {
    const std::string text = properties.getProperty(name);
    return text.empty() ? fallback : StringUtil::parseInt(text);
}

// Shortens "/a/b/c.cpp" to "c.cpp" and leaves a path without a slash alone. The result points into
// the argument and lives no longer than it does.
const char* baseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

}  // namespace

DaruChartService::DaruChartService()
    : socket_(std::make_unique<platform::AsyncSocket>()), framer_(std::make_unique<FeedFramer>()) {
    window_ = std::make_unique<platform::MessageWindow>([this](platform::Message& message) {
        // A listener may release the last reference to the service from inside
        // a handler; keep the service alive until the handler has returned.
        RefCountedPtr<DaruChartService> self(getRefCount() > 0 ? this : nullptr);
        return onWindowMessage(message.message, message.wParam, message.lParam);
    });
    // The timers are tied to the window's handle, so the window has to exist first. The destructor
    // releases the two in the opposite order.
    timers_ =
        std::make_unique<platform::WindowTimers>(window_->handle(), Msg::FIRST_REQUEST_TIMER_ID);
}

DaruChartService::~DaruChartService() {
    // Historical transfers still running are canceled and cut loose from this service.
    const std::vector<DaruChartAsyncRequestOperation*> running = std::move(liveOperations_);
    // The list was moved into a local one so that the loop does not walk a member that could
    // change during detachService(). A moved-from vector has no promised content, hence the
    // explicit clear.
    liveOperations_.clear();
    for (DaruChartAsyncRequestOperation* operation : running) {
        operation->detachService();
    }
    socket_->close();
    timers_.reset();
    window_.reset();
    DaruChartMessageUtil::clearCurrencyPairs();
}

platform::WindowHandle DaruChartService::getWindowHandle() const {
    return window_ ? window_->handle() : 0;
}

// Set-up.

void DaruChartService::init() {
    // Only marks are reset here; no socket is closed and no timer is stopped. It is therefore
    // meant for a service that is not running.
    running_ = false;
    connectionState_ = STATE_NOT_CONNECTED;
    accepted_ = false;
    DaruChartMessageUtil::loadChartProductFile(
        chartProductFile_.empty() ? DaruChartMessageUtil::defaultChartProductFilePath()
                                  : chartProductFile_);
}

// Null properties leave the settings untouched, but the state is still reset and the error manager
// still looked up.
void DaruChartService::initialize(const RefCountedPtr<PropertySet>& properties) {
    KX_CHECK_UI_THREAD();
    CheckTransferWiring("chart service");
    init();
    if (properties) {
        const PropertySet& p = *properties;
        std::string proxyHost;
        int proxyPort = 0;
        const std::string proxy = p.getProperty(Props::PROP_PROXY_INFO);
        // Only the return value counts: the host and port parsed here are dropped, and
        // ConnectToProxyServer() splits the stored text again at each attempt.
        if (VarendaVuzadiFxUtil::parseProxyInfo(proxy, proxyHost, proxyPort) == 2) {
            clientInfo_.setProxy(proxy);
        }
        // The history files are verified against the install's authorities, like every peer.
        const std::string certFile = p.getProperty(Props::PROP_CACERT_FILE);
        if (!certFile.empty()) {
            clientInfo_.setCertFile(certFile);
        }
        historicalBaseUrl_ = p.getProperty(Props::PROP_CHART_REQUEST_BASE_URL);
        requestTimeout_ = propertyInt(p, Props::PROP_CHART_REQUEST_TIMEOUT, 60);
        realServer_ = p.getProperty(Props::PROP_CHART_REAL_SERVER);
        // With a proxy, ConnectToProxyServer() replaces the connect host and port by those of the
        // proxy. realServer_ and realPort_ keep the feed's own address for the tunnel request.
        connectHost_ = realServer_;
        realPort_ = propertyInt(p, Props::PROP_CHART_REAL_PORT, 0);
        connectPort_ = realPort_;
        heartbeatInterval_ = propertyInt(p, Props::PROP_CHART_REAL_HEARTBEAT_INTERVAL, 90);
        sendTimeout_ = propertyInt(p, Props::PROP_CHART_REAL_TIMEOUT, 10);
        retryInterval_ = propertyInt(p, Props::PROP_CHART_RETRY_INTERVAL, 5);
        verbose_ = propertyInt(p, Props::PROP_CHART_SERVICE_VERBOSE, 0);
        // Without a logger logLine() returns at once, so a verbosity of 0 also means that no log
        // file is opened.
        if (verbose_ > 0) {
            logger_ = std::make_unique<FileLogger>(p.getProperty(Props::PROP_CHART_LOG_FILE));
        }
    }
    // A manager handed over earlier through setErrorManager() wins over the one from the
    // container.
    if (!errorManager_) {
        if (VodavoZeverContainer* container = VodavoZeverContainer::instance()) {
            errorManager_ = container->getErrorManager();
        }
    }
}

void DaruChartService::setProxy(const std::string& proxy) {
    clientInfo_.setProxy(proxy);
}

std::string DaruChartService::getRequestCode(const std::string& symbolCode,
                                             PriceKindEnum kind) const {
    return DaruChartMessageUtil::getRequestCode(symbolCode, kind);
}

RefCountedPtr<VodavoZeverErrorManager> DaruChartService::getErrorManager() const {
    return errorManager_;
}

void DaruChartService::setErrorManager(const RefCountedPtr<VodavoZeverErrorManager>& manager) {
    errorManager_ = manager;
}

// A line is written when the verbosity is at least its level: with a verbosity of 1 the connection
// steps appear, while the raw login record, level 4, does not. Text beyond 2047 characters is cut
// off.
void DaruChartService::logLine(int32_t minimumVerbose, const char* format, ...) {
    if (!logger_ || verbose_ < minimumVerbose) {
        return;
    }
    char text[2048];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    // The finished text is passed as an argument, not as the format, so percent signs in logged
    // data are not interpreted a second time.
    logger_->log("%s\r\n", text);
}

// Chart listeners.

void DaruChartService::addChartListener(ChartListener* listener) {
    KX_CHECK_UI_THREAD();
    chartListeners_.add(listener);
}

void DaruChartService::removeChartListener(ChartListener* listener) {
    KX_CHECK_UI_THREAD();
    chartListeners_.remove(listener);
}

bool DaruChartService::hasChartListener(ChartListener* listener) {
    return chartListeners_.contains(listener);
}

void DaruChartService::removeAllChartListeners() {
    KX_CHECK_UI_THREAD();
    chartListeners_.clear();
}

void DaruChartService::fireOnChartServiceStarted(const RefCountedPtr<VodavoZeverMessage>& message) {
    chartListeners_.forEach(
        [&](ChartListener* listener) { listener->onChartServiceStarted(this, message); });
}

// The error is null after a normal stop.
void DaruChartService::fireOnChartServiceStopped(const ErrorInfo* error) {
    chartListeners_.forEach([&](ChartListener* listener) {
        const ErrorInfo report(error);
        listener->onChartServiceStopped(this, report);
    });
}

// A null listener addresses all registered listeners. A given one is called only if it is still
// registered, since it may have been removed between its request and the answer; the check uses
// only the pointer and does not touch the object.
void DaruChartService::fireOnChartError(ChartListener* listener, const ErrorInfo& error,
                                        const std::string& text, void* user) {
    if (listener == nullptr) {
        chartListeners_.forEach(
            [&](ChartListener* each) { each->onChartError(this, error, user); });
    } else if (hasChartListener(listener)) {
        listener->onChartError(this, error, user);
    }
}

// Starting and connecting.

void DaruChartService::start(std::string userId) {
    KX_CHECK_UI_THREAD();
    // A second start is ignored completely, including its user id.
    if (running_) {
        return;
    }
    userId_ = std::move(userId);
    // Set before connecting, because connectNow() can fail before it returns, and
    // internalStopOnError() arranges a retry only while this is set.
    running_ = true;
    logLine(5, "starting chart service");
    connectNow();
}

// Both start() and the retry timer come through here. The proxy setting is read afresh each time,
// so a change made by setProxy() takes effect at the next attempt and does not disturb an open
// connection.
void DaruChartService::connectNow() {
    if (!clientInfo_.getProxy().empty()) {
        ConnectToProxyServer();
    } else {
        commLoop();
    }
}

void DaruChartService::stopOnSocketError(const char* operation, int code, const char* file,
                                         int line, bool networkFailure, int32_t componentCode) {
    char message[512];
    std::snprintf(message, sizeof message, "WinSock %s error at %s:%d: %s", operation,
                  baseName(file), line, std::strerror(code));
    // The error belongs to the system domain, so internalStopOnError() never finds it among the
    // codes that rule out a retry: socket failures lead to another attempt as long as the service
    // is running.
    ErrorInfo error(componentCode, ErrorInfo::ErrorDomain_System, code, message);
    error.setTypeHint(networkFailure ? ErrorTypeHint::NetworkFailure : ErrorTypeHint::None);
    internalStopOnError(&error);
}

void DaruChartService::commLoop() {
    framer_->clear();
    peerClosed_ = false;
    // Each connection gets its own number. The window handler below keeps a copy, and startTimer()
    // stamps timers with it, which lets events and timers of an earlier connection be recognised
    // and dropped.
    ++connectionEpoch_;
    const uint64_t epoch = connectionEpoch_;
    connectionWindow_ = std::make_unique<platform::MessageWindow>(
        [this, epoch](platform::Message& message) -> platform::MessageResult {
            RefCountedPtr<DaruChartService> self(getRefCount() > 0 ? this : nullptr);
            if (epoch == connectionEpoch_ && message.message == Msg::WM_SOCKET_EVENT) {
                onCommEvent(message.wParam, message.lParam);
            }
            return 0;
        });
    // A message that was half sent on the last connection goes out whole on this
    // one, and the head's time to go out starts again.
    for (auto& entry : outgoing_) {
        entry.written = 0;
    }
    cancelSendTimer();
    timeQueueHead();
    if (!socket_->isOpen()) {
        if (const int error = socket_->open(); error != 0) {
            char message[512];
            std::snprintf(message, sizeof message, "WinSock %s error at %s:%d: %s", "socket",
                          baseName(__FILE__), __LINE__, std::strerror(error));
            ErrorInfo failure(VarendaVuzadiFxConstants::ComponentCode_ChartService,
                              ErrorInfo::ErrorDomain_System, error, message);
            failure.setTypeHint(ErrorTypeHint::SystemError);
            internalStopOnError(&failure);
            return;
        }
        logLine(1, "created socket <%d:0x%p>...", socket_->id(),
                reinterpret_cast<void*>(getWindowHandle()));
    }
    logLine(1, "calling WSAAsyncSelect before connecting...");
    // Notifications are requested before connect() so that the outcome of the connect cannot be
    // missed.
    if (const int error =
            socket_->select(connectionWindow_->handle(), Msg::WM_SOCKET_EVENT, kSocketEvents);
        error != 0) {
        stopOnSocketError("WSAAsyncSelect", error, __FILE__, __LINE__, true);
        return;
    }
    logLine(1, "DNS resolving %s:%d...", connectHost_.c_str(), connectPort_);
    // A retry to the same host and port reuses the address and skips the lookup, which would hold
    // up the calling thread until the resolver answers.
    if (!serverAddress_ || serverAddress_->host != connectHost_ ||
        serverAddress_->port != connectPort_) {
        if (const int error = resolveTo(connectHost_, connectPort_); error != 0) {
            stopOnSocketError("DNS resolving", error, __FILE__, __LINE__, true);
            return;
        }
        char dotted[INET_ADDRSTRLEN] = "null";
        inet_ntop(AF_INET, &serverAddress_->address.sin_addr, dotted, sizeof dotted);
        logLine(1, "DNS resolved to %s:%d...", dotted, connectPort_);
    }
    // Must be set before the connect report is handled, because onSocketConnected() ignores a
    // report in any other state.
    connectionState_ = STATE_CONNECTING;
    logLine(1, "connecting to %s:%d", connectHost_.c_str(), connectPort_);
    const int result = socket_->connect(serverAddress_->address);
    if (result == 0) {
        // Connected at once: report it the way a pending connect reports, from the
        // queue.
        platform::PostWindowMessage(connectionWindow_->handle(), Msg::WM_SOCKET_EVENT,
                                    static_cast<platform::WParam>(socket_->id()),
                                    platform::kSocketConnect);
    } else if (result != EINPROGRESS && result != EWOULDBLOCK) {
        stopOnSocketError("connect", result, __FILE__, __LINE__, true);
        return;
    }
    // Even when the connect succeeded at once, its report is still waiting in the queue here. The
    // timer is thus started before internalOnConnected() cancels it, not after.
    setupConnectTimer();
}

int DaruChartService::resolveTo(const std::string& host, int32_t port) {
    auto cached = std::make_unique<CachedAddress>();
    cached->host = host;
    cached->port = port;
    cached->address.sin_family = AF_INET;
    cached->address.sin_port = htons(static_cast<uint16_t>(port));
    // The old address is dropped first, so a failed lookup leaves nothing cached and the next
    // attempt resolves again.
    serverAddress_.reset();
    if (host == "*" || host == "0.0.0.0") {
        cached->address.sin_addr.s_addr = 0;
    } else if (inet_pton(AF_INET, host.c_str(), &cached->address.sin_addr) != 1) {
        // Reached only for a name; a dotted address has already been converted by inet_pton().
        // Asking for AF_INET alone is what makes the cast to sockaddr_in below valid.
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        const int status = getaddrinfo(host.c_str(), nullptr, &hints, &found);
        if (status != 0 || found == nullptr) {
            // The status codes of getaddrinfo() are not errno values, yet the caller passes the
            // result to strerror(). Only EAI_SYSTEM leaves a usable errno; an unknown host name,
            // for example, is reported as EHOSTUNREACH.
            const int error = status == EAI_SYSTEM && errno != 0 ? errno : EHOSTUNREACH;
            if (found != nullptr) {
                freeaddrinfo(found);
            }
            return error;
        }
        cached->address.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
        freeaddrinfo(found);
    }
    serverAddress_ = std::move(cached);
    return 0;
}

// The tunnel is built in steps driven by the connection's own messages, so the UI thread never
// waits for the proxy: the connect to the proxy starts here; onSocketConnected() sends the CONNECT
// request; processProxyReply() logs in once the proxy answers "200". The connect timer, started
// again for the request, ends a handshake the proxy never answers as a failed connection.
int DaruChartService::ConnectToProxyServer() {
    // The text is split at its first colon: "myproxy:8080" gives host "myproxy" and port 8080, and
    // without a colon the port is 0. The return value is always 0; failures are reported through
    // internalStopOnError().
    std::string proxy = clientInfo_.getProxy();
    const std::size_t colon = proxy.find(':');
    connectHost_ = proxy.substr(0, colon);
    connectPort_ = colon == std::string::npos ? 0 : StringUtil::parseInt(proxy.substr(colon + 1));
    // Marked before commLoop(), because a failure inside it clears the mark through
    // internalStopOnError(). Set afterwards, it would outlive the failed attempt.
    proxyHandshakePending_ = true;
    proxyReplyStatus_ = -1;
    commLoop();
    return 0;
}

void DaruChartService::sendTunnelRequest() {
    char target[300];
    // The target is the feed server, not connectHost_, which holds the proxy by now. For host
    // "feed" and port 9000 the request opens with "CONNECT feed:9000 HTTP/1.0", and the empty line
    // at its end closes the header.
    std::snprintf(target, sizeof target, "%s:%d", realServer_.c_str(), realPort_);
    const std::string request = std::string("CONNECT ") + target + " HTTP/1.0\r\n" +
                                "Host: " + target + "\r\n" + "User-Agent: tunneling\r\n" +
                                "Proxy-Connection: Keep-Alive\r\n" + "Cache-Control: no-cache\r\n" +
                                "Connection: Keep-Alive\r\n" + "Content-length: 0\r\n" + "\r\n";
    SendDataToProxyServer(request.data(), static_cast<uint32_t>(request.size()));
}

void DaruChartService::onCommEvent(platform::WParam socket, platform::LParam event) {
    // The event may still name a socket that has been closed or replaced, so it has to match the
    // number of the open one.
    if (!socket_->isOpen() || static_cast<int>(socket) != socket_->id()) {
        return;
    }
    // A pending connect that fails also arrives here, as an error attached to the event.
    // EWOULDBLOCK is no failure, and the event is handled normally.
    const int error = platform::SocketErrorOf(event);
    if (error != 0 && error != EWOULDBLOCK) {
        stopOnSocketError("onCommEvent", error, __FILE__, __LINE__, true);
        return;
    }
    switch (platform::SocketEventOf(event)) {
        case platform::kSocketRead:
            processIncomingData();
            break;
        case platform::kSocketWrite:
            processOutgoingData();
            break;
        case platform::kSocketConnect:
            onSocketConnected();
            break;
        default:
            break;
    }
}

void DaruChartService::onSocketConnected() {
    if (connectionState_ != STATE_CONNECTING) {
        return;  // a late report of a connection that has been given up
    }
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    if (getpeername(socket_->id(), reinterpret_cast<sockaddr*>(&peer), &length) != 0) {
        return;  // a report for an earlier socket that had the same number
    }
    logLine(1, "[INFO]connected to %s:%d", connectHost_.c_str(), connectPort_);
    // Behind a proxy, STATE_CONNECTED only means that the proxy has been reached. The retry count
    // is left alone on this path, so a proxy that accepts connections but never opens the tunnel
    // still uses up the retries.
    if (!clientInfo_.getProxy().empty()) {
        connectionState_ = STATE_CONNECTED;
        cancelRetryTimer();
        // The proxy has the same time to answer as the connect had.
        setupConnectTimer();
        sendTunnelRequest();
        processOutgoingData();
    } else {
        internalOnConnected();
    }
}

void DaruChartService::internalOnConnected() {
    // The limit applies to attempts in a row; once the feed itself is reached, counting starts
    // over.
    retryCount_ = 0;
    connectionState_ = STATE_CONNECTED;
    cancelConnectTimer();
    cancelRetryTimer();

    RefCountedPtr<MappedMessage> login(new MappedMessage());
    login->header().setMessageTypeId(DaruChartConstants::MSGTYPE_CONNECT);
    login->setFieldValue(DaruChartConstants::FLDNAME_USER_ID, userId_);
    DaruChartMessageUtil::ByteBuffer record = DaruChartMessageUtil::getGenericMessageWireData(
        RefCountedPtr<VodavoZeverMessage>(login.get()));
    // The record has no terminating zero, so its size limits the output. The line has to come
    // before the record is moved into the queue.
    logLine(4, "[sendraw %dB]<%.*s>", static_cast<int>(record.size), static_cast<int>(record.size),
            reinterpret_cast<const char*>(record.data.get()));
    // The login goes out even when the queue is full.
    outgoing_.push_back(std::move(record));
    timeQueueHead();
    processOutgoingData();
    setupHeartbeatTimer();
    logLine(1, "created heartbeat timer");
}

// Timers.

platform::MessageResult DaruChartService::onWindowMessage(uint32_t message, platform::WParam wParam,
                                                          platform::LParam) {
    // Socket notifications go to the connection's own window.
    if (message == platform::kTimerMessage) {
        OnTimer(wParam);
    }
    return 0;
}

// Negative settings count as 0. With a time unit of 1000 ms, a setting of 5 gives 5000 ms and one
// of -3 gives 0.
std::chrono::milliseconds DaruChartService::settingDuration(int32_t seconds) const {
    return timeUnit_ * std::max<int64_t>(seconds, 0);
}

// Remembers the connection the timer was started for. OnTimer() discards the service's own timers
// when that number is out of date, so a timer meant to outlast a closed connection has to be
// started after safeCloseSocket().
void DaruChartService::startTimer(uintptr_t id, std::chrono::milliseconds interval) {
    timers_->start(id, interval);
    timerEpochs_[id] = connectionEpoch_;
}

bool DaruChartService::timerIsCurrent(uintptr_t id) const {
    const auto found = timerEpochs_.find(id);
    return found != timerEpochs_.end() && found->second == connectionEpoch_;
}

// Returns false when the setting switches the timer off. The callers then put their timer member
// back to 0, the value cancelTimer() reads as "not running".
bool DaruChartService::setupTimer(uintptr_t id, int32_t seconds, const char* setupLine) {
    if (seconds <= 0) {
        return false;  // a zero interval would fire in every pass of the loop
    }
    startTimer(id, settingDuration(seconds));
    logLine(1, "%s", setupLine);
    return true;
}

// Takes the member by reference so that it can be zeroed. This makes a second cancel harmless and
// keeps it out of the log.
void DaruChartService::cancelTimer(uintptr_t& timer, const char* cancelLine) {
    if (timer != 0) {
        timers_->kill(timer);
        timerEpochs_.erase(timer);
        timer = 0;
        logLine(1, "%s", cancelLine);
    }
}

void DaruChartService::setupRetryTimer() {
    cancelRetryTimer();
    // Fires once: OnTimer kills it first, so an interval of 0 means "retry at once".
    retryTimer_ = Msg::CHART_REAL_SERVICE_RETRY_TIMER_ID;
    // Goes to startTimer() directly, since setupTimer() would refuse an interval of 0.
    startTimer(retryTimer_, settingDuration(retryInterval_));
    logLine(1, "[INFO]setup retry timer");
}

void DaruChartService::cancelRetryTimer() {
    cancelTimer(retryTimer_, "[INFO]canceled retry timer");
}

void DaruChartService::setupHeartbeatTimer() {
    cancelHeartbeatTimer();
    heartbeatTimer_ = Msg::CHART_HEARTBEAT_CHECKING_TIMER_ID;
    // Silence is measured from this moment, so a new connection is not blamed for the time before
    // it existed.
    lastReceiveTick_ = platform::TickCount64();
    if (!setupTimer(heartbeatTimer_, heartbeatInterval_, "[INFO]setup heartbeat checking timer")) {
        heartbeatTimer_ = 0;
    }
    // What was learnt about the interval on the last connection is forgotten, and the first
    // heartbeat on this one only sets the starting point.
    lastHeartbeatTick_ = 0;
    heartbeatGaps_ = {};
    nextHeartbeatGap_ = 0;
    // The overdue check runs even when the setting has switched the heartbeat timer off.
    armOverdueCheck(kFeedHeartbeatProbe);
}

void DaruChartService::cancelHeartbeatTimer() {
    cancelTimer(heartbeatTimer_, "[INFO]canceled heartbeat checking timer");
    if (overdueTimer_ != 0) {
        timers_->kill(overdueTimer_);
        timerEpochs_.erase(overdueTimer_);
        overdueTimer_ = 0;
    }
}

// The feed's data is current while the feed keeps to its heartbeats. Its heartbeat interval is
// learnt from the gaps between them; from the moment one is overdue (nothing received for the
// interval and a grace) the chart listeners hear that the data is not current, long before the
// heartbeat check of the setting ends the connection; the next bytes received make it current
// again.

void DaruChartService::noteHeartbeat() {
    const uint64_t now = platform::TickCount64();
    // A gap needs two heartbeats: at 1000, 31000 and 62000 ms the stored gaps are 30000 and 31000.
    // The array is used as a ring, so new gaps replace the oldest ones.
    if (lastHeartbeatTick_ != 0) {
        heartbeatGaps_[nextHeartbeatGap_] = now - lastHeartbeatTick_;
        nextHeartbeatGap_ = (nextHeartbeatGap_ + 1) % heartbeatGaps_.size();
    }
    lastHeartbeatTick_ = now;
}

void DaruChartService::armOverdueCheck(std::chrono::milliseconds delay) {
    overdueTimer_ = HEARTBEAT_OVERDUE_TIMER_ID;
    startTimer(overdueTimer_, delay);
}

void DaruChartService::onOverdueCheck() {
    uint64_t interval = 0;
    // The longest remembered gap is taken as the interval, which tolerates a feed whose heartbeats
    // come unevenly. Unused slots are 0 and do not affect the maximum.
    for (uint64_t gap : heartbeatGaps_) {
        interval = std::max(interval, gap);
    }
    if (!accepted_ || interval == 0) {
        armOverdueCheck(kFeedHeartbeatProbe);
        return;
    }
    // An interval of 30000 ms allows a quarter more, 37500 ms in all. For 2000 ms a quarter would
    // be only 500, so the minimum of 1000 applies and the limit is 3000 ms.
    const uint64_t limit =
        interval +
        std::max<uint64_t>(interval / 4, static_cast<uint64_t>(kMinFeedHeartbeatGrace.count()));
    const uint64_t silence = platform::TickCount64() - lastReceiveTick_;
    if (silence < limit) {
        // The next look falls on the moment the limit would be reached: after 20000 of 37500 ms of
        // silence it comes in 17500 ms. Bytes received meanwhile simply lead to another wait.
        armOverdueCheck(std::chrono::milliseconds(limit - silence));
        return;
    }
    // Logged only on the change to overdue, not at each later check during the same silence.
    if (dataCurrent_) {
        logLine(1, "[WARN]heartbeat overdue: nothing received for %llu ms, the interval is %llu ms",
                static_cast<unsigned long long>(silence),
                static_cast<unsigned long long>(interval));
    }
    setDataCurrent(false);
    armOverdueCheck(std::chrono::milliseconds(interval));
}

// Listeners hear only of changes. The new state is stored before they are called, so a listener
// that causes another call with the same value does not set off a second round.
void DaruChartService::setDataCurrent(bool current) {
    if (dataCurrent_ == current) {
        return;
    }
    dataCurrent_ = current;
    chartListeners_.forEach(
        [&](ChartListener* listener) { listener->onChartDataCurrent(this, current); });
}

void DaruChartService::setupConnectTimer() {
    cancelConnectTimer();
    connectTimer_ = Msg::CHART_SOCKET_CONNECT_TIMER_ID;
    // The connect shares its time limit with the request time-out setting. A value of 0 or less
    // leaves the attempt without monitoring.
    if (!setupTimer(connectTimer_, requestTimeout_, "[INFO]setup connect monitoring timer")) {
        connectTimer_ = 0;
    }
}

void DaruChartService::cancelConnectTimer() {
    cancelTimer(connectTimer_, "[INFO]canceled connect monitoring timer");
}

void DaruChartService::OnTimer(uintptr_t id) {
    // These fixed ids belong to the feed connection and are checked against its number. Timers of
    // historical requests are not in the list, because they do not depend on that connection.
    const bool ownTimer = id == Msg::CHART_SOCKET_CONNECT_TIMER_ID ||
                          id == Msg::CHART_REAL_SERVICE_RETRY_TIMER_ID ||
                          id == Msg::CHART_HEARTBEAT_CHECKING_TIMER_ID ||
                          id == SEND_TIMEOUT_TIMER_ID || id == HEARTBEAT_OVERDUE_TIMER_ID;
    if (ownTimer && !timerIsCurrent(id)) {
        // Started for a connection that has ended since: it has no say over this one.
        timers_->kill(id);
        logLine(1, "[INFO]ignored timer %u of an earlier connection", static_cast<unsigned>(id));
        return;
    }
    if (id == Msg::CHART_SOCKET_CONNECT_TIMER_ID) {
        cancelConnectTimer();
        const ErrorInfo error = chart::feedError(VodavoZeverConstants::ERR_FailedToCreateConnection,
                                                 std::string(), ErrorTypeHint::NetworkFailure);
        // This code is not among those that rule out a retry, so a connect that takes too long is
        // followed by the retry timer.
        internalStopOnError(&error);
    } else if (id == Msg::CHART_REAL_SERVICE_RETRY_TIMER_ID) {
        cancelRetryTimer();
        if (retryCount_ < RETRY_LIMIT) {
            logLine(1, "[INFO]connecting retrying %d", retryCount_);
            ++retryCount_;
            connectNow();
        } else {
            char message[256];
            std::snprintf(message, sizeof message,
                          "forced relogin due to connecting retry out(retried %d times)",
                          retryCount_);
            logLine(1, "[WARN]%s", message);
            // The retries are used up. The error code below keeps internalStopOnError() from
            // starting another round. running_ stays set, so start() has no effect until stop()
            // has been called.
            accepted_ = false;
            retryCount_ = 0;
            const ErrorInfo error = chart::feedError(VodavoZeverConstants::ERR_RealServiceRetryOut,
                                                     message, ErrorTypeHint::None);
            internalStopOnError(&error);
        }
    } else if (id == Msg::CHART_HEARTBEAT_CHECKING_TIMER_ID) {
        onHeartbeatTimer();
    } else if (id == HEARTBEAT_OVERDUE_TIMER_ID) {
        // onOverdueCheck() starts the timer again with a newly calculated delay, so the present
        // one has to end first.
        timers_->kill(id);
        onOverdueCheck();
    } else if (id == SEND_TIMEOUT_TIMER_ID) {
        cancelSendTimer();
        if (outgoing_.empty()) {
            return;
        }
        // proxyRequest_ points into the buffer at the head of the queue and must be cleared before
        // that buffer goes away.
        if (outgoing_.front().data.get() == proxyRequest_) {
            proxyRequest_ = nullptr;
        }
        // The expired message is taken out of the queue before it is reported, so the handler
        // works on a queue without it. The local variable keeps the bytes alive until the handler
        // returns.
        DaruChartMessageUtil::ByteBuffer expired = std::move(outgoing_.front());
        outgoing_.erase(outgoing_.begin());
        onOutgoingDataTimeout(expired.data.get(), expired.size);
    } else {
        // A historical request's time-out runs through its own timer; any other id is stale.
        if (!timers_->dispatch(id)) {
            timers_->kill(id);
        }
    }
}

// Stopping.

void DaruChartService::safeCloseSocket() {
    if (socket_->isOpen()) {
        // Ends the notifications before the socket is closed, since its number may be given to a
        // new socket.
        socket_->select(0, 0, 0);
        socket_->close();
    }
    connectionWindow_.reset();
    cancelSendTimer();
    dropAnswers();
    // Makes the timers started so far out of date, as well as socket events still carrying the old
    // number.
    ++connectionEpoch_;
}

// Ends the connection because of an error and decides whether to try again. Historical requests
// are not canceled here, unlike in internalNormalStop().
void DaruChartService::internalStopOnError(const ErrorInfo* error) {
    if (error == nullptr) {
        logLine(1, "stopping chart real service");
    } else {
        const std::string code =
            errorManager_ ? errorManager_->getInternalErrorCode(*error) : std::string();
        logLine(1, "stopping chart real service due to an exception occurred %s@%s: %s",
                code.c_str(), error->getDomain().c_str(), error->getErrorMessage().c_str());
    }
    // An error leads to a retry unless its code is listed below. A duplicated user id, for
    // example, ends the attempts, while a connection that could not be made is tried again.
    bool retry = error != nullptr;
    if (retry && error->getDomain() == VodavoZeverConstants::ErrorDomain_VodavoZever) {
        switch (error->getErrorCode()) {
            case VodavoZeverConstants::ERR_AuthenticationFailed:
            case VodavoZeverConstants::ERR_RequestCanceled:
            case VodavoZeverConstants::ERR_RealServiceRetryOut:
            case VodavoZeverConstants::ERR_DuplicatedUserId:
                retry = false;
                break;
            default:
                break;
        }
    }
    connectionState_ = STATE_NOT_CONNECTED;
    accepted_ = false;
    proxyHandshakePending_ = false;
    dropProxyRequest();
    cancelRetryTimer();
    cancelConnectTimer();
    cancelHeartbeatTimer();
    safeCloseSocket();
    forgetSubscriptions();
    // Has to come after cancelRetryTimer(), which would remove the new timer, and after
    // safeCloseSocket(), which raises the connection number and would make the timer count as
    // outdated.
    if (running_ && retry) {
        setupRetryTimer();
    }
    if (error != nullptr) {
        setDataCurrent(false);
    }
    // Comes last, so listeners find the state fully reset and a listener that calls stop() also
    // cancels the retry timer just started.
    fireOnChartServiceStopped(error);
}

void DaruChartService::stop() {
    KX_CHECK_UI_THREAD();
    internalNormalStop();
}

void DaruChartService::internalNormalStop() {
    // A repeated stop does not notify the listeners again.
    if (!running_) {
        logLine(1, "chart service is already stopped");
        return;
    }
    logLine(1, "normal stopped");
    // Cleared first, so that an error arising during the rest of the shutdown cannot start a
    // retry.
    running_ = false;
    connectionState_ = STATE_NOT_CONNECTED;
    accepted_ = false;
    proxyHandshakePending_ = false;
    dropProxyRequest();
    safeCloseSocket();
    cancelHeartbeatTimer();
    cancelRetryTimer();
    cancelConnectTimer();
    cancelAllHistoricalRequests();
    forgetSubscriptions();
    fireOnChartServiceStopped(nullptr);
}

// The framer's count is added to the returned copy only. Adding it to statistics_ would count the
// same bytes again at each call.
DaruChartService::FeedStatistics DaruChartService::feedStatistics() const {
    FeedStatistics statistics = statistics_;
    statistics.bytesCopied += framer_->bytesCopied();
    return statistics;
}

}  // namespace kxl
