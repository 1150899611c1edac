#pragma once

#include <string>

#include "tradeagent-api/DataTypeDef.h"
#include "tradeagent-api/FieldDef.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

class FieldDefImpl : public FieldDef {
public:
    // No type, an empty type name and no enclosing record type.
    FieldDefImpl(const char* name, const char* nameJa, const char* description);
    // Takes a counted reference to `type` and copies its name into the type name.
    FieldDefImpl(RecordTypeDef* enclosingRecord, const std::string& name, DataTypeDef* type);

    RecordTypeDef* getEnclosingRecordType() const override { return enclosingRecord_; }
    const std::string& getName() const override { return name_; }
    const std::string& getNameJa() const override { return nameJa_; }
    std::string getQualifiedName() const override;
    const std::string& getDescription() const override { return description_; }
    DataTypeDef* getType() const override { return type_.get(); }
    const std::string& getTypeName() const override { return typeName_; }
    int getMaxSize() const override { return maxSize_; }

    void setName(std::string name) { name_ = std::move(name); }
    void setNameJa(std::string nameJa) { nameJa_ = std::move(nameJa); }
    void setDescription(std::string description) { description_ = std::move(description); }
    void setTypeName(std::string typeName) { typeName_ = std::move(typeName); }
    // Takes a counted reference; the type name is left alone.
    void setType(DataTypeDef* type) { type_ = type; }
    void setMaxSize(int maxSize) { maxSize_ = maxSize; }

private:
    std::string name_;
    std::string nameJa_;
    std::string description_;
    std::string typeName_;
    RefCountedPtr<DataTypeDef> type_;
    RecordTypeDef* enclosingRecord_ = nullptr;  // not counted: the record owns its fields
    int maxSize_ = 0;
};

// Element n of a list field. Name, type and qualified name derive from the list field and its
// list type, which must outlive this object.
class ListElementFieldDefImpl : public ListElementFieldDef {
public:
    ListElementFieldDefImpl(FieldDef* listField, ListTypeDef* listType);

    RecordTypeDef* getEnclosingRecordType() const override;
    // "[n]"
    const std::string& getName() const override { return elementName_; }
    const std::string& getNameJa() const override { return elementName_; }
    // The list field's qualified name followed by "[n]".
    std::string getQualifiedName() const override;
    const std::string& getDescription() const override;
    // The list type's element type.
    DataTypeDef* getType() const override;
    // The list field's type name.
    const std::string& getTypeName() const override;
    int getMaxSize() const override { return maxSize_; }
    unsigned getIndex() const override { return index_; }

    // Stores n and makes the element name "[n]".
    void setIndex(unsigned index);
    void setMaxSize(int maxSize) { maxSize_ = maxSize; }

private:
    FieldDef* listField_;
    ListTypeDef* listType_;
    unsigned index_ = 0;
    std::string elementName_;
    int maxSize_ = 0;
};

}  // namespace kxl

#pragma GCC visibility pop
