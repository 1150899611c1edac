// URL form encoding, Base64 and hexadecimal dumps.

#include <array>
#include <cstdint>
#include <cstring>

#include "platform/core/HexDigit.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/StringUtil.h"
#include "tradeagent-api/VodavoZeverConstants.h"

namespace kxl {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kBase64Url[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~';
}

constexpr uint64_t kOnes = 0x0101010101010101ull;

// Nonzero when a byte of `word` is zero: the high bit of the lowest zero byte is set (bytes
// above it may show one too), and none below it.
uint64_t ZeroBytes(uint64_t word) {
    return (word - kOnes) & ~word & (kOnes * 0x80);
}

// The value of each byte as a hexadecimal digit, -1 for a byte that is none: one look-up per
// digit of an escape (a reply's TABs all arrive escaped, one every few bytes).
constexpr std::array<int8_t, 256> kHexValues = [] {
    std::array<int8_t, 256> values{};
    for (int c = 0; c < 256; ++c) {
        values[c] = static_cast<int8_t>(platform::HexDigitValue(static_cast<char>(c)));
    }
    return values;
}();

int HexValue(char c) {
    return kHexValues[static_cast<unsigned char>(c)];
}

std::string Base64(const char* bytes, size_t length, const char* alphabet) {
    std::string out;
    if (bytes == nullptr) {
        return out;
    }
    out.reserve((length + 2) / 3 * 4 + 2);
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        out.push_back(alphabet[in[i] >> 2]);
        out.push_back(alphabet[((in[i] & 3) << 4) | (in[i + 1] >> 4)]);
        out.push_back(alphabet[((in[i + 1] & 15) << 2) | (in[i + 2] >> 6)]);
        out.push_back(alphabet[in[i + 2] & 63]);
    }
    if (length - i == 1) {
        out.push_back(alphabet[in[i] >> 2]);
        out.push_back(alphabet[(in[i] & 3) << 4]);
        out.append("==");
    } else if (length - i == 2) {
        out.push_back(alphabet[in[i] >> 2]);
        out.push_back(alphabet[((in[i] & 3) << 4) | (in[i + 1] >> 4)]);
        out.push_back(alphabet[(in[i + 1] & 15) << 2]);
        out.push_back('=');
    }
    return out;
}

}  // namespace

std::string StringUtil::urlEncode(const char* bytes, size_t length) {
    std::string out;
    if (bytes == nullptr) {
        return out;
    }
    out.reserve(length * 3);
    for (size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (IsUnreserved(c)) {
            out.push_back(static_cast<char>(c));
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(kHexDigits[c >> 4]);
            out.push_back(kHexDigits[c & 15]);
        }
    }
    return out;
}

std::string StringUtil::urlDecode(const char* bytes, size_t length, ErrorInfo* error) {
    std::string out;
    if (bytes == nullptr) {
        return out;
    }
    // Decoded text is never longer than its input: write straight into the buffer (replies
    // of several megabytes pass through here).
    out.resize(length);
    char* written = out.data();
    for (size_t i = 0; i < length;) {
        // Eight bytes at a time up to the next '%' or '+': the bytes before it are copied as they
        // stand (the buffer has room for the whole word: nothing written is ever ahead of what
        // was read).
        if (i + 8 <= length) {
            uint64_t word;
            std::memcpy(&word, bytes + i, 8);
            const uint64_t special =
                ZeroBytes(word ^ (kOnes * '%')) | ZeroBytes(word ^ (kOnes * '+'));
            std::memcpy(written, &word, 8);
            if (special == 0) {
                written += 8;
                i += 8;
                continue;
            }
            const auto plain = static_cast<size_t>(__builtin_ctzll(special) / 8);
            written += plain;
            i += plain;
        }
        const char c = bytes[i];
        if (c == '%') {
            const char* problem = nullptr;
            int high = -1;
            int low = -1;
            if (i + 2 >= length) {
                problem = "invalid text for URL encoding(too few bytes), near position ";
            } else {
                high = HexValue(bytes[i + 1]);
                low = HexValue(bytes[i + 2]);
                if ((high | low) < 0) {
                    problem = "invalid text for URL encoding, near position ";
                }
            }
            if (problem != nullptr) {
                if (error != nullptr) {
                    error->setDomain(VodavoZeverConstants::ErrorDomain_VodavoZever);
                    error->setErrorCode(VodavoZeverConstants::ERR_InvalidDataOfEncoding);
                    error->setErrorMessage(problem + format("%u", static_cast<unsigned>(i)));
                }
                out.resize(static_cast<size_t>(written - out.data()));
                return out;
            }
            *written++ = static_cast<char>(high * 16 + low);
            i += 3;
        } else {
            *written++ = c == '+' ? ' ' : c;
            ++i;
        }
    }
    out.resize(static_cast<size_t>(written - out.data()));
    return out;
}

std::string StringUtil::base64Encode(const char* bytes, size_t length, bool lineBreaks) {
    std::string out = Base64(bytes, length, kBase64);
    if (!lineBreaks || out.size() <= 76) {
        return out;
    }
    // Breaks go at 76, 152, 228, ... of the text as it grows, so the first line holds 76
    // characters and every later one 74; in the unbroken text they stand at 76 + 74k.
    std::string broken;
    broken.reserve(out.size() + out.size() / 74 * 2 + 2);
    size_t from = 0;
    for (size_t at = 76; at < out.size(); at += 74) {
        broken.append(out, from, at - from);
        broken.append("\r\n");
        from = at;
    }
    broken.append(out, from, std::string::npos);
    return broken;
}

std::string StringUtil::base64UrlEncode(const char* bytes, size_t length) {
    return Base64(bytes, length, kBase64Url);
}

std::string StringUtil::toHexString(const char* bytes, size_t length) {
    std::string out;
    if (bytes == nullptr) {
        return out;
    }
    out.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        out.push_back(kHexDigits[c >> 4]);
        out.push_back(kHexDigits[c & 15]);
    }
    return out;
}

}  // namespace kxl
