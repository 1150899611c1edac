#pragma once
// Bounds the start tags of an XML document before libxml2 parses them.
//
// libxml2 compares every attribute of a start tag with every other one (looking for duplicates)
// before any callback of ours sees the tag: one element with 150,000 attributes keeps it busy
// for many seconds. The scanner reads the bytes first, as they arrive in chunks of any size,
// and refuses a start tag longer than the byte bound or with more attributes than the
// attribute bound, before any of that tag reaches the parser.
//
// It needs no parse of its own. A start tag runs from a '<' followed by anything but '/', '!'
// or '?' to the first '>' outside quotes, and never holds another '<' (XML allows none in an
// attribute value), so every '<' starts afresh: nothing earlier in the document can lead the
// scan astray. Each attribute has exactly one '=' outside quotes. A '<' inside a comment or a
// CDATA section counts as the start of a tag as well, up to the next '<' or '>'.
//
// That reading holds only where '<', '>', quotes and '=' are always single bytes of their own.
// So the scanner also refuses a document that declares any encoding other than UTF-8,
// US-ASCII, ISO-8859-n, Shift_JIS (with its aliases and code page 932) and EUC-JP; one that
// begins, after an optional UTF-8 byte-order mark, with anything but '<' or white space (a
// UTF-16 mark, EBCDIC); and a NUL byte anywhere (UTF-16 and UCS-4 markup always has one, and
// XML text never does).
//
// One scanner follows one document on one thread; reset() readies it for the next.

#include <cstddef>
#include <string>

namespace kxl {

class XmlStartTagScanner {
public:
    static constexpr size_t MAX_DECLARATION_BYTES = 1024;

    struct Refusal {
        enum class Kind { Bound, Encoding };
        Kind kind = Kind::Bound;
        int line = 0;  // 1-based line of the refused tag or byte
        std::string message;
    };

    XmlStartTagScanner(size_t maxTagBytes, size_t maxAttributes)
        : maxTagBytes_(maxTagBytes), maxAttributes_(maxAttributes) {}

    // Scans the next bytes of the document. Returns how many of them may go to the parser: all
    // `length`, or the count before the first byte that breaks a rule, with `refusal` filled.
    // After a refusal every call returns 0 and fills the same refusal again.
    size_t scan(const char* data, size_t length, Refusal* refusal);
    void reset() { *this = XmlStartTagScanner(maxTagBytes_, maxAttributes_); }

private:
    enum class Tag { None, Opening, Start };

    bool scanByte(unsigned char c);             // false: refused_ is set
    bool scanDeclarationByte(unsigned char c);  // the document's first bytes
    bool refuse(Refusal::Kind kind, int line, std::string message);

    size_t maxTagBytes_;
    size_t maxAttributes_;
    size_t bytesSeen_ = 0;   // bytes scanned, the byte-order mark included
    bool beginning_ = true;  // the first byte after the byte-order mark is still to come
    bool inDeclaration_ = false;
    std::string declaration_;  // the document's first bytes while they may be "<?xml ...?>"
    int line_ = 1;
    Tag tag_ = Tag::None;
    size_t tagBytes_ = 0;
    size_t tagAttributes_ = 0;
    unsigned char quote_ = 0;
    int tagLine_ = 1;
    bool refused_ = false;
    Refusal refusal_;
};

}  // namespace kxl
