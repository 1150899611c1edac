/*
 * Registers data type and message type definitions and finds them by name. Each sort has a map for
 * lookup and a list in order of registration, filled together. The first definition of a name
 * stays: a later one is refused with false. The simple types are registered on construction, so
 * their names are taken from the start.
 */
#include "tradeagent-api/MessageDefManagerImpl.h"

namespace kxl {

MessageDefManagerImpl::MessageDefManagerImpl() {
    addDataType(SimpleTypeDef::STRING_TYPE());
    addDataType(SimpleTypeDef::INTEGER_TYPE());
    addDataType(SimpleTypeDef::DECIMAL_TYPE());
    addDataType(SimpleTypeDef::BOOLEAN_TYPE());
}

// Gives null for an unknown name, else a bare pointer to the definition the map holds.
DataTypeDef* MessageDefManagerImpl::getDataTypeDefByName(const std::string& name) const {
    auto it = dataTypeMap_.find(name);
    return it == dataTypeMap_.end() ? nullptr : it->second.get();
}

MessageTypeDef* MessageDefManagerImpl::getMessageDefByName(const std::string& name) const {
    auto it = messageMap_.find(name);
    return it == messageMap_.end() ? nullptr : it->second.get();
}

bool MessageDefManagerImpl::addDataType(DataTypeDef* type) {
    // Look first: a rejected definition's count must stay untouched.
    if (dataTypeMap_.count(type->getName()) != 0) {
        return false;
    }
    dataTypeMap_.emplace(type->getName(), RefCountedPtr<DataTypeDef>(type));
    dataTypeList_.push_back(type);
    return true;
}

bool MessageDefManagerImpl::addMessageType(MessageTypeDef* type) {
    // Look first: a rejected definition's count must stay untouched.
    if (messageMap_.count(type->getName()) != 0) {
        return false;
    }
    messageMap_.emplace(type->getName(), RefCountedPtr<MessageTypeDef>(type));
    messageList_.push_back(type);
    return true;
}

}  // namespace kxl
