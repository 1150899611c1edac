/*
 * Walks a document byte by byte as a small state machine and stops at the first byte that breaks a
 * bound or points to an encoding outside the supported set. The scan loop hands each byte to
 * scanByte, which passes the opening bytes through scanDeclarationByte before it tracks the
 * current tag, its quotes and its counts. All progress lives in the members, so a chunk may end
 * inside a tag or the declaration, but chunks must come in document order. Refusals go through
 * refuse, whose flag stays set until reset.
 */
#include "news/XmlStartTagScanner.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>

namespace kxl {

namespace {

constexpr unsigned char kByteOrderMark[] = {0xEF, 0xBB, 0xBF};
constexpr std::string_view kDeclarationStart = "<?xml";
constexpr const char* kReadEncodings = "UTF-8, US-ASCII, ISO-8859-n, Shift_JIS and EUC-JP";

bool IsBlank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // The sizes must be compared first: std::equal takes its length from a alone and would read
    // past a shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // toupper is undefined for negative values other than EOF, and char may be signed,
               // hence the casts.
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// Encodings in which '<', '>', quotes and '=' are always bytes of their own.
bool IsReadEncoding(std::string_view name) {
    static constexpr std::string_view kNames[] = {
        "UTF-8",       "UTF8",        "US-ASCII",    "ASCII",       "ISO-8859-1",  "ISO-8859-2",
        "ISO-8859-3",  "ISO-8859-4",  "ISO-8859-5",  "ISO-8859-6",  "ISO-8859-7",  "ISO-8859-8",
        "ISO-8859-9",  "ISO-8859-10", "ISO-8859-13", "ISO-8859-14", "ISO-8859-15", "ISO-8859-16",
        "ISO-LATIN-1", "LATIN1",      "SHIFT_JIS",   "SHIFT-JIS",   "SJIS",        "MS_KANJI",
        "CSSHIFTJIS",  "X-SJIS",      "WINDOWS-31J", "CP932",       "EUC-JP",
    };
    return std::any_of(std::begin(kNames), std::end(kNames),
                       [name](std::string_view known) { return EqualsNoCase(name, known); });
}

// Every encoding name the declaration gives, wherever the word "encoding" stands in it (libxml2
// reads one even after a malformed version). False when one of them is not `= "name"` or
// `= 'name'`.
bool DeclaredEncodings(std::string_view declaration, std::string* unreadable) {
    constexpr std::string_view kWord = "encoding";
    // The search resumes right after the word, not after its value, so the word counts even inside
    // another quoted value: version="encoding" has a quote where '=' must stand and makes the
    // result false.
    for (size_t at = declaration.find(kWord); at != std::string_view::npos;
         at = declaration.find(kWord, at + kWord.size())) {
        size_t i = at + kWord.size();
        while (i < declaration.size() && IsBlank(declaration[i])) {
            ++i;
        }
        if (i >= declaration.size() || declaration[i] != '=') {
            return false;
        }
        ++i;
        while (i < declaration.size() && IsBlank(declaration[i])) {
            ++i;
        }
        if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\'')) {
            return false;
        }
        // Only the quote character that opened the name closes it.
        const size_t close = declaration.find(declaration[i], i + 1);
        if (close == std::string_view::npos) {
            return false;
        }
        const std::string_view name = declaration.substr(i + 1, close - i - 1);
        // The first name outside the list ends the search. The result is still true, because the
        // form was right; the caller learns of the name through unreadable.
        if (!IsReadEncoding(name)) {
            *unreadable = std::string(name);
            return true;
        }
    }
    // Also reached when the declaration names no encoding at all, which is accepted.
    return true;
}

}  // namespace

size_t XmlStartTagScanner::scan(const char* data, size_t length, Refusal* refusal) {
    size_t accepted = 0;
    while (!refused_ && accepted < length) {
        if (!scanByte(static_cast<unsigned char>(data[accepted]))) {
            break;
        }
        // Counted only after scanByte took the byte, so the offending byte is left out of the
        // result.
        ++accepted;
    }
    if (refused_ && refusal != nullptr) {
        *refusal = refusal_;
    }
    return accepted;
}

// Always returns false, so a scanning method can record the refusal and end with one return
// statement.
bool XmlStartTagScanner::refuse(Refusal::Kind kind, int line, std::string message) {
    refused_ = true;
    refusal_ = {kind, line, std::move(message)};
    return false;
}

bool XmlStartTagScanner::scanDeclarationByte(unsigned char c) {
    // scanByte raises bytesSeen_ only after this call, so this is the zero-based offset of c in
    // the document.
    const size_t index = bytesSeen_;
    if (beginning_) {
        // An optional UTF-8 byte-order mark, then '<' or white space.
        if (index < sizeof kByteOrderMark && c == kByteOrderMark[index]) {
            return true;
        }
        if (index > 0 && index < sizeof kByteOrderMark) {
            // For EF 3C the second byte does not continue the mark, so the message names 0xEF, the
            // byte the document really began with, and not 0x3C.
            c = kByteOrderMark[0];  // a mark cut short: the document began with its first byte
        }
        if (c != '<' && !IsBlank(c)) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X", c);
            return refuse(Refusal::Kind::Encoding, line_,
                          std::string("document begins with byte ") + hex +
                              ", not with markup: only documents in " + kReadEncodings +
                              " are read");
        }
        beginning_ = false;
        inDeclaration_ = c == '<';
    }
    if (!inDeclaration_) {
        return true;
    }
    declaration_.push_back(static_cast<char>(c));
    const size_t size = declaration_.size();
    if (size <= kDeclarationStart.size()) {
        // Compares as many bytes as have come so far: "<r" already differs from "<?" and ends the
        // collecting, while "<?x" goes on.
        inDeclaration_ = kDeclarationStart.substr(0, size) == declaration_;
        return true;
    }
    if (size == kDeclarationStart.size() + 1) {
        inDeclaration_ = IsBlank(c);  // "<?xml-stylesheet" is no declaration
        return true;
    }
    if (size > MAX_DECLARATION_BYTES) {
        return refuse(
            Refusal::Kind::Encoding, line_,
            "XML declaration longer than " + std::to_string(MAX_DECLARATION_BYTES) + " bytes");
    }
    // At least seven bytes are held here, so looking one back from c is within the string.
    if (c != '>' || declaration_[size - 2] != '?') {
        return true;
    }
    inDeclaration_ = false;
    std::string unreadable;
    if (!DeclaredEncodings(declaration_, &unreadable)) {
        return refuse(Refusal::Kind::Encoding, line_, "malformed encoding in the XML declaration");
    }
    if (!unreadable.empty()) {
        return refuse(Refusal::Kind::Encoding, line_,
                      "document declares encoding \"" + unreadable + "\": only documents in " +
                          kReadEncodings + " are read");
    }
    return true;
}

bool XmlStartTagScanner::scanByte(unsigned char c) {
    // Runs before the line count moves, so a refusal from here carries the line on which the byte
    // stands.
    if ((beginning_ || inDeclaration_) && !scanDeclarationByte(c)) {
        return false;
    }
    ++bytesSeen_;
    if (c == 0) {
        return refuse(Refusal::Kind::Encoding, line_,
                      "NUL byte at line " + std::to_string(line_) + ": only documents in " +
                          kReadEncodings + " are read");
    }
    if (c == '\n') {
        ++line_;
    }
    if (c == '<') {
        // A start tag holds no '<': whatever came before, a new tag may begin here.
        tag_ = Tag::Opening;
        // The '<' itself is the first byte of the tag, and the closing '>' is counted too: <a
        // b="1"> comes to 9.
        tagBytes_ = 1;
        tagAttributes_ = 0;
        // Clears a quote left open by earlier text, which would otherwise hide the '=' and '>' of
        // this tag.
        quote_ = 0;
        tagLine_ = line_;
        return true;
    }
    if (tag_ == Tag::None) {
        return true;
    }
    // The byte after '<' decides. When it makes a start tag it falls through and is counted below
    // like the rest.
    if (tag_ == Tag::Opening) {
        // End tags, comments, CDATA sections, declarations and processing instructions are
        // not start tags.
        tag_ = c == '/' || c == '!' || c == '?' ? Tag::None : Tag::Start;
        if (tag_ == Tag::None) {
            return true;
        }
    }
    ++tagBytes_;
    if (quote_ != 0) {
        // Inside quotes only the matching quote has an effect. In <a t="x='1'>"> the inner '=',
        // apostrophes and '>' are passed over, so the tag has one attribute and ends at the last
        // '>'.
        quote_ = c == quote_ ? 0 : quote_;
    } else if (c == '"' || c == '\'') {
        quote_ = c;
    } else if (c == '=') {
        ++tagAttributes_;
    } else if (c == '>') {
        tag_ = Tag::None;
    }
    // Checked after the '>' case as well, so a tag of exactly maxTagBytes_ bytes passes and one
    // whose '>' is a byte beyond is refused.
    if (tagBytes_ > maxTagBytes_) {
        return refuse(Refusal::Kind::Bound, tagLine_,
                      "start tag at line " + std::to_string(tagLine_) + " longer than " +
                          std::to_string(maxTagBytes_) + " bytes");
    }
    // Trips on the '=' of the first attribute over the limit, without waiting for the tag to end.
    if (tagAttributes_ > maxAttributes_) {
        return refuse(Refusal::Kind::Bound, tagLine_,
                      "start tag at line " + std::to_string(tagLine_) + " with more than " +
                          std::to_string(maxAttributes_) + " attributes");
    }
    return true;
}

}  // namespace kxl
