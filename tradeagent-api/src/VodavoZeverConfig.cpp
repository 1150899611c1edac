/*
 * Holds a version number, a description and login fields beside an open set of named properties.
 * The property methods all forward to one SimplePropertySet made in the constructor, so the rules
 * for repeated or absent names are decided there. A copy fills a set of its own from the source's.
 */
#include "tradeagent-api/VodavoZeverConfig.h"

namespace kxl {

VodavoZeverConfig::VodavoZeverConfig() : properties_(new SimplePropertySet()) {}

// Starts from a new set instead of sharing the pointer, so that properties set later on one
// configuration do not appear in the other.
VodavoZeverConfig::VodavoZeverConfig(const VodavoZeverConfig& other)
    : PropertySet(other),
      versionNum_(other.versionNum_),
      description_(other.description_),
      loginId_(other.loginId_),
      password_(other.password_),
      properties_(new SimplePropertySet()) {
    properties_->addProperties(*other.properties_);
}

VodavoZeverConfig& VodavoZeverConfig::operator=(const VodavoZeverConfig& other) {
    // Without this test a self-assignment would empty the set before reading from it, and lose
    // every property.
    if (this != &other) {
        versionNum_ = other.versionNum_;
        description_ = other.description_;
        loginId_ = other.loginId_;
        password_ = other.password_;
        // Clearing first makes the result a replacement, so names present only in the target do
        // not survive.
        properties_->removeAllProperties();
        properties_->addProperties(*other.properties_);
    }
    return *this;
}

VodavoZeverConfig::~VodavoZeverConfig() = default;

void VodavoZeverConfig::setProperty(const std::string& name, const std::string& value) {
    properties_->setProperty(name, value);
}

std::string VodavoZeverConfig::getProperty(const std::string& name) const {
    return properties_->getProperty(name);
}

bool VodavoZeverConfig::hasProperty(const std::string& name) const {
    return properties_->hasProperty(name);
}

void VodavoZeverConfig::addProperties(const PropertySet& other) {
    properties_->addProperties(other);
}

void VodavoZeverConfig::mergeProperties(const PropertySet& other) {
    properties_->mergeProperties(other);
}

void VodavoZeverConfig::removeProperty(const std::string& name) {
    properties_->removeProperty(name);
}

void VodavoZeverConfig::removeAllProperties() {
    properties_->removeAllProperties();
}

std::vector<std::string> VodavoZeverConfig::getPropertyNames() const {
    return properties_->getPropertyNames();
}

uint32_t VodavoZeverConfig::getPropertyCount() const {
    return properties_->getPropertyCount();
}

}  // namespace kxl
