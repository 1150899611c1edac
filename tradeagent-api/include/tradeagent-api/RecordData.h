#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tradeagent-api/FieldValue.h"
#include "tradeagent-api/RefCountedPtr.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

// A value made of named fields. Names are exact and case-sensitive; the fields are kept in
// ascending order of their names (byte order), which is the order every walk, the JSON writer
// and the dumps follow. A field may hold null. Children are shared, never copied.
class RecordData : public FieldValue {
public:
    // One entry of getAllFields. Valid while the record is neither changed nor destroyed.
    struct Field {
        const RecordData* record = nullptr;
        const std::string* name = nullptr;  // the name as stored in the record
        FieldValue* value = nullptr;        // not counted; may be null
    };

    virtual bool hasField(const std::string& name) const = 0;
    virtual int32_t getFieldCount() const = 0;
    virtual std::vector<std::string> getFieldNames() const = 0;
    virtual std::vector<Field> getAllFields() const = 0;
    // getAllFields written over `fields`, which keeps its storage: a reader of many records
    // passes one buffer and allocates nothing per record.
    virtual void readAllFields(std::vector<Field>& fields) const { fields = getAllFields(); }
    // Null when the field is absent or holds null.
    virtual RefCountedPtr<FieldValue> getFieldValue(const std::string& name) const = 0;
    // Stores a counted reference to `value` (null allowed), replacing any previous value.
    virtual void setFieldValue(const std::string& name, FieldValue* value) = 0;
    virtual void removeField(const std::string& name) = 0;
    virtual void removeAllFields() = 0;

    bool hasField(const char* name) const { return hasField(std::string(name)); }
    RefCountedPtr<FieldValue> getFieldValue(const char* name) const {
        return getFieldValue(std::string(name));
    }
    void removeField(const char* name) { removeField(std::string(name)); }
    void setFieldValue(const char* name, FieldValue* value) {
        setFieldValue(std::string(name), value);
    }
    template <class T>
    void setFieldValue(const std::string& name, const RefCountedPtr<T>& value) {
        setFieldValue(name, static_cast<FieldValue*>(value.get()));
    }
    template <class T>
    void setFieldValue(const char* name, const RefCountedPtr<T>& value) {
        setFieldValue(std::string(name), static_cast<FieldValue*>(value.get()));
    }
    // Store a new text value holding `text`.
    void setFieldValue(const char* name, const std::string& text);
    void setFieldValue(const std::string& name, const std::string& text);
    // Store a new text value holding exactly `count` bytes.
    void setFieldValue(const char* name, const char* bytes, std::size_t count);
    void setFieldValue(const std::string& name, const char* bytes, std::size_t count);

    FieldTypeEnum getFieldType() const override { return FIELD_RECORD; }
    int32_t intValue() const override;
    int32_t longValue() const override;
    int64_t longlongValue() const override;
    double doubleValue() const override;
    const std::string& asString() const override;
    const ListData& asList() const override;
    ListData& asList() override;
    const RecordData& asRecord() const override { return *this; }
    RecordData& asRecord() override { return *this; }
    const RawData& asRawData() const override;
    RawData& asRawData() override;
    std::string toString() const override { return std::string(); }
};

}  // namespace kxl

#pragma GCC visibility pop
