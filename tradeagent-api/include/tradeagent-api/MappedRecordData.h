#pragma once

#include <cstddef>

#include "tradeagent-api/FieldMap.h"
#include "tradeagent-api/RecordData.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

// The record implementation. Copies share the field values of their source.
//
// The reply readers (JSON and the gateway's form) make the records of a reply in the reply's own
// memory (DocumentArena): such a
// record is counted and shared as any other, and the last reference to it destroys it there; the
// reply's memory is kept while any of its records lives. A copy is an ordinary record.
class MappedRecordData : public RecordData {
public:
    MappedRecordData() = default;
    MappedRecordData(const MappedRecordData& other) : RecordData(other), fields_(other.fields_) {}
    explicit MappedRecordData(const RecordData& other) { fields_.assignFrom(other); }
    MappedRecordData& operator=(const MappedRecordData& other);
    MappedRecordData& operator=(const RecordData& other);

    using RecordData::getFieldValue;
    using RecordData::hasField;
    using RecordData::removeField;
    using RecordData::setFieldValue;

    bool hasField(const std::string& name) const override { return fields_.has(name); }
    int32_t getFieldCount() const override { return fields_.count(); }
    std::vector<std::string> getFieldNames() const override { return fields_.names(); }
    std::vector<Field> getAllFields() const override { return fields_.fields(*this); }
    void readAllFields(std::vector<Field>& fields) const override {
        fields_.readFields(*this, fields);
    }
    RefCountedPtr<FieldValue> getFieldValue(const std::string& name) const override {
        return fields_.get(name);
    }
    void setFieldValue(const std::string& name, FieldValue* value) override {
        fields_.set(name, value);
    }
    void removeField(const std::string& name) override { fields_.remove(name); }
    void removeAllFields() override { fields_.clear(); }
    // Sets a field from a name and a reference given up by the caller (see FieldMap::take).
    void takeField(FieldMap::Entry&& field) { fields_.take(std::move(field)); }
    // Replaces every field with those of `fields`.
    void takeFields(FieldMap&& fields) { fields_ = std::move(fields); }
    // Replaces every field with the names of `model` (shared with it, not copied), each
    // holding null, and returns the array of their values in the model's name order: the caller
    // stores there one counted reference per name, which the record takes over (a reader whose
    // rows all have the same names).
    FieldValue** adoptFieldNamesOf(const MappedRecordData& model) {
        return fields_.adoptNamesOf(model.fields_);
    }
    // The fields themselves, for the reply readers to fill a record they have just made
    // without building them elsewhere first.
    FieldMap& fieldsToFill() { return fields_; }
    // Makes room for `count` fields at once (a reader that knows the field count).
    void reserveFields(std::size_t count) { fields_.reserve(count); }

protected:
    void destroyObject() override;

private:
    friend class DocumentArena;

    // The reply's memory it was made in, which it holds while it lives (kept here, beside the
    // record's count, so that its release reads no other line to find it); null: made on its own.
    DocumentArena* document_ = nullptr;
    FieldMap fields_;
};

}  // namespace kxl

#pragma GCC visibility pop
