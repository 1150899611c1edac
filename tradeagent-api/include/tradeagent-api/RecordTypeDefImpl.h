/*
 * Keeps the description of a record or message type in memory: its names and texts as strings, its
 * fields in a FieldDefTable. Both classes answer the read-only type interface from these members,
 * so code holding a base pointer can list the fields or look one up by name. A definition is
 * filled through a constructor or the setters and addFieldDef. The strings have no lock, so
 * filling must not overlap reads on another thread.
 */
#pragma once

#include <string>

#include "tradeagent-api/DataTypeDef.h"
#include "tradeagent-api/FieldDefTable.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

class RecordTypeDefImpl : public RecordTypeDef {
public:
    // Leaves every string empty; the setters and addFieldDef then fill the definition piece by
    // piece.
    RecordTypeDefImpl() = default;
    RecordTypeDefImpl(const char* name, const char* nameJa, const char* description);

    // The string getters return references to the members, so a later setter call changes what an
    // earlier caller sees, and the reference ends with this object.
    const std::string& getName() const override { return name_; }
    const std::string& getNameJa() const override { return nameJa_; }
    const std::string& getDescription() const override { return description_; }
    bool isSimpleType() const override { return false; }
    bool isRecordType() const override { return true; }
    bool isListType() const override { return false; }

    // List, lookup and count all read the one table that addFieldDef appends to.
    const std::vector<FieldDef*>& getFieldDefList() const override { return fields_.list(); }
    FieldDef* getFieldDef(const std::string& name) const override { return fields_.find(name); }
    unsigned getFieldCount() const override { return fields_.count(); }
    const std::string& getKind() const override { return kind_; }

    void setName(std::string name) { name_ = std::move(name); }
    void setNameJa(std::string nameJa) { nameJa_ = std::move(nameJa); }
    void setDescription(std::string description) { description_ = std::move(description); }
    // The kind is not a constructor argument, so it has its own setter.
    void setKind(std::string kind) { kind_ = std::move(kind); }
    // Appends a field; throws kxl::ErrorInfo for a duplicate name (see FieldDefTable::add).
    void addFieldDef(FieldDef* field) { fields_.add(field); }

private:
    std::string name_;
    std::string nameJa_;
    std::string description_;
    std::string kind_;
    FieldDefTable fields_;
};

class MessageTypeDefImpl : public MessageTypeDef {
public:
    MessageTypeDefImpl() = default;
    MessageTypeDefImpl(const char* name, const char* nameJa, const char* description);

    const std::string& getName() const override { return name_; }
    const std::string& getNameJa() const override { return nameJa_; }
    const std::string& getDescription() const override { return description_; }
    bool isSimpleType() const override { return false; }
    // True here too: these three predicates answer as for a plain record, so they cannot tell a
    // message from one.
    bool isRecordType() const override { return true; }
    bool isListType() const override { return false; }

    const std::vector<FieldDef*>& getFieldDefList() const override { return fields_.list(); }
    FieldDef* getFieldDef(const std::string& name) const override { return fields_.find(name); }
    unsigned getFieldCount() const override { return fields_.count(); }
    const std::string& getKind() const override { return kind_; }
    const std::string& getMessageTypeId() const override { return messageTypeId_; }

    void setName(std::string name) { name_ = std::move(name); }
    void setNameJa(std::string nameJa) { nameJa_ = std::move(nameJa); }
    void setDescription(std::string description) { description_ = std::move(description); }
    void setKind(std::string kind) { kind_ = std::move(kind); }
    // Stored as given, with no check here for an empty or already used id.
    void setMessageTypeId(std::string id) { messageTypeId_ = std::move(id); }
    // Appends a field; throws kxl::ErrorInfo for a duplicate name (see FieldDefTable::add).
    void addFieldDef(FieldDef* field) { fields_.add(field); }

private:
    std::string name_;
    std::string nameJa_;
    std::string description_;
    std::string kind_;
    std::string messageTypeId_;
    FieldDefTable fields_;
};

}  // namespace kxl

#pragma GCC visibility pop
