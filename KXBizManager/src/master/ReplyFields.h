#pragma once
// Reading gateway replies: the status word, list fields, the request a reply answers.

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

#include "tradeagent-api/ListData.h"
#include "tradeagent-api/RecordData.h"
#include "tradeagent-api/VodavoZeverMessage.h"
#include "varenda-tradeagent/VarendaVuzadiFxConstants.h"

namespace kxbiz::detail {

// True for the status word of a reply that succeeded.
inline bool IsOk(const std::string& status) {
    return status == kxl::VarendaVuzadiFxConstants::RESPONSE_STATUS_OK;
}

// True when the value is one of the set (codes and notice types of replies).
inline bool IsOneOf(const std::string& value, std::initializer_list<std::string_view> set) {
    return std::find(set.begin(), set.end(), value) != set.end();
}

// True when the reply carries the field, even as an empty list.
inline bool HasList(const kxl::VodavoZeverMessage& reply, const char* name) {
    return reply.getFieldValue(name) != nullptr;
}

// The message type (the gateway path) of a request; empty for none.
inline std::string PathOf(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request) {
    return request ? request->header().getMessageTypeId() : std::string();
}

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

}  // namespace kxbiz::detail
