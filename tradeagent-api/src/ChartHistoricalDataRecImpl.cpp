/*
 * Stores a record's fields as text by name in fields_, where setting a name again replaces its
 * text; getField gives an empty string for an absent name, so hasField is needed to tell that from
 * a stored empty text.
 */
#include "tradeagent-api/ChartHistoricalDataRecImpl.h"

namespace kxl {

std::string ChartHistoricalDataRecImpl::getField(const std::string& name) const {
    auto it = fields_.find(name);
    return it == fields_.end() ? std::string() : it->second;
}

void ChartHistoricalDataRecImpl::setField(const std::string& name, std::string value) {
    fields_[name] = std::move(value);
}

bool ChartHistoricalDataRecImpl::hasField(const std::string& name) const {
    return fields_.count(name) != 0;
}

}  // namespace kxl
