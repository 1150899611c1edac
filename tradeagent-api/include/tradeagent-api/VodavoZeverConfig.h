#pragma once
// The agent's configuration: four named texts and a property set. The start-up code fills the
// properties and hands the configuration to the agent's initialize, which merges them into the
// agent's own set. The named fields are independent of the properties.

#include "tradeagent-api/PropertySet.h"
#include "tradeagent-api/RefCountedPtr.h"
#include "tradeagent-api/SimplePropertySet.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

class VodavoZeverConfig : public PropertySet {
public:
    VodavoZeverConfig();
    // Copies the four texts into a fresh property set filled from other's.
    VodavoZeverConfig(const VodavoZeverConfig& other);
    // Copies the four texts and replaces every property by other's.
    VodavoZeverConfig& operator=(const VodavoZeverConfig& other);
    ~VodavoZeverConfig() override;

    std::string getVersionNum() const { return versionNum_; }
    void setVersionNum(const std::string& value) { versionNum_ = value; }
    std::string getDescription() const { return description_; }
    void setDescription(const std::string& value) { description_ = value; }
    std::string getLoginId() const { return loginId_; }
    void setLoginId(const std::string& value) { loginId_ = value; }
    std::string getPassword() const { return password_; }
    void setPassword(const std::string& value) { password_ = value; }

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
    std::string versionNum_;
    std::string description_;
    std::string loginId_;
    std::string password_;
    RefCountedPtr<SimplePropertySet> properties_;
};

}  // namespace kxl

#pragma GCC visibility pop
