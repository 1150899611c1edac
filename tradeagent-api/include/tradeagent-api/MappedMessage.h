#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "tradeagent-api/FieldMap.h"
#include "tradeagent-api/MappedMessageHeader.h"
#include "tradeagent-api/VodavoZeverMessage.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

// The message implementation. Each message owns its header for its whole life; body fields
// and sub-messages are shared with copies.
class MappedMessage : public VodavoZeverMessage {
public:
    MappedMessage();
    MappedMessage(const MappedMessage& other);
    explicit MappedMessage(const VodavoZeverMessage& other);
    MappedMessage& operator=(const MappedMessage& other);
    MappedMessage& operator=(const VodavoZeverMessage& other);

    // A new list message (type id "[]") with an empty sub-message list with room for
    // `capacity` entries.
    static RefCountedPtr<MappedMessage> createListMessage(std::size_t capacity);

    VodavoZeverMessageHeader& header() override { return *header_; }
    const VodavoZeverMessageHeader& header() const override { return *header_; }
    int32_t getSubMessageCount() const override;
    RefCountedPtr<VodavoZeverMessage> getSubMessage(int32_t index) const override;
    void addSubMessage(VodavoZeverMessage* message) override;
    void insertSubMessageAt(int32_t index, VodavoZeverMessage* message) override;
    void removeSubMessage(const VodavoZeverMessage* message) override;
    void removeSubmessageAt(int32_t index) override;
    void removeSubMessages(int32_t from, int32_t count) override;
    void removeAllSubMessages() override;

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

private:
    using SubMessageList = std::vector<RefCountedPtr<VodavoZeverMessage>>;

    void assignFrom(const VodavoZeverMessage& other);

    FieldMap fields_;
    RefCountedPtr<MappedMessageHeader> header_;
    std::optional<SubMessageList> subMessages_;
};

}  // namespace kxl

#pragma GCC visibility pop
