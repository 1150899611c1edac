#pragma once
// The property set of the system: one map ordered by byte-wise comparison of the names
// (case-sensitive), so getPropertyNames lists the names in ascending byte order.

#include <map>

#include "tradeagent-api/PropertySet.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

class SimplePropertySet : public PropertySet {
public:
    SimplePropertySet() = default;

    using PropertySet::getProperty;
    using PropertySet::hasProperty;
    using PropertySet::setProperty;

    void setProperty(const std::string& name, const std::string& value) override;
    std::string getProperty(const std::string& name) const override;
    bool hasProperty(const std::string& name) const override;
    void addProperties(const PropertySet& other) override;
    void mergeProperties(const PropertySet& other) override;
    void removeProperty(const std::string& name) override;
    void removeAllProperties() override;
    std::vector<std::string> getPropertyNames() const override;
    uint32_t getPropertyCount() const override;

private:
    std::map<std::string, std::string> properties_;
};

}  // namespace kxl

#pragma GCC visibility pop
