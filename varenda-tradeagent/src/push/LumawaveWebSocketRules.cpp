/*
 * Sets what happens when data piles up unsent on a WebSocket connection. A ping is judged by the
 * waiting bytes alone, a send by those plus the new message, and both fail with the one error
 * built here.
 */
#include "push/LumawaveWebSocketRules.h"

#include <string>

namespace kxl {

namespace {

// The client's own reasons to fail a connection.
enum class WebSocketClientError { SendLimit = 1 };

class WebSocketClientErrorCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "lumawave websocket"; }
    std::string message(int code) const override {
        if (code == static_cast<int>(WebSocketClientError::SendLimit)) {
            return "unsent data exceeds the " + std::to_string(kWebSocketSendLimitBytes) +
                   "-byte send limit: the server is not reading";
        }
        return "unknown error " + std::to_string(code);
    }
};

}  // namespace

WebSocketPingReply webSocketPingReply(std::size_t unsentBytes) {
    if (unsentBytes > kWebSocketSendLimitBytes) {
        return WebSocketPingReply::FailConnection;
    }
    // Both bounds are inclusive: 65536 waiting bytes still get a pong, 65537 to 1048576 skip it,
    // 1048577 fail the connection.
    return unsentBytes <= kWebSocketPongSkipBytes ? WebSocketPingReply::Pong
                                                  : WebSocketPingReply::Skip;
}

bool webSocketSendFits(std::size_t unsentBytes, std::size_t messageBytes) {
    return unsentBytes + messageBytes <= kWebSocketSendLimitBytes;
}

std::error_code webSocketSendLimitError() {
    // An error_code keeps the category's address and compares by it, so one static object must
    // serve every call.
    static const WebSocketClientErrorCategory category;
    return std::error_code(static_cast<int>(WebSocketClientError::SendLimit), category);
}

LumawaveWebSocketClient::Error webSocketErrorOf(const std::error_code& ec) {
    LumawaveWebSocketClient::Error error;
    if (ec) {
        error.code = ec.value();
        error.text = ec.message();
    }
    return error;
}

}  // namespace kxl
