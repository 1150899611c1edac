// The push channel's WebSocket endpoint over Boost.Asio and OpenSSL. This file builds as C++17
// (the WebSocket library does not build as C++20). It holds little beyond the calls into the
// library: the client's own rules (limits, its error) are in LumawaveWebSocketRules.cpp.

#include "push/LumawaveWebSocketClient.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include <websocketpp/client.hpp>
#include <websocketpp/config/core_client.hpp>
#include <websocketpp/logger/stub.hpp>
#include <websocketpp/transport/asio/endpoint.hpp>
#include <websocketpp/transport/asio/security/tls.hpp>

#include "push/CertificateHostCheck.h"
#include "push/LumawaveWebSocketRules.h"

namespace kxl {

namespace {

// The library's client over Asio with TLS, built with its no-op logger: the library's access and
// error logs are never written (the channel writes its own log lines), and a logger that is only
// switched off at run time still compiles every message the library could write.
struct ClientConfig : websocketpp::config::core_client {
    typedef ClientConfig type;
    typedef websocketpp::log::stub elog_type;
    typedef websocketpp::log::stub alog_type;

    struct transport_config : core_client::transport_config {
        typedef type::elog_type elog_type;
        typedef type::alog_type alog_type;
        typedef websocketpp::transport::asio::tls_socket::endpoint socket_type;
    };
    typedef websocketpp::transport::asio::endpoint<transport_config> transport_type;
};

using Client = websocketpp::client<ClientConfig>;
using Connection = Client::connection_type;
using SslContext = boost::asio::ssl::context;

constexpr long kOpenHandshakeTimeoutMs = 30000;

}  // namespace

struct LumawaveWebSocketClient::TImpl {
    Events events;
    Client client;
    std::thread ioThread;
    std::atomic<bool> ioStopped{false};

    std::mutex timersLock;
    TimerId nextTimerId = 1;
    std::map<TimerId, std::shared_ptr<boost::asio::steady_timer>> timers;

    Connection::ptr connectionOf(const ConnectionHandle& handle) {
        websocketpp::lib::error_code ec;
        Connection::ptr connection = client.get_con_from_hdl(handle, ec);
        return ec ? nullptr : connection;
    }

    // The TLS context is made while `prepare` creates the connection, on the caller's thread;
    // why it failed travels back to `prepare` through this thread's slot.
    static thread_local std::optional<std::string> tlsInitError;

    std::shared_ptr<SslContext> makeTlsContext() {
        TlsSettings settings = events.tlsSettings ? events.tlsSettings() : TlsSettings{};
        try {
            auto context = std::make_shared<SslContext>(SslContext::tlsv12_client);
            context->set_options(SslContext::default_workarounds | SslContext::no_sslv2 |
                                 SslContext::no_sslv3 | SslContext::single_dh_use);
            context->set_verify_mode(boost::asio::ssl::verify_peer);
            std::string host = settings.host;
            context->set_verify_callback([host](bool preverified,
                                                boost::asio::ssl::verify_context& verifyContext) {
                return verifyServerCertificate(host, preverified, verifyContext.native_handle());
            });
            if (settings.caFile.empty()) {
                context->set_default_verify_paths();
            } else {
                context->load_verify_file(settings.caFile);
            }
            return context;
        } catch (const std::exception& e) {
            tlsInitError = e.what();
            return nullptr;
        }
    }

    // Ends the connection on the I/O thread with the error: the TCP socket is shut first, so
    // that neither a blocked write nor the TLS shutdown waits for the peer.
    void fail(const ConnectionHandle& handle, websocketpp::lib::error_code reason) {
        boost::asio::post(client.get_io_service(), [this, handle, reason] {
            if (Connection::ptr con = connectionOf(handle)) {
                boost::system::error_code ignored;
                con->get_raw_socket().shutdown(boost::asio::socket_base::shutdown_both, ignored);
                con->terminate(reason);
            }
        });
    }

    // Unsent bytes of the connection. The library updates the count under its write lock,
    // which it does not share: a value read here may be a message behind, which moves a limit
    // decision by at most one message.
    static size_t unsentBytes(const Connection::ptr& connection) {
        return connection->get_buffered_amount();
    }

    void fireTimer(TimerId id, const boost::system::error_code& ec,
                   const std::function<void(bool)>& handler) {
        {
            std::lock_guard<std::mutex> guard(timersLock);
            timers.erase(id);
        }
        handler(ec == boost::asio::error::operation_aborted);
    }
};

LumawaveWebSocketClient::LumawaveWebSocketClient(Events events) : impl_(std::make_unique<TImpl>()) {
    TImpl& d = *impl_;
    d.events = std::move(events);
    // The library's own access and error logs stay off: the channel writes its own log lines,
    // and per-frame library logging would cost more than the frames themselves.
    d.client.clear_access_channels(websocketpp::log::alevel::all);
    d.client.clear_error_channels(websocketpp::log::elevel::all);
    d.client.set_open_handshake_timeout(kOpenHandshakeTimeoutMs);
    d.client.init_asio();

    d.client.set_tls_init_handler([&d](websocketpp::connection_hdl) { return d.makeTlsContext(); });
    d.client.set_open_handler([&d](websocketpp::connection_hdl handle) {
        Connection::ptr connection = d.connectionOf(handle);
        std::string url = connection ? connection->get_uri()->str() : std::string();
        if (d.events.onOpen) {
            d.events.onOpen(handle, url);
        }
    });
    d.client.set_fail_handler([&d](websocketpp::connection_hdl handle) {
        Connection::ptr connection = d.connectionOf(handle);
        Error error = connection ? webSocketErrorOf(connection->get_ec()) : Error{};
        if (d.events.onFail) {
            d.events.onFail(handle, error);
        }
    });
    d.client.set_close_handler([&d](websocketpp::connection_hdl handle) {
        CloseInfo info;
        if (Connection::ptr connection = d.connectionOf(handle)) {
            info.local = webSocketErrorOf(connection->get_ec());
            info.remoteCode = connection->get_remote_close_code();
            info.remoteText = websocketpp::close::status::get_string(
                static_cast<websocketpp::close::status::value>(info.remoteCode));
            info.remoteReason = connection->get_remote_close_reason();
        }
        if (d.events.onClose) {
            d.events.onClose(handle, info);
        }
    });
    // Pongs are answered only while the send buffer is short (see kWebSocketPongSkipBytes).
    d.client.set_ping_handler([&d](websocketpp::connection_hdl handle, std::string) {
        Connection::ptr connection = d.connectionOf(handle);
        if (!connection) {
            return false;
        }
        switch (webSocketPingReply(TImpl::unsentBytes(connection))) {
            case WebSocketPingReply::Pong:
                return true;
            case WebSocketPingReply::Skip:
                return false;
            case WebSocketPingReply::FailConnection:
                d.fail(handle, webSocketSendLimitError());
                return false;
        }
        return false;
    });
    d.client.set_message_handler([&d](websocketpp::connection_hdl handle, Client::message_ptr msg) {
        if (d.events.onMessage) {
            const std::string& payload = msg->get_payload();
            d.events.onMessage(handle, std::string_view(payload));
        }
    });

    d.client.start_perpetual();
    d.ioThread = std::thread([&d] { d.client.run(); });
}

LumawaveWebSocketClient::~LumawaveWebSocketClient() {
    TImpl& d = *impl_;
    d.ioStopped = true;
    d.client.stop_perpetual();
    d.client.stop();
    if (d.ioThread.joinable()) {
        d.ioThread.join();
    }
}

void LumawaveWebSocketClient::setUserAgent(const std::string& userAgent) {
    impl_->client.set_user_agent(userAgent);
}

LumawaveWebSocketClient::PreparedConnection LumawaveWebSocketClient::prepare(
    const ConnectRequest& request, Error* error) {
    TImpl& d = *impl_;
    websocketpp::lib::error_code ec;
    TImpl::tlsInitError.reset();
    Connection::ptr connection = d.client.get_connection(request.url, ec);
    if (!ec && !request.proxyUrl.empty()) {
        connection->set_proxy(request.proxyUrl, ec);
        if (!ec && !request.proxyUser.empty()) {
            connection->set_proxy_basic_auth(request.proxyUser, request.proxyPassword, ec);
        }
    }
    if (ec) {
        if (error) {
            *error = webSocketErrorOf(ec);
            error->tlsInit = TImpl::tlsInitError;
        }
        return nullptr;
    }
    if (!request.cookieHeader.empty()) {
        connection->append_header("Cookie", request.cookieHeader);
    }
    return connection;
}

LumawaveWebSocketClient::ConnectionHandle LumawaveWebSocketClient::handleOf(
    const PreparedConnection& connection) {
    if (!connection) {
        return {};
    }
    return std::static_pointer_cast<Connection>(connection)->get_handle();
}

void LumawaveWebSocketClient::open(PreparedConnection connection) {
    if (connection) {
        impl_->client.connect(std::static_pointer_cast<Connection>(connection));
    }
}

LumawaveWebSocketClient::Error LumawaveWebSocketClient::send(const ConnectionHandle& connection,
                                                             std::string_view text) {
    TImpl& d = *impl_;
    if (Connection::ptr con = d.connectionOf(connection)) {
        if (!webSocketSendFits(TImpl::unsentBytes(con), text.size())) {
            const websocketpp::lib::error_code reason = webSocketSendLimitError();
            d.fail(connection, reason);
            return webSocketErrorOf(reason);
        }
    }
    websocketpp::lib::error_code ec;
    d.client.send(connection, text.data(), text.size(), websocketpp::frame::opcode::text, ec);
    return webSocketErrorOf(ec);
}

LumawaveWebSocketClient::Error LumawaveWebSocketClient::close(const ConnectionHandle& connection,
                                                              int code, const std::string& reason) {
    websocketpp::lib::error_code ec;
    impl_->client.close(connection, static_cast<websocketpp::close::status::value>(code), reason,
                        ec);
    return webSocketErrorOf(ec);
}

void LumawaveWebSocketClient::abort(const ConnectionHandle& connection) {
    TImpl& d = *impl_;
    boost::asio::post(d.client.get_io_service(), [&d, connection] {
        if (Connection::ptr con = d.connectionOf(connection)) {
            // Shut the TCP socket first, so that the TLS shutdown does not wait for the peer.
            boost::system::error_code ignored;
            con->get_raw_socket().shutdown(boost::asio::socket_base::shutdown_both, ignored);
            con->terminate(
                websocketpp::error::make_error_code(websocketpp::error::operation_canceled));
        }
    });
}

LumawaveWebSocketClient::TimerId LumawaveWebSocketClient::startTimer(
    std::chrono::milliseconds delay, std::function<void(bool canceled)> handler) {
    TImpl& d = *impl_;
    auto timer = std::make_shared<boost::asio::steady_timer>(d.client.get_io_service());
    timer->expires_after(delay);
    TimerId id;
    {
        std::lock_guard<std::mutex> guard(d.timersLock);
        id = d.nextTimerId++;
        d.timers.emplace(id, timer);
    }
    // The timer is armed on the I/O thread: Asio timers are not safe to touch from two threads.
    boost::asio::post(d.client.get_io_service(), [&d, timer, id, handler = std::move(handler)] {
        timer->async_wait([&d, timer, id, handler](const boost::system::error_code& ec) {
            d.fireTimer(id, ec, handler);
        });
    });
    return id;
}

void LumawaveWebSocketClient::cancelTimer(TimerId id) {
    TImpl& d = *impl_;
    boost::asio::post(d.client.get_io_service(), [&d, id] {
        std::shared_ptr<boost::asio::steady_timer> timer;
        {
            std::lock_guard<std::mutex> guard(d.timersLock);
            auto it = d.timers.find(id);
            if (it == d.timers.end()) {
                return;
            }
            timer = it->second;
        }
        timer->cancel();
    });
}

thread_local std::optional<std::string> LumawaveWebSocketClient::TImpl::tlsInitError;

bool LumawaveWebSocketClient::stopped() const {
    return impl_->ioStopped;
}

}  // namespace kxl
