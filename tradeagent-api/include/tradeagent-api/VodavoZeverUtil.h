#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tradeagent-api/RawData.h"
#include "tradeagent-api/RecordData.h"
#include "tradeagent-api/RefCountedPtr.h"
#include "tradeagent-api/VodavoZeverMessage.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

// Helpers around messages: making field values, list messages, reading a value through a
// field path, and the text dumps written to the communication log.
class VodavoZeverUtil {
public:
    // New text values.
    static RefCountedPtr<FieldValue> stringFieldValue(const char* text);
    static RefCountedPtr<FieldValue> stringFieldValue(const char* bytes, std::size_t count);
    static RefCountedPtr<FieldValue> stringFieldValue(const std::string& text);
    // A new empty raw data with room for `capacity` bytes.
    static RefCountedPtr<RawData> rawFieldValue(uint32_t capacity);
    // A new raw data holding a copy of the bytes.
    static RefCountedPtr<RawData> rawFieldValue(const void* bytes, uint32_t count);

    // True when the message's type id is VodavoZeverMessage::MSGTYPE_LIST_MESSAGE.
    static bool isListMessage(const VodavoZeverMessage& message);
    // The message itself when it is a list message; otherwise a new list message of the same
    // kind holding it as its only sub-message.
    static RefCountedPtr<VodavoZeverMessage> toListMessage(
        const RefCountedPtr<VodavoZeverMessage>& message);

    // The value at a path such as "orders[1]/price": segments separated by "/", each naming a
    // field, optionally followed by a list index in brackets. Every segment but the last must
    // lead to a record. Any mismatch (absent field, wrong kind, index outside the list,
    // malformed segment) gives null. Sub-messages are never searched.
    static RefCountedPtr<FieldValue> getFieldValueWithPath(const RecordData& record,
                                                           const std::string& path);
    static RefCountedPtr<FieldValue> getFieldValueWithPath(const RecordData& record,
                                                           int segmentCount,
                                                           const std::string* segments);

    // Multi-line dumps (CR LF line ends, four spaces of indentation per level). They read
    // every value through the view that fits its kind, so they never throw a view error.
    static std::string dumpMessage(int indent, const VodavoZeverMessage& message);
    static std::string dumpRecordField(int indent, const RecordData& record);
    static std::string dumpOneField(int indent, const FieldValue& value);
};

}  // namespace kxl

#pragma GCC visibility pop
