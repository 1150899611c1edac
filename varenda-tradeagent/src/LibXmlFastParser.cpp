#include "varenda-tradeagent/LibXmlFastParser.h"

#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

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

}  // namespace

// The parser's state: the open elements, the document so far and libxml2's context.
class LibXmlParsingState {
public:
    std::vector<RefCountedPtr<XmlElement>> elementStack;
    RefCountedPtr<XmlDocument> document;
    xmlParserCtxtPtr parserContext = nullptr;
    std::string message;  // the last message of libxml2's error callback, at most 511 bytes
    size_t bytesParsed = 0;
    size_t nodeCount = 0;
    bool boundExceeded = false;
    ParseFailure boundFailure;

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
        bytesParsed = 0;
        nodeCount = 0;
        boundExceeded = false;
        boundFailure = ParseFailure{};
    }

    // Stops libxml2 from inside a callback; the caller of xmlParseChunk reports the failure.
    void exceedBound(std::string text) {
        if (boundExceeded) {
            return;
        }
        boundExceeded = true;
        boundFailure.code = XML_ERR_USER_STOP;
        boundFailure.message = std::move(text);
        if (parserContext != nullptr) {
            boundFailure.line = xmlSAX2GetLineNumber(parserContext);
            boundFailure.column = xmlSAX2GetColumnNumber(parserContext);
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
    if (state.boundExceeded) {
        return;
    }
    if (state.elementStack.size() >= LibXmlFastParser::MAX_ELEMENT_DEPTH) {
        state.exceedBound("elements nested deeper than " +
                          std::to_string(LibXmlFastParser::MAX_ELEMENT_DEPTH) + " levels");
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
    }
    state.elementStack.push_back(std::move(element));
}

void OnEndElement(void* user, const xmlChar* localName, const xmlChar* /*prefix*/,
                  const xmlChar* /*uri*/) {
    State& state = *static_cast<State*>(user);
    if (state.elementStack.empty()) {
        std::fprintf(stderr, "fatal ERROR: got endElement without startElement for element '%s'\n",
                     reinterpret_cast<const char*>(localName));
        return;
    }
    state.elementStack.pop_back();
}

void OnCharacters(void* user, const xmlChar* bytes, int length) {
    State& state = *static_cast<State*>(user);
    if (length <= 0 || state.boundExceeded) {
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

void OnError(void* user, const char* format, ...) {
    char buffer[kMessageRoom];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    static_cast<State*>(user)->message = buffer;
}

// The one SAX table: five callbacks, every other one (warnings, entity resolution, DTD events)
// unset, so libxml2 has no way to fetch anything from outside the given bytes.
const xmlSAXHandler& SaxHandler() {
    static const xmlSAXHandler handler = [] {
        xmlSAXHandler h{};
        h.initialized = XML_SAX2_MAGIC;
        h.startDocument = OnStartDocument;
        h.characters = OnCharacters;
        h.error = OnError;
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

// libxml2's last error of this parse, when there is one and it is fatal.
bool TakeFatalError(const State& state, ParseFailure* failure, bool* anyError) {
    const xmlError* last = xmlCtxtGetLastError(state.parserContext);
    *anyError = last != nullptr && last->code != XML_ERR_OK;
    if (!*anyError || last->level != XML_ERR_FATAL) {
        return false;
    }
    failure->code = last->code;
    failure->line = last->line;
    failure->column = last->int2;
    failure->message = state.message;
    return true;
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
    if (!state.boundExceeded && length > MAX_DOCUMENT_BYTES - state.bytesParsed) {
        state.boundExceeded = true;
        state.boundFailure = {
            XML_ERR_USER_STOP, 0, 0,
            "document larger than " + std::to_string(MAX_DOCUMENT_BYTES) + " bytes"};
    }
    if (state.boundExceeded) {
        FillError(error, state.boundFailure);
        return false;
    }
    if (state.parserContext == nullptr && !CreateContext(state, error)) {
        return false;
    }
    state.bytesParsed += length;
    const int result = xmlParseChunk(state.parserContext, data, static_cast<int>(length), 0);
    if (state.boundExceeded) {
        FillError(error, state.boundFailure);
        return false;
    }
    if (result == XML_ERR_OK) {
        return true;
    }
    ParseFailure failure;
    bool anyError = false;
    if (!TakeFatalError(state, &failure, &anyError)) {
        return true;  // warnings and recoverable errors never stop the parse
    }
    FillError(error, failure);
    return false;
}

RefCountedPtr<XmlDocument> LibXmlFastParser::finishParsing(ErrorInfo* error) {
    State& state = *state_;
    if (!state.boundExceeded && state.parserContext == nullptr && !CreateContext(state, error)) {
        return nullptr;
    }
    int result = XML_ERR_USER_STOP;
    if (!state.boundExceeded) {
        result = xmlParseChunk(state.parserContext, nullptr, 0, 1);
    }
    RefCountedPtr<XmlDocument> document = state.document;
    ParseFailure failure;
    bool fatal = false;
    bool anyError = false;
    if (state.boundExceeded) {
        failure = state.boundFailure;
        fatal = true;
    } else if (result != XML_ERR_OK) {
        fatal = TakeFatalError(state, &failure, &anyError);
    }
    state.reset();

    if (result != XML_ERR_OK) {
        if (fatal) {
            FillError(error, failure);
            document = nullptr;
        } else if (!anyError && error != nullptr) {
            error->setUserInfo("underlineErrorCode", new StringData(std::to_string(result)));
            error->setErrorCode(VodavoZeverConstants::ERR_XmlParsingError);
            error->setDomain(VodavoZeverConstants::ErrorDomain_VodavoZever);
        }
    }
    state.message.clear();
    return document;
}

}  // namespace kxl
