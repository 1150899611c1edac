#pragma once
// The scanning core of the streaming JSON reader, as a template over its event sink so that
// the message parser gets direct calls while JsonUtil's public functions forward to a table of
// callbacks. One instance reads one text; it is recursive descent with a bounded depth.
//
// A Sink provides: startObject(), endObject(), startArray(), endArray(),
// fieldName(const char*, size_t), stringValue(uint32_t, const char*, size_t),
// booleanValue(int), nullValue(),
// numberValue(uint32_t, const char*, size_t, const char*, const char*). A sink that declares
// `static constexpr bool kStringsInPlace = true` may be handed names and strings that stand in
// the input itself, not zero-terminated; others get them zero-terminated in the scratch buffer.
// A sink may also offer expectedName() (an ExpectedName* of the name it expects next, holding
// no quote, backslash, zero or byte above 0x7F, or null) and expectedNameMet(), which the reader
// calls instead of fieldName when the next name is that one. A sink that hashes only the values it
// looks up offers unhashedString(const char*, size_t, bool) and unhashedNumber(const char*, size_t,
// const char*, const char*) in place of stringValue and numberValue: the reader then hashes
// nothing (hashSigned and hashUnsigned give the hashes the others receive). unhashedString's
// third argument says the reader found every byte of the string below 0x80 (so it is well-formed
// UTF-8 as it stands); false says nothing.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "JsonErrors.h"
#include "Utf8Sequence.h"
#include "tradeagent-api/JsonUtil.h"

// The reader's per-value helpers are inlined into its loops where the build optimizes. An
// unoptimized build (the sanitizer build) keeps them calls: inlined there, each one's temporaries
// would take room of their own in every frame of the recursive descent, and a text nested to the
// depth limit would no longer fit the stack.
#if defined(__OPTIMIZE__)
#define KX_JSON_READER_INLINE [[gnu::always_inline]]
#else
#define KX_JSON_READER_INLINE
#endif

namespace kxl::json_detail {

constexpr uint32_t kHashInitial = 0x539C1505u;

// A member name a sink expects next (see expectedName): the name, and for a name short enough
// that its quoted form and the colon after it, `"name":`, fit in a word, those bytes as they
// stand in memory (`word`, found in the input when its first `wordBytes` bytes, `mask`, agree);
// `wordBytes` is 0 for a longer name.
struct ExpectedName {
    std::string_view name;
    uint64_t word = 0;
    uint64_t mask = 0;
    uint32_t wordBytes = 0;

    explicit ExpectedName(std::string_view n = {}) : name(n) {
        if (n.size() + 3 > sizeof word) {
            return;
        }
        unsigned char bytes[sizeof word] = {};
        unsigned char ones[sizeof word] = {};
        bytes[0] = '"';
        if (!n.empty()) {
            std::memcpy(bytes + 1, n.data(), n.size());
        }
        bytes[n.size() + 1] = '"';
        bytes[n.size() + 2] = ':';
        wordBytes = static_cast<uint32_t>(n.size() + 3);
        std::memset(ones, 0xff, wordBytes);
        std::memcpy(&word, bytes, sizeof word);
        std::memcpy(&mask, ones, sizeof mask);
    }
};

// A decode buffer that a caller may keep between parses: it only grows, and is never cleared,
// so pages already touched stay touched.
class ScratchBuffer {
public:
    char* reserve(size_t bytes) {
        if (bytes > capacity_) {
            data_.reset(new char[bytes]);
            capacity_ = bytes;
        }
        return data_.get();
    }

private:
    std::unique_ptr<char[]> data_;
    size_t capacity_ = 0;
};

// Scratch bytes a text of this length needs: a decoded string is never longer than its
// source, plus the terminating zero.
inline size_t scratchBytesFor(size_t length) {
    return length + 1;
}

// Byte classes of the scanners.
enum : uint8_t {
    kPlain = 0,
    kSpace = 1,        // white space the reader skips
    kCommentStart = 2  // '/' or '#': a comment when the options allow it
};

struct CharTables {
    uint8_t skip[256];
    uint8_t hex[256];  // value + 1, 0 for a non-hex byte
    constexpr CharTables() : skip(), hex() {
        for (int c : {' ', '\t', '\n', '\r', '\f', '\b'})
            skip[c] = kSpace;
        skip[static_cast<int>('/')] = kCommentStart;
        skip[static_cast<int>('#')] = kCommentStart;
        for (int c = '0'; c <= '9'; ++c)
            hex[c] = static_cast<uint8_t>(c - '0' + 1);
        for (int c = 'a'; c <= 'f'; ++c)
            hex[c] = static_cast<uint8_t>(c - 'a' + 11);
        for (int c = 'A'; c <= 'F'; ++c)
            hex[c] = static_cast<uint8_t>(c - 'A' + 11);
    }
};
inline constexpr CharTables kTables{};

inline bool isDigit(unsigned char c) {
    return static_cast<unsigned char>(c - '0') < 10;
}

// h = h * 33 + b for each byte (taken as signed 8-bit, as the string hash wants); four bytes
// per step so the multiply chain is a quarter as long.
inline uint32_t hashSigned(uint32_t h, const unsigned char* p, size_t n) {
    constexpr uint32_t k2 = 33u * 33u, k3 = k2 * 33u, k4 = k3 * 33u;
    auto b = [](unsigned char c) { return static_cast<uint32_t>(static_cast<int8_t>(c)); };
    while (n >= 4) {
        h = h * k4 + (b(p[0]) * k3 + b(p[1]) * k2 + b(p[2]) * 33u + b(p[3]));
        p += 4;
        n -= 4;
    }
    while (n-- > 0)
        h = h * 33u + b(*p++);
    return h;
}

// h = h * 33 + b for each byte taken as unsigned, as SimpleObjectCache::hashCode does; four
// bytes per step like hashSigned.
inline uint32_t hashUnsigned(uint32_t h, const unsigned char* p, size_t n) {
    constexpr uint32_t k2 = 33u * 33u, k3 = k2 * 33u, k4 = k3 * 33u;
    while (n >= 4) {
        h = h * k4 + (p[0] * k3 + p[1] * k2 + p[2] * 33u + p[3]);
        p += 4;
        n -= 4;
    }
    while (n-- > 0)
        h = h * 33u + *p++;
    return h;
}

// The n bytes at a and b are the same. Member names are a few bytes: compared in place, not by a
// call.
[[gnu::always_inline]] inline bool sameBytes(const char* a, const char* b, size_t n) {
    if (n > 16)
        return std::memcmp(a, b, n) == 0;
    for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

template <typename Sink>
class JsonReader {
    // Whether the sink takes names and strings without escapes where they stand in the input
    // (not zero-terminated) rather than copied into the scratch buffer.
    static constexpr bool kStringsInPlace = requires { requires Sink::kStringsInPlace; };

public:
    JsonReader(const char* text, size_t length, int options, char* scratch, Sink& sink)
        : text_(text),
          bytes_(reinterpret_cast<const unsigned char*>(text)),
          length_(length),
          options_(options),
          scratch_(scratch),
          sink_(sink) {}

    size_t readObject() {
        skipSpace();
        if (pos_ >= length_ || bytes_[pos_] != '{')
            tagError('{');
        parseObject();
        return pos_;
    }

    size_t readArray() {
        skipSpace();
        if (pos_ >= length_ || bytes_[pos_] != '[')
            tagError('[');
        parseArray();
        return pos_;
    }

    size_t readValue() {
        skipSpace();
        parseValue();
        return pos_;
    }

    size_t readFields() {
        parseMembers();
        return pos_;
    }

private:
    [[noreturn]] void tagError(char tag) const {
        json_errors::throwTagExpected(text_, length_, pos_, tag);
    }

    void skipComment() {
        const void* lf = std::memchr(text_ + pos_, '\n', length_ - pos_);
        pos_ = lf ? static_cast<size_t>(static_cast<const char*>(lf) - text_) : length_;
    }

    void skipSpace() {
        while (pos_ < length_) {
            const unsigned char c = bytes_[pos_];
            const uint8_t cls = kTables.skip[c];
            if (cls == kPlain)
                return;
            if (cls == kSpace) {
                ++pos_;
            } else if (c == '/') {
                if (!(options_ & JsonUtil::JSON_READ_SLASH_COMMENTS) || pos_ + 1 >= length_ ||
                    bytes_[pos_ + 1] != '/') {
                    return;
                }
                skipComment();
            } else {
                if (!(options_ & JsonUtil::JSON_READ_HASH_COMMENTS))
                    return;
                skipComment();
            }
        }
    }

    void enter() {
        if (++depth_ > JsonUtil::MAX_NESTING_DEPTH) {
            json_errors::throwTooDeep(pos_, JsonUtil::MAX_NESTING_DEPTH);
        }
    }

    void parseValue() {
        if (pos_ < length_) {
            switch (bytes_[pos_]) {
                case '"':
                    parseStringValue();
                    return;
                case '{':
                    parseObject();
                    return;
                case '[':
                    parseArray();
                    return;
                case 't':
                    parseLiteral("true");
                    sink_.booleanValue(1);
                    return;
                case 'f':
                    parseLiteral("false");
                    sink_.booleanValue(0);
                    return;
                case 'n':
                    parseLiteral("null");
                    sink_.nullValue();
                    return;
                default:
                    break;
            }
        }
        parseNumber();
    }

    // Steps over the quote at pos_; anything else there is a syntax error.
    [[gnu::always_inline]] void takeQuote() {
        if (pos_ >= length_ || bytes_[pos_] != '"')
            tagError('"');
        ++pos_;
    }

    // A string value, pos_ on its opening quote.
    KX_JSON_READER_INLINE void parseStringValue() {
        ++pos_;
        size_t n;
        bool ascii;
        const char* bytes = parseStringBody(n, ascii);
        takeQuote();
        if constexpr (requires { sink_.unhashedString(bytes, n, ascii); }) {
            sink_.unhashedString(bytes, n, ascii);
        } else {
            sink_.stringValue(
                hashSigned(kHashInitial, reinterpret_cast<const unsigned char*>(bytes), n), bytes,
                n);
        }
    }

    // A member's value, pos_ after the colon (blanks may come first). Most are strings and
    // numbers right after the colon: those are read here, without the call through parseValue
    // that containers need.
    KX_JSON_READER_INLINE void parseMemberValue() {
        if (pos_ < length_) {
            const unsigned char c = bytes_[pos_];
            if (c == '"') {
                parseStringValue();
                return;
            }
            if (c == '-' || isDigit(c)) {
                parseNumber();
                return;
            }
        }
        skipSpace();
        parseValue();
    }

    // A literal must be followed by at least one more byte of input.
    void parseLiteral(const char* word) {
        const size_t n = std::strlen(word);
        if (length_ - pos_ <= n || std::memcmp(text_ + pos_, word, n) != 0) {
            json_errors::throwBadLiteral(text_, length_, pos_, word[0]);
        }
        pos_ += n;
    }

    void parseObject() {
        enter();
        ++pos_;
        sink_.startObject();
        parseMembers();
        if (pos_ >= length_ || bytes_[pos_] != '}')
            tagError('}');
        ++pos_;
        --depth_;
        sink_.endObject();
    }

    void parseArray() {
        enter();
        ++pos_;
        sink_.startArray();
        bool first = true;
        for (;;) {
            skipSpace();
            if (pos_ >= length_ || bytes_[pos_] == ']')
                break;
            if (!first) {
                if (bytes_[pos_] != ',')
                    tagError(',');
                ++pos_;
                skipSpace();
                if ((options_ & JsonUtil::JSON_READ_TRAILING_COMMAS) && pos_ < length_ &&
                    bytes_[pos_] == ']') {
                    break;
                }
            }
            first = false;
            parseValue();
        }
        if (pos_ >= length_ || bytes_[pos_] != ']')
            tagError(']');
        ++pos_;
        --depth_;
        sink_.endArray();
    }

    // The members of an object, pos_ after its opening brace; stops on the closing brace (or at
    // the end of input). Compact text has no blanks between the parts of a member and the comma or
    // brace after it: each is looked for where it stands first, and blanks are skipped only when
    // something else stands there.
    void parseMembers() {
        skipSpace();
        if (pos_ >= length_ || bytes_[pos_] == '}')
            return;
        for (;;) {
            if (!parseName()) {
                if (pos_ >= length_ || bytes_[pos_] != ':') {
                    skipSpace();
                    if (pos_ >= length_ || bytes_[pos_] != ':')
                        tagError(':');
                }
                ++pos_;
            }
            parseMemberValue();
            if (pos_ >= length_ || bytes_[pos_] != ',') {
                skipSpace();
                if (pos_ >= length_ || bytes_[pos_] == '}')
                    return;
                if (bytes_[pos_] != ',')
                    tagError(',');
            }
            ++pos_;
            if (pos_ >= length_ || bytes_[pos_] != '"') {
                skipSpace();
                if ((options_ & JsonUtil::JSON_READ_TRAILING_COMMAS) && pos_ < length_ &&
                    bytes_[pos_] == '}') {
                    return;
                }
            }
        }
    }

    // A member name, quoted, or unquoted when the options allow it. Returns true when the colon
    // after it was taken too.
    KX_JSON_READER_INLINE bool parseName() {
        if ((options_ & JsonUtil::JSON_READ_UNQUOTED_NAMES) && parseUnquotedName())
            return false;
        if constexpr (requires { sink_.expectedName(); }) {
            // The name the sink expects, found byte for byte with its closing quote: a short one
            // with the colon after it as one word.
            if (const ExpectedName* expected = sink_.expectedName()) {
                if (expected->wordBytes != 0 && length_ - pos_ >= sizeof expected->word) {
                    uint64_t word;
                    std::memcpy(&word, bytes_ + pos_, sizeof word);
                    if ((word & expected->mask) == expected->word) {
                        pos_ += expected->wordBytes;
                        sink_.expectedNameMet();
                        return true;
                    }
                }
                const size_t n = expected->name.size();
                if (length_ - pos_ > n + 1 && bytes_[pos_] == '"' && bytes_[pos_ + 1 + n] == '"' &&
                    sameBytes(text_ + pos_ + 1, expected->name.data(), n)) {
                    pos_ += n + 2;
                    sink_.expectedNameMet();
                    return false;
                }
            }
        }
        parseQuotedName();
        return false;
    }

    // Bytes up to the next ':' (blanks kept), unless a character that only a quoted name may
    // hold comes first; false then, with nothing read.
    [[gnu::noinline]] bool parseUnquotedName() {
        size_t end = pos_;
        for (; end < length_; ++end) {
            const unsigned char c = bytes_[end];
            if (c == ':')
                break;
            if (c == '"' || c == '\\' || c == '[' || c == '{' || c == ',')
                return false;
        }
        const size_t n = end - pos_;
        std::memcpy(scratch_, text_ + pos_, n);
        scratch_[n] = '\0';
        pos_ = end;
        sink_.fieldName(scratch_, n);
        return true;
    }

    [[gnu::noinline]] void parseQuotedName() {
        takeQuote();
        size_t n;
        bool ascii;
        const char* name = parseStringBody(n, ascii);
        takeQuote();
        sink_.fieldName(name, n);
    }

    KX_JSON_READER_INLINE void parseNumber() {
        const size_t start = pos_;
        if (pos_ < length_ && bytes_[pos_] == '-') {
            if (pos_ + 1 == length_)
                json_errors::throwNumberAtEnd(pos_);
            ++pos_;
        }
        if (pos_ >= length_)
            json_errors::throwInvalidNumber(text_, length_, start);
        const unsigned char lead = bytes_[pos_];
        if (lead == '0') {
            if (pos_ + 1 < length_ && isDigit(bytes_[pos_ + 1])) {
                json_errors::throwLeadingZero(text_, length_, pos_);
            }
            ++pos_;
        } else if (lead >= '1' && lead <= '9') {
            ++pos_;
            while (pos_ < length_ && isDigit(bytes_[pos_]))
                ++pos_;
        } else {
            json_errors::throwInvalidNumber(text_, length_, start);
        }
        const char* fraction = nullptr;
        const char* exponent = nullptr;
        // A fraction needs a digit after the '.' and one more byte after that digit.
        if (pos_ + 2 < length_ && bytes_[pos_] == '.' && isDigit(bytes_[pos_ + 1])) {
            fraction = text_ + pos_;
            pos_ += 2;
            while (pos_ < length_ && isDigit(bytes_[pos_]))
                ++pos_;
        }
        // An exponent needs two more bytes after the 'e' (three with a sign). Without its
        // digits it is no exponent: nothing is consumed and the number is reported without
        // one, so its value is that of the digits read.
        if (pos_ + 2 < length_ && (bytes_[pos_] == 'e' || bytes_[pos_] == 'E')) {
            size_t digit = pos_ + 1;
            bool ok = true;
            if (bytes_[digit] == '+' || bytes_[digit] == '-') {
                ok = pos_ + 3 < length_;
                ++digit;
            }
            if (ok && isDigit(bytes_[digit])) {
                exponent = text_ + pos_;
                pos_ = digit + 1;
                while (pos_ < length_ && isDigit(bytes_[pos_]))
                    ++pos_;
            }
        }
        if constexpr (requires { sink_.unhashedNumber(text_, pos_, fraction, exponent); }) {
            sink_.unhashedNumber(text_ + start, pos_ - start, fraction, exponent);
        } else {
            const uint32_t h = hashUnsigned(kHashInitial, bytes_ + start, pos_ - start);
            sink_.numberValue(h, text_ + start, pos_ - start, fraction, exponent);
        }
    }

    // Four hex digits at pos_ (pos_ is left on the first); needs one more byte after them.
    uint32_t parseHex4() {
        if (length_ - pos_ < 5)
            json_errors::throwHexAtEnd(pos_);
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const uint8_t digit = kTables.hex[bytes_[pos_ + i]];
            if (digit == 0)
                json_errors::throwNotHex(text_, length_, pos_ + i, i);
            value = value * 16 + (digit - 1u);
        }
        return value;
    }

    // Decodes one escape at pos_ (the backslash) into out; returns the bytes written.
    size_t parseEscape(char* out) {
        const size_t backslash = pos_;
        if (length_ - pos_ < 3)
            json_errors::throwEscapeAtEnd(backslash);
        char c;
        switch (bytes_[pos_ + 1]) {
            case '\\':
                c = '\\';
                break;
            case '/':
                c = '/';
                break;
            case '"':
                c = '"';
                break;
            case 'n':
                c = '\n';
                break;
            case 'r':
                c = '\r';
                break;
            case 't':
                c = '\t';
                break;
            case 'f':
                c = '\f';
                break;
            case 'b':
                c = '\b';
                break;
            case 'u': {
                pos_ += 2;
                uint32_t code = parseHex4();
                pos_ += 4;
                if (JsonUtil::isHighSurrogate(code)) {
                    if (pos_ >= length_ || bytes_[pos_] != '\\')
                        tagError('\\');
                    if (pos_ + 1 >= length_ || bytes_[pos_ + 1] != 'u') {
                        ++pos_;
                        tagError('u');
                    }
                    pos_ += 2;
                    const uint32_t low = parseHex4();
                    if (!JsonUtil::isLowSurrogate(low)) {
                        json_errors::throwBadSurrogatePair(text_, length_, backslash, code, low);
                    }
                    pos_ += 4;
                    code = JsonUtil::surrogatesPairToCodePoint(code, low);
                }
                return JsonUtil::utf8Encode(out, 6, code);
            }
            default:
                json_errors::throwInvalidEscape(text_, length_, backslash);
        }
        pos_ += 2;
        *out = c;
        return 1;
    }

    // Reads a string body after its opening quote; stops before the closing quote, at a zero
    // byte or at the end of input, and returns the decoded bytes with their count in `n`. A
    // multi-byte character is taken as Utf8Sequence.h says: never a quote, backslash or other
    // ASCII byte with it. A string without
    // escapes is its own source bytes: a sink that takes strings in place (kStringsInPlace) gets
    // them there, uncopied; otherwise, and for a string with escapes, the bytes are decoded into
    // the scratch buffer and zero-terminated. `ascii` is set when the string was seen to hold
    // only bytes below 0x80 (most of a reply's strings are short and plain: they are found here
    // in one step, without the call to scanRaw); false says nothing.
    KX_JSON_READER_INLINE const char* parseStringBody(size_t& n, bool& ascii) {
        const size_t start = pos_;
        size_t p;
        ascii = false;
#if defined(__SSE2__)
        if (length_ - start >= 16) {
            const unsigned mask = specialBytes(start);
            if (mask != 0) {
                const size_t first = start + static_cast<unsigned>(__builtin_ctz(mask));
                if (bytes_[first] == '"') {
                    p = first;
                    ascii = true;  // nothing at or above 0x80 before the quote
                } else {
                    // A short text with multi-byte characters (a name, a memo) is found in one
                    // step too when its characters are whole.
                    const size_t quote = bytes_[first] >= 0x80 && length_ - start >= 32
                                             ? quoteAfterWholeCharacters(start)
                                             : 0;
                    p = quote != 0 ? quote : scanRaw(first);
                }
            } else {
                p = scanRaw(start + 16);
            }
        } else {
            p = scanRaw(start);
        }
#else
        p = scanRaw(start);
#endif
        if (p < length_ && bytes_[p] == '\\') {
            size_t out = p - start;
            std::memcpy(scratch_, text_ + start, out);
            pos_ = p;
            out = decodeEscaped(out);
            scratch_[out] = '\0';
            n = out;
            return scratch_;
        }
        pos_ = p;
        n = p - start;
        if constexpr (kStringsInPlace) {
            return text_ + start;
        } else {
            std::memcpy(scratch_, text_ + start, n);
            scratch_[n] = '\0';
            return scratch_;
        }
    }

#if defined(__SSE2__)
    // A bit for each of the sixteen bytes from `p` on (needs sixteen bytes of input there) that
    // is a quote, a backslash, a zero or at or above 0x80: the bytes a string's scan stops at.
    [[gnu::always_inline]] unsigned specialBytes(size_t p) const {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes_ + p));
        const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')),
                                                          _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))),
                                             _mm_cmpeq_epi8(v, _mm_setzero_si128()));
        return static_cast<unsigned>(_mm_movemask_epi8(special) | _mm_movemask_epi8(v));
    }
#endif

    // The position of the closing quote when the 32 bytes from `start` (needs 32 bytes of input
    // there) hold only whole characters before their first quote, backslash or zero, and that
    // byte is a quote: every lead byte 0xC0 to 0xF7 followed by exactly the continuation bytes
    // (0x80 to 0xBF) it announces, and no other byte at or above 0x80. scanRaw, stepping over the
    // same characters, stops at the same quote. 0 otherwise (scanRaw is left to decide).
    [[gnu::noinline]] size_t quoteAfterWholeCharacters(size_t start) const {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes_ + start));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes_ + start + 16));
        // A bit for each of the 32 bytes for which `bytes` is true.
        auto bits = [&low, &high](auto bytes) {
            return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(bytes(low)))) |
                   static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(bytes(high))))
                       << 16;
        };
        const uint64_t special = bits([](__m128i v) {
            return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')),
                                             _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))),
                                _mm_cmpeq_epi8(v, _mm_setzero_si128()));
        });
        if (special == 0) {
            return 0;
        }
        const unsigned end = static_cast<unsigned>(__builtin_ctzll(special));
        if (bytes_[start + end] != '"') {
            return 0;
        }
        const uint64_t before = (uint64_t{1} << end) - 1;
        // The bytes at or above `floor`, before the quote.
        auto atLeast = [&bits, before](char floor) {
            return bits([floor](__m128i v) {
                       return _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(floor)), v);
                   }) &
                   before;
        };
        const uint64_t c0 = atLeast(static_cast<char>(0xC0));
        const uint64_t e0 = atLeast(static_cast<char>(0xE0));
        const uint64_t f0 = atLeast(static_cast<char>(0xF0));
        if (atLeast(static_cast<char>(0xF8)) != 0) {
            return 0;
        }
        const uint64_t continuation = bits([](__m128i v) { return v; }) & before & ~c0;
        const uint64_t announced = c0 << 1 | e0 << 2 | f0 << 3;
        return announced == continuation ? start + end : 0;
    }

    // The position of the first quote, backslash or zero byte from `p` on (the end of input
    // when there is none), stepping over multi-byte characters as Utf8Sequence.h takes them.
    [[gnu::noinline]] size_t scanRaw(size_t p) {
        for (;;) {
#if defined(__SSE2__)
            // Runs of plain ASCII sixteen bytes at a time.
            while (length_ - p >= 16) {
                const unsigned mask = specialBytes(p);
                if (mask == 0) {
                    p += 16;
                    continue;
                }
                p += static_cast<unsigned>(__builtin_ctz(mask));
                break;
            }
#endif
            // Plain bytes one at a time (the tail, or without SSE2), then multi-byte characters.
            while (p < length_) {
                const unsigned char c = bytes_[p];
                if (c >= 0x80)
                    break;
                if (c == '"' || c == '\\' || c == 0)
                    return p;
                ++p;
            }
            if (p >= length_)
                return p;
            // A broken character ends before the byte that broke it, which is then read as
            // itself (see Utf8Sequence.h); one cut short by the end of the text is an error.
            while (p < length_ && bytes_[p] >= 0x80) {
                const size_t announced = utf8SequenceLength(bytes_[p]);
                if (announced == 0) {
                    pos_ = p;
                    json_errors::throwUtf8LeadByte(pos_);
                }
                const size_t left = length_ - p;
                const size_t n = utf8CharacterBytes(bytes_ + p, left, announced);
                if (n == left && n < announced) {
                    pos_ = p;
                    json_errors::throwUtf8TooShort(pos_, announced);
                }
                p += n;
            }
        }
    }

    // Decodes the rest of a string from pos_ (a backslash) into the scratch buffer after the
    // `out` bytes already there; returns the decoded length. Stops as parseStringBody does.
    size_t decodeEscaped(size_t out) {
        for (;;) {
            const size_t p = scanRaw(pos_);
            std::memcpy(scratch_ + out, text_ + pos_, p - pos_);
            out += p - pos_;
            pos_ = p;
            if (pos_ >= length_ || bytes_[pos_] != '\\')
                return out;
            out += parseEscape(scratch_ + out);
        }
    }

    const char* text_;
    const unsigned char* bytes_;
    size_t length_;
    int options_;
    char* scratch_;
    Sink& sink_;
    size_t pos_ = 0;
    int depth_ = 0;
};

}  // namespace kxl::json_detail

#undef KX_JSON_READER_INLINE
