#pragma once
// One synchronous HTTPS transfer of the push channel (the form login or the socket.io
// handshake) over libcurl, on the calling thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tradeagent-api/InetClientInfo.h"

namespace kxl {

class LumawaveLog;

class LumawaveHttpCall {
public:
    // What becomes of the reply body.
    enum class ReplyBody {
        // Not read at all: the transfer ends, complete, when the body begins (the status line
        // and headers are all the caller needs).
        Discard,
        // Kept up to Request::maxBodyBytes; a longer body ends the transfer with
        // Result::bodyTooLong set.
        Keep,
    };

    struct Request {
        std::string url;
        std::string method;                      // "POST" or "GET"
        std::optional<std::string> contentType;  // for the body
        int32_t timeoutSeconds = 10;             // the whole transfer
        std::string body;                        // sent for "POST" only
        std::vector<std::string> cookies;        // one "Cookie: " header each
        ReplyBody replyBody = ReplyBody::Keep;
        std::size_t maxBodyBytes = 4096;
        // The reply is a socket.io handshake: its session id is masked in the log.
        bool replyHoldsSessionId = false;
    };

    struct Result {
        int curlCode = 0;                  // libcurl's result; 0 when the transfer completed
        std::string errorText;             // libcurl's error text
        long status = 0;                   // HTTP status; 0 when there was none
        std::vector<std::string> cookies;  // Set-Cookie cookies (name=value), in arrival order
        std::string body;
        // The reply body went past maxBodyBytes: the transfer was ended (curlCode is libcurl's
        // write error) and `body` holds the first maxBodyBytes bytes.
        bool bodyTooLong = false;
        std::string redirectUrl;  // where a 3xx reply points, when libcurl tells
        int64_t durationMs = 0;
    };

    // `clientInfo` may be null. `abandoned` is polled while the transfer runs; when it answers
    // true the transfer ends with libcurl's "aborted by callback" result.
    static Result perform(const Request& request, const std::optional<InetClientInfo>& clientInfo,
                          const LumawaveLog& log, const std::function<bool()>& abandoned);
};

}  // namespace kxl
