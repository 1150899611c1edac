#pragma once
// Streaming JSON reader, UTF-8 helpers and the string-escaping writer.
//
// The reader walks UTF-8 JSON text once and reports what it finds to a table of callbacks; it
// builds nothing itself. While scanning it computes the value-cache hash of every string and
// number, so a receiver can look values up without hashing again. Options relax the syntax for
// hand-written files (comments, unquoted member names, trailing commas).
//
// Every syntax error throws JsonUtil::XParsingError whose message starts with
// "invalid message data near position N: " (N is the byte offset from 0). An exception thrown by
// a callback passes through the reader unchanged. The reader keeps no state between calls, so
// any number of threads may parse at once.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

// Callbacks of the streaming reader; each receives the caller's user pointer first. Texts point
// into the reader's scratch buffer: they are zero-terminated and valid only during the call.
// A null entry means the event is not wanted.
struct SimpleJsonHandler {
    void (*onStartObject)(void* user);
    void (*onEndObject)(void* user);
    void (*onStartArray)(void* user);
    void (*onEndArray)(void* user);
    // A member name, escapes decoded.
    void (*onFieldName)(void* user, const char* name, size_t length);
    // A string value decoded to UTF-8, with its value-cache hash.
    void (*onStringValue)(void* user, uint32_t hash, const char* bytes, size_t length);
    // 1 for true, 0 for false.
    void (*onBooleanValue)(void* user, int flag);
    void (*onNullValue)(void* user);
    // The number's text as it stands in the input (first and length point into the input);
    // fraction points at its '.' or is null, exponent at its 'e'/'E' or is null. An 'e' without
    // digits after it is not part of the number (exponent is null).
    void (*onNumberValue)(void* user, uint32_t hash, const char* first, size_t length,
                          const char* fraction, const char* exponent);
};

class JsonUtil {
public:
    // Reader options, a bit set.
    static constexpr int JSON_READ_SLASH_COMMENTS = 0x2;    // "//" to the end of the line
    static constexpr int JSON_READ_HASH_COMMENTS = 0x4;     // "#" to the end of the line
    static constexpr int JSON_READ_UNQUOTED_NAMES = 0x8;    // member names without quotes
    static constexpr int JSON_READ_TRAILING_COMMAS = 0x10;  // ",}" and ",]"

    // Writer options of writeUnquotedJsonStringValue, a bit set.
    static constexpr int JSON_WRITE_ESCAPE_SLASH = 0x4;  // '/' is written as "\/"
    static constexpr int JSON_WRITE_UNQUOTED_NAMES = 0x8;

    // Objects and arrays nested deeper than this are refused with a parsing error, so that
    // neither the reader nor the trees built from its events can exhaust the stack.
    static constexpr int MAX_NESTING_DEPTH = 512;

    // The error of the reader and the UTF-8 decoders.
    class XParsingError : public std::exception {
    public:
        explicit XParsingError(const char* message);
        explicit XParsingError(const std::string& message);
        XParsingError(const XParsingError& other) = default;
        XParsingError& operator=(const XParsingError& other) = default;

        const char* getErrorMessage() const { return message_.c_str(); }
        void setErrorMessage(const char* message);
        void setErrorMessage(const std::string& message);
        const char* what() const noexcept override { return message_.c_str(); }

    private:
        std::string message_;
    };

    // Skips white space and comments, requires '{' and reads one object. Returns the position
    // just after its closing brace; what follows is not examined.
    static size_t parseOneJsonObject(const char* text, size_t length,
                                     const SimpleJsonHandler* handler, void* user, int options);
    // The same with '['.
    static size_t parseOneJsonArray(const char* text, size_t length,
                                    const SimpleJsonHandler* handler, void* user, int options);
    // Skips white space and comments and reads one value of any kind; returns the position
    // after it.
    static size_t parseOneJsonValue(const char* text, size_t length,
                                    const SimpleJsonHandler* handler, void* user, int options);
    // Reads the members of an object whose opening brace is not part of the text, up to a '}'
    // or the end. Returns the position of that '}' or the length. No object events are made
    // for the implied outer object.
    static size_t parseObjectFields(const char* text, size_t length,
                                    const SimpleJsonHandler* handler, void* user, int options);

    // Writes the UTF-8 form (1 to 6 bytes) of a code point; returns the byte count, or 0 when
    // it does not fit in room (nothing is written then).
    static size_t utf8Encode(char* buffer, size_t room, uint32_t codePoint);

    // Decodes the character at position, stores its byte length in *charLength and returns its
    // code point; returns 0 (without storing) at the end of the text. Checks the lead byte,
    // that the whole character lies within the text and that each continuation byte has the
    // form 10xxxxxx; throws XParsingError otherwise.
    static uint32_t nextUtf8Char(const char* text, size_t length, size_t position,
                                 size_t* charLength);
    // The same without the end test and without refusing bad continuation bytes; only for
    // callers that know a character follows. A byte that is not a continuation byte (an ASCII
    // byte such as a quote, or a lead byte) still never joins the character: a character broken
    // by one gives U+FFFD with *charLength the bytes before it, so the next call reads that
    // byte. A character running past the end still throws.
    static uint32_t nextUtf8Char4(const char* text, size_t length, size_t position,
                                  size_t* charLength);

    // Writes the JSON-escaped body of a UTF-8 string (no quotes) into output: the quote, the
    // backslash and control characters are escaped (other control characters and the zero
    // byte as \u00XX), '/' only with JSON_WRITE_ESCAPE_SLASH; well-formed characters are
    // copied, and each ill-formed UTF-8 sequence is written as the replacement character U+FF0D
    // (see platform::ReplacementChar), as text values get it, so the output is always
    // well-formed UTF-8. Stops at the first character that would not fit while keeping one byte
    // of room free. Returns the number of bytes written and also stores it in *written when that
    // is not null. Room for three bytes per input byte, three more per control character and
    // one more always fits the whole text.
    static size_t writeUnquotedJsonStringValue(const char* utf8, size_t length, char* output,
                                               size_t room, size_t* written, int options);

    static bool isHighSurrogate(uint32_t value) { return value >= 0xD800 && value <= 0xDBFF; }
    static bool isLowSurrogate(uint32_t value) { return value >= 0xDC00 && value <= 0xDFFF; }
    static uint32_t surrogatesPairToCodePoint(uint32_t high, uint32_t low) {
        return (high - 0xD7F7) * 1024 + low;
    }
    static void codePointToSurrogatesPair(uint32_t codePoint, uint32_t* high, uint32_t* low) {
        *high = (codePoint - 0x10000) / 1024 + 0xD800;
        *low = (codePoint - 0x10000) % 1024 + 0xDC00;
    }
};

}  // namespace kxl

#pragma GCC visibility pop
