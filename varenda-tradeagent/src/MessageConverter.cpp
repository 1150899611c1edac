/*
 * Holds the definitions of a message converter's shared names and delimiters, and its
 * construction, set-up and teardown. The constructor creates the object cache and the definition
 * manager, so both exist before initialize() reads its one option from the properties.
 */
#include "varenda-tradeagent/MessageConverter.h"

#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/MessageDefManagerImpl.h"
#include "tradeagent-api/PropertySet.h"
#include "tradeagent-api/SimpleObjectCache.h"
#include "tradeagent-api/StringUtil.h"
#include "tradeagent-api/VodavoZeverConstants.h"

namespace kxl {

// The same delimiter exists as a character and as a string; change both together.
const char MessageConverter::COMMON_GW_FIELD_DELIMITER = '\t';
const std::string MessageConverter::COMMON_GW_FIELD_DELIMITER_STRING = "\t";
const std::string MessageConverter::COMMON_REQUEST_HEAD_NAME = "commonRequestHead";
const std::string MessageConverter::COMMON_RESPONSE_HEAD_NAME = "commonResponseHead";
const std::string MessageConverter::FLDNAME_NOTICE_KEY = "<realkey>";

MessageConverter::MessageConverter(unsigned cacheCapacity)
    : m_cache(std::make_unique<SimpleObjectCache>(SimpleObjectCache::defaultRawDataConverter(),
                                                  cacheCapacity)),
      m_messageDefs(new MessageDefManagerImpl) {}

MessageConverter::~MessageConverter() {
    // The definitions go first, then the cache.
    m_requestHeadDef = nullptr;
    m_responseHeadDef = nullptr;
    m_messageDefs = nullptr;
    m_cache.reset();
}

// Does not fail: the error argument is left untouched and the result is true whatever the property
// holds.
bool MessageConverter::initialize(const PropertySet& properties, ErrorInfo* /*error*/) {
    m_createRawBodyField =
        StringUtil::parseBooleanValue(properties.getProperty("create-raw-body-field").c_str());
    return true;
}

// Works before initialize() too, since the constructor creates the manager.
const MessageDefManager& MessageConverter::getMessageDefManager() const {
    return *m_messageDefs;
}

}  // namespace kxl
