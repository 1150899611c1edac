/*
 * Describes a simple type by three strings alone, with no fields; the type predicates are fixed
 * answers, and the setters can replace each string after construction.
 */
#pragma once

#include <string>

#include "tradeagent-api/DataTypeDef.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

class SimpleTypeDefImpl : public SimpleTypeDef {
public:
    SimpleTypeDefImpl() = default;
    SimpleTypeDefImpl(std::string name, std::string nameJa, std::string description);

    const std::string& getName() const override { return name_; }
    const std::string& getNameJa() const override { return nameJa_; }
    const std::string& getDescription() const override { return description_; }
    bool isSimpleType() const override { return true; }
    bool isRecordType() const override { return false; }
    bool isListType() const override { return false; }
    // A constant for this class: no setter can turn the definition into a derived type.
    bool isDerivedType() const override { return false; }

    // Taken by value and moved in, so a temporary is not copied; references from getName then show
    // the new text.
    void setName(std::string name) { name_ = std::move(name); }
    void setNameJa(std::string nameJa) { nameJa_ = std::move(nameJa); }
    void setDescription(std::string description) { description_ = std::move(description); }

private:
    std::string name_;
    std::string nameJa_;
    std::string description_;
};

}  // namespace kxl

#pragma GCC visibility pop
