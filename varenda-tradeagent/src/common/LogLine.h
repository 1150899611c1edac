#pragma once
// Helpers for the agent library's log lines: the common line start and the masking that keeps
// passwords and session secrets out of the logs.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kxl {

// How many bytes of one outside text a log line shows.
inline constexpr std::size_t kLoggableTextLimit = 4096;

// The id of the calling thread as the log lines show it (the kernel's thread id).
uint32_t currentThreadId();

// The common line start "[YYYY/MM/DD hh:mm:ss.mmm][thr N]" in local time, for the calling thread.
std::string logLinePrefix();

// True for a URL whose request body is never logged: the gateway login ("login/Login"), the
// password change ("account/ChangePassword") and the push channel's form login
// ("app/login_luma"). The query part of the URL is not looked at.
bool isSecretRequestUrl(std::string_view url);

// Text as a log line may show it: control characters (below 0x20, and DEL) escaped as "\n",
// "\r", "\t" or "\xNN", so that text from a peer, a file or a user can never start a line of
// its own in the log. Everything else is kept byte for byte.
std::string escapeControlCharacters(std::string_view text);
// Outside text as a log line may show it: escaped as above, and when it is longer than `limit`
// bytes, its first `limit` bytes (never cutting a UTF-8 sequence) followed by
// "...(N bytes in all)".
std::string loggableText(std::string_view text, std::size_t limit = kLoggableTextLimit);
// Whether loggableText would show the text unchanged.
bool isLoggableText(std::string_view text, std::size_t limit = kLoggableTextLimit);

// What a log may show of a request or reply body: "<N bytes not logged>" when the URL is a
// secret one or the body names a password field in any form (plain, URL-encoded, any case);
// otherwise the body as loggableText shows it.
std::string loggableBody(std::string_view url, std::string_view body);

// What a log may show of HTTP header text (one line or a block of lines): the values of
// Authorization, Proxy-Authorization, Cookie and Set-Cookie are replaced by "****", and control
// characters other than each line's own CR LF are escaped as escapeControlCharacters does.
std::string loggableHeaders(std::string_view headers);

}  // namespace kxl
