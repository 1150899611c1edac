/*
 * Turns a parsed XML tree into text that can be compared with stored files, and supplies the news
 * tests with their data folder and error details. The dump walks the tree recursively, adding to
 * one string, and quotes names, attributes and text as JSON, so a line break inside a text cannot
 * split an element's line.
 */
#include "XmlTreeDump.h"

#include <cstdio>

#include "tradeagent-api/StringData.h"

namespace kxtest {
namespace {

// JSON string as Python's json.dumps(..., ensure_ascii=False) writes it.
std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

void Dump(const kxl::XmlElement& element, int depth, std::string& out) {
    std::string attributes = "[";
    for (const auto& name : element.getAttributeNames()) {
        // Longer than the opening bracket means an attribute is already there.
        if (attributes.size() > 1) {
            attributes += ", ";
        }
        attributes += "[" + Quote(name) + ", " + Quote(element.getAttribute(name)) + "]";
    }
    attributes += "]";
    out += std::to_string(depth) + " " + Quote(element.elementName()) + " " +
           Quote(element.namespaceURI()) + " " + Quote(element.qualifiedName()) + " " + attributes +
           " " + Quote(element.text()) + "\n";
    // Children follow their parent's line, which gives document order.
    for (const auto& child : element.subElementList()) {
        Dump(*child, depth + 1, out);
    }
}

}  // namespace

std::string DumpXmlTree(const kxl::RefCountedPtr<kxl::XmlDocument>& document) {
    std::string out;
    // A null document or one without a root gives an empty text.
    if (document && document->getRootElement()) {
        Dump(*document->getRootElement(), 0, out);
    }
    return out;
}

std::string NewsDataDir() {
    return std::string(KX_SOURCE_DIR) + "/tests/data/news";
}

std::string UserInfo(const kxl::ErrorInfo& error, const std::string& key) {
    const auto value = error.getUserInfo(key);
    // The cast is unchecked, so use this only for keys whose value is a StringData.
    return value ? static_cast<const kxl::StringData*>(value.get())->asString() : "(none)";
}

}  // namespace kxtest
