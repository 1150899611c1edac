/*
 * Builds and takes apart the texts of the push protocol, without I/O or shared state. A handshake
 * reply yields the session id that webSocketUrl puts into the address; forEachPacket then cuts a
 * received payload into packets, which are told apart by their first characters, and eventJson
 * finds the JSON in an event packet. From that JSON priceSubjectKey picks, by way of EventScanner,
 * the key under which the notice queue replaces waiting prices. Views handed out point into the
 * caller's text, which must outlive them.
 */
#include "push/LumawaveProtocol.h"

#include <strings.h>
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>

namespace kxl::lumawave {

namespace {

constexpr std::string_view kPacketSeparator = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

std::string_view trim(std::string_view text) {
    // The cast matters: std::isspace is undefined for negative char values, which bytes above 0x7F
    // can be.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

// Value of leading decimal digits (after an optional sign), as the C library reads it; values
// that are not positive give the fallback.
int32_t positiveOr(std::string_view text, int32_t fallback) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Capping after each digit keeps value * 10 + 9 within long long however many digits
        // follow. "25s" gives 25; "-5", "0", "abc" and an empty text give the fallback.
        if (value > INT32_MAX) {
            value = INT32_MAX;
        }
    }
    if (negative || value <= 0) {
        return fallback;
    }
    return static_cast<int32_t>(value);
}

}  // namespace

// Admits only characters that need no escaping in a URL path, since webSocketUrl inserts the id as
// it is; '/', '?' and ':' are refused.
bool isSessionId(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!safe) {
            return false;
        }
    }
    return true;
}

// Masks what stands before the first colon: "abc:25:60" becomes "****:25:60". Without a colon the
// whole text is masked; with a leading colon there is no id to hide.
std::string loggableHandshakeReply(std::string_view body) {
    const size_t colon = body.find(':');
    if (colon == 0) {
        return std::string(body);
    }
    return "****" +
           std::string(colon == std::string_view::npos ? std::string_view() : body.substr(colon));
}

std::string loggableWebSocketUrl(std::string_view url) {
    constexpr std::string_view kMarker = "/websocket/";
    const size_t marker = url.find(kMarker);
    if (marker == std::string_view::npos) {
        return std::string(url);
    }
    const size_t begin = marker + kMarker.size();
    // std::min turns npos into the end of the URL when the id is the last thing in it.
    const size_t end = std::min(url.find_first_of("/?#", begin), url.size());
    if (end == begin) {
        return std::string(url);
    }
    return std::string(url.substr(0, begin)) + "****" + std::string(url.substr(end));
}

// The path is appended without a separator, so realServiceUrl must end in '/'; the same holds for
// handshakeUrl and webSocketUrl.
std::string loginUrl(const std::string& realServiceUrl) {
    return realServiceUrl + "app/login_luma";
}

std::string handshakeUrl(const std::string& realServiceUrl, long long timeMilliSec) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%lld", timeMilliSec);
    return realServiceUrl + "socket.io/1/?clientType=pc&t=" + stamp;
}

std::string webSocketUrl(const std::string& realServiceUrl, const std::string& socketId) {
    std::string rest = realServiceUrl.size() > 5 ? realServiceUrl.substr(5) : std::string();
    return "wss" + rest + "socket.io/1/websocket/" + socketId + "/?clientType=pc";
}

std::string certificateHost(const std::string& realServiceUrl) {
    std::string rest = realServiceUrl.size() > 7 ? realServiceUrl.substr(7) : std::string();
    if (realServiceUrl.rfind("https://", 0) == 0) {
        rest = realServiceUrl.substr(8);
    }
    rest = rest.substr(0, rest.find('/'));
    // The port is not part of the name the certificate carries.
    return rest.substr(0, rest.find(':'));
}

std::optional<HandshakeReply> parseHandshakeReply(std::string_view body) {
    std::vector<std::string_view> parts;
    // A leading colon starts no part (an empty session id makes the reply invalid).
    size_t start = body.rfind(':', 0) == 0 ? 1 : 0;
    // "abc:25:60:websocket" splits into four parts, giving id "abc", heartbeat timeout 25 and
    // close timeout 60. Empty parts are kept, so positions do not shift.
    while (true) {
        size_t colon = body.find(':', start);
        parts.push_back(
            body.substr(start, colon == std::string_view::npos ? colon : colon - start));
        if (colon == std::string_view::npos) {
            break;
        }
        start = colon + 1;
    }
    // The fourth part must be present, but its content is not looked at.
    if (parts.size() < 4) {
        return std::nullopt;
    }
    if (!isSessionId(parts[0])) {
        return std::nullopt;
    }
    HandshakeReply reply;
    reply.socketId = std::string(parts[0]);
    // An unusable number does not reject the reply: "abc:::websocket" gives 10 for both timeouts.
    reply.heartbeatTimeout = positiveOr(parts[1], 10);
    reply.closeTimeout = positiveOr(parts[2], 10);
    return reply;
}

// "Set-Cookie: a=1; Path=/" gives "a=1": attributes after the first ';' are dropped, and trim
// removes the line break curl leaves on the line. A status line without a colon gives nothing.
std::optional<std::string> cookieOfHeaderLine(std::string_view line) {
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view name = trim(line.substr(0, colon));
    // The length is compared first because a string_view has no terminating zero to stop
    // strncasecmp.
    if (name.size() != 10 || strncasecmp(name.data(), "set-cookie", 10) != 0) {
        return std::nullopt;
    }
    std::string_view value = line.substr(colon + 1);
    size_t semicolon = value.find(';');
    if (semicolon != std::string_view::npos) {
        value = value.substr(0, semicolon);
    }
    return std::string(trim(value));
}

// Keeps all handshake cookies, in order and in front, and adds only those login cookies that begin
// with JSESSIONID. Nothing is merged, so both sources may contribute one.
std::vector<std::string> sessionCookies(const std::vector<std::string>& handshakeCookies,
                                        const std::vector<std::string>& loginCookies) {
    std::vector<std::string> cookies = handshakeCookies;
    for (const std::string& cookie : loginCookies) {
        if (cookie.compare(0, 10, "JSESSIONID") == 0) {
            cookies.push_back(cookie);
        }
    }
    return cookies;
}

std::string jsonEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (byte < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                    out += escaped;
                } else {
                    out.push_back(c);
                }
        }
    }
    return out;
}

// Message id 3 and topic "t" give 5:3+::{"name":"subscribe","args":[{"meta":{},"body":"t"}]}. The
// topic is escaped so that a quote in it cannot end the string early.
std::string subscribeFrame(uint32_t messageId, std::string_view topic) {
    return "5:" + std::to_string(messageId) +
           "+::{\"name\":\"subscribe\",\"args\":[{\"meta\":{},\"body\":\"" + jsonEscape(topic) +
           "\"}]}";
}

std::string keepAliveFrame(uint32_t messageId, std::string_view secureKey) {
    return "5:" + std::to_string(messageId) +
           "+::{\"name\":\"keepAlive\",\"args\":[{\"meta\":{},\"body\":{\"secureKey\":\"" +
           jsonEscape(secureKey) + "\"}}]}";
}

// Calls `packet` synchronously for each piece between separators. Empty pieces are skipped, so
// leading or doubled separators cause no call, and a payload without a separator is a single
// packet.
void forEachPacket(std::string_view payload, const std::function<void(std::string_view)>& packet) {
    while (true) {
        size_t separator = payload.find(kPacketSeparator);
        std::string_view piece = payload.substr(0, separator);
        if (!piece.empty()) {
            packet(piece);
        }
        if (separator == std::string_view::npos) {
            return;
        }
        payload.remove_prefix(separator + kPacketSeparator.size());
    }
}

// The colon must follow directly, so a longer number such as "15:" does not match.
bool isConnectingPacket(std::string_view packet) {
    return packet.size() >= 2 && (packet[0] == '1' || packet[0] == '5' || packet[0] == '6') &&
           packet[1] == ':';
}

bool isHeartbeatPacket(std::string_view packet) {
    return packet.size() >= 2 && packet[0] == '2' && packet[1] == ':';
}

// Skips the id and whatever else precedes the first brace: "5:3+::{...}" gives "{...}". The text
// from there on is not checked to be valid JSON.
std::optional<std::string_view> eventJson(std::string_view packet) {
    if (packet.empty() || packet[0] != '5') {
        return std::nullopt;
    }
    size_t brace = packet.find('{');
    if (brace == std::string_view::npos) {
        return std::nullopt;
    }
    return packet.substr(brace);
}

namespace {

// A forward-only reader over the JSON text of one event that picks out a few members and skips
// everything else without building values. Any surprise ends the scan (no key).
class EventScanner {
public:
    explicit EventScanner(std::string_view text) : text_(text) {}

    // args[0].meta.notificationType and args[0].body[0], when they are strings.
    bool scanEvent(std::string_view* type, std::string_view* subject) {
        return scanObject([&](std::string_view name) {
            // A failed consume() passes over white space only, so skipValue() can still read an
            // "args" that is not an array.
            if (name != "args" || !consume('[')) {
                return skipValue();
            }
            skipSpace();
            // Only the first element is examined. If it is not an object, both outputs stay as
            // they were and the array is skipped.
            if (peek() == '{' && !scanArgument(type, subject)) {
                return false;
            }
            return skipRestOfContainer(']');
        });
    }

private:
    bool scanArgument(std::string_view* type, std::string_view* subject) {
        return scanObject([&](std::string_view name) {
            skipSpace();
            // Members of an unexpected kind are skipped rather than failing the scan, so the
            // caller must handle outputs that were never set.
            if (name == "meta" && peek() == '{') {
                return scanObject([&](std::string_view metaName) {
                    skipSpace();
                    if (metaName == "notificationType" && peek() == '"') {
                        return readString(type);
                    }
                    return skipValue();
                });
            }
            if (name == "body" && consume('[')) {
                skipSpace();
                // For an empty array peek() sees ']', and the skip below closes it at once.
                if (peek() == '"' && !readString(subject)) {
                    return false;
                }
                return skipRestOfContainer(']');
            }
            return skipValue();
        });
    }

    // "{" members "}", calling `member` with each name once the ':' after it is read; the
    // member reads or skips its value.
    template <typename Member>
    bool scanObject(Member&& member) {
        if (!consume('{')) {
            return false;
        }
        skipSpace();
        if (consume('}')) {
            return true;
        }
        while (true) {
            std::string_view name;
            skipSpace();
            // The order of the tests drives the reading: name, colon, value. `member` must use up
            // exactly one value, because a comma or the closing brace has to come next.
            if (!readName(&name) || !consume(':') || !member(name)) {
                return false;
            }
            skipSpace();
            if (consume('}')) {
                return true;
            }
            if (!consume(',')) {
                return false;
            }
        }
    }

    // The zero given at the end matches no character the scanner looks for, so callers need no
    // separate end test.
    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }

    void skipSpace() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\n' || text_[at_] == '\r')) {
            ++at_;
        }
    }

    bool consume(char c) {
        skipSpace();
        if (peek() != c) {
            return false;
        }
        ++at_;
        return true;
    }

    // A string's raw content (escapes left as they are).
    bool readString(std::string_view* content) {
        if (!consume('"')) {
            return false;
        }
        const size_t begin = at_;
        while (at_ < text_.size() && text_[at_] != '"') {
            // A backslash takes the next character with it, so \" does not end the string. A
            // backslash at the very end moves at_ past the text, which the >= test below catches.
            at_ += text_[at_] == '\\' ? 2 : 1;
        }
        if (at_ >= text_.size()) {
            return false;
        }
        *content = text_.substr(begin, at_ - begin);
        ++at_;
        return true;
    }

    static bool isNameChar(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '$';
    }

    bool readName(std::string_view* name) {
        // Names without quotes are accepted as well, as in {name:1}.
        if (peek() == '"') {
            return readString(name);
        }
        const size_t begin = at_;
        while (at_ < text_.size() && isNameChar(text_[at_])) {
            ++at_;
        }
        *name = text_.substr(begin, at_ - begin);
        return !name->empty();
    }

    // One value of any kind; nesting is counted, not recursed into.
    bool skipValue() {
        skipSpace();
        const char first = peek();
        if (first == '"') {
            std::string_view ignored;
            return readString(&ignored);
        }
        if (first == '{' || first == '[') {
            ++at_;
            return skipRestOfContainer(first == '{' ? '}' : ']');
        }
        // Numbers, true, false and null end at the next delimiter and are not validated. An empty
        // value, as in {"a":,}, fails.
        const size_t begin = at_;
        while (at_ < text_.size() && text_[at_] != ',' && text_[at_] != '}' && text_[at_] != ']' &&
               text_[at_] != ':') {
            ++at_;
        }
        return at_ > begin;
    }

    // Skips to just past the bracket that closes the container whose opening bracket has been
    // read.
    bool skipRestOfContainer(char close) {
        // Counts both bracket kinds together: after an opening '[', the rest "1,[2]]" takes depth
        // from 1 to 2, 1 and 0. Only the bracket that reaches 0 is compared with `close`.
        size_t depth = 1;
        while (at_ < text_.size()) {
            const char c = text_[at_];
            // Strings are read as a unit so that brackets inside them are not counted.
            if (c == '"') {
                std::string_view ignored;
                if (!readString(&ignored)) {
                    return false;
                }
                continue;
            }
            ++at_;
            if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (--depth == 0) {
                    return c == close;
                }
            }
        }
        return false;
    }

    std::string_view text_;
    size_t at_ = 0;
};

}  // namespace

std::optional<std::string> priceSubjectKey(std::string_view eventJson) {
    std::string_view type;
    std::string_view subject;
    EventScanner scanner(eventJson);
    // A null data pointer means no subject was read, whereas an empty string in the JSON leaves a
    // non-null one and still makes a key. A missing type is empty and matches neither name.
    if (!scanner.scanEvent(&type, &subject) || subject.data() == nullptr ||
        (type != "PRICE" && type != "TRADEPRICE")) {
        return std::nullopt;
    }
    // The type is part of the key, so PRICE and TRADEPRICE events of one subject do not replace
    // each other. The key is never empty, which leaves the empty key free to mark events that are
    // not replaceable. Escapes stay raw, so differently escaped spellings of a subject count as
    // different.
    std::string key(type);
    key += '\n';
    key.append(subject);
    return key;
}

}  // namespace kxl::lumawave
