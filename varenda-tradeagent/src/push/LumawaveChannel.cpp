#include "push/LumawaveChannel.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <optional>

#include "common/LogLine.h"
#include "push/LumawaveHttpCall.h"
#include "push/LumawaveLog.h"
#include "push/LumawaveNoticeQueue.h"
#include "push/LumawaveProtocol.h"
#include "push/LumawaveWebSocketClient.h"
#include "tradeagent-api/DateTimeUtil.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/InetClientInfo.h"
#include "tradeagent-api/ListData.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/RecordData.h"
#include "tradeagent-api/SimpleMutex.h"
#include "tradeagent-api/StringData.h"
#include "tradeagent-api/StringUtil.h"
#include "tradeagent-api/VodavoZeverConstants.h"
#include "varenda-tradeagent/LumawaveChannelOwner.h"
#include "varenda-tradeagent/VarendaVuzadiFxConstants.h"

namespace kxl {

namespace {

using Client = LumawaveWebSocketClient;
using Lock = std::lock_guard<SimpleMutex>;

constexpr int kLumawaveErrorComponent = VarendaVuzadiFxConstants::ComponentCode_Lumawave;
constexpr int kCloseGoingAway = 1001;
// The socket.io handshake reply is one short line ("sid:60:60:websocket,xhr-polling").
constexpr size_t kMaxHandshakeReplyBytes = 4096;

using SteadyClock = std::chrono::steady_clock;

// The socket.io session made by the handshake. Shared, so that a handler on the push channel
// thread keeps it alive while `stop` or a retry replaces it; `connected` and `lastReceived` are
// guarded by the channel's lock.
struct LumawaveSession {
    std::vector<std::string> cookies;
    std::string socketId;
    int32_t heartbeatTimeout = 10;
    // Seconds of silence after which the server counts the connection as gone; the client does
    // the same (the server's heartbeats keep a quiet connection within it).
    int32_t closeTimeout = 10;
    Client::ConnectionHandle connection;
    bool connected = false;
    SteadyClock::time_point lastReceived;  // the opening, then every message
    // The server's heartbeats: when the last one (or the connecting packet) came, and the last
    // few gaps between them. The largest gap is the server's heartbeat interval (zero: not known
    // yet); the largest, so that two heartbeats that arrive together after a stall do not make
    // a quiet connection look overdue.
    SteadyClock::time_point lastHeartbeat;
    std::array<std::chrono::milliseconds, 3> heartbeatGaps{};
    std::size_t nextGap = 0;

    std::chrono::milliseconds heartbeatInterval() const {
        std::chrono::milliseconds interval{0};
        for (std::chrono::milliseconds gap : heartbeatGaps) {
            interval = std::max(interval, gap);
        }
        return std::min<std::chrono::milliseconds>(interval,
                                                   std::chrono::seconds(heartbeatTimeout));
    }
    void heartbeatAt(SteadyClock::time_point now) {
        if (lastHeartbeat != SteadyClock::time_point{}) {
            heartbeatGaps[nextGap] =
                std::chrono::duration_cast<std::chrono::milliseconds>(now - lastHeartbeat);
            nextGap = (nextGap + 1) % heartbeatGaps.size();
        }
        lastHeartbeat = now;
    }
};

// How long past the heartbeat interval a silent connection is still taken as live: a quarter of
// the interval, at least this.
constexpr std::chrono::milliseconds kMinHeartbeatGrace{1000};
// How often a connection whose heartbeat interval is not known yet is looked at again.
constexpr std::chrono::milliseconds kHeartbeatProbe{1000};

bool sameConnection(const Client::ConnectionHandle& a, const Client::ConnectionHandle& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

// Errors are made on the thread that reports them and handed over whole: their user-info
// values are counted without atomics, so no two threads may hold copies of one record.
std::unique_ptr<ErrorInfo> channelError(const std::string& domain, int32_t code,
                                        std::string message) {
    return std::make_unique<ErrorInfo>(kLumawaveErrorComponent, domain, code, std::move(message));
}

std::unique_ptr<ErrorInfo> agentError(int32_t code, std::string message) {
    return channelError(VodavoZeverConstants::ErrorDomain_VodavoZever, code, std::move(message));
}

bool isString(const RefCountedPtr<FieldValue>& value) {
    return value && value->getFieldType() == FIELD_STRING;
}
bool isList(const RefCountedPtr<FieldValue>& value) {
    return value && value->getFieldType() == FIELD_LIST;
}
bool isRecord(const RefCountedPtr<FieldValue>& value) {
    return value && value->getFieldType() == FIELD_RECORD;
}

}  // namespace

struct LumawaveChannel::TImpl {
    // Settings as one value, copied under the lock by each start.
    struct Settings {
        std::string realServiceUrl;
        std::string accountId;
        std::string password;
        int32_t httpTimeout = 10;
        std::optional<InetClientInfo> clientInfo;
    };

    LumawaveChannelOwner* owner;
    LumawaveLog log;
    const std::chrono::milliseconds keepAliveInterval;

    mutable SimpleMutex lock;
    // Guarded by lock:
    std::string realServiceUrl;
    std::string accountId;
    std::string password;
    int32_t httpTimeout = 10;
    int32_t retryCount = 0;
    int32_t retryInterval = 5;
    std::chrono::milliseconds timeUnit{1000};
    int32_t maxRetryCount = 3;
    bool running = false;
    uint32_t lastMessageId = 0;
    std::shared_ptr<LumawaveSession> session;
    const InetClientInfo* clientInfo = nullptr;
    bool ignoreCertErrors = false;
    // Counts starts and stops: work begun under an older epoch (a start, a retry timer) has
    // been superseded and ends quietly.
    uint64_t epoch = 0;

    std::atomic<bool> destroying{false};
    std::vector<std::string> priceFieldNames;
    std::vector<std::string> tradePriceFieldNames;

    // Received events on their way to the owner's UI thread (bounded, see LumawaveNoticeQueue).
    LumawaveNoticeQueue notices;
    // Held while events are handed to the owner, so that the push channel thread and the UI
    // thread (which hands over the next events when it has handled one) keep their order.
    std::mutex handOffLock;
    // Whether the events are current, as last reported to the owner; held while a change is
    // reported, so reports reach the owner in the order of the changes.
    std::mutex currentLock;
    bool eventsCurrent = true;

    // Last member: destroyed first, so that no callback runs on a half-destroyed channel.
    std::unique_ptr<Client> client;

    TImpl(LumawaveChannelOwner* channelOwner, std::chrono::milliseconds keepAlive)
        : owner(channelOwner), keepAliveInterval(keepAlive) {
        Client::Events events;
        events.onOpen = [this](const Client::ConnectionHandle& c, const std::string& url) {
            onOpen(c, url);
        };
        events.onFail = [this](const Client::ConnectionHandle& c, const Client::Error& error) {
            onFail(c, error);
        };
        events.onClose = [this](const Client::ConnectionHandle& c, const Client::CloseInfo& info) {
            onClose(c, info);
        };
        events.onMessage = [this](const Client::ConnectionHandle& c, std::string_view payload) {
            onMessage(c, payload);
        };
        events.tlsSettings = [this] { return tlsSettings(); };
        client = std::make_unique<Client>(std::move(events));
        armKeepAlive();
    }

    ~TImpl() {
        destroying = true;
        {
            Lock guard(lock);
            running = false;
            ++epoch;
            if (session) {
                client->close(session->connection, kCloseGoingAway, "");
                session.reset();
            }
        }
        client.reset();
    }

    Settings settings() const {
        Lock guard(lock);
        Settings s;
        s.realServiceUrl = realServiceUrl;
        s.accountId = accountId;
        s.password = password;
        s.httpTimeout = httpTimeout > 0 ? httpTimeout : 10;
        if (clientInfo != nullptr) {
            s.clientInfo = *clientInfo;
        }
        return s;
    }

    bool isCurrent(uint64_t startEpoch) const {
        Lock guard(lock);
        return running && epoch == startEpoch && !destroying;
    }

    // ---- start: login, handshake, connect ----

    // Begins a new start and hands the login to the push channel thread: the transfers block
    // for up to the transfer time-out, which the caller's (UI) thread must never wait for.
    void start() {
        uint64_t startEpoch;
        {
            Lock guard(lock);
            running = true;
            startEpoch = ++epoch;
        }
        log.log(1, "starting lumawave real service from login");
        owner->clearRealServiceErrors();
        client->startTimer(std::chrono::milliseconds(0), [this, startEpoch](bool canceled) {
            if (!canceled && isCurrent(startEpoch)) {
                connectFromLogin(startEpoch);
            }
        });
    }

    // Login, handshake and connect, on the push channel thread.
    void connectFromLogin(uint64_t startEpoch) {
        Settings s = settings();

        std::optional<std::vector<std::string>> cookies = login(s, startEpoch);
        if (!cookies) {
            return;
        }
        log.log(1, "acquiring lumawave socket id...");
        std::shared_ptr<LumawaveSession> newSession = acquireSocketInfo(s, *cookies, startEpoch);
        if (!newSession) {
            return;
        }
        log.log(1, "acquired lumawave socket id <****>");
        connect(s, std::move(newSession), startEpoch);
    }

    LumawaveHttpCall::Result transfer(const LumawaveHttpCall::Request& request, const Settings& s,
                                      uint64_t startEpoch) {
        return LumawaveHttpCall::perform(request, s.clientInfo, log,
                                         [this, startEpoch] { return !isCurrent(startEpoch); });
    }

    // The error for a transfer that ended without status 200; null when it was abandoned.
    std::unique_ptr<ErrorInfo> transferError(const LumawaveHttpCall::Result& result,
                                             const char* noStatusMessage) {
        if (result.curlCode != 0) {
            auto error =
                channelError(ErrorInfo::ErrorDomain_CURL, result.curlCode, result.errorText);
            error->setTypeHint(ErrorTypeHint::NetworkFailure);
            return error;
        }
        if (result.status == 0) {
            return agentError(VodavoZeverConstants::ERR_UnexpectedError, noStatusMessage);
        }
        auto error = channelError(ErrorInfo::ErrorDomain_UrlLoading,
                                  static_cast<int32_t>(result.status), std::string());
        if (result.status >= 300 && result.status <= 399 && !result.redirectUrl.empty()) {
            error->setUserInfo("redirect-location", new StringData(result.redirectUrl));
        }
        return error;
    }

    std::optional<std::vector<std::string>> login(const Settings& s, uint64_t startEpoch) {
        LumawaveHttpCall::Request request;
        request.url = lumawave::loginUrl(s.realServiceUrl);
        request.method = "POST";
        request.contentType = "application/x-www-form-urlencoded";
        request.timeoutSeconds = s.httpTimeout;
        request.body =
            "accountId=" + StringUtil::urlEncode(s.accountId.data(), s.accountId.size()) +
            "&password=" + StringUtil::urlEncode(s.password.data(), s.password.size());
        // Only the status and the cookies count: the body is never read, whatever its size.
        request.replyBody = LumawaveHttpCall::ReplyBody::Discard;
        LumawaveHttpCall::Result result = transfer(request, s, startEpoch);
        log.log(1, "login process time: %d ms", static_cast<int>(result.durationMs));

        if (result.curlCode == 0 && result.status == 200) {
            if (!result.cookies.empty()) {
                return std::move(result.cookies);
            }
            // Without a session cookie there is nothing to connect with: a failure like any
            // other, so that the channel retries instead of staying up without a session.
            scheduleRetry(agentError(VarendaVuzadiFxConstants::ERR_LumawaveLoginFailed,
                                     "no session cookie in the login reply"),
                          startEpoch);
            return std::nullopt;
        }
        scheduleRetry(transferError(result, "no http response from server"), startEpoch);
        return std::nullopt;
    }

    std::shared_ptr<LumawaveSession> acquireSocketInfo(const Settings& s,
                                                       const std::vector<std::string>& cookies,
                                                       uint64_t startEpoch) {
        LumawaveHttpCall::Request request;
        request.url = lumawave::handshakeUrl(s.realServiceUrl, DateTimeUtil::currentTimeMilliSec());
        log.log(1, "acquiring socketId on %s...", request.url.c_str());
        request.method = "GET";
        request.timeoutSeconds = s.httpTimeout;
        request.cookies = cookies;
        request.replyBody = LumawaveHttpCall::ReplyBody::Keep;
        request.maxBodyBytes = kMaxHandshakeReplyBytes;
        request.replyHoldsSessionId = true;
        LumawaveHttpCall::Result result = transfer(request, s, startEpoch);
        log.log(1, "socketId request finished in %d ms", static_cast<int>(result.durationMs));

        if (result.bodyTooLong) {
            scheduleRetry(agentError(VodavoZeverConstants::ERR_InvalidMessageData,
                                     StringUtil::format("invalid lumawave socket id info: reply "
                                                        "longer than %zu bytes",
                                                        kMaxHandshakeReplyBytes)),
                          startEpoch);
            return nullptr;
        }
        if (result.curlCode != 0 || result.status != 200) {
            scheduleRetry(
                transferError(result, "failed to acquire lumawave channel info: no http response"),
                startEpoch);
            return nullptr;
        }
        // An empty reply is as unusable as a malformed one: both are retried.
        std::optional<lumawave::HandshakeReply> reply = lumawave::parseHandshakeReply(result.body);
        if (!reply) {
            scheduleRetry(agentError(VodavoZeverConstants::ERR_InvalidMessageData,
                                     "invalid lumawave socket id info"),
                          startEpoch);
            return nullptr;
        }
        auto newSession = std::make_shared<LumawaveSession>();
        newSession->cookies = lumawave::sessionCookies(result.cookies, cookies);
        newSession->socketId = reply->socketId;
        newSession->heartbeatTimeout = reply->heartbeatTimeout;
        newSession->closeTimeout = reply->closeTimeout;
        return newSession;
    }

    Client::TlsSettings tlsSettings() const {
        Lock guard(lock);
        Client::TlsSettings tls;
        tls.host = lumawave::certificateHost(realServiceUrl);
        if (clientInfo != nullptr) {
            tls.caFile = clientInfo->getCertFile();
        }
        return tls;
    }

    void connect(const Settings& s, std::shared_ptr<LumawaveSession> newSession,
                 uint64_t startEpoch) {
        Client::ConnectRequest request;
        request.url = lumawave::webSocketUrl(s.realServiceUrl, newSession->socketId);
        const std::string shownUrl = lumawave::loggableWebSocketUrl(request.url);
        log.log(1, "connecting %s", shownUrl.c_str());
        client->setUserAgent(s.clientInfo ? s.clientInfo->getUserAgent() : std::string());
        for (const std::string& cookie : newSession->cookies) {
            request.cookieHeader += (request.cookieHeader.empty() ? "" : "; ") + cookie;
        }
        if (s.clientInfo && !s.clientInfo->getProxy().empty()) {
            request.proxyUrl = "http://" + s.clientInfo->getProxy();
            request.proxyUser = s.clientInfo->getProxyUser();
            request.proxyPassword = s.clientInfo->getProxyPassword();
        }

        Client::Error error;
        Client::PreparedConnection connection = client->prepare(request, &error);
        if (!connection) {
            log.log(1, "failed to get_connection for %s(%s)", shownUrl.c_str(),
                    error.tlsInit ? error.tlsInit->c_str() : error.text.c_str());
            if (error.tlsInit) {
                scheduleRetry(agentError(VodavoZeverConstants::ERR_InvalidMessageData,
                                         StringUtil::format("websocket TLS initialization error %s",
                                                            error.tlsInit->c_str())),
                              startEpoch);
            } else {
                scheduleRetry(
                    agentError(VodavoZeverConstants::ERR_NetworkIOError,
                               StringUtil::format("failed to create lumawave connection(%d:%s)",
                                                  error.code, error.text.c_str())),
                    startEpoch);
            }
            return;
        }
        if (!request.proxyUrl.empty()) {
            log.log(1, "set proxy %s for connecting lumawave %s", request.proxyUrl.c_str(),
                    shownUrl.c_str());
        }
        newSession->connection = Client::handleOf(connection);

        std::shared_ptr<LumawaveSession> previous;
        {
            Lock guard(lock);
            if (!(running && epoch == startEpoch) || destroying) {
                return;  // stopped or started anew meanwhile: this connection is not wanted
            }
            previous = std::exchange(session, std::move(newSession));
        }
        if (previous) {
            client->abort(previous->connection);
        }
        client->open(std::move(connection));
    }

    // ---- failures and retries ----

    void scheduleRetry(std::unique_ptr<ErrorInfo> error, uint64_t failedEpoch) {
        std::unique_lock<SimpleMutex> guard(lock);
        if (!running || epoch != failedEpoch || destroying) {
            // Reported after a stop or by a superseded start: nothing to retry.
            log.log(2, "ignored failure after stop (%s)", error->toString().c_str());
            return;
        }
        if (retryCount < maxRetryCount) {
            ++retryCount;
            log.log(1, "scheduled retrying timer %d after (%s)", retryCount,
                    error->toString().c_str());
            client->startTimer(timeUnit * retryInterval, [this, failedEpoch](bool canceled) {
                onRetryTimer(canceled, failedEpoch);
            });
            if (session) {
                client->abort(session->connection);
                session.reset();
            }
            const bool firstRetryFailed = retryCount == 2;
            guard.unlock();
            // Without a connection the events are not current, whatever the retry brings.
            setEventsCurrent(false);
            // The first failure is a dropped connection that the retry may well mend; the
            // second means the retry failed too: the owner hears of it now rather than when the
            // last retry has failed.
            if (firstRetryFailed) {
                owner->handleRealServiceRetryFailed(std::move(error));
            }
            return;
        }
        guard.unlock();
        stopWith(std::move(error));
    }

    void onRetryTimer(bool canceled, uint64_t armedEpoch) {
        if (canceled || !isCurrent(armedEpoch)) {
            return;  // the channel was stopped or started anew since the retry was armed
        }
        start();
    }

    // The session whose connection this is, or null for a connection the channel has let go.
    std::shared_ptr<LumawaveSession> sessionOf(const Client::ConnectionHandle& connection,
                                               uint64_t* currentEpoch) const {
        Lock guard(lock);
        if (session && sameConnection(session->connection, connection)) {
            *currentEpoch = epoch;
            return session;
        }
        return nullptr;
    }

    // The retry count is not reset here but by the connection's first socket.io packet: a
    // server that takes the upgrade and then says nothing must run out of retries in the end.
    void onOpen(const Client::ConnectionHandle& connection, const std::string& url) {
        log.log(2, "opened websocket connection to %s",
                lumawave::loggableWebSocketUrl(url).c_str());
        std::chrono::seconds closeTimeout;
        {
            Lock guard(lock);
            if (!session || !sameConnection(session->connection, connection)) {
                return;
            }
            session->lastReceived = SteadyClock::now();
            closeTimeout = std::chrono::seconds(session->closeTimeout);
        }
        armSilenceCheck(connection, closeTimeout);
        armHeartbeatCheck(connection, kHeartbeatProbe);
    }

    // ---- heartbeats ----

    // The events are current while the server keeps to its heartbeats. From the moment a
    // heartbeat is overdue (nothing received for the heartbeat interval and a grace) the owner
    // hears that they are not, long before the close time-out drops the connection; the first
    // payload after that makes them current again. One check per connection, re-armed for the
    // time still left.
    void armHeartbeatCheck(const Client::ConnectionHandle& connection,
                           std::chrono::milliseconds delay) {
        client->startTimer(delay, [this, connection](bool canceled) {
            if (!canceled) {
                onHeartbeatCheck(connection);
            }
        });
    }

    void onHeartbeatCheck(const Client::ConnectionHandle& connection) {
        std::chrono::milliseconds next = kHeartbeatProbe;
        std::chrono::milliseconds silence{0};
        std::chrono::milliseconds interval{0};
        bool overdue = false;
        {
            Lock guard(lock);
            if (!session || !sameConnection(session->connection, connection) || destroying) {
                return;  // the connection was let go meanwhile
            }
            interval = session->heartbeatInterval();
            if (session->connected && interval.count() > 0) {
                const std::chrono::milliseconds limit =
                    interval + std::max(interval / 4, kMinHeartbeatGrace);
                silence = std::chrono::duration_cast<std::chrono::milliseconds>(
                    SteadyClock::now() - session->lastReceived);
                overdue = silence >= limit;
                next = overdue ? interval : limit - silence;
            }
        }
        if (overdue) {
            if (eventsAreCurrent()) {
                log.log(1,
                        "heartbeat overdue: nothing received for %lld ms, the interval is %lld ms",
                        static_cast<long long>(silence.count()),
                        static_cast<long long>(interval.count()));
            }
            setEventsCurrent(false);
        }
        armHeartbeatCheck(connection, next);
    }

    bool eventsAreCurrent() {
        std::lock_guard<std::mutex> guard(currentLock);
        return eventsCurrent;
    }

    void setEventsCurrent(bool current) {
        std::lock_guard<std::mutex> guard(currentLock);
        if (eventsCurrent == current || destroying) {
            return;
        }
        eventsCurrent = current;
        owner->handleRealEventsCurrent(current);
    }

    // ---- silence ----

    // A connection that stays silent for longer than the close time-out is lost, whatever its
    // socket says (a server or a network path that died without closing it): it is dropped and
    // retried like any other failure. One check per connection, re-armed for the time still
    // left whenever something arrived meanwhile.
    void armSilenceCheck(const Client::ConnectionHandle& connection,
                         std::chrono::milliseconds delay) {
        client->startTimer(delay, [this, connection](bool canceled) {
            if (!canceled) {
                onSilenceCheck(connection);
            }
        });
    }

    void onSilenceCheck(const Client::ConnectionHandle& connection) {
        uint64_t currentEpoch;
        std::chrono::milliseconds silence;
        int32_t closeTimeout;
        {
            Lock guard(lock);
            if (!session || !sameConnection(session->connection, connection) || destroying) {
                return;  // the connection was let go meanwhile
            }
            closeTimeout = session->closeTimeout;
            silence = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() -
                                                                            session->lastReceived);
            const std::chrono::milliseconds limit = std::chrono::seconds(closeTimeout);
            if (silence < limit) {
                armSilenceCheck(connection, limit - silence);
                return;
            }
            currentEpoch = epoch;
        }
        log.log(1, "nothing received for %lld ms, past the close timeout of %d s",
                static_cast<long long>(silence.count()), closeTimeout);
        scheduleRetry(agentError(VodavoZeverConstants::ERR_HeartbeatFailed,
                                 StringUtil::format("heart beat check failed: nothing received "
                                                    "for %d s (close timeout)",
                                                    closeTimeout)),
                      currentEpoch);
    }

    void onFail(const Client::ConnectionHandle& connection, const Client::Error& error) {
        log.log(2, "websocket connection failed with code %d: %s", error.code, error.text.c_str());
        uint64_t currentEpoch = 0;
        if (!sessionOf(connection, &currentEpoch)) {
            return;  // a connection dropped by stop or by a retry
        }
        scheduleRetry(agentError(VodavoZeverConstants::ERR_NetworkIOError,
                                 StringUtil::format("websocket error %d: %s", error.code,
                                                    error.text.c_str())),
                      currentEpoch);
    }

    void onClose(const Client::ConnectionHandle& connection, const Client::CloseInfo& info) {
        log.log(2, "websocket connection closed(%d: %s). remote close code/reason(%d:%s/%s)",
                info.local.code, info.local.text.c_str(), info.remoteCode, info.remoteText.c_str(),
                info.remoteReason.c_str());
        uint64_t currentEpoch = 0;
        if (!sessionOf(connection, &currentEpoch)) {
            return;  // closed by stop or by a retry
        }
        // Any close of the current connection, a normal one (1000) included, leaves the channel
        // without its events: it is reported and retried.
        int code = info.local ? info.local.code : info.remoteCode;
        const std::string& text = info.local ? info.local.text : info.remoteText;
        scheduleRetry(
            agentError(VodavoZeverConstants::ERR_NetworkIOError,
                       StringUtil::format("websocket closed (%d: %s)", code, text.c_str())),
            currentEpoch);
    }

    void stopWith(std::unique_ptr<ErrorInfo> error) {
        bool wasRunning;
        {
            Lock guard(lock);
            wasRunning = running;
            running = false;
            ++epoch;
            // The session id is the connection's credential: the log shows whether there was one.
            const char* socketId = session ? "****" : "";
            if (error) {
                log.log(1, "stopping lumawave real service %s with error (%s)", socketId,
                        error->toString().c_str());
            } else {
                log.log(1, "normal stopping lumawave real service %s", socketId);
            }
            if (session) {
                client->close(session->connection, kCloseGoingAway, "");
                session.reset();
            }
        }
        // Events not yet handed over belong to the stopped channel.
        notices.clearWaiting();
        if (wasRunning && error) {
            setEventsCurrent(false);
        }
        if (wasRunning) {
            owner->handleRealServiceStopped(std::move(error));
        }
    }

    // ---- receiving ----

    void onMessage(const Client::ConnectionHandle& connection, std::string_view payload) {
        if (log.enabled(4)) {
            log.logTagged(4, "lumawave recvraw", "\n", "<%s>", loggableText(payload).c_str());
        }
        uint64_t currentEpoch = 0;
        std::shared_ptr<LumawaveSession> current = sessionOf(connection, &currentEpoch);
        if (!current) {
            return;
        }
        {
            Lock guard(lock);
            current->lastReceived = SteadyClock::now();
        }
        // Nothing a server sends may end the push channel thread: a failure while handling a
        // payload ends this connection, which is retried like any other failure.
        try {
            handleRealData(*current, payload, currentEpoch);
        } catch (const std::exception& e) {
            scheduleRetry(agentError(VodavoZeverConstants::ERR_UnexpectedError,
                                     StringUtil::format("failed to handle a push payload of %zu "
                                                        "bytes: %s",
                                                        payload.size(), e.what())),
                          currentEpoch);
        }
    }

    void handleRealData(LumawaveSession& current, std::string_view payload, uint64_t currentEpoch) {
        if (log.enabled(1)) {
            log.log(1, "got real data <%s>", loggableText(payload).c_str());
        }
        owner->clearRealServiceErrors();
        size_t refused = 0;  // the size of an event the hand-off had no room for
        lumawave::forEachPacket(payload, [&](std::string_view packet) {
            if (refused != 0) {
                return;
            }
            if (!handleRealPacket(current, packet, &refused) && log.enabled(6)) {
                log.log(6, "ignored real data chunk1<%s>", loggableText(packet).c_str());
            }
        });
        bool connected;
        {
            Lock guard(lock);
            connected = current.connected;
        }
        // Told before the events of this payload are handed over, so the owner shows them as
        // current.
        if (connected) {
            setEventsCurrent(true);
        }
        handOverNotices();
        if (refused != 0) {
            // The UI thread is too far behind to take more: drop this connection rather than
            // hold an unbounded backlog. The retry connects anew once events are taken again.
            const LumawaveNoticeQueue::Counts counts = notices.counts();
            const LumawaveNoticeQueue::Limits& limits = notices.limits();
            scheduleRetry(
                agentError(VodavoZeverConstants::ERR_NetworkIOError,
                           StringUtil::format("push events arrive faster than they are handled: "
                                              "%zu events (%zu bytes) wait, the limit is %zu "
                                              "events or %zu bytes; an event of %zu bytes was "
                                              "refused",
                                              counts.waiting, counts.waitingBytes, limits.maxEvents,
                                              limits.maxBytes, refused)),
                currentEpoch);
        }
    }

    // Hands waiting events to the owner while fewer than the limit are in flight.
    void handOverNotices() {
        std::lock_guard<std::mutex> guard(handOffLock);
        while (std::optional<std::string> text = notices.takeForDelivery()) {
            owner->handleRealNotice(text->data(), text->size());
        }
    }

    void noticeHandled() {
        notices.delivered();
        handOverNotices();
    }

    // Whether the packet was used; `refused` is set to the size of an event there was no room
    // for.
    bool handleRealPacket(LumawaveSession& current, std::string_view packet, size_t* refused) {
        if (lumawave::isHeartbeatPacket(packet)) {
            Lock guard(lock);
            current.heartbeatAt(SteadyClock::now());
        }
        if (lumawave::isConnectingPacket(packet)) {
            bool nowConnected = false;
            {
                Lock guard(lock);
                if (!current.connected) {
                    current.connected = true;
                    nowConnected = true;
                    retryCount = 0;  // the server speaks: this connection counts as made
                    // The server's heartbeats count from its connecting packet.
                    current.lastHeartbeat = SteadyClock::now();
                }
            }
            if (nowConnected) {
                log.log(1, "real channel connected, calling onConnected...");
                owner->handleRealServiceConnected();
            }
        }
        if (std::optional<std::string_view> json = lumawave::eventJson(packet)) {
            if (notices.add(*json) == LumawaveNoticeQueue::Added::Full) {
                *refused = json->size();
            }
            return true;
        }
        return false;
    }

    // ---- sending ----

    uint32_t subscribe(const std::string& topic) {
        uint32_t id;
        std::string frame;
        Client::ConnectionHandle connection;
        {
            Lock guard(lock);
            if (!running || !session) {
                return 0;
            }
            id = ++lastMessageId;
            frame = lumawave::subscribeFrame(id, topic);
            log.logUntagged(4, "sending subscription <%s>", frame.c_str());
            connection = session->connection;
        }
        Client::Error error = client->send(connection, frame);
        if (error) {
            log.logUntagged(1, "failed to send subscription <%d: %s>", error.code,
                            error.text.c_str());
        } else {
            log.logUntagged(1, "queued outgoing subscription message <%s>", frame.c_str());
        }
        return id;
    }

    void armKeepAlive() {
        client->startTimer(keepAliveInterval,
                           [this](bool canceled) { onHeartbeatTimer(canceled); });
    }

    void onHeartbeatTimer(bool canceled) {
        if (canceled) {
            return;
        }
        std::string frame;
        Client::ConnectionHandle connection;
        {
            Lock guard(lock);
            if (!client->stopped()) {
                armKeepAlive();
            }
            if (!session || !session->connected) {
                return;
            }
            uint32_t id = ++lastMessageId;
            frame = lumawave::keepAliveFrame(id, accountId);
            connection = session->connection;
        }
        log.logUntagged(4, "sending heartbeat <%s>", frame.c_str());
        Client::Error error = client->send(connection, frame);
        if (error) {
            log.logUntagged(1, "failed to send heartbeat <%d: %s>", error.code, error.text.c_str());
        } else {
            log.logUntagged(5, "queued outgoing heartbeat message <%s>", frame.c_str());
        }
    }

    // ---- events to notices ----

    RefCountedPtr<MappedMessage> toNoticeMessage(const RecordData& event) const {
        RefCountedPtr<FieldValue> name = event.getFieldValue("name");
        RefCountedPtr<FieldValue> args = event.getFieldValue("args");
        if (!isString(name) || !isList(args) || args->asList().getCount() < 1) {
            return nullptr;
        }
        RefCountedPtr<FieldValue> argument = args->asList().getElement(0);
        if (!isRecord(argument)) {
            return nullptr;
        }
        RefCountedPtr<FieldValue> meta = argument->asRecord().getFieldValue("meta");
        if (!isRecord(meta)) {
            return nullptr;
        }
        RefCountedPtr<FieldValue> notificationType =
            meta->asRecord().getFieldValue("notificationType");
        RefCountedPtr<FieldValue> body = argument->asRecord().getFieldValue("body");
        if (!isString(notificationType) || !body) {
            return nullptr;
        }
        const std::string& kind = notificationType->asString();

        if (body->getFieldType() == FIELD_LIST) {
            const std::vector<std::string>* names;
            const char* typeId;
            if (kind == "PRICE") {
                names = &priceFieldNames;
                typeId = "price";
            } else if (kind == "TRADEPRICE") {
                names = &tradePriceFieldNames;
                typeId = "tradeprice";
            } else {
                return nullptr;
            }
            const ListData& list = body->asList();
            if (list.getCount() < static_cast<int32_t>(names->size())) {
                return nullptr;
            }
            // The first element names the subject: an event whose first element is not text
            // (a list, a record, a number, null) is malformed like the other shapes above.
            std::string key;
            if (list.getCount() > 0) {
                RefCountedPtr<FieldValue> first = list.getElement(0);
                if (!isString(first)) {
                    return nullptr;
                }
                key = first->asString();
            }
            RefCountedPtr<MappedMessage> message(new MappedMessage());
            message->header().setMessageKind(MESSAGE_NOTICE);
            message->header().setMessageTypeId(typeId);
            if (key.rfind("SPOT_", 0) == 0) {
                key.erase(0, 5);
            }
            message->header().setFieldValue(VarendaVuzadiFxConstants::HEADER_FLDNAME_NOTICE_KEY,
                                            key);
            copyFields(meta->asRecord(), message->header());
            for (size_t i = 0; i < names->size(); ++i) {
                RefCountedPtr<FieldValue> element = list.getElement(static_cast<int32_t>(i));
                message->setFieldValue((*names)[i], element.get());
            }
            return message;
        }
        if (body->getFieldType() == FIELD_RECORD) {
            RefCountedPtr<FieldValue> notification =
                body->asRecord().getFieldValue("NdNotification");
            if (!isRecord(notification)) {
                return nullptr;
            }
            RefCountedPtr<MappedMessage> message(new MappedMessage());
            message->header().setMessageKind(MESSAGE_NOTICE);
            message->header().setMessageTypeId(name->asString());
            message->header().setFieldValue(VarendaVuzadiFxConstants::HEADER_FLDNAME_NOTICE_KEY,
                                            kind);
            copyFields(meta->asRecord(), message->header());
            copyFields(notification->asRecord(), *message);
            return message;
        }
        return nullptr;
    }

    static void copyFields(const RecordData& from, RecordData& to) {
        for (const RecordData::Field& field : from.getAllFields()) {
            to.setFieldValue(*field.name, field.value);
        }
    }
};

LumawaveChannel::LumawaveChannel(LumawaveChannelOwner* owner,
                                 std::chrono::milliseconds keepAliveInterval)
    : impl_(std::make_unique<TImpl>(owner, keepAliveInterval)) {}

LumawaveChannel::~LumawaveChannel() = default;

void LumawaveChannel::setVerboseLevel(int32_t level) {
    impl_->log.setLevel(level);
}
int32_t LumawaveChannel::getVerboseLevel() const {
    return impl_->log.level();
}

void LumawaveChannel::setRealServiceUrl(const std::string& url) {
    Lock guard(impl_->lock);
    impl_->realServiceUrl = url;
}
std::string LumawaveChannel::getRealServiceUrl() const {
    Lock guard(impl_->lock);
    return impl_->realServiceUrl;
}
void LumawaveChannel::setAccountId(const std::string& accountId) {
    Lock guard(impl_->lock);
    impl_->accountId = accountId;
}
std::string LumawaveChannel::getAccountId() const {
    Lock guard(impl_->lock);
    return impl_->accountId;
}
void LumawaveChannel::setPassword(const std::string& password) {
    Lock guard(impl_->lock);
    impl_->password = password;
}
void LumawaveChannel::setHttpTimeout(int32_t seconds) {
    Lock guard(impl_->lock);
    impl_->httpTimeout = seconds;
}
void LumawaveChannel::setRetryInterval(int32_t seconds) {
    Lock guard(impl_->lock);
    impl_->retryInterval = seconds;
}
void LumawaveChannel::setTimeUnit(std::chrono::milliseconds unit) {
    Lock guard(impl_->lock);
    impl_->timeUnit = unit;
}
void LumawaveChannel::setMaxRetryCount(int32_t count) {
    Lock guard(impl_->lock);
    impl_->maxRetryCount = count;
}
void LumawaveChannel::setIgnoreCertErrors(bool ignore) {
    Lock guard(impl_->lock);
    impl_->ignoreCertErrors = ignore;
}
void LumawaveChannel::setClientInfo(const InetClientInfo* clientInfo) {
    Lock guard(impl_->lock);
    impl_->clientInfo = clientInfo;
}
void LumawaveChannel::setLogger(FileLogger* logger) {
    impl_->log.setLogger(logger);
}
void LumawaveChannel::setPriceFieldNames(std::vector<std::string> names) {
    impl_->priceFieldNames = std::move(names);
}
void LumawaveChannel::setTradePriceFieldNames(std::vector<std::string> names) {
    impl_->tradePriceFieldNames = std::move(names);
}

void LumawaveChannel::start() {
    impl_->start();
}

void LumawaveChannel::stop(const ErrorInfo* error) {
    impl_->stopWith(error ? std::make_unique<ErrorInfo>(*error) : nullptr);
}

uint32_t LumawaveChannel::subscribe(const std::string& topic) {
    return impl_->subscribe(topic);
}

void LumawaveChannel::noticeHandled() {
    impl_->noticeHandled();
}

RefCountedPtr<MappedMessage> LumawaveChannel::toNoticeMessage(const RecordData& event) const {
    return impl_->toNoticeMessage(event);
}

}  // namespace kxl
