/*
 * Sets up and tears down the message converter and provides its JSON entry points. The constructor
 * builds a value cache, a JSON parser that uses it, a serializer and an empty set of message
 * definitions. The JSON methods delegate to the parser and serializer, adding the raw text to a
 * parsed message when the flag set by initialize asks for it.
 */
#include "wire/MessageConverter.h"

#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/JsonMessageParser.h"
#include "tradeagent-api/JsonMessageSerializer.h"
#include "tradeagent-api/JsonUtil.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/MessageDefManagerImpl.h"
#include "tradeagent-api/PropertySet.h"
#include "tradeagent-api/SimpleObjectCache.h"
#include "tradeagent-api/StringUtil.h"
#include "tradeagent-api/VodavoZeverConstants.h"

namespace kxl {

// The character and string forms must stay the same delimiter.
const char MessageConverter::COMMON_GW_FIELD_DELIMITER = '\t';
const std::string MessageConverter::COMMON_GW_FIELD_DELIMITER_STRING = "\t";
const std::string MessageConverter::COMMON_REQUEST_HEAD_NAME = "commonRequestHead";
const std::string MessageConverter::COMMON_RESPONSE_HEAD_NAME = "commonResponseHead";
const std::string MessageConverter::FLDNAME_NOTICE_KEY = "<realkey>";

// The parser is given a bare pointer to the cache, which works because m_cache is declared, and so
// constructed, before m_jsonParser.
MessageConverter::MessageConverter(unsigned cacheCapacity)
    : m_cache(std::make_unique<SimpleObjectCache>(SimpleObjectCache::defaultRawDataConverter(),
                                                  cacheCapacity)),
      m_jsonParser(std::make_unique<JsonMessageParser>(m_cache.get())),
      m_jsonSerializer(std::make_unique<JsonMessageSerializer>()),
      m_messageDefs(new MessageDefManagerImpl) {}

MessageConverter::~MessageConverter() {
    // The definitions go first, then the JSON converters, then the cache they share.
    m_requestHeadDef = nullptr;
    m_responseHeadDef = nullptr;
    // This drops only the converter's own reference to the counted definitions.
    m_messageDefs = nullptr;
    m_jsonSerializer.reset();
    m_jsonParser.reset();
    m_cache.reset();
}

bool MessageConverter::initialize(const PropertySet& properties, ErrorInfo* /*error*/) {
    // Overwrites whatever createRawBodyField set earlier, so a call to that setter has to come
    // after initialize.
    m_createRawBodyField =
        StringUtil::parseBooleanValue(properties.getProperty("create-raw-body-field").c_str());
    return true;
}

const MessageDefManager& MessageConverter::getMessageDefManager() const {
    // The reference is good only while the converter lives or something else holds the
    // definitions.
    return *m_messageDefs;
}

MessageConverter::JsonBuffer MessageConverter::objectToJson(const char* prefix,
                                                            std::size_t prefixLength,
                                                            const VodavoZeverMessage& message,
                                                            int options) {
    JsonBuffer result;
    // Serialising comes first, so that the pointer and capacity read next describe the buffer as
    // this call left it. A caller who needs the text beyond the next call must copy it.
    result.length = m_jsonSerializer->messageToJson(prefix, prefixLength, message, options);
    result.buffer = m_jsonSerializer->getResultsBuffer();
    result.capacity = m_jsonSerializer->capacity();
    return result;
}

RefCountedPtr<MappedMessage> MessageConverter::parseJsonMessage(const char* text,
                                                                std::size_t length,
                                                                ErrorInfo* error) {
    RefCountedPtr<MappedMessage> message =
        m_jsonParser->parseJsonMessage(text, length, JsonUtil::JSON_READ_UNQUOTED_NAMES, error);
    // A failed parse skips this and returns null, with the error left as the parser set it. On
    // success the field gets the whole input text, exactly length bytes, not a re-serialised form.
    if (message && m_createRawBodyField) {
        message->setFieldValue(VodavoZeverConstants::FLDNAME_RAW_BODY, text, length);
    }
    return message;
}

}  // namespace kxl
