/*
 * Reads one cookie from Set-Cookie header text into a CookieInfo and returns the position where
 * reading stopped. parseSetCookie drives a CookieReader, whose cursor every step advances:
 * separators and an optional header name first, then the cookie's name and value, then attributes
 * looked up in a table that gives the setter for each. Setters run as the parts are read, so what
 * was stored before a failure stays in the cookie.
 */
#include <cstring>
#include <string_view>

#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/InetUtil.h"
#include "tradeagent-api/VodavoZeverConstants.h"

namespace kxl {
namespace {

// The range from tab to carriage return also covers newline, vertical tab and form feed. The test
// does not depend on the locale.
bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// Walks the header text; every read is bounded by its length.
class CookieReader {
public:
    CookieReader(const char* text, size_t length) : text_(text, length) {}

    // Next unread byte, moved by the parser directly. It must not go beyond the text's size:
    // StartsWithNoCase subtracts it from that unsigned size, which would wrap round.
    size_t pos = 0;

    bool AtEnd() const { return pos >= text_.size(); }
    // Call only when AtEnd is false; the index is not checked here.
    char Peek() const { return text_[pos]; }

    void SkipSpaces() {
        while (!AtEnd() && IsSpace(Peek())) {
            ++pos;
        }
    }

    // True when the remaining text begins with word, ignoring case.
    bool StartsWithNoCase(std::string_view word) const {
        if (text_.size() - pos < word.size()) {
            return false;
        }
        for (size_t i = 0; i < word.size(); ++i) {
            if (Lower(text_[pos + i]) != Lower(word[i])) {
                return false;
            }
        }
        return true;
    }

    std::string Name() {
        const size_t start = pos;
        while (!AtEnd() && IsNameChar(Peek())) {
            ++pos;
        }
        return std::string(text_.substr(start, pos - start));
    }

    // A quoted value up to and including its closing quote (or the end), else everything up
    // to the next ';' or the end.
    std::string Value() {
        // Quotes stay in the result, and a semicolon between them does not end the value: from
        // "a;b"; Path=/ it returns "a;b" with both quotes and leaves pos on the semicolon after
        // them.
        const size_t start = pos;
        if (!AtEnd() && Peek() == '"') {
            const size_t close = text_.find('"', pos + 1);
            pos = close == std::string_view::npos ? text_.size() : close + 1;
        } else {
            const size_t semicolon = text_.find(';', pos);
            pos = semicolon == std::string_view::npos ? text_.size() : semicolon;
        }
        return std::string(text_.substr(start, pos - start));
    }

private:
    // A view, not a copy: the caller's text must outlive the reader. Name and Value return strings
    // of their own.
    std::string_view text_;
};

int32_t Position(size_t pos) {
    return static_cast<int32_t>(pos);
}

void FailInvalidCookie(ErrorInfo* error, std::string message) {
    if (error != nullptr) {
        error->setDomain(VodavoZeverConstants::ErrorDomain_VodavoZever);
        error->setErrorCode(ErrorInfo::ERR_UNKNOWN);
        error->setErrorMessage(std::move(message));
    }
}

struct Attribute {
    std::string_view name;
    // Setter that receives the attribute's text; null marks an attribute that takes no value.
    void (CookieInfo::*store)(const std::string&);
};

// In the order they are tried; "Secure" has no value and is handled on its own.
const Attribute kAttributes[] = {
    {"Comment", &CookieInfo::setComment}, {"Domain", &CookieInfo::setDomain},
    {"Max-Age", &CookieInfo::setMaxAge},  {"expires", &CookieInfo::setExpires},
    {"Path", &CookieInfo::setPath},       {"Secure", nullptr},
    {"Version", &CookieInfo::setVersion},
};

}  // namespace

// For "Set-Cookie: a=1; Path=/" the name is "a", the value "1" and the path "/", and the result is
// 23, the length of the text.
int32_t InetUtil::parseSetCookie(const char* text, size_t length, CookieInfo* cookie,
                                 ErrorInfo* error) {
    if (text == nullptr || cookie == nullptr) {
        return 0;
    }
    CookieReader in(text, length);
    while (!in.AtEnd() && (IsSpace(in.Peek()) || in.Peek() == ';' || in.Peek() == ',')) {
        ++in.pos;
    }
    if (in.StartsWithNoCase("Set-Cookie:")) {
        in.pos += 11;
        in.SkipSpaces();
    }
    const std::string name = in.Name();
    if (name.empty()) {
        FailInvalidCookie(error, "invalid Set-Cookie: no cookie name");
        return Position(in.pos);
    }
    cookie->setName(name);
    in.SkipSpaces();
    if (in.AtEnd()) {
        return Position(in.pos);
    }
    if (in.Peek() == '=') {
        ++in.pos;
        in.SkipSpaces();
        // A comma ends this cookie. The value setter is not called, and the returned position is
        // already past the comma.
        if (!in.AtEnd() && in.Peek() == ',') {
            return Position(in.pos + 1);
        }
        cookie->setValue(in.Value());
        if (in.AtEnd()) {
            return Position(in.pos);
        }
    } else if (in.Peek() == ',') {
        return Position(in.pos + 1);
    }

    // Each pass that continues has moved past at least an attribute's name, so the loop ends. At
    // the end of the text no name matches, which gives the normal return.
    for (;;) {
        while (!in.AtEnd() && (IsSpace(in.Peek()) || in.Peek() == ';')) {
            ++in.pos;
        }
        const Attribute* attribute = nullptr;
        for (const auto& candidate : kAttributes) {
            if (in.StartsWithNoCase(candidate.name)) {
                attribute = &candidate;
                break;
            }
        }
        if (attribute == nullptr) {
            return Position(in.pos);  // the end, or an attribute this reader does not know
        }
        in.pos += attribute->name.size();
        if (attribute->store == nullptr) {
            cookie->setSecure(true);
            continue;
        }
        in.SkipSpaces();
        // An attribute name that ends the text is stored with an empty value; the next pass then
        // finds nothing and returns.
        if (in.AtEnd()) {
            (cookie->*attribute->store)(std::string());
            continue;
        }
        // The returned position is that of the comma itself; a call that starts there skips it
        // with the leading separators.
        if (in.Peek() == ',') {
            return Position(in.pos);
        }
        if (in.Peek() != '=') {
            FailInvalidCookie(error, "invalid Set-Cookie: '=' expected after '" +
                                         std::string(attribute->name) + "'...");
            return Position(in.pos);
        }
        ++in.pos;
        (cookie->*attribute->store)(in.Value());
    }
}

}  // namespace kxl
