/*
 * Holds named text fields in fields_: a repeated setField overwrites, and since getField answers
 * an absent name with an empty string, callers ask hasField whether the name was ever set.
 */
#include "tradeagent-api/ChartRealDataRecImpl.h"

namespace kxl {

std::string ChartRealDataRecImpl::getField(const std::string& name) const {
    auto it = fields_.find(name);
    return it == fields_.end() ? std::string() : it->second;
}

void ChartRealDataRecImpl::setField(const std::string& name, std::string value) {
    fields_[name] = std::move(value);
}

bool ChartRealDataRecImpl::hasField(const std::string& name) const {
    return fields_.count(name) != 0;
}

}  // namespace kxl
