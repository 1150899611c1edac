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
//
// Two replacements exist. ReplacementChar (U+FF0D) stands for text the system cannot keep or
// convert wherever that text goes on as data: text values, the JSON it writes, CP932 records.
// Unicode's U+FFFD (kUnicodeReplacementChar) is only for the lossy conversions to UTF-8 and
// UTF-16, which serve display.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace platform {

// The character that stands for text that cannot be kept or converted: U+FF0D FULLWIDTH
// HYPHEN-MINUS, which the system has always shown in its place. Text values put it for each
// ill-formed UTF-8 sequence they receive, the JSON writer for each one in the texts it writes,
// and the lossy conversions to CP932 for each one and for each character CP932 lacks.
struct ReplacementChar {
    static constexpr char32_t kCodePoint = 0xFF0D;
    static constexpr std::string_view kUtf8 = "\xEF\xBC\x8D";
    static constexpr std::string_view kCp932 = "\x81\x7C";
};

// Replacement code point written by the lossy conversions to UTF-8 and UTF-16.
inline constexpr char32_t kUnicodeReplacementChar = 0xFFFD;

// Length (1 to 4) of the well-formed UTF-8 sequence at the start of bytes[0, left), left > 0:
// no over-long forms, surrogates or values above U+10FFFF. 0 when the bytes start with none;
// *illFormed then receives the length of the ill-formed sequence there, the part to replace as
// one: the longest start of a well-formed sequence the bytes hold, or else one byte (Unicode's
// maximal subpart).
inline std::size_t WellFormedUtf8Length(const unsigned char* bytes, std::size_t left,
                                        std::size_t* illFormed) {
    const unsigned char lead = bytes[0];
    if (lead < 0x80) {
        return 1;
    }
    std::size_t need;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // no over-long forms
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;   // no over-long forms
        high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
    } else {
        *illFormed = 1;  // a continuation byte, C0, C1 or F5 to FF
        return 0;
    }
    for (std::size_t k = 1; k < need; ++k) {
        const unsigned char lower = k == 1 ? low : 0x80;
        const unsigned char upper = k == 1 ? high : 0xBF;
        if (k >= left || bytes[k] < lower || bytes[k] > upper) {
            *illFormed = k;
            return 0;
        }
    }
    return need;
}

// The UTF-8 text with each ill-formed sequence (see WellFormedUtf8Length) replaced by
// ReplacementChar; well-formed text comes back unchanged.
std::string ReplaceIllFormedUtf8(std::string_view text);

// UTF-8 <-> CP932. nullopt when the input is invalid or a character has no CP932 form.
std::optional<std::string> Utf8ToCp932(std::string_view utf8);
std::optional<std::string> Cp932ToUtf8(std::string_view cp932);

// Lossy forms: a character CP932 lacks, and each ill-formed UTF-8 sequence (see
// WellFormedUtf8Length), become ReplacementChar (0x81 0x7C); an invalid CP932 byte becomes
// U+FFFD.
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
// writes them: a character CP932 lacks and each ill-formed UTF-8 sequence count as the two
// bytes of ReplacementChar.
std::size_t Cp932ByteLength(std::string_view utf8);

// The longest prefix of the UTF-8 text whose CP932 form has at most maxBytes bytes. Never splits
// a character or an ill-formed sequence: one that would straddle the limit is left out whole.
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

// The leading integer of a text as the C library's 64-bit conversion reads it: white space, a
// sign, decimal digits; anything else ends it, and a text without digits gives 0. A number beyond
// the 64-bit range saturates at the range's end instead of overflowing.
int64_t LeadingInt64(std::string_view text);

}  // namespace platform

#pragma GCC visibility pop
