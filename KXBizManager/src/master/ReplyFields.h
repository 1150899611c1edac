#pragma once
// Walking the list fields of a gateway reply.

#include <string>

#include "tradeagent-api/ListData.h"
#include "tradeagent-api/RecordData.h"
#include "tradeagent-api/VodavoZeverMessage.h"

namespace kxbiz::detail {

// Calls fn with every record element of the list field name of the record, in order; null
// elements and elements that are not records are skipped, and so is a field that is not a list.
template <class Fn>
void ForEachListRecord(const kxl::RecordData& record, const std::string& name, Fn&& fn) {
    const kxl::RefCountedPtr<kxl::FieldValue> field = record.getFieldValue(name);
    if (!field || field->getFieldType() != kxl::FIELD_LIST)
        return;
    const kxl::ListData& list = field->asList();
    for (int32_t i = 0; i < list.getCount(); ++i) {
        const kxl::RefCountedPtr<kxl::FieldValue> element = list.getElement(i);
        if (element && element->getFieldType() == kxl::FIELD_RECORD)
            fn(element->asRecord());
    }
}

// The last seven characters of an error code (the whole code when shorter): the key of the
// gateway's codes in the error-message table.
inline std::string ErrorTableKey(const std::string& errorCode) {
    return errorCode.size() <= 7 ? errorCode : errorCode.substr(errorCode.size() - 7);
}

}  // namespace kxbiz::detail
