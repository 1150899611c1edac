/*
 * Builds the start of a log line and turns outside text into a form fit for the log. loggableBody
 * decides by URL and content whether a body appears at all and passes the rest to loggableText,
 * which shortens and then escapes; loggableHeaders works line by line and masks by header name.
 * The functions share no state.
 */
#include "common/LogLine.h"

#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <ctime>

namespace kxl {
namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    // tolower is defined only for unsigned char values and EOF, hence the unsigned parameter; a
    // plain char may be negative for bytes from 0x80 up.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

bool EndsWith(std::string_view text, std::string_view tail) {
    // The size test comes first because the subtraction would wrap for a tail longer than the
    // text.
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

uint32_t currentThreadId() {
    return static_cast<uint32_t>(::syscall(SYS_gettid));
}

std::string logLinePrefix() {
    timeval now{};
    ::gettimeofday(&now, nullptr);
    std::tm local{};
    const time_t seconds = now.tv_sec;
    ::localtime_r(&seconds, &local);
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "[%02d/%02d/%02d %02d:%02d:%02d.%03d][thr %u]",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, static_cast<int>(now.tv_usec / 1000),
                  currentThreadId());
    return text.data();
}

bool isSecretRequestUrl(std::string_view url) {
    // "a/login/Login/?x=1" is cut to "a/login/Login/" here and to "a/login/Login" by the loop
    // below, so neither a query nor closing slashes hide the tail.
    const auto query = url.find_first_of("?#");
    if (query != std::string_view::npos) {
        url = url.substr(0, query);
    }
    while (!url.empty() && url.back() == '/') {
        url.remove_suffix(1);
    }
    for (std::string_view tail : {"login/Login", "account/ChangePassword", "app/login_luma"}) {
        if (EndsWith(url, tail)) {
            return true;
        }
    }
    return false;
}

namespace {

bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

}  // namespace

std::string escapeControlCharacters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (!isControl(byte)) {
            out.push_back(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            static const char kHex[] = "0123456789abcdef";
            out += "\\x";
            // High half first: byte 0x1b gives "\x1b".
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0xf]);
        }
    }
    return out;
}

bool isLoggableText(std::string_view text, std::size_t limit) {
    return text.size() <= limit && std::none_of(text.begin(), text.end(), [](char c) {
               return isControl(static_cast<unsigned char>(c));
           });
}

std::string loggableText(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) {
        return escapeControlCharacters(text);
    }
    // Back up to the start of a UTF-8 sequence: continuation bytes are 10xxxxxx.
    std::size_t cut = limit;
    // text[cut] is the first byte left out, and it exists since the text is longer than limit.
    // With limit 4 and a two-byte character at positions 3 and 4, cut steps back to 3 and the
    // whole character is dropped.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    // Cut before escaping, so the limit counts bytes of the source and the result may be longer.
    return escapeControlCharacters(text.substr(0, cut)) + "...(" + std::to_string(text.size()) +
           " bytes in all)";
}

std::string loggableBody(std::string_view url, std::string_view body) {
    const std::string lower = Lower(body);
    const bool secret = isSecretRequestUrl(url) || lower.find("password") != std::string::npos ||
                        lower.find("passwd") != std::string::npos;
    if (!secret) {
        return loggableText(body);
    }
    return "<" + std::to_string(body.size()) + " bytes not logged>";
}

std::string loggableHeaders(std::string_view headers) {
    std::string out;
    out.reserve(headers.size());
    while (!headers.empty()) {
        // A last line without a break is taken whole, so each round removes at least one byte and
        // the loop ends.
        auto end = headers.find('\n');
        std::string_view line =
            end == std::string_view::npos ? headers : headers.substr(0, end + 1);
        headers.remove_prefix(line.size());
        // The line's own break is kept; any other control character in it is escaped.
        const std::size_t contentEnd = line.find_last_not_of("\r\n") + 1;
        // For a line of nothing but breaks find_last_not_of gives npos, and npos + 1 is 0, so the
        // whole line is its ending.
        const std::string_view ending = line.substr(contentEnd);
        const auto colon = line.find(':');
        if (colon != std::string_view::npos && colon < contentEnd) {
            const std::string name = Lower(line.substr(0, colon));
            if (name == "authorization" || name == "proxy-authorization" || name == "cookie" ||
                name == "set-cookie") {
                // The name stays readable, and the fixed mask does not show the value's length.
                out.append(escapeControlCharacters(line.substr(0, colon + 1)));
                out.append(" ****");
                out.append(ending);
                continue;
            }
        }
        out.append(escapeControlCharacters(line.substr(0, contentEnd)));
        out.append(ending);
    }
    return out;
}

}  // namespace kxl
