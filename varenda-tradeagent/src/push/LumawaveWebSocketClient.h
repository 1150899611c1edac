#pragma once

// The WebSocket client of the push channel: a TLS WebSocket endpoint with its own I/O thread.
//
// The WebSocket library and Boost.Asio stay inside LumawaveWebSocketClient.cxx17.cpp (they build
// only as C++17); this header exposes plain types. Connections are named by weak handles; a
// handle whose connection is gone simply fails every operation.
//
// Threads: the constructor starts the I/O thread, which runs until the destructor. Every event
// callback and every timer handler runs on that thread. `prepare`, `open`, `send`, `close`,
// `abort`, `startTimer` and `cancelTimer` may be called from any thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kxl {

class LumawaveWebSocketClient {
public:
    // Weak handle of one connection (shares its control block with the connection).
    using ConnectionHandle = std::weak_ptr<void>;
    // A prepared connection not yet handed to the I/O thread; owning.
    using PreparedConnection = std::shared_ptr<void>;
    using TimerId = std::uint64_t;

    struct Error {
        int code = 0;
        std::string text;
        // Set when the TLS context for a new connection could not be prepared (why).
        std::optional<std::string> tlsInit;
        explicit operator bool() const { return code != 0; }
    };

    struct CloseInfo {
        Error local;               // the library's own error for the connection
        int remoteCode = 0;        // close code sent by the server (1005 when none)
        std::string remoteText;    // the standard text of that code
        std::string remoteReason;  // the server's close reason
    };

    // TLS settings for one connection. Peer verification and the host-name check are always on.
    struct TlsSettings {
        std::string host;    // expected server name
        std::string caFile;  // PEM file of trusted authorities; empty: the system's store
    };

    struct ConnectRequest {
        std::string url;           // wss://...
        std::string cookieHeader;  // value of the "Cookie" header; empty: no header
        std::string proxyUrl;      // http://host:port; empty: direct
        std::string proxyUser;
        std::string proxyPassword;
    };

    struct Events {
        std::function<void(const ConnectionHandle&, const std::string& url)> onOpen;
        std::function<void(const ConnectionHandle&, const Error& error)> onFail;
        std::function<void(const ConnectionHandle&, const CloseInfo&)> onClose;
        std::function<void(const ConnectionHandle&, std::string_view payload)> onMessage;
        // Asked by `prepare`, on its caller's thread, for each new connection.
        std::function<TlsSettings()> tlsSettings;
    };

    explicit LumawaveWebSocketClient(Events events);
    // Stops the I/O loop (open connections are dropped) and waits for the I/O thread.
    ~LumawaveWebSocketClient();
    LumawaveWebSocketClient(const LumawaveWebSocketClient&) = delete;
    LumawaveWebSocketClient& operator=(const LumawaveWebSocketClient&) = delete;

    // The user agent of later upgrade requests (the library's own when empty).
    void setUserAgent(const std::string& userAgent);

    // Creates a connection for the request; null with `error` filled when the URL or proxy is
    // refused or the TLS context cannot be prepared (`tlsInit` set). Nothing goes on the wire
    // until `open`.
    PreparedConnection prepare(const ConnectRequest& request, Error* error);
    static ConnectionHandle handleOf(const PreparedConnection& connection);
    // Hands the connection to the I/O thread: proxy tunnel, TLS and the opening handshake run
    // there and end in onOpen or onFail.
    void open(PreparedConnection connection);

    // Queues one text message. Fails when the connection is gone or not open. A connection
    // whose unsent data would pass 1 MiB (the server does not read) fails as a whole: the send
    // returns that error and the connection ends with it (onClose, or onFail before it opened).
    // Pings are answered only while less than 64 KiB wait to be sent.
    Error send(const ConnectionHandle& connection, std::string_view text);
    // Starts the closing handshake with the code and reason.
    Error close(const ConnectionHandle& connection, int code, const std::string& reason);
    // Drops the connection without a closing handshake (on the I/O thread, soon after).
    void abort(const ConnectionHandle& connection);

    // One-shot timer on the I/O thread; the handler learns whether it was canceled.
    TimerId startTimer(std::chrono::milliseconds delay, std::function<void(bool canceled)> handler);
    void cancelTimer(TimerId timer);

    // True once the I/O loop has been stopped (destruction has begun).
    bool stopped() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
};

}  // namespace kxl
