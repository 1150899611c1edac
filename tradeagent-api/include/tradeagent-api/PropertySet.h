#pragma once
// A string-to-string settings map behind a small abstract interface: the settings of the
// agent, its configuration and the chart and news services. Shared by counted reference and
// never copied.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tradeagent-api/RefCounted.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

class PropertySet : public RefCounted {
public:
    // Stores or replaces a value.
    virtual void setProperty(const std::string& name, const std::string& value) = 0;
    // The value, or an empty string when the name is absent.
    virtual std::string getProperty(const std::string& name) const = 0;
    virtual bool hasProperty(const std::string& name) const = 0;
    // Copies every property of other, overwriting values of names present here.
    virtual void addProperties(const PropertySet& other) = 0;
    // Copies only the properties whose names are absent here; present values are kept.
    virtual void mergeProperties(const PropertySet& other) = 0;
    virtual void removeProperty(const std::string& name) = 0;
    virtual void removeAllProperties() = 0;
    virtual std::vector<std::string> getPropertyNames() const = 0;
    virtual uint32_t getPropertyCount() const = 0;

    // Conveniences that build the strings and forward to the operations above. The length
    // forms take exactly length bytes of the value. A derived class that overrides an
    // operation names these with `using PropertySet::setProperty;` and so on.
    void setProperty(const std::string& name, const char* value);
    void setProperty(const std::string& name, const char* value, size_t length);
    void setProperty(const char* name, const char* value);
    void setProperty(const char* name, const char* value, size_t length);
    std::string getProperty(const char* name) const;
    bool hasProperty(const char* name) const;
};

}  // namespace kxl

#pragma GCC visibility pop
