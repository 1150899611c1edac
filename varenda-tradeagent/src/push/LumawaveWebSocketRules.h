#pragma once

// The push channel WebSocket client's own rules, kept apart from the unit that instantiates the
// WebSocket library and Boost.Asio: how much unsent data a connection may hold, whether a ping is
// answered, the client's own error and how an error code becomes the client's Error.

#include <cstddef>
#include <system_error>

#include "push/LumawaveWebSocketClient.h"

namespace kxl {

// Unsent data one connection may hold. Past kWebSocketPongSkipBytes pings get no answer: a server
// that floods pings and reads nothing would otherwise grow the send buffer by a pong per ping.
// Past kWebSocketSendLimitBytes the connection fails: the server has stopped reading what it is
// sent.
inline constexpr std::size_t kWebSocketPongSkipBytes = 64 * 1024;
inline constexpr std::size_t kWebSocketSendLimitBytes = 1024 * 1024;

enum class WebSocketPingReply { Pong, Skip, FailConnection };

// What a ping gets while `unsentBytes` wait to be sent on its connection.
WebSocketPingReply webSocketPingReply(std::size_t unsentBytes);

// Whether a message of `messageBytes` may join `unsentBytes` already waiting; when not, the
// connection fails with webSocketSendLimitError().
bool webSocketSendFits(std::size_t unsentBytes, std::size_t messageBytes);

// The error a connection fails with when the server does not read what it is sent; its text
// names the limit.
std::error_code webSocketSendLimitError();

// The client's Error of an error code (code 0 and no text for no error).
LumawaveWebSocketClient::Error webSocketErrorOf(const std::error_code& ec);

}  // namespace kxl
