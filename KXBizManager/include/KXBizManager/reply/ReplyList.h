#pragma once
// Reading a list field of a gateway reply: the list itself, and each of its records in order.
// A reply's list may be missing (the screens then end their handling or show nothing), so the
// list comes back as a pointer that is null when the field is absent or is no list.
//
// Layer: header only and Qt-free; the model and the Qt layer both include it.

#include <cstdint>
#include <string>

#include "tradeagent-api/FieldValue.h"
#include "tradeagent-api/ListData.h"
#include "tradeagent-api/RecordData.h"

// The list field of a record (a reply or a list record), or null when it is missing or not a
// list. The list lives as long as the record.
inline const kxl::ListData* ReplyListOf(const kxl::RecordData& record, const std::string& name) {
    const kxl::RefCountedPtr<kxl::FieldValue> field = record.getFieldValue(name);
    if (!field || field->getFieldType() != kxl::FIELD_LIST)
        return nullptr;
    return &field->asList();
}

// Calls fn with every record element of the list in order; null and non-record elements are
// skipped.
template <class Fn>
void ForEachReplyRecord(const kxl::ListData& list, Fn&& fn) {
    for (int32_t i = 0; i < list.getCount(); ++i) {
        const kxl::RefCountedPtr<kxl::FieldValue> element = list.getElement(i);
        if (element && element->getFieldType() == kxl::FIELD_RECORD)
            fn(element->asRecord());
    }
}
