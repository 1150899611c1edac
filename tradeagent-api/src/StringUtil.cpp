/*
 * Offers stateless helpers for splitting, searching, trimming, formatting and parsing text.
 * Searches go through platform::FindTextAtCharBoundary, and the number forms of toString go
 * through format and vformat. Parsing reports no errors: text without a number gives 0.
 */
#include "tradeagent-api/StringUtil.h"

#include <strings.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/core/Text.h"

namespace kxl {
namespace {

// Matches the space and the five control characters from tab to carriage return. Bytes from 0x80
// up never match, so trim leaves them alone.
bool IsTrimmed(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

int32_t ClampToInt32(long long value) {
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    if (value < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}

}  // namespace

StringUtil::XParsingError::XParsingError(const char* message) {
    setErrorMessage(message);
}

void StringUtil::XParsingError::setErrorMessage(const char* message) {
    // Null removes the message; assigning a null pointer as text would be undefined.
    if (message == nullptr) {
        message_.reset();
    } else {
        message_ = message;
    }
}

std::vector<std::string> StringUtil::split(const std::string& text, const std::string& delimiter) {
    // Empty text gives one empty piece. An empty delimiter returns the text whole, as it could not
    // move start forward in the loop.
    if (delimiter.empty() || text.empty()) {
        return {text};
    }
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        const size_t found = platform::FindTextAtCharBoundary(text, delimiter, start);
        if (found == std::string_view::npos) {
            break;
        }
        // A delimiter at the very start adds no empty piece, but later ones do: ",a,,b," splits
        // into "a", "", "b" and "".
        if (found != 0) {
            pieces.push_back(text.substr(start, found - start));
        }
        start = found + delimiter.size();
        if (start >= text.size()) {
            break;
        }
    }
    pieces.push_back(start >= text.size() ? std::string() : text.substr(start));
    return pieces;
}

std::string StringUtil::format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    return text;
}

// Formats twice, first to measure and then to write. The first pass uses a copy because vsnprintf
// uses up its va_list. Null formats, failures and empty results all give an empty string.
std::string StringUtil::vformat(const char* format, va_list args) {
    if (format == nullptr) {
        return {};
    }
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0) {
        return {};
    }
    std::string text(static_cast<size_t>(length), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

std::string& StringUtil::trim(std::string& text) {
    size_t end = text.size();
    while (end > 0 && IsTrimmed(text[end - 1])) {
        --end;
    }
    size_t begin = 0;
    while (begin < end && IsTrimmed(text[begin])) {
        ++begin;
    }
    // The tail goes first, so that begin is still a valid position. Text of blanks only has end 0
    // and becomes empty.
    text.erase(end);
    text.erase(0, begin);
    return text;
}

bool StringUtil::startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0 && text.size() >= prefix.size();
}

bool StringUtil::startsWith(const std::string& text, const char* prefix) {
    if (prefix == nullptr) {
        return true;
    }
    const size_t length = std::strlen(prefix);
    return text.size() >= length && text.compare(0, length, prefix) == 0;
}

bool StringUtil::startsWith(const std::string& text, const char* prefix, size_t n) {
    if (prefix == nullptr) {
        return n == 0;
    }
    // Stops at a NUL, so a prefix shorter than n matches only if the text ends there too: with
    // "ab" and n 5, "ab" matches but "abc" does not.
    return std::strncmp(text.c_str(), prefix, n) == 0;
}

bool StringUtil::endsWith(const std::string& text, const char* suffix) {
    if (suffix == nullptr) {
        return true;
    }
    const size_t length = std::strlen(suffix);
    return length <= text.size() && text.compare(text.size() - length, length, suffix) == 0;
}

bool StringUtil::endsWith(const std::string& text, const char* suffix, size_t n) {
    if (n > text.size()) {
        return false;
    }
    if (suffix == nullptr) {
        return n == 0;
    }
    // Compare at most n bytes of suffix, stopping at its end like the byte compare would.
    const size_t available = ::strnlen(suffix, n);
    // The length test must come first, since compare reads n bytes of suffix. A suffix shorter
    // than n never matches.
    return available == n && text.compare(text.size() - n, n, suffix, n) == 0;
}

uint32_t StringUtil::find(const std::string& text, const std::string& what) {
    return find(text, 0, what);
}

uint32_t StringUtil::find(const std::string& text, uint32_t start, const std::string& what) {
    const size_t found = platform::FindTextAtCharBoundary(text, what, start);
    // Positions are 32 bits wide here, with NPOS standing for no match.
    return found == std::string_view::npos ? NPOS : static_cast<uint32_t>(found);
}

std::string StringUtil::subString(const std::string& text, uint32_t start, uint32_t count) {
    // substr would throw for a start beyond the end; this returns an empty string. A count that is
    // too large is cut: "hello" from 3 for 10 gives "lo".
    if (start >= text.size()) {
        return {};
    }
    const size_t rest = text.size() - start;
    return text.substr(start, count == NPOS ? rest : std::min<size_t>(count, rest));
}

std::string StringUtil::stringByRepeating(char c, uint32_t count) {
    return std::string(count, c);
}

std::string StringUtil::toString(int value) {
    return format("%d", value);
}
std::string StringUtil::toString(long value) {
    return format("%ld", value);
}
std::string StringUtil::toString(long long value) {
    return format("%lld", value);
}
std::string StringUtil::toString(unsigned int value) {
    return format("%u", value);
}
std::string StringUtil::toString(unsigned long value) {
    return format("%lu", value);
}
std::string StringUtil::toString(unsigned long long value) {
    return format("%llu", value);
}
const std::string& StringUtil::toString(bool value) {
    // Made once and shared; safe to use from other static initialisers.
    static const std::string kTrue = "true";
    static const std::string kFalse = "false";
    return value ? kTrue : kFalse;
}

int32_t StringUtil::parseInt(const std::string& text) {
    return ClampToInt32(std::strtoll(text.c_str(), nullptr, 10));
}

// Same 32-bit range as parseInt, whatever the width of long.
int32_t StringUtil::parseLong(const std::string& text) {
    return parseInt(text);
}

int64_t StringUtil::parseLongLong(const std::string& text, int base) {
    // Cleared so that a caller can check errno for ERANGE afterwards; strtoll does not reset it on
    // success. An out-of-range number gives the nearest 64-bit limit.
    errno = 0;
    return std::strtoll(text.c_str(), nullptr, base);
}

double StringUtil::parseDouble(const std::string& text) {
    return std::strtod(text.c_str(), nullptr);
}

// True only for "1" and, in upper or lower case, the four words below. The whole text must match,
// so " true" and "2" are false.
bool StringUtil::parseBooleanValue(const char* text) {
    if (text == nullptr) {
        return false;
    }
    if (std::strcmp(text, "1") == 0) {
        return true;
    }
    for (const char* word : {"true", "t", "yes", "y"}) {
        if (::strcasecmp(text, word) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace kxl
