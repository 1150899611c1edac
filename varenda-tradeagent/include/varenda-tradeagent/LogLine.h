#pragma once
// Helpers for the agent library's log lines: the common line start and the masking that keeps
// passwords and session secrets out of the logs.

#include <cstdint>
#include <string>
#include <string_view>

namespace kxl {

// The id of the calling thread as the log lines show it (the kernel's thread id).
uint32_t currentThreadId();

// The common line start "[YYYY/MM/DD hh:mm:ss.mmm][thr N]" in local time, for the calling thread.
std::string logLinePrefix();

// True for a URL whose request body is never logged: the gateway login ("login/Login"), the
// password change ("account/ChangePassword") and the push channel's form login
// ("app/login_luma"). The query part of the URL is not looked at.
bool isSecretRequestUrl(std::string_view url);

// What a log may show of a request body: the body itself, or "<N bytes not logged>" when the URL
// is a secret one or the body names a password field in any form (plain, URL-encoded, any case).
std::string loggableBody(std::string_view url, std::string_view body);

// What a log may show of HTTP header text (one line or a block of lines): the values of
// Authorization, Proxy-Authorization, Cookie and Set-Cookie are replaced by "****".
std::string loggableHeaders(std::string_view headers);

}  // namespace kxl
