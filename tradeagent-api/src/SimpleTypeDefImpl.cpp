#include "tradeagent-api/SimpleTypeDefImpl.h"

namespace kxl {

SimpleTypeDefImpl::SimpleTypeDefImpl(std::string name, std::string nameJa, std::string description)
    : name_(std::move(name)), nameJa_(std::move(nameJa)), description_(std::move(description)) {}

namespace {

// The predefined types carry the constant count: managers take and release references to them
// freely, and they outlive every manager.
SimpleTypeDef* makePredefined(const char* name, const char* nameJa, const char* description) {
    auto* type = new SimpleTypeDefImpl(name, nameJa, description);
    type->setConstantRefCount();
    return type;
}

}  // namespace

SimpleTypeDef* SimpleTypeDef::STRING_TYPE() {
    static SimpleTypeDef* const type = makePredefined("string", "文字列", "文字列の簡単タイプ定義");
    return type;
}

SimpleTypeDef* SimpleTypeDef::INTEGER_TYPE() {
    static SimpleTypeDef* const type = makePredefined("integer", "整数", "整数の簡単タイプ定義");
    return type;
}

SimpleTypeDef* SimpleTypeDef::DECIMAL_TYPE() {
    static SimpleTypeDef* const type =
        makePredefined("decimal", "10進制数", "10進制数の簡単タイプ定義");
    return type;
}

SimpleTypeDef* SimpleTypeDef::BOOLEAN_TYPE() {
    static SimpleTypeDef* const type =
        makePredefined("boolean", "Boolean", "Boolean簡単タイプ定義");
    return type;
}

}  // namespace kxl
