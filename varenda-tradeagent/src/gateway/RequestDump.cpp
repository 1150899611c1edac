#include "gateway/RequestDump.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "common/LogLine.h"
#include "tradeagent-api/ListData.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/MappedRecordData.h"
#include "tradeagent-api/StringData.h"
#include "tradeagent-api/VodavoZeverUtil.h"

namespace kxl {

namespace {

const char* const kMask = "****";

bool holdsSecret(const FieldValue& value);

bool recordHoldsSecret(const RecordData& record) {
    for (const RecordData::Field& field : record.getAllFields())
        if (isSecretFieldName(*field.name) || (field.value && holdsSecret(*field.value)))
            return true;
    return false;
}

bool holdsSecret(const FieldValue& value) {
    if (value.getFieldType() == FIELD_RECORD)
        return recordHoldsSecret(value.asRecord());
    if (value.getFieldType() == FIELD_LIST) {
        const ListData& list = value.asList();
        for (int32_t i = 0; i < list.getCount(); ++i)
            if (RefCountedPtr<FieldValue> element = list.getElement(i);
                element && holdsSecret(*element))
                return true;
    }
    return false;
}

// Whether the dump may not show the value as it is: it holds a secret, or a text that
// loggableText would change (control characters, or longer than a log line shows).
bool needsRewrite(const FieldValue& value);

bool recordNeedsRewrite(const RecordData& record) {
    for (const RecordData::Field& field : record.getAllFields())
        if (isSecretFieldName(*field.name) || (field.value && needsRewrite(*field.value)))
            return true;
    return false;
}

bool needsRewrite(const FieldValue& value) {
    switch (value.getFieldType()) {
        case FIELD_STRING:
            return !isLoggableText(value.asString());
        case FIELD_RECORD:
            return recordNeedsRewrite(value.asRecord());
        case FIELD_LIST: {
            const ListData& list = value.asList();
            for (int32_t i = 0; i < list.getCount(); ++i)
                if (RefCountedPtr<FieldValue> element = list.getElement(i);
                    element && needsRewrite(*element))
                    return true;
            return false;
        }
        default:
            return false;
    }
}

void rewriteRecord(RecordData& target);

// The value as the dump shows it: a list that holds a secret is masked as a whole, records are
// copied and rewritten field by field, texts are shown as loggableText shows them.
RefCountedPtr<FieldValue> rewritten(const RefCountedPtr<FieldValue>& original) {
    const FieldValue& value = *original;
    switch (value.getFieldType()) {
        case FIELD_STRING:
            return RefCountedPtr<FieldValue>(new StringData(loggableText(value.asString())));
        case FIELD_RECORD: {
            RefCountedPtr<MappedRecordData> copy(new MappedRecordData(value.asRecord()));
            rewriteRecord(*copy);
            return RefCountedPtr<FieldValue>(copy.get());
        }
        case FIELD_LIST: {
            if (holdsSecret(value))
                return RefCountedPtr<FieldValue>(new StringData(kMask));
            RefCountedPtr<ListDataImpl> copy(new ListDataImpl(value.asList()));
            for (int32_t i = 0; i < copy->getCount(); ++i)
                if (RefCountedPtr<FieldValue> element = copy->getElement(i);
                    element && needsRewrite(*element))
                    copy->setElement(i, rewritten(element).get());
            return RefCountedPtr<FieldValue>(copy.get());
        }
        default:
            return original;  // numbers and the like are shown as they are
    }
}

// Rewrites the fields of `target` (a fresh copy that shares its values with the original):
// secret fields become the mask, other values that need it are replaced by rewritten copies.
// The changes are collected first: the field entries are valid only while the record is
// unchanged.
void rewriteRecord(RecordData& target) {
    std::vector<std::pair<std::string, RefCountedPtr<FieldValue>>> changes;
    for (const RecordData::Field& field : target.getAllFields()) {
        if (isSecretFieldName(*field.name))
            changes.emplace_back(*field.name, RefCountedPtr<FieldValue>(new StringData(kMask)));
        else if (field.value && needsRewrite(*field.value))
            changes.emplace_back(*field.name, rewritten(RefCountedPtr<FieldValue>(field.value)));
    }
    for (const auto& [name, value] : changes)
        target.setFieldValue(name, value.get());
}

}  // namespace

bool isSecretFieldName(const std::string& name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("password") != std::string::npos ||
           lower.find("serialno") != std::string::npos || lower == "authcode";
}

std::string dumpMessageForLog(const VodavoZeverMessage& message) {
    if (!recordNeedsRewrite(message) && !recordNeedsRewrite(message.header()))
        return VodavoZeverUtil::dumpMessage(0, message);
    RefCountedPtr<MappedMessage> copy(new MappedMessage(message));
    rewriteRecord(*copy);
    rewriteRecord(copy->header());
    return VodavoZeverUtil::dumpMessage(0, *copy);
}

}  // namespace kxl
