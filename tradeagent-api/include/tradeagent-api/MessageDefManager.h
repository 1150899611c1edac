#pragma once

#include <string>
#include <vector>

#include "tradeagent-api/RefCountedPtr.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

class DataTypeDef;
class MessageTypeDef;

// Finds data types by name.
class DataTypeDefManager : public RefCounted {
public:
    // The registered type of that name (exact, case-sensitive), or null.
    virtual DataTypeDef* getDataTypeDefByName(const std::string& name) const = 0;
    // All registered types in order of registration.
    virtual std::vector<DataTypeDef*> getDataTypeDefList() const = 0;
};

// Finds data types and message types by name. The two are separate name spaces.
class MessageDefManager : public DataTypeDefManager {
public:
    virtual std::vector<MessageTypeDef*> getMessageDefList() const = 0;
    virtual MessageTypeDef* getMessageDefByName(const std::string& name) const = 0;
    // Cross-checks the definitions after loading; currently checks nothing.
    virtual void validate() const = 0;
};

}  // namespace kxl

#pragma GCC visibility pop
