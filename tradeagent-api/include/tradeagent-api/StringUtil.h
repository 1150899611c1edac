#pragma once
// String helpers shared by every layer: splitting, trimming, searching, numbers to text and back,
// URL form encoding, Base64, hexadecimal dumps, UTF-8 decoding, UTF-16 surrogate arithmetic,
// boolean settings and padded fields of fixed-width records.
//
// Texts are handled as bytes; lengths and positions are byte counts. Searches (find, split) try
// only positions that begin a UTF-8 character, so a match never starts inside a multi-byte
// character. The padding functions are the exception to "bytes only": they take UTF-8 text and
// write it in CP932, the encoding of fixed-width records, never splitting a character.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

class ErrorInfo;

class StringUtil {
public:
    // Position meaning "not found" (find) or "to the end" (subString count).
    static constexpr uint32_t NPOS = 0xFFFFFFFFu;

    // Thrown by the UTF-8 decoders. Holds its own copy of the message; none after default
    // construction (getErrorMessage returns null then). Unrelated to JsonUtil::XParsingError.
    class XParsingError : public std::exception {
    public:
        XParsingError() = default;
        explicit XParsingError(const char* message);
        void setErrorMessage(const char* message);
        // The message, or null when there is none.
        const char* getErrorMessage() const { return message_ ? message_->c_str() : nullptr; }
        const char* what() const noexcept override { return message_ ? message_->c_str() : ""; }

    private:
        std::optional<std::string> message_;
    };

    // Text.
    // Splits at every delimiter; only an empty piece before a delimiter at position 0 is
    // dropped. An empty delimiter or an empty text gives one piece.
    static std::vector<std::string> split(const std::string& text, const std::string& delimiter);
    static std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static std::string vformat(const char* format, va_list args)
        __attribute__((format(printf, 1, 0)));
    // Removes leading and trailing blanks and control characters 0x09 to 0x0D, in place.
    static std::string& trim(std::string& text);
    static bool startsWith(const std::string& text, const std::string& prefix);
    static bool startsWith(const std::string& text, const char* prefix);
    // strncmp over n bytes.
    static bool startsWith(const std::string& text, const char* prefix, size_t n);
    static bool endsWith(const std::string& text, const char* suffix);
    // The last n bytes of text equal the first n bytes of suffix; false when n > text length.
    static bool endsWith(const std::string& text, const char* suffix, size_t n);
    static uint32_t find(const std::string& text, const std::string& what);
    static uint32_t find(const std::string& text, uint32_t start, const std::string& what);
    // count bytes from start (NPOS: the rest); start and count are cut back to the text.
    static std::string subString(const std::string& text, uint32_t start, uint32_t count);
    static bool isEmpty(const std::string& text) { return text.empty(); }
    static std::string stringByRepeating(char c, uint32_t count);

    // Numbers.
    static std::string toString(int value);
    static std::string toString(long value);
    static std::string toString(long long value);
    static std::string toString(unsigned int value);
    static std::string toString(unsigned long value);
    static std::string toString(unsigned long long value);
    // A reference to the shared "true" or "false".
    static const std::string& toString(bool value);
    // atoi and atol: leading blanks, sign, digits; out-of-range values are clamped to int32_t.
    static int32_t parseInt(const std::string& text);
    static int32_t parseLong(const std::string& text);
    // strtoll in base (0: from the prefix); errno is cleared first, so ERANGE tells overflow.
    static int64_t parseLongLong(const std::string& text, int base);
    static double parseDouble(const std::string& text);

    // Encodings.
    // Letters, digits and "-_.~" stay, a blank becomes '+', every other byte %XX (upper case).
    static std::string urlEncode(const char* bytes, size_t length);
    // Reverses urlEncode. A '%' without two hexadecimal digits stops decoding: *error (when
    // given) gets code ERR_InvalidDataOfEncoding and the bytes decoded before it are returned.
    static std::string urlDecode(const char* bytes, size_t length, ErrorInfo* error);
    // RFC 4648 Base64 with '=' padding. With lineBreaks, a text longer than 76 characters gets
    // CR LF after its first 76 characters and after every further 74.
    static std::string base64Encode(const char* bytes, size_t length, bool lineBreaks);
    // The URL and file-name safe alphabet, still padded, never broken into lines.
    static std::string base64UrlEncode(const char* bytes, size_t length);
    // Two upper-case hexadecimal digits per byte.
    static std::string toHexString(const char* bytes, size_t length);

    // Unicode. Code points are int; the surrogate arithmetic does no range checks (and wraps
    // rather than overflowing).
    static bool isHighSurrogate(int32_t value) { return value >= 0xD800 && value <= 0xDBFF; }
    static bool isLowSurrogate(int32_t value) { return value >= 0xDC00 && value <= 0xDFFF; }
    static int32_t surrogatesPairToCodePoint(int32_t high, int32_t low);
    static void codePointToSurrogatesPair(int32_t codePoint, int32_t* high, int32_t* low);
    // Writes the UTF-8 form (1 to 6 bytes) of a code point; returns the byte count, or 0 when it
    // does not fit in room or the value is negative.
    static size_t utf8Encode(char* buffer, size_t room, int32_t codePoint);
    // Decodes the character at position, stores its byte length and returns its code point;
    // returns 0 (storing nothing) at or past the end. Forms of 1 to 6 bytes; every continuation
    // byte must be 10xxxxxx; over-long forms and surrogates are not refused. Throws
    // XParsingError ("invalid message data near position N: ...").
    static int32_t nextUtf8Char(const char* text, size_t length, size_t position,
                                size_t* charLength);
    // The same without refusing bad continuation bytes. A byte that is not a continuation byte
    // (an ASCII byte such as a quote, or a lead byte) still never joins the character: a
    // character broken by one gives U+FFFD with *charLength the bytes before it, so the next
    // call reads that byte. A character that runs past the end of the text still throws.
    static int32_t nextUtf8Char4(const char* text, size_t length, size_t position,
                                 size_t* charLength);
    // Number of characters, judged by lead bytes without decoding: a character broken by a byte
    // that is not a continuation byte counts as one, and that byte as another; *byteCount (when
    // given) receives the final position. Throws XParsingError on a bad lead byte or a character
    // past the end.
    static size_t countUtf8Char(const char* text, size_t length, size_t* byteCount);
    // Byte count of the first character (1 to 4), 0 for an empty text, -1 on error with *error
    // filled (code ERR_InvalidDataOfEncoding). *codePoint is written when not null.
    static int32_t nextUtf8Char(const char* text, size_t length, int32_t* codePoint,
                                ErrorInfo* error);
    // The same over a zero-terminated text.
    static int32_t nextUtf8Char(const char* text, int32_t* codePoint, ErrorInfo* error);

    // Settings: "1", or "true", "t", "yes", "y" in any case.
    static bool parseBooleanValue(const char* text);

    // Fixed-width fields. Writes the CP932 form of the UTF-8 text into buffer[offset, offset +
    // fieldLength): right-aligned after pad bytes (leftPadString) or left-aligned before them
    // (rightPadString). A character CP932 lacks and each ill-formed UTF-8 sequence are written
    // as the replacement character (0x81 0x7C, see platform::ReplacementChar). A longer text is cut
    // to its first fieldLength bytes, never inside a double-byte character (a pad byte fills the
    // gap). Returns fieldLength minus the text's CP932 length. A field outside the buffer (or a
    // negative offset or length) writes nothing, sets *error (code ERR_InvalidMessageSize) and
    // returns 0. No terminating zero is written.
    static int32_t leftPadString(char* buffer, uint32_t bufferLength, int32_t offset,
                                 std::string text, char pad, int32_t fieldLength, ErrorInfo* error);
    static int32_t rightPadString(char* buffer, uint32_t bufferLength, int32_t offset,
                                  std::string text, char pad, int32_t fieldLength,
                                  ErrorInfo* error);
};

}  // namespace kxl

#pragma GCC visibility pop
