#pragma once
// Incremental XML parser over libxml2's push parser (SAX2).
//
// Feed the bytes of one document with parseChunk as they arrive, in chunks of any size, then
// call finishParsing to receive the tree. The encoding is the one the document declares (or
// UTF-8; see Encodings below); every name, attribute value and text of the tree is UTF-8.
//
// The parser reads nothing but the bytes it is given: it never loads a DTD or an external
// entity, never substitutes entities and never touches the network. A reference to an entity
// that is not predefined contributes no text.
//
// Bounds: a document may have at most MAX_DOCUMENT_BYTES bytes, elements nested at most
// MAX_ELEMENT_DEPTH deep and at most MAX_NODE_COUNT elements and attributes together; a start
// tag at most MAX_START_TAG_BYTES bytes and MAX_ATTRIBUTE_COUNT attributes (checked on the
// bytes before libxml2 sees them, whose duplicate check takes time that grows with the square
// of the count); the root element must start within the first MAX_PROLOG_BYTES. Beyond that
// parsing stops with an error as for malformed XML.
//
// Encodings: UTF-8, US-ASCII, ISO-8859-n, Shift_JIS (read as code page 932) and EUC-JP. A
// document that declares another encoding, or that is in UTF-16 or UCS-4, fails: the start-tag
// bounds are checked on bytes where '<', '>', quotes and '=' stand for themselves.
//
// One parser belongs to one caller on one thread at a time.

#include <cstddef>
#include <memory>
#include <string>

#include "tradeagent-api/FastXmlParser.h"

namespace kxl {

class LibXmlParsingState;

class LibXmlFastParser : public FastXmlParser {
public:
    static constexpr size_t MAX_DOCUMENT_BYTES = 16 * 1024 * 1024;
    static constexpr size_t MAX_ELEMENT_DEPTH = 64;
    static constexpr size_t MAX_NODE_COUNT = 200000;
    static constexpr size_t MAX_START_TAG_BYTES = 64 * 1024;
    static constexpr size_t MAX_ATTRIBUTE_COUNT = 512;
    static constexpr size_t MAX_PROLOG_BYTES = 64 * 1024;

    LibXmlFastParser();
    ~LibXmlFastParser() override;
    LibXmlFastParser(const LibXmlFastParser&) = delete;
    LibXmlFastParser& operator=(const LibXmlFastParser&) = delete;

    // Parses the next bytes of the document. Returns false once the document has failed: a
    // fatal error of libxml2 (malformed XML, bytes the declared encoding cannot decode), a
    // parser that stopped without one, or a bound exceeded. `error` (when not null) then holds
    // code ERR_XmlParsingError in the agent's domain, the message of the first failure and the
    // user info "line", "column" (when known) and "underlineErrorCode" (libxml2's code); its
    // component code is left alone. Warnings and recoverable errors (an undeclared namespace
    // prefix) do not stop the parse. After a false result every call reports the same failure.
    bool parseChunk(const char* data, size_t length, ErrorInfo* error) override;

    // Ends the input and returns the document, or null with the error filled as above when the
    // document has failed (an empty input has). Afterwards the parser is ready for a new
    // document.
    RefCountedPtr<XmlDocument> finishParsing(ErrorInfo* error) override;

    // Resolves the references libxml2 leaves in attribute values: "&amp;", "&quot;", "&lt;",
    // "&gt;", "&apos;" (recognised by their leading letters) and decimal or hexadecimal
    // character references of a Unicode scalar value other than 0. Every other reference, and
    // an "&" without a closing ";", is kept as written.
    static std::string decodeXmlReferences(const char* data, size_t length);

private:
    std::unique_ptr<LibXmlParsingState> state_;
};

}  // namespace kxl
