#include "platform/core/Text.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>
#include <stdexcept>

namespace platform {
namespace {

// One iconv conversion descriptor per thread and direction: a descriptor carries state and must
// not be shared between threads.
class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : cd_(::iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " +
                                     to);
        }
    }
    ~IconvHandle() { ::iconv_close(cd_); }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;

    enum class Stop { Done, Invalid };

    // Converts as much of in as possible, appending to out. On an invalid or incomplete sequence
    // returns Stop::Invalid with in advanced to it.
    Stop Convert(std::string_view& in, std::string& out) {
        ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::array<char, 1024> buffer{};
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        Stop stop = Stop::Done;
        while (srcLeft > 0) {
            char* dst = buffer.data();
            size_t dstLeft = buffer.size();
            const size_t rc = ::iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer.data(), buffer.size() - dstLeft);
            if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
                stop = Stop::Invalid;  // EILSEQ or EINVAL (truncated at the end)
                break;
            }
        }
        in = std::string_view(src, srcLeft);
        return stop;
    }

private:
    iconv_t cd_;
};

IconvHandle& ToCp932() {
    thread_local IconvHandle handle("CP932", "UTF-8");
    return handle;
}

// Whether every byte is below 0x80: CP932 reads those bytes as ASCII, so the text is its own
// UTF-8 and needs no conversion (most of what the peers send is digits and Latin letters).
bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

IconvHandle& FromCp932() {
    thread_local IconvHandle handle("UTF-8", "CP932");
    return handle;
}

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Decodes the character at pos as DecodeUtf8Char does, except that an invalid one spans its
// whole ill-formed sequence (see WellFormedUtf8Length): the unit the CP932 conversions replace.
Utf8Char DecodeUtf8Sequence(std::string_view text, size_t pos) {
    Utf8Char ch = DecodeUtf8Char(text, pos);
    if (!ch.valid && ch.length != 0) {
        WellFormedUtf8Length(reinterpret_cast<const unsigned char*>(text.data()) + pos,
                             text.size() - pos, &ch.length);
    }
    return ch;
}

// CP932 bytes of one valid UTF-8 character (given as its bytes); empty when CP932 lacks it.
std::string Cp932OfChar(std::string_view utf8Char) {
    std::string out;
    if (ToCp932().Convert(utf8Char, out) != IconvHandle::Stop::Done) {
        out.clear();
    }
    return out;
}

// Number of CP932 bytes one UTF-8 character (or ill-formed sequence) takes in the lossy
// conversion.
size_t Cp932LengthOfChar(std::string_view text, size_t pos, const Utf8Char& ch) {
    if (!ch.valid) {
        return ReplacementChar::kCp932.size();
    }
    if (ch.codePoint < 0x80) {
        return 1;
    }
    if (ch.codePoint >= 0xFF61 && ch.codePoint <= 0xFF9F) {
        return 1;  // half-width katakana
    }
    const std::string bytes = Cp932OfChar(text.substr(pos, ch.length));
    return bytes.empty() ? ReplacementChar::kCp932.size() : bytes.size();
}

template <typename Sink>
bool DecodeUtf16(std::u16string_view utf16, Sink&& sink) {
    bool clean = true;
    for (size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            sink(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                 (static_cast<char32_t>(utf16[i + 1]) - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            sink(kUnicodeReplacementChar);
            clean = false;
        } else {
            sink(static_cast<char32_t>(unit));
        }
    }
    return clean;
}

void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(cp));
    }
}

bool Utf8ToUtf16Impl(std::string_view utf8, std::u16string& out) {
    bool clean = true;
    out.reserve(out.size() + utf8.size());
    // The leading ASCII bytes (all of a price, an amount or a code) are their own UTF-16 units,
    // widened in one pass; decoding goes on from the first byte that is not.
    std::size_t ascii = 0;
    while (ascii < utf8.size() && static_cast<unsigned char>(utf8[ascii]) < 0x80) {
        ++ascii;
    }
    const std::size_t start = out.size();
    out.resize(start + ascii);
    std::copy(utf8.begin(), utf8.begin() + static_cast<std::ptrdiff_t>(ascii),
              out.begin() + static_cast<std::ptrdiff_t>(start));
    for (size_t pos = ascii; pos < utf8.size();) {
        const Utf8Char ch = DecodeUtf8Char(utf8, pos);
        if (ch.valid) {
            AppendUtf16(out, ch.codePoint);
        } else {
            out.push_back(static_cast<char16_t>(kUnicodeReplacementChar));
            clean = false;
        }
        pos += ch.length;
    }
    return clean;
}

}  // namespace

Utf8Char DecodeUtf8Char(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) {
        return {};
    }
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
        return {lead, 1, true};
    }
    const Utf8Char invalid{lead, 1, false};
    size_t length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return invalid;  // continuation byte, over-long lead C0/C1, or F5..FF
    }
    if (text.size() - pos < length) {
        return invalid;
    }
    for (size_t i = 1; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[pos + i]);
        if (!IsContinuation(c)) {
            return invalid;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return invalid;
    }
    return {cp, length, true};
}

std::string ReplaceIllFormedUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        const Utf8Char ch = DecodeUtf8Sequence(text, pos);
        if (ch.valid) {
            out.append(text.substr(pos, ch.length));
        } else {
            out.append(ReplacementChar::kUtf8);
        }
        pos += ch.length;
    }
    return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        cp = kUnicodeReplacementChar;
    }
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool IsValidUtf8(std::string_view text) {
    for (size_t pos = 0; pos < text.size();) {
        const Utf8Char ch = DecodeUtf8Char(text, pos);
        if (!ch.valid) {
            return false;
        }
        pos += ch.length;
    }
    return true;
}

std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
    if (!IsValidUtf8(utf8)) {
        return std::nullopt;
    }
    std::string out;
    out.reserve(utf8.size());
    if (ToCp932().Convert(utf8, out) != IconvHandle::Stop::Done) {
        return std::nullopt;
    }
    return out;
}

std::string Utf8ToCp932Lossy(std::string_view utf8) {
    // ASCII is the same bytes in CP932: most texts (codes, numbers, dates) need no conversion,
    // which costs far more than the copy for a list of a thousand rows of such fields.
    if (IsAscii(utf8)) {
        return std::string(utf8);
    }
    // ReplacementChar has a CP932 form, so iconv converts the replacements too.
    const std::string clean = ReplaceIllFormedUtf8(utf8);
    std::string out;
    out.reserve(clean.size());
    std::string_view rest = clean;
    while (ToCp932().Convert(rest, out) != IconvHandle::Stop::Done) {
        // rest starts at a valid character CP932 lacks (the text was cleaned above).
        out.append(ReplacementChar::kCp932);
        const size_t skip = Utf8CharLength(rest, 0);
        rest.remove_prefix(skip == 0 ? rest.size() : skip);
    }
    return out;
}

std::optional<std::string> Cp932ToUtf8(std::string_view cp932) {
    if (IsAscii(cp932)) {
        return std::string(cp932);
    }
    std::string out;
    out.reserve(cp932.size() * 3 / 2);
    if (FromCp932().Convert(cp932, out) != IconvHandle::Stop::Done) {
        return std::nullopt;
    }
    return out;
}

std::string Cp932ToUtf8Lossy(std::string_view cp932) {
    if (IsAscii(cp932)) {
        return std::string(cp932);
    }
    std::string out;
    out.reserve(cp932.size() * 3 / 2);
    while (FromCp932().Convert(cp932, out) != IconvHandle::Stop::Done) {
        AppendUtf8(out, kUnicodeReplacementChar);
        cp932.remove_prefix(1);
    }
    return out;
}

std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    if (!Utf8ToUtf16Impl(utf8, out)) {
        return std::nullopt;
    }
    return out;
}

std::u16string Utf8ToUtf16Lossy(std::string_view utf8) {
    std::u16string out;
    Utf8ToUtf16Impl(utf8, out);
    return out;
}

std::optional<std::string> Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size() * 3);
    if (!DecodeUtf16(utf16, [&out](char32_t cp) { AppendUtf8(out, cp); })) {
        return std::nullopt;
    }
    return out;
}

std::string Utf16ToUtf8Lossy(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size() * 3);
    DecodeUtf16(utf16, [&out](char32_t cp) { AppendUtf8(out, cp); });
    return out;
}

std::optional<std::u16string> Cp932ToUtf16(std::string_view cp932) {
    const auto utf8 = Cp932ToUtf8(cp932);
    if (!utf8) {
        return std::nullopt;
    }
    return Utf8ToUtf16(*utf8);
}

std::optional<std::string> Utf16ToCp932(std::u16string_view utf16) {
    const auto utf8 = Utf16ToUtf8(utf16);
    if (!utf8) {
        return std::nullopt;
    }
    return Utf8ToCp932(*utf8);
}

std::size_t Cp932ByteLength(std::string_view utf8) {
    size_t total = 0;
    for (size_t pos = 0; pos < utf8.size();) {
        const Utf8Char ch = DecodeUtf8Sequence(utf8, pos);
        total += Cp932LengthOfChar(utf8, pos, ch);
        pos += ch.length;
    }
    return total;
}

namespace {

// True when no character of the text takes more CP932 bytes than UTF-8 bytes: a character
// outside ASCII has two UTF-8 bytes or more and at most two CP932 bytes, and so has an ill-formed
// sequence of two bytes or more against its two-byte replacement; only a lone ill-formed byte
// grows.
bool Cp932NoLongerThanUtf8(std::string_view utf8) {
    for (size_t pos = 0; pos < utf8.size();) {
        const Utf8Char ch = DecodeUtf8Sequence(utf8, pos);
        if (!ch.valid && ch.length < ReplacementChar::kCp932.size()) {
            return false;
        }
        pos += ch.length;
    }
    return true;
}

}  // namespace

std::string_view TruncateToCp932Bytes(std::string_view utf8, std::size_t maxBytes) {
    // Text that fits in UTF-8 fits in CP932 as well: kept whole without converting a character.
    if (utf8.size() <= maxBytes && Cp932NoLongerThanUtf8(utf8)) {
        return utf8;
    }
    size_t total = 0;
    size_t pos = 0;
    while (pos < utf8.size()) {
        const Utf8Char ch = DecodeUtf8Sequence(utf8, pos);
        const size_t length = Cp932LengthOfChar(utf8, pos, ch);
        if (length > maxBytes - total) {
            break;
        }
        total += length;
        pos += ch.length;
    }
    return utf8.substr(0, pos);
}

std::size_t FindTextAtCharBoundary(std::string_view text, std::string_view what,
                                   std::size_t start) {
    if (start > text.size()) {
        return std::string_view::npos;
    }
    if (what.empty()) {
        return start;
    }
    for (size_t pos = start; pos < text.size() && text.size() - pos >= what.size();
         pos = NextUtf8CharPos(text, pos)) {
        if (text.compare(pos, what.size(), what) == 0) {
            return pos;
        }
    }
    return std::string_view::npos;
}

int64_t LeadingInt64(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulated as a negative number, whose range holds the 64-bit minimum.
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        if (value < (kMin + digit) / 10) {
            return negative ? kMin : std::numeric_limits<int64_t>::max();
        }
        value = value * 10 - digit;
    }
    if (negative) {
        return value;
    }
    return value == kMin ? std::numeric_limits<int64_t>::max() : -value;
}

}  // namespace platform
