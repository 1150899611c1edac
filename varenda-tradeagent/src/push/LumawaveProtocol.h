#pragma once

// The push service's wire texts: URLs of the login and the socket.io 0.9 handshake, the
// handshake reply, the event frames the channel sends and the packets it receives.
// Plain functions on text; no I/O.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kxl::lumawave {

// realServiceUrl + "app/login_luma".
std::string loginUrl(const std::string& realServiceUrl);
// realServiceUrl + "socket.io/1/?clientType=pc&t=" + the time in milliseconds.
std::string handshakeUrl(const std::string& realServiceUrl, long long timeMilliSec);
// "wss" + realServiceUrl after its first five characters + "socket.io/1/websocket/" + socket id
// + "/?clientType=pc".
std::string webSocketUrl(const std::string& realServiceUrl, const std::string& socketId);
// The host the server certificate must name: realServiceUrl after "https://" up to the next "/"
// or ":" (the port is no part of it).
std::string certificateHost(const std::string& realServiceUrl);

// The socket.io handshake reply "sid:heartbeat:close:transports".
struct HandshakeReply {
    std::string socketId;
    int32_t heartbeatTimeout = 10;
    int32_t closeTimeout = 10;
};
// Nothing when the reply has fewer than four colon-separated parts or its session id is not one
// (see isSessionId). Time-outs that are not positive numbers (leading decimal digits) become 10.
std::optional<HandshakeReply> parseHandshakeReply(std::string_view body);
// The handshake reply as a log may show it: the session id (up to the first ':') as "****".
std::string loggableHandshakeReply(std::string_view body);
// The WebSocket URL as a log may show it: the session id after "/websocket/" as "****".
std::string loggableWebSocketUrl(std::string_view url);
// Whether the text can be a socket.io session id: one or more ASCII letters, digits, '-' and '_'.
// The id goes into the WebSocket request line, where anything else (CR, LF, space, '/', '?',
// '%') could change the request.
bool isSessionId(std::string_view text);

// The cookie (name=value, attributes dropped) of one "Set-Cookie" response header line; nothing
// for any other line.
std::optional<std::string> cookieOfHeaderLine(std::string_view line);
// The handshake's cookies followed by the login's JSESSIONID cookies.
std::vector<std::string> sessionCookies(const std::vector<std::string>& handshakeCookies,
                                        const std::vector<std::string>& loginCookies);

// Text as the inside of a JSON string literal (quotes, backslashes, control characters escaped).
std::string jsonEscape(std::string_view text);
// "5:<id>+::{"name":"subscribe","args":[{"meta":{},"body":"<topic>"}]}"
std::string subscribeFrame(uint32_t messageId, std::string_view topic);
// "5:<id>+::{"name":"keepAlive","args":[{"meta":{},"body":{"secureKey":"<key>"}}]}"
std::string keepAliveFrame(uint32_t messageId, std::string_view secureKey);

// Calls `packet` for each non-empty piece of a payload split at U+FFFD (socket.io 0.9's
// multi-packet separator). In the framed form the length pieces are passed on like packets.
void forEachPacket(std::string_view payload, const std::function<void(std::string_view)>& packet);
// A packet that marks the session connected: "1:", "5:" or "6:" at its start.
bool isConnectingPacket(std::string_view packet);
// The server's heartbeat: "2:" at its start.
bool isHeartbeatPacket(std::string_view packet);
// The JSON object of an event packet ("5..." from its first "{" to the end); nothing otherwise.
std::optional<std::string_view> eventJson(std::string_view packet);

// The key under which a price event takes the place of an older one of the same subject while
// both wait for the UI thread: the notification type ("PRICE" or "TRADEPRICE", from
// args[0].meta.notificationType) and the subject (the first element of the list args[0].body,
// a string), as they stand in the text. Nothing for every other event and for text this scan
// cannot follow; member names may be quoted or bare, as the notice parser accepts them.
std::optional<std::string> priceSubjectKey(std::string_view eventJson);

}  // namespace kxl::lumawave
