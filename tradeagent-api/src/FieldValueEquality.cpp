/*
 * Deep comparison of field values. valuesEqual checks the types first and then picks the
 * comparison for that type; lists and records call back into valuesEqual through sameOrEqual for
 * their children, so nested values are compared recursively. The walk stops at the first
 * difference.
 */
#include <cstring>

#include "tradeagent-api/FieldValue.h"
#include "tradeagent-api/ListData.h"
#include "tradeagent-api/NumberData.h"
#include "tradeagent-api/RawData.h"
#include "tradeagent-api/RecordData.h"

namespace kxl {

namespace {

// Children may be null: two nulls are equal, a null and a value are not, and nothing null is
// dereferenced.
bool sameOrEqual(const FieldValue* a, const FieldValue* b) {
    return a == b || (a && b && valuesEqual(*a, *b));
}

// Large integers can round to the same double, as 9007199254740992 and 9007199254740993 do, so the
// fallback compares the integer view as well.
bool numbersEqual(const FieldValue& a, const FieldValue& b) {
    const auto* na = dynamic_cast<const NumberData*>(&a);
    const auto* nb = dynamic_cast<const NumberData*>(&b);
    if (na && nb) {
        return *na == *nb;
    }
    // Another number class: compare through the views.
    return a.longlongValue() == b.longlongValue() && a.doubleValue() == b.doubleValue();
}

bool listsEqual(const ListData& a, const ListData& b) {
    const int32_t count = a.getCount();
    if (count != b.getCount()) {
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (!sameOrEqual(a.getElement(i).get(), b.getElement(i).get())) {
            return false;
        }
    }
    return true;
}

// The size test comes first, so memcmp reads no further than either buffer, and empty data never
// touches a buffer pointer.
bool rawEqual(const RawData& a, const RawData& b) {
    const uint32_t size = a.getSize();
    return size == b.getSize() &&
           (size == 0 || std::memcmp(a.getBuffer(), b.getBuffer(), size) == 0);
}

}  // namespace

bool recordFieldsEqual(const RecordData& a, const RecordData& b) {
    if (a.getFieldCount() != b.getFieldCount()) {
        return false;
    }
    for (const RecordData::Field& field : a.getAllFields()) {
        // Asking hasField first keeps a field holding null from matching a name that b lacks. With
        // equal counts and unique names, b then has no extra field.
        if (!b.hasField(*field.name) ||
            !sameOrEqual(field.value, b.getFieldValue(*field.name).get())) {
            return false;
        }
    }
    return true;
}

bool valuesEqual(const FieldValue& a, const FieldValue& b) {
    if (&a == &b) {
        // Same object; a NaN number still equals nothing.
        if (a.getFieldType() == FIELD_NUMBER) {
            return numbersEqual(a, b);
        }
        return true;
    }
    const FieldTypeEnum type = a.getFieldType();
    if (type != b.getFieldType()) {
        return false;
    }
    switch (type) {
        case FIELD_STRING:
            return a.asString() == b.asString();
        case FIELD_NUMBER:
            return numbersEqual(a, b);
        case FIELD_LIST:
            return listsEqual(a.asList(), b.asList());
        case FIELD_RECORD:
            return recordFieldsEqual(a.asRecord(), b.asRecord());
        case FIELD_RAW:
            return rawEqual(a.asRawData(), b.asRawData());
    }
    return false;
}

}  // namespace kxl
