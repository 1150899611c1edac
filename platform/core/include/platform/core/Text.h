#pragma once
// Text conversion and character stepping.
//
// Text in memory is UTF-8. CP932 (the Japanese Windows code page) appears only where a byte count
// matters: fixed-column records, fields limited to N bytes. UTF-16 appears at interfaces that
// count UTF-16 units. CP932 conversions go through iconv's "CP932" table.
//
// Every function accepts arbitrary bytes. The strict conversions return std::nullopt on input that
// is not valid in its encoding or has no counterpart in the target; the lossy ones replace each
// such character and always succeed. All functions are thread-safe.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Replacement written by the lossy conversions to CP932 for a character CP932 lacks.
inline constexpr char kCp932DefaultChar = '?';
// Replacement code point written by the lossy conversions to UTF-8 and UTF-16.
inline constexpr char32_t kReplacementChar = 0xFFFD;

// UTF-8 <-> CP932. nullopt when the input is invalid or a character has no CP932 form.
std::optional<std::string> Utf8ToCp932(std::string_view utf8);
std::optional<std::string> Cp932ToUtf8(std::string_view cp932);

// Lossy forms: a character CP932 lacks, or an invalid UTF-8 byte, becomes '?'; an invalid CP932
// byte becomes U+FFFD.
std::string Utf8ToCp932Lossy(std::string_view utf8);
std::string Cp932ToUtf8Lossy(std::string_view cp932);

// UTF-8 <-> UTF-16. nullopt on invalid UTF-8 (over-long forms, surrogates, values above
// U+10FFFF, truncated sequences) or on an unpaired surrogate.
std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8);
std::optional<std::string> Utf16ToUtf8(std::u16string_view utf16);
// Lossy forms: each invalid byte or unpaired surrogate becomes U+FFFD.
std::u16string Utf8ToUtf16Lossy(std::string_view utf8);
std::string Utf16ToUtf8Lossy(std::u16string_view utf16);

// CP932 <-> UTF-16, through UTF-8.
std::optional<std::u16string> Cp932ToUtf16(std::string_view cp932);
std::optional<std::string> Utf16ToCp932(std::u16string_view utf16);

// True when text is well-formed UTF-8 (no over-long forms, surrogates or values above U+10FFFF).
bool IsValidUtf8(std::string_view text);

// Number of bytes the UTF-8 text takes in CP932. Characters are counted as the lossy conversion
// writes them: a character CP932 lacks and every invalid UTF-8 byte count as one byte ('?').
std::size_t Cp932ByteLength(std::string_view utf8);

// The longest prefix of the UTF-8 text whose CP932 form has at most maxBytes bytes. Never splits
// a character: a double-byte character that would straddle the limit is left out whole.
std::string_view TruncateToCp932Bytes(std::string_view utf8, std::size_t maxBytes);

// One decoded UTF-8 character. An invalid or truncated sequence decodes as a single byte with
// valid == false and codePoint == the byte's value, so stepping always makes progress.
struct Utf8Char {
    char32_t codePoint = 0;
    std::size_t length = 0;  // 0 only at or past the end of the text
    bool valid = false;
};

// Decodes the character starting at pos.
Utf8Char DecodeUtf8Char(std::string_view text, std::size_t pos);

// Length in bytes of the character starting at pos (1 for an invalid byte, 0 at or past the end).
inline std::size_t Utf8CharLength(std::string_view text, std::size_t pos) {
    return DecodeUtf8Char(text, pos).length;
}

// Position of the character after the one at pos (text.size() at most).
inline std::size_t NextUtf8CharPos(std::string_view text, std::size_t pos) {
    return pos >= text.size() ? text.size() : pos + DecodeUtf8Char(text, pos).length;
}

// Appends the UTF-8 form of a code point; a surrogate or a value above U+10FFFF appends U+FFFD.
void AppendUtf8(std::string& out, char32_t codePoint);

// Finds what in text at or after start, trying only positions that begin a character, so a match
// never starts inside a multi-byte character. Returns std::string_view::npos when there is none.
// An empty what matches at start (when start <= text.size()).
std::size_t FindTextAtCharBoundary(std::string_view text, std::string_view what,
                                   std::size_t start = 0);

}  // namespace platform
