/*
 * Builds a log dump of a message in two passes: a read-only search for secret fields, then masking
 * on a copy if the search finds one. Both passes walk nested values and share one test on the
 * field name, so what is found is also what gets masked. The caller's message is dumped directly
 * when it holds no secret.
 */
#include "RequestDump.h"

#include <algorithm>
#include <cctype>

#include "tradeagent-api/ListData.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/MappedRecordData.h"
#include "tradeagent-api/StringData.h"
#include "tradeagent-api/VodavoZeverUtil.h"

namespace kxl {

namespace {

const char* const kMask = "****";

// Declared ahead because records and lists can nest in each other, so the two searches call one
// another.
bool holdsSecret(const FieldValue& value);

bool recordHoldsSecret(const RecordData& record) {
    // The name is tested before the value, so a secret field counts even when its value is null.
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

// Replaces the secret fields of `target` (a fresh copy that shares its values with the
// original) by the mask; nested records are copied before they are changed.
void maskRecord(RecordData& target) {
    for (const RecordData::Field& field : target.getAllFields()) {
        if (isSecretFieldName(*field.name)) {
            target.setFieldValue(*field.name, new StringData(kMask));
        } else if (field.value && holdsSecret(*field.value)) {
            // The nested record is still shared with the original message, so it is copied before
            // the recursive call; masking it in place would change the caller's data.
            if (field.value->getFieldType() == FIELD_RECORD) {
                RefCountedPtr<MappedRecordData> copy(new MappedRecordData(field.value->asRecord()));
                maskRecord(*copy);
                target.setFieldValue(*field.name, copy.get());
            } else {
                // What remains here is a list with a secret somewhere inside; it is replaced whole
                // rather than rebuilt element by element.
                target.setFieldValue(*field.name, new StringData(kMask));
            }
        }
    }
}

}  // namespace

// Matches a part of the name, so "oldPassWord2" becomes "oldpassword2" and is a hit. The lambda
// takes unsigned char because std::tolower is undefined for negative values.
bool isSecretFieldName(const std::string& name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("password") != std::string::npos;
}

std::string dumpMessageForLog(const VodavoZeverMessage& message) {
    // The header is searched separately from the body, and a secret in either one leads to the
    // copy.
    if (!recordHoldsSecret(message) && !recordHoldsSecret(message.header()))
        return VodavoZeverUtil::dumpMessage(0, message);
    RefCountedPtr<MappedMessage> copy(new MappedMessage(message));
    maskRecord(*copy);
    maskRecord(copy->header());
    return VodavoZeverUtil::dumpMessage(0, *copy);
}

}  // namespace kxl
