#pragma once

#include <cstddef>

#include "tradeagent-api/RefCountedPtr.h"
#include "tradeagent-api/XmlDocument.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

class ErrorInfo;

// An incremental XML parser: feed the bytes of one document in chunks, then finish to receive
// the document.
class FastXmlParser : public RefCounted {
public:
    // False on a parse error, with the error filled (when `error` is not null).
    virtual bool parseChunk(const char* data, size_t length, ErrorInfo* error) = 0;
    // The finished document, or null on error (with the error filled).
    virtual RefCountedPtr<XmlDocument> finishParsing(ErrorInfo* error) = 0;

    // Parses a whole buffer: one chunk, then finish. Null on error.
    RefCountedPtr<XmlDocument> parse(const char* data, size_t length, ErrorInfo* error);
};

}  // namespace kxl

#pragma GCC visibility pop
