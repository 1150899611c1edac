#pragma once

#include <map>
#include <string>
#include <vector>

#include "tradeagent-api/DataTypeDef.h"
#include "tradeagent-api/MessageDefManager.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

// The registry of data types and message types. A new manager holds the four predefined simple
// types (string, integer, decimal, boolean). Each registered definition is held by one counted
// reference and released with the manager.
class MessageDefManagerImpl : public MessageDefManager {
public:
    MessageDefManagerImpl();

    DataTypeDef* getDataTypeDefByName(const std::string& name) const override;
    std::vector<DataTypeDef*> getDataTypeDefList() const override { return dataTypeList_; }
    std::vector<MessageTypeDef*> getMessageDefList() const override { return messageList_; }
    MessageTypeDef* getMessageDefByName(const std::string& name) const override;
    void validate() const override {}

    // Registers the type under its name; false (nothing changed) when the name is taken. A
    // rejected definition stays with the caller.
    bool addDataType(DataTypeDef* type);
    bool addMessageType(MessageTypeDef* type);

private:
    std::vector<DataTypeDef*> dataTypeList_;
    std::map<std::string, RefCountedPtr<DataTypeDef>> dataTypeMap_;
    std::vector<MessageTypeDef*> messageList_;
    std::map<std::string, RefCountedPtr<MessageTypeDef>> messageMap_;
};

}  // namespace kxl

#pragma GCC visibility pop
