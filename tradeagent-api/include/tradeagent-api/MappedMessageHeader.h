/*
 * Keeps a message's kind, type id and request id together with a set of named header fields. The
 * field operations all forward to one FieldMap, while the kind and the two ids are separate
 * members with their own accessors. The ids therefore do not show up in field counts, names or
 * walks, and changing fields leaves them alone.
 */
#pragma once

#include <string>

#include "tradeagent-api/FieldMap.h"
#include "tradeagent-api/VodavoZeverMessageHeader.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

// The header implementation. A new header is a request with no fields and empty ids.
// Copies share the header field values of their source.
class MappedMessageHeader : public VodavoZeverMessageHeader {
public:
    MappedMessageHeader() = default;
    MappedMessageHeader(const MappedMessageHeader& other) = default;
    explicit MappedMessageHeader(const VodavoZeverMessageHeader& other);
    MappedMessageHeader& operator=(const MappedMessageHeader& other);
    MappedMessageHeader& operator=(const VodavoZeverMessageHeader& other);

    // Equal kinds, type ids, request ids and header fields (value equality).
    bool operator==(const MappedMessageHeader& other) const;
    bool operator==(const VodavoZeverMessageHeader& other) const;

    MessageKindEnum getMessageKind() const override { return kind_; }
    void setMessageKind(MessageKindEnum kind) override { kind_ = kind; }
    std::string getRequestId() const override { return requestId_; }
    void setRequestId(const std::string& id) override { requestId_ = id; }
    // Returns a reference to the member, so a later setMessageTypeId changes what the caller sees;
    // getRequestId hands out a copy instead.
    const std::string& getMessageTypeId() const override { return typeId_; }
    void setMessageTypeId(const std::string& id) override { typeId_ = id; }

    using RecordData::getFieldValue;
    using RecordData::hasField;
    using RecordData::removeField;
    using RecordData::setFieldValue;

    // Overriding one overload hides the inherited ones of the same name, such as those taking
    // const char*; the using declarations above keep them callable on this class.
    bool hasField(const std::string& name) const override { return fields_.has(name); }
    int32_t getFieldCount() const override { return fields_.count(); }
    std::vector<std::string> getFieldNames() const override { return fields_.names(); }
    std::vector<Field> getAllFields() const override { return fields_.fields(*this); }
    // Overrides the base version, which would build a new vector on each call, so that the
    // caller's buffer is reused.
    void readAllFields(std::vector<Field>& fields) const override {
        fields_.readFields(*this, fields);
    }
    // Null means either an absent field or one holding null; hasField tells them apart.
    RefCountedPtr<FieldValue> getFieldValue(const std::string& name) const override {
        return fields_.get(name);
    }
    void setFieldValue(const std::string& name, FieldValue* value) override {
        fields_.set(name, value);
    }
    void removeField(const std::string& name) override { fields_.remove(name); }
    void removeAllFields() override { fields_.clear(); }

private:
    FieldMap fields_;
    MessageKindEnum kind_ = MESSAGE_REQUEST;
    std::string typeId_;
    std::string requestId_;
};

}  // namespace kxl

#pragma GCC visibility pop
