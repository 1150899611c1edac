/*
 * Stores properties in a map from name to value. Setting replaces an earlier value, and reading an
 * unknown name gives an empty string. Whole sets are brought in by addProperties, where the other
 * set's values win, or mergeProperties, where existing ones do.
 */
#include "tradeagent-api/SimplePropertySet.h"

namespace kxl {

void SimplePropertySet::setProperty(const std::string& name, const std::string& value) {
    properties_[name] = value;
}

// An unknown name and an empty value look the same here; hasProperty tells them apart.
std::string SimplePropertySet::getProperty(const std::string& name) const {
    auto it = properties_.find(name);
    return it != properties_.end() ? it->second : std::string();
}

bool SimplePropertySet::hasProperty(const std::string& name) const {
    return properties_.count(name) != 0;
}

// Both copies go through other's virtual interface, so any property set can be the source.
void SimplePropertySet::addProperties(const PropertySet& other) {
    if (&other == this) {
        return;
    }
    for (const std::string& name : other.getPropertyNames()) {
        properties_[name] = other.getProperty(name);
    }
}

// Merging {a=2, b=3} into {a=1} gives {a=1, b=3}; addProperties would give a=2.
void SimplePropertySet::mergeProperties(const PropertySet& other) {
    if (&other == this) {
        return;
    }
    for (const std::string& name : other.getPropertyNames()) {
        if (properties_.count(name) == 0) {
            properties_.emplace(name, other.getProperty(name));
        }
    }
}

void SimplePropertySet::removeProperty(const std::string& name) {
    properties_.erase(name);
}

void SimplePropertySet::removeAllProperties() {
    properties_.clear();
}

// Returns copies, so the set may be changed while the caller walks the names.
std::vector<std::string> SimplePropertySet::getPropertyNames() const {
    std::vector<std::string> names;
    names.reserve(properties_.size());
    for (const auto& entry : properties_) {
        names.push_back(entry.first);
    }
    return names;
}

uint32_t SimplePropertySet::getPropertyCount() const {
    return static_cast<uint32_t>(properties_.size());
}

}  // namespace kxl
