#pragma once

#include <cstdint>
#include <string>

#include "tradeagent-api/RefCounted.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

class ListData;
class RecordData;
class RawData;

// Kind of a field value. Records, messages and message headers are all FIELD_RECORD.
enum FieldTypeEnum {
    FIELD_STRING = 0,
    FIELD_NUMBER = 1,
    FIELD_LIST = 2,
    FIELD_RECORD = 3,
    FIELD_RAW = 4,
};

// The unit of data in every request, reply and notice: a text, a number, a list, a record or
// raw bytes. Every value offers the same views; a view that does not fit the value's kind
// throws a fixed text as `const char*` (a programming error on the caller's side: test
// getFieldType first).
class FieldValue : public RefCounted {
public:
    virtual FieldTypeEnum getFieldType() const = 0;
    virtual int32_t intValue() const = 0;
    virtual int32_t longValue() const = 0;
    virtual int64_t longlongValue() const = 0;
    virtual double doubleValue() const = 0;
    // The value's text; valid as long as the value lives and is not changed.
    virtual const std::string& asString() const = 0;
    virtual const ListData& asList() const = 0;
    virtual ListData& asList() = 0;
    virtual const RecordData& asRecord() const = 0;
    virtual RecordData& asRecord() = 0;
    virtual const RawData& asRawData() const = 0;
    virtual RawData& asRawData() = 0;
    // A new text describing the value.
    virtual std::string toString() const = 0;

    // Shared constants, made when the library loads and never freed. Booleans are the numbers
    // 1 and 0: TRUE_VALUE is ONE_NUMBER_VALUE and FALSE_VALUE is ZERO_NUMBER_VALUE.
    static FieldValue* ZERO_NUMBER_VALUE;
    static FieldValue* ONE_NUMBER_VALUE;
    static FieldValue* TWO_NUMBER_VALUE;
    static FieldValue* THREE_NUMBER_VALUE;
    static FieldValue* FOUR_NUMBER_VALUE;
    static FieldValue* FIVE_NUMBER_VALUE;
    static FieldValue* SIX_NUMBER_VALUE;
    static FieldValue* SEVEN_NUMBER_VALUE;
    static FieldValue* EIGHT_NUMBER_VALUE;
    static FieldValue* NINE_NUMBER_VALUE;
    static FieldValue* NEGATIVE_ONE_NUMBER_VALUE;
    static FieldValue* TRUE_VALUE;
    static FieldValue* FALSE_VALUE;
    static FieldValue* EMPTY_STRING_VALUE;
};

// Deep value equality: same kind, and equal texts, numbers (see NumberData), raw bytes, or
// lists and records whose children are the same objects or equal by this rule.
bool valuesEqual(const FieldValue& a, const FieldValue& b);
// Equal field counts, and every field of `a` exists in `b` holding the same object or an
// equal value.
bool recordFieldsEqual(const RecordData& a, const RecordData& b);

}  // namespace kxl

#pragma GCC visibility pop
