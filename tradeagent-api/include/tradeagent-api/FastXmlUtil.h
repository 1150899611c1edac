#pragma once

#include <cstdarg>
#include <string>

#include "tradeagent-api/RefCountedPtr.h"
#include "tradeagent-api/XmlDocument.h"
#include "tradeagent-api/XmlElement.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

class ErrorInfo;
class FastXmlParser;

// Helpers over the XML document model.
class FastXmlUtil {
public:
    // The part after the first ":" when the name contains one, otherwise the whole name.
    static std::string getUnqualifiedName(const std::string& name);

    // Finds the first element below `element` along a path of child names separated by "/".
    // Where several children bear a name, the search backtracks: the first child along which
    // the rest of the path can be found wins. Null when nothing matches or the path is empty.
    static RefCountedPtr<XmlElement> getFirstSubElementWithPath(const XmlElement* element,
                                                                const std::string& path);
    static RefCountedPtr<XmlElement> getFirstSubElementWithPath(const XmlElement* element,
                                                                unsigned count,
                                                                const char* const names[]);
    // The names given one by one; the list must end with a null pointer, for example
    // getFirstSubElementWithPath(root, "channel", "item", nullptr).
    static RefCountedPtr<XmlElement> getFirstSubElementWithPath(const XmlElement* element,
                                                                const char* first,
                                                                const char* second, ...);
    static RefCountedPtr<XmlElement> getFirstSubElementWithPathV(const XmlElement* element,
                                                                 const char* first, va_list args);

    // Reads the whole file and parses it with `parser`. On a file error the error is filled
    // (domain "posix", code errno) and the parser is not called. `error` must not be null.
    static RefCountedPtr<XmlDocument> parseXmlFile(const std::string& path, FastXmlParser* parser,
                                                   ErrorInfo* error);
};

}  // namespace kxl

#pragma GCC visibility pop
