/*
 * Keeps field definitions in the order they were added and indexes them by name for lookup. A name
 * may be added once: a duplicate throws an ErrorInfo before the list or the map has changed.
 */
#include "tradeagent-api/FieldDefTable.h"

#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/VodavoZeverConstants.h"

namespace kxl {

void FieldDefTable::add(FieldDef* field) {
    const std::string& name = field->getName();
    if (map_.count(name) != 0) {
        throw ErrorInfo(ErrorInfo::ComponentCode_Unknown,
                        VodavoZeverConstants::ErrorDomain_VodavoZever,
                        VodavoZeverConstants::ERR_UnexpectedError,
                        "duplicated field definition: " + field->getQualifiedName());
    }
    list_.push_back(field);
    map_.emplace(name, RefCountedPtr<FieldDef>(field));
}

// Returns null for an unknown name. The pointer comes without a reference taken for the caller.
FieldDef* FieldDefTable::find(const std::string& name) const {
    auto it = map_.find(name);
    return it == map_.end() ? nullptr : it->second.get();
}

}  // namespace kxl
