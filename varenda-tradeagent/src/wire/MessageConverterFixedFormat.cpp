// Fixed-width records read with the message definitions: every simple field is as wide as the
// size in brackets of its definition.
//
// A list starts with its element count, written in as many bytes as its definition's length of
// count; the elements follow the count. A list whose definition gives no length of count has no
// count and is read as empty. The count is bounded by the bytes left.

#include <climits>
#include <string>

#include "tradeagent-api/DataTypeDef.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/FieldDefImpl.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/MappedRecordData.h"
#include "tradeagent-api/MessageDefManagerImpl.h"
#include "tradeagent-api/SimpleObjectCache.h"
#include "tradeagent-api/StringUtil.h"
#include "tradeagent-api/VodavoZeverConstants.h"
#include "wire/MessageConverter.h"
#include "wire/WireError.h"

namespace kxl {

namespace {

// Elements a list count may claim beyond the bytes left (elements of width 0 take no bytes).
const long long kElementSlack = 1024;

// The length test keeps `front` and `back` from being called on an empty name, where they are
// undefined. The shortest name accepted is `<>`.
bool isLookAheadName(const std::string& name) {
    return name.size() >= 2 && name.front() == '<' && name.back() == '>';
}

}  // namespace

// Reads the fields in definition order, each starting where the one before it ended, and returns
// the bytes taken so that an enclosing record or list can step over them. `error` must be non-null
// and clear on entry: an error already set ends the read after the first field. Fields read before
// a failure stay in `target`.
std::size_t MessageConverter::readRecordFieldValueWithFixedFormat(
    const char* text, std::size_t length, const std::string& path, const RecordTypeDef& type,
    RecordData& target, ErrorInfo* error) {
    std::size_t pos = 0;
    for (const FieldDef* field : type.getFieldDefList()) {
        const std::string fieldPath = path + "/" + field->getName();
        RefCountedPtr<FieldValue> value;
        // `length - pos` cannot wrap, since a reader never returns more bytes than it was given.
        const std::size_t used = readOneFieldValueWithFixedFormat(text + pos, length - pos,
                                                                  fieldPath, *field, value, error);
        if (error->hasError()) {
            return pos;
        }
        target.setFieldValue(field->getName(), value.get());
        // A look-ahead field is stored but not stepped over, so the next field reads the same
        // bytes. With `<kind>` of width 2 before `code` of width 4, the text AB12 gives AB and
        // AB12, and `pos` ends at 4.
        if (!isLookAheadName(field->getName())) {
            pos += used;
        }
    }
    return pos;
}

// Picks the reader by the field's type and returns the bytes taken; a field without a type is read
// as a simple one. Records and lists call back into this method for their own fields and elements,
// and their extent comes from those, not from the field's own size.
std::size_t MessageConverter::readOneFieldValueWithFixedFormat(const char* text, std::size_t length,
                                                               const std::string& path,
                                                               const FieldDef& field,
                                                               RefCountedPtr<FieldValue>& value,
                                                               ErrorInfo* error) {
    const DataTypeDef* type = field.getType();
    if (type && type->isRecordType()) {
        RefCountedPtr<MappedRecordData> record(new MappedRecordData);
        const std::size_t used = readRecordFieldValueWithFixedFormat(
            text, length, path, static_cast<const RecordTypeDef&>(*type), *record, error);
        value = record.get();
        return used;
    }
    if (type && type->isListType()) {
        RefCountedPtr<ListDataImpl> list(new ListDataImpl(field.getName()));
        const std::size_t used =
            readListFieldValueWithFixedFormat(text, length, path, field, *list, error);
        value = list.get();
        return used;
    }
    // A field without a size (-1) cannot be read in fixed width: its width counts as the
    // largest unsigned number.
    const unsigned width = static_cast<unsigned>(field.getMaxSize());
    if (length < width) {
        KX_WIRE_ERROR(error,
                      "data size check error for field %s: data size(%d) < expected field "
                      "size(%d)",
                      path.c_str(), static_cast<int>(length), field.getMaxSize());
        return 0;
    }
    if (width == 0) {
        value = FieldValue::EMPTY_STRING_VALUE;
        return 0;
    }
    // The hash must cover exactly the bytes passed with it. Padding within the width is part of
    // the value handed over.
    value = m_cache->cachedString(SimpleObjectCache::hashCode(text, width), text, width);
    return width;
}

std::size_t MessageConverter::readListFieldValueWithFixedFormat(
    const char* text, std::size_t length, const std::string& path, const FieldDef& field,
    ListData& target, ErrorInfo* error) {
    const ListTypeDef& listType = static_cast<const ListTypeDef&>(*field.getType());
    const unsigned countWidth = listType.getLengthOfCount();
    // Returning 0 makes the next field start at this same position.
    if (countWidth == 0) {
        return 0;
    }
    // Must precede the copy of the count below, which reads `countWidth` bytes unconditionally.
    if (length < countWidth) {
        KX_WIRE_ERROR(error,
                      "data size check error for list field %s: data size(%d) < size of list "
                      "count(%d)",
                      path.c_str(), static_cast<int>(length), static_cast<int>(countWidth));
        return 0;
    }
    const int count = StringUtil::parseInt(std::string(text, countWidth));
    std::size_t pos = countWidth;
    // A zero or negative count skips this test and the loop, leaving an empty list that takes only
    // the count's bytes. With 10 bytes left, a count of 1034 passes and 1035 is refused; the
    // elements' own width checks still apply.
    if (count > 0 &&
        static_cast<long long>(count) > static_cast<long long>(length - pos) + kElementSlack) {
        KX_WIRE_ERROR(error,
                      "data size check error for list field %s: data size(%d) < element "
                      "count(%d)",
                      path.c_str(), static_cast<int>(length - pos), count);
        return pos;
    }
    // One element definition serves the whole list and is only given a new index each round.
    RefCountedPtr<ListElementFieldDefImpl> element(new ListElementFieldDefImpl(
        const_cast<FieldDef*>(&field), const_cast<ListTypeDef*>(&listType)));
    for (int i = 0; i < count; ++i) {
        element->setIndex(static_cast<unsigned>(i));
        const std::string elementPath = path + "[" + std::to_string(i) + "]";
        RefCountedPtr<FieldValue> value;
        const std::size_t used = readOneFieldValueWithFixedFormat(
            text + pos, length - pos, elementPath, *element, value, error);
        if (error->hasError()) {
            return pos;
        }
        target.addElement(value.get());
        // With a one-byte count and elements of width 2, the text 2AABB puts the elements at 1 and
        // 3 and returns 5.
        pos += used;
    }
    return pos;
}

// An unknown message type is no error: the whole text is returned as the raw body. A failed read
// still returns the message with the fields read so far, so callers must look at `error` and not
// at the pointer.
RefCountedPtr<MappedMessage> MessageConverter::parseFixedFormatMessage(
    const std::string& messageTypeId, const char* text, std::size_t length, ErrorInfo* error) {
    ErrorInfo local;
    // The readers call `hasError` without a null test, so they need an object even when the caller
    // passes none.
    ErrorInfo* err = error ? error : &local;
    RefCountedPtr<MappedMessage> message(new MappedMessage);
    message->header().setMessageTypeId(messageTypeId);
    MessageTypeDef* def = m_messageDefs->getMessageDefByName(messageTypeId);
    if (!def) {
        message->setFieldValue(VodavoZeverConstants::FLDNAME_RAW_BODY, text, length);
        return message;
    }
    if (m_createRawBodyField) {
        message->setFieldValue(VodavoZeverConstants::FLDNAME_RAW_BODY, text, length);
    }
    const std::size_t used =
        readRecordFieldValueWithFixedFormat(text, length, "/", *def, *message, err);
    // After an error, `used` is the start of the failing top-level field, so the text from there
    // on is kept here too.
    if (used < length) {
        message->setFieldValue(VodavoZeverConstants::FLDNAME_EXTRA_DATA, text + used,
                               length - used);
    }
    return message;
}

}  // namespace kxl
