#include "news/LibXmlFastParser.h"

#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <optional>
#include <vector>

#include "news/XmlStartTagScanner.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/StringData.h"
#include "tradeagent-api/VodavoZeverConstants.h"

namespace kxl {

namespace {

constexpr size_t kMessageRoom = 512;

// What the parser reports for one failure, copied out of libxml2 or made by the bounds checks.
struct ParseFailure {
    int code = 0;  // libxml2's error code (XML_ERR_USER_STOP for a bound)
    int line = 0;
    int column = 0;
    std::string message;
};

// libxml2's text as kept for a failure: at most kMessageRoom - 1 bytes, cut between UTF-8
// characters.
std::string Clipped(const char* text) {
    std::string message = text != nullptr ? text : "";
    if (message.size() >= kMessageRoom) {
        size_t end = kMessageRoom - 1;
        while (end > 0 && (static_cast<unsigned char>(message[end]) & 0xC0) == 0x80) {
            --end;
        }
        message.resize(end);
    }
    return message;
}

}  // namespace

// The parser's state: the open elements, the document so far and libxml2's context.
class LibXmlParsingState {
public:
    std::vector<RefCountedPtr<XmlElement>> elementStack;
    RefCountedPtr<XmlDocument> document;
    xmlParserCtxtPtr parserContext = nullptr;
    // Text libxml2 printed outside its error records (at most 511 bytes), for a parser that
    // stops without saying why in a record.
    std::string genericMessage;
    size_t bytesParsed = 0;
    size_t nodeCount = 0;
    // Bounds every start tag before libxml2 sees it.
    XmlStartTagScanner scanner{LibXmlFastParser::MAX_START_TAG_BYTES,
                               LibXmlFastParser::MAX_ATTRIBUTE_COUNT};
    bool rootStarted = false;
    size_t prologBytes = 0;  // bytes given to libxml2 before the root element started
    // The first failure of this document: a fatal error of libxml2, a stopped parser or a bound.
    // Once set, the document has failed, whatever libxml2 reports afterwards.
    std::optional<ParseFailure> failure;

    ~LibXmlParsingState() { reset(); }

    void reset() {
        if (parserContext != nullptr) {
            // libxml2 keeps the internal subset's entity declarations in a document of its
            // own even in SAX mode, and leaves that document to the caller.
            if (parserContext->myDoc != nullptr) {
                xmlFreeDoc(parserContext->myDoc);
                parserContext->myDoc = nullptr;
            }
            xmlFreeParserCtxt(parserContext);
            parserContext = nullptr;
        }
        document = nullptr;
        elementStack.clear();
        genericMessage.clear();
        bytesParsed = 0;
        nodeCount = 0;
        scanner.reset();
        rootStarted = false;
        prologBytes = 0;
        failure.reset();
    }

    // Keeps the first failure of the document; the position defaults to where libxml2 is.
    void fail(ParseFailure first) {
        if (failure) {
            return;
        }
        if (first.line <= 0 && parserContext != nullptr) {
            first.line = xmlSAX2GetLineNumber(parserContext);
            first.column = xmlSAX2GetColumnNumber(parserContext);
        }
        failure = std::move(first);
    }

    // Stops libxml2 from inside a callback; the caller of xmlParseChunk reports the failure.
    void exceedBound(std::string text) {
        if (failure) {
            return;
        }
        fail({XML_ERR_USER_STOP, 0, 0, std::move(text)});
        if (parserContext != nullptr) {
            xmlStopParser(parserContext);
        }
    }
};

namespace {

using State = LibXmlParsingState;

std::string Text(const xmlChar* text) {
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

void OnStartDocument(void* user) {
    static_cast<State*>(user)->document = new XmlDocument();
}

void OnStartElement(void* user, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                    int /*namespaceCount*/, const xmlChar** /*namespaces*/, int attributeCount,
                    int /*defaultedCount*/, const xmlChar** attributes) {
    State& state = *static_cast<State*>(user);
    if (state.failure) {
        return;
    }
    if (state.elementStack.size() >= LibXmlFastParser::MAX_ELEMENT_DEPTH) {
        state.exceedBound("elements nested deeper than " +
                          std::to_string(LibXmlFastParser::MAX_ELEMENT_DEPTH) + " levels");
        return;
    }
    // The count includes attributes defaulted by an ATTLIST declaration, which the start tag
    // itself does not show.
    if (static_cast<size_t>(attributeCount) > LibXmlFastParser::MAX_ATTRIBUTE_COUNT) {
        state.exceedBound("element with more than " +
                          std::to_string(LibXmlFastParser::MAX_ATTRIBUTE_COUNT) + " attributes");
        return;
    }
    state.nodeCount += 1 + static_cast<size_t>(attributeCount > 0 ? attributeCount : 0);
    if (state.nodeCount > LibXmlFastParser::MAX_NODE_COUNT) {
        state.exceedBound("more than " + std::to_string(LibXmlFastParser::MAX_NODE_COUNT) +
                          " elements and attributes");
        return;
    }

    RefCountedPtr<XmlElement> element = new XmlElement(Text(localName));
    element->namespaceURI() = Text(uri);
    if (prefix != nullptr) {
        element->qualifiedName() = Text(prefix) + ":" + Text(localName);
    }
    // Five pointers per attribute: local name, prefix, URI, value start, value end.
    for (int i = 0; i < attributeCount; ++i) {
        const xmlChar* const* attribute = attributes + 5 * i;
        const auto* begin = reinterpret_cast<const char*>(attribute[3]);
        const auto* end = reinterpret_cast<const char*>(attribute[4]);
        std::string name = Text(attribute[0]);
        if (attribute[1] != nullptr && attribute[1][0] != 0) {
            name = Text(attribute[1]) + ":" + name;
        }
        element->setAttribute(
            name, LibXmlFastParser::decodeXmlReferences(begin, static_cast<size_t>(end - begin)));
    }

    if (!state.document) {
        state.document = new XmlDocument();
    }
    if (!state.elementStack.empty()) {
        state.elementStack.back()->addSubElement(element);
    } else {
        state.document->setRootElement(element);
        state.rootStarted = true;
    }
    state.elementStack.push_back(std::move(element));
}

void OnEndElement(void* user, const xmlChar* localName, const xmlChar* /*prefix*/,
                  const xmlChar* /*uri*/) {
    State& state = *static_cast<State*>(user);
    if (state.failure) {
        return;  // the document has failed; its start callbacks are skipped as well
    }
    if (state.elementStack.empty()) {
        std::fprintf(stderr, "fatal ERROR: got endElement without startElement for element '%s'\n",
                     reinterpret_cast<const char*>(localName));
        return;
    }
    state.elementStack.pop_back();
}

void OnCharacters(void* user, const xmlChar* bytes, int length) {
    State& state = *static_cast<State*>(user);
    if (length <= 0 || state.failure) {
        return;
    }
    std::string* target = nullptr;
    if (!state.elementStack.empty()) {
        target = &state.elementStack.back()->text();
    } else if (state.document) {
        target = &state.document->text();
    }
    if (target != nullptr) {
        target->append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    }
}

// Every error record libxml2 raises while it parses for us, those of the parser and those of
// the encoding converters alike. A fatal one fails the document; warnings and recoverable
// errors (an undeclared namespace prefix) do not.
void OnStructuredError(void* user, xmlErrorPtr error) {
    if (error == nullptr || error->level != XML_ERR_FATAL) {
        return;
    }
    static_cast<State*>(user)->fail(
        {error->code, error->line, error->int2, Clipped(error->message)});
}

// Text libxml2 prints without a record (a converter that gives up): kept, never printed.
void OnGenericError(void* user, const char* format, ...) {
    char buffer[kMessageRoom];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    std::string& text = static_cast<State*>(user)->genericMessage;
    text = Clipped((text + buffer).c_str());
}

// Sends libxml2's error records and printed errors of this thread to the state while the
// parser runs, and restores the previous handlers afterwards. Errors of the encoding converters
// carry no parser context: without this they would reach only stderr.
class ErrorCapture {
public:
    explicit ErrorCapture(State& state)
        : structured_(xmlStructuredError),
          structuredContext_(xmlStructuredErrorContext),
          generic_(xmlGenericError),
          genericContext_(xmlGenericErrorContext) {
        xmlSetStructuredErrorFunc(&state, OnStructuredError);
        xmlSetGenericErrorFunc(&state, OnGenericError);
    }
    ~ErrorCapture() {
        xmlSetStructuredErrorFunc(structuredContext_, structured_);
        xmlSetGenericErrorFunc(genericContext_, generic_);
    }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

private:
    xmlStructuredErrorFunc structured_;
    void* structuredContext_;
    xmlGenericErrorFunc generic_;
    void* genericContext_;
};

// The one SAX table: five callbacks, every other one (entity resolution, DTD events) unset, so
// libxml2 has no way to fetch anything from outside the given bytes.
const xmlSAXHandler& SaxHandler() {
    static const xmlSAXHandler handler = [] {
        xmlSAXHandler h{};
        h.initialized = XML_SAX2_MAGIC;
        h.startDocument = OnStartDocument;
        h.characters = OnCharacters;
        h.serror = OnStructuredError;
        h.startElementNs = OnStartElement;
        h.endElementNs = OnEndElement;
        return h;
    }();
    return handler;
}

void InitLibXml() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        // Files that say Shift_JIS come from Windows, where that name means code page 932:
        // decode them so, or their NEC and IBM characters (circled digits, "㈱") fail to parse
        // and the wave dash, minus and double bar arrive as different characters.
        for (const char* alias :
             {"SHIFT_JIS", "SHIFT-JIS", "SJIS", "MS_KANJI", "CSSHIFTJIS", "X-SJIS"}) {
            xmlAddEncodingAlias("CP932", alias);
        }
    });
}

void FillError(ErrorInfo* error, const ParseFailure& failure) {
    if (error == nullptr) {
        return;
    }
    if (failure.line > 0) {
        error->setUserInfo("line", new StringData(std::to_string(failure.line)));
    }
    if (failure.column > 0) {
        error->setUserInfo("column", new StringData(std::to_string(failure.column)));
    }
    error->setUserInfo("underlineErrorCode", new StringData(std::to_string(failure.code)));
    error->setErrorCode(VodavoZeverConstants::ERR_XmlParsingError);
    error->setDomain(VodavoZeverConstants::ErrorDomain_VodavoZever);
    error->setErrorMessage(failure.message);
}

// Runs libxml2 over the next bytes (terminate: the end of the input), then records a failure
// when the parser has stopped or found the document not well-formed, even without a fatal
// error record: libxml2 halts after a byte its converter cannot decode, and its last error may
// then be an earlier recoverable one.
void ParseBytes(State& state, const char* data, size_t length, bool terminate) {
    int result = XML_ERR_OK;
    {
        const ErrorCapture capture(state);
        result =
            xmlParseChunk(state.parserContext, data, static_cast<int>(length), terminate ? 1 : 0);
    }
    const xmlParserCtxtPtr context = state.parserContext;
    const bool halted =
        context->disableSAX != 0 || (!terminate && context->instate == XML_PARSER_EOF);
    if (state.failure || (!halted && context->wellFormed != 0)) {
        return;
    }
    int code = context->errNo != XML_ERR_OK ? context->errNo : result;
    if (code == XML_ERR_OK) {
        code = XML_ERR_INTERNAL_ERROR;
    }
    state.fail({code, 0, 0,
                state.genericMessage.empty()
                    ? "the XML parser stopped before the end of the document"
                    : "the XML parser stopped: " + state.genericMessage});
}

// Gives libxml2 bytes the scanner has passed. Before the root element starts, at most
// MAX_PROLOG_BYTES in all: a DOCTYPE's declarations (attribute defaults among them) make work
// for every later tag, and none of it shows in the tags themselves.
void FeedLibXml(State& state, const char* data, size_t length) {
    while (length > 0 && !state.failure) {
        size_t part = length;
        if (!state.rootStarted) {
            if (state.prologBytes >= LibXmlFastParser::MAX_PROLOG_BYTES) {
                state.fail({XML_ERR_USER_STOP, 0, 0,
                            "no root element in the first " +
                                std::to_string(LibXmlFastParser::MAX_PROLOG_BYTES) + " bytes"});
                return;
            }
            part = std::min(length, LibXmlFastParser::MAX_PROLOG_BYTES - state.prologBytes);
            state.prologBytes += part;
        }
        ParseBytes(state, data, part, false);
        data += part;
        length -= part;
    }
}

bool CreateContext(State& state, ErrorInfo* error) {
    xmlSAXHandler handler = SaxHandler();  // libxml2 copies the table into the context
    state.parserContext = xmlCreatePushParserCtxt(&handler, &state, nullptr, 0, nullptr);
    if (state.parserContext == nullptr) {
        FillError(error, {XML_ERR_NO_MEMORY, 0, 0, "cannot create the XML parser"});
        return false;
    }
    // No entity substitution, no DTD loading, attribute defaulting or validation, no network.
    xmlCtxtUseOptions(state.parserContext, XML_PARSE_NONET);
    return true;
}

}  // namespace

LibXmlFastParser::LibXmlFastParser() : state_(std::make_unique<LibXmlParsingState>()) {
    InitLibXml();
}

LibXmlFastParser::~LibXmlFastParser() = default;

bool LibXmlFastParser::parseChunk(const char* data, size_t length, ErrorInfo* error) {
    State& state = *state_;
    if (!state.failure && length > MAX_DOCUMENT_BYTES - state.bytesParsed) {
        state.fail({XML_ERR_USER_STOP, 0, 0,
                    "document larger than " + std::to_string(MAX_DOCUMENT_BYTES) + " bytes"});
    }
    if (!state.failure && state.parserContext == nullptr && !CreateContext(state, error)) {
        return false;
    }
    if (!state.failure) {
        state.bytesParsed += length;
        XmlStartTagScanner::Refusal refusal;
        const size_t passed = state.scanner.scan(data, length, &refusal);
        FeedLibXml(state, data, passed);
        if (passed < length) {
            // The bytes before the refused one went to libxml2 first: an error there comes
            // first, as it would in any other cut of the document.
            const bool encoding = refusal.kind == XmlStartTagScanner::Refusal::Kind::Encoding;
            state.fail({encoding ? XML_ERR_UNSUPPORTED_ENCODING : XML_ERR_USER_STOP, refusal.line,
                        0, refusal.message});
        }
    }
    if (state.failure) {
        FillError(error, *state.failure);
        return false;
    }
    return true;
}

RefCountedPtr<XmlDocument> LibXmlFastParser::finishParsing(ErrorInfo* error) {
    State& state = *state_;
    if (!state.failure && state.parserContext == nullptr && !CreateContext(state, error)) {
        return nullptr;
    }
    if (!state.failure) {
        ParseBytes(state, nullptr, 0, true);
    }
    RefCountedPtr<XmlDocument> document = state.document;
    if (state.failure) {
        FillError(error, *state.failure);
        document = nullptr;
    }
    state.reset();
    return document;
}

}  // namespace kxl
