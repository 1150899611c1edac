/*
 * Parses a document held in memory as one chunk, returning null without finishing if that chunk
 * fails.
 */
#include "tradeagent-api/FastXmlParser.h"

namespace kxl {

RefCountedPtr<XmlDocument> FastXmlParser::parse(const char* data, size_t length, ErrorInfo* error) {
    if (!parseChunk(data, length, error)) {
        return nullptr;
    }
    return finishParsing(error);
}

}  // namespace kxl
