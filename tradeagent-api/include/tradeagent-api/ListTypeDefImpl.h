/*
 * Holds the definition of one list type: its own names and description, and what its elements are.
 * Whoever builds the definition fills it through the setters, and readers see it through the const
 * getters of ListTypeDef. The element type is kept both as a counted reference and as a name, and
 * each is set on its own, so a builder that needs both to agree sets both.
 */
#pragma once

#include <string>

#include "tradeagent-api/DataTypeDef.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

class ListTypeDefImpl : public ListTypeDef {
public:
    ListTypeDefImpl() = default;
    ListTypeDefImpl(const char* name, const char* nameJa, const char* description);

    const std::string& getName() const override { return name_; }
    const std::string& getNameJa() const override { return nameJa_; }
    const std::string& getDescription() const override { return description_; }
    bool isSimpleType() const override { return false; }
    bool isRecordType() const override { return false; }
    bool isListType() const override { return true; }

    // Returns a plain, uncounted pointer: it is null until setElementTypeDef stores a type, and a
    // caller that keeps it longer than this definition holds that type needs its own counted
    // reference.
    DataTypeDef* getElementTypeDef() const override { return elementType_.get(); }
    const std::string& getElementTypeName() const override { return elementTypeName_; }
    unsigned getLengthOfCount() const override { return lengthOfCount_; }
    const std::string& getElementFieldName() const override { return elementFieldName_; }

    // Changes only the stored text. A MessageDefManagerImpl that already holds this definition
    // keeps it under the key used at registration.
    void setName(std::string name) { name_ = std::move(name); }
    void setNameJa(std::string nameJa) { nameJa_ = std::move(nameJa); }
    void setDescription(std::string description) { description_ = std::move(description); }
    // Takes a counted reference to the element type; the element type name is left alone.
    void setElementTypeDef(DataTypeDef* type) { elementType_ = type; }
    void setElementTypeName(std::string name) { elementTypeName_ = std::move(name); }
    void setLengthOfCount(unsigned length) { lengthOfCount_ = length; }
    void setElementFieldName(std::string name) { elementFieldName_ = std::move(name); }

private:
    std::string name_;
    std::string nameJa_;
    std::string description_;
    RefCountedPtr<DataTypeDef> elementType_;
    std::string elementTypeName_;
    // Stays 0 until setLengthOfCount is called.
    unsigned lengthOfCount_ = 0;
    std::string elementFieldName_;
};

}  // namespace kxl

#pragma GCC visibility pop
