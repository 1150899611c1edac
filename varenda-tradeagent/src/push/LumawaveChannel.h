#pragma once
// The push channel: the broker's real-time events (prices, trade prices, orders, executions,
// notifications) over socket.io 0.9 on a TLS WebSocket.
//
// `start` logs in with a form POST, takes a socket.io session from the handshake and connects
// the WebSocket; the channel then delivers events to its owner, sends subscriptions and a
// keep-alive, and after a failure retries on its own (retryInterval seconds apart, at most
// maxRetryCount times in a row) before it stops with the last error. A connection whose server
// has spoken (its first socket.io packet) resets the count.
//
// Silence is a failure too: a connection on which nothing arrives for longer than the close
// time-out of the socket.io handshake (the server's heartbeats come well within it) is dropped
// and retried, so a server or network path that died without closing the connection ends, after
// the retries, in a stop with ERR_HeartbeatFailed instead of a channel that looks connected.
//
// Events reach the owner through a bounded hand-off: at most a fixed number are handed over and
// not yet reported handled (`noticeHandled`); the rest wait in the channel, where a newer price
// of a subject takes the place of a waiting older one. When the waiting events reach their
// limit (in number or bytes) the connection is dropped with an error and retried, so a server
// that sends faster than the UI thread can take costs bounded memory, never more.
//
// Threads: the constructor starts the push channel thread, which runs the WebSocket client,
// both timers, the login and handshake transfers and every retry until the destructor. The
// owner's settings, `start`, `stop`, `subscribe`, `noticeHandled` and `toNoticeMessage` are
// called on the owner's UI thread (`start` and `subscribe` also run on the push channel thread
// for retries and the owner's connect handling). Owner callbacks are made without the channel's
// lock held.
// TLS peers are always verified against the CA file of the client settings (or the system's
// store), with the host-name check.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tradeagent-api/RefCountedPtr.h"

namespace kxl {

// Declared with the visibility of its public header: GCC gives a class the visibility of its
// first declaration in a translation unit, and the library exports it.
#pragma GCC visibility push(default)
class LumawaveChannelOwner;
#pragma GCC visibility pop

class ErrorInfo;
class FileLogger;
class InetClientInfo;
class MappedMessage;
class RecordData;

class LumawaveChannel {
public:
    static constexpr std::chrono::milliseconds kKeepAliveInterval{20000};

    // The owner must outlive the channel. `keepAliveInterval` is fixed for the channel's life
    // (tests shorten it).
    explicit LumawaveChannel(LumawaveChannelOwner* owner,
                             std::chrono::milliseconds keepAliveInterval = kKeepAliveInterval);
    // Closes the connection (1001), stops the push channel thread and waits for it; a login in
    // progress is abandoned. The owner is not told.
    ~LumawaveChannel();
    LumawaveChannel(const LumawaveChannel&) = delete;
    LumawaveChannel& operator=(const LumawaveChannel&) = delete;

    // Settings, written by the owner on its UI thread; the channel reads them at each start.
    void setVerboseLevel(int32_t level);
    int32_t getVerboseLevel() const;
    // Base URL of the push service: begins with "https" and ends with "/".
    void setRealServiceUrl(const std::string& url);
    std::string getRealServiceUrl() const;
    void setAccountId(const std::string& accountId);
    std::string getAccountId() const;
    void setPassword(const std::string& password);
    // Seconds each login and handshake transfer may take; 0 or less gives 10.
    void setHttpTimeout(int32_t seconds);
    void setRetryInterval(int32_t seconds);
    // The length of one "second" of the retry interval (1 s unless a test shortens it, like the
    // gateway agent's and the chart service's time unit).
    void setTimeUnit(std::chrono::milliseconds unit);
    void setMaxRetryCount(int32_t count);
    // Kept for the configuration's sake: certificates are verified whatever it says.
    void setIgnoreCertErrors(bool ignore);
    // Not owned; null for none. Read at each start.
    void setClientInfo(const InetClientInfo* clientInfo);
    // Not owned; null for no log.
    void setLogger(FileLogger* logger);
    void setPriceFieldNames(std::vector<std::string> names);
    void setTradePriceFieldNames(std::vector<std::string> names);

    // Begins a start and returns at once: the push channel thread logs in, takes a socket.io
    // session and connects. A failure arms a retry.
    void start();
    // Clears running, closes the connection with 1001 and tells the owner when the channel was
    // running. A copy of `error` (null for a normal stop) goes to the owner. Pending retries
    // and a login in progress are abandoned.
    void stop(const ErrorInfo* error = nullptr);
    // Sends a subscription for the topic when the channel runs with a session. Returns the
    // frame's message id, 0 when nothing was sent.
    uint32_t subscribe(const std::string& topic);
    // The owner has handled one event that handleRealNotice handed it (UI thread). The owner
    // reports every event so, also one it could not use; the channel hands over the next
    // waiting events from here, on the calling thread.
    void noticeHandled();
    // The notice message of a received event (the event's JSON object as a record); null when
    // the event has none of the known shapes. The caller takes the first reference.
    RefCountedPtr<MappedMessage> toNoticeMessage(const RecordData& event) const;

    struct TImpl;

private:
    std::unique_ptr<TImpl> impl_;
};

}  // namespace kxl
