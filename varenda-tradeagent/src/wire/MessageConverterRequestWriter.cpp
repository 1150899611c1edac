// Request side of the gateway format: a request message to its POST body.

#include <cinttypes>
#include <cstring>
#include <string>

#include "tradeagent-api/DataTypeDef.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/FieldDef.h"
#include "tradeagent-api/ListData.h"
#include "tradeagent-api/MessageDefManagerImpl.h"
#include "tradeagent-api/RecordData.h"
#include "tradeagent-api/StringUtil.h"
#include "tradeagent-api/VodavoZeverMessage.h"
#include "tradeagent-api/VodavoZeverMessageHeader.h"
#include "wire/MessageConverter.h"
#include "wire/WireError.h"

namespace kxl {

namespace {

// Kept out of the URL encoding: only the text after the = is encoded, so the = itself goes out
// literally.
const char kRequestPrefix[] = "requestParameter=";

bool isSimple(const FieldValue* value) {
    return value &&
           (value->getFieldType() == FIELD_STRING || value->getFieldType() == FIELD_NUMBER);
}

// A TAB, CR or LF inside a name or value would split it into further fields or rows on the
// gateway's side; such texts never reach the wire.
bool hasLineOrFieldBreak(const std::string& text) {
    return text.find_first_of("\t\r\n") != std::string::npos;
}

// On failure the error names the path of the offending item, and callers pass the false straight
// up, which ends the whole conversion.
bool checkText(const std::string& text, const std::string& path, ErrorInfo* error) {
    if (!hasLineOrFieldBreak(text)) {
        return true;
    }
    KX_WIRE_ERROR(error, "invalid value for %s: a TAB, CR or LF cannot be sent", path.c_str());
    return false;
}

void appendUnsigned(std::string& out, uint64_t n) {
    // The largest 64-bit value, 18446744073709551615, has 20 digits, so with the terminating NUL
    // it needs 21 bytes and cannot be cut here.
    char digits[24];
    const int len = std::snprintf(digits, sizeof digits, "%" PRIu64, n);
    out.append(digits, static_cast<std::size_t>(len));
}

// A list of simple values has no column name of its own, so one is derived from the field name:
// productIdList gives productId, while a name without the suffix is used unchanged. The comparison
// is case-sensitive.
std::string simpleListColumnName(const std::string& name) {
    static const std::string suffix = "List";
    if (name.size() >= suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
        return name.substr(0, name.size() - suffix.size());
    }
    return name;
}

// The index counts from 0, so the second element of login/Login.productIdList is reported as
// login/Login.productIdList[1].
std::string elementPath(const std::string& path, int32_t index) {
    return path + "[" + std::to_string(static_cast<uint32_t>(index)) + "]";
}

// Writes the list as a table with one column. For productIdList holding A and B, the iterator name
// is followed by the TAB-separated parts "productIdList,1,2", "productId", "A" and "B", where 1 is
// the column count and 2 the row count.
bool writeSimpleList(const std::string& name, const ListData& list, const std::string& path,
                     std::string& out, ErrorInfo* error) {
    const int32_t count = list.getCount();
    const std::string column = simpleListColumnName(name);
    if (!checkText(column, path, error)) {
        return false;
    }
    out += MessageConverter::ITERATOR_BASE_NAME;
    out += '\t';
    out += name;
    out += ",1,";
    appendUnsigned(out, static_cast<uint32_t>(count));
    out += '\t';
    out += column;
    for (int32_t i = 0; i < count; ++i) {
        RefCountedPtr<FieldValue> element = list.getElement(i);
        // The caller has looked at the first element only, so each one is tested again. A null
        // element is refused, unlike a null field, which is sent as an empty value.
        if (!isSimple(element.get())) {
            KX_WIRE_ERROR(error, "inconsistnet data type for %s: a string or number is expected",
                          elementPath(path, i).c_str());
            return false;
        }
        const std::string& text = element->asString();
        if (!checkText(text, elementPath(path, i), error)) {
            return false;
        }
        out += '\t';
        out += text;
    }
    return true;
}

// Writes a table: name, column count and row count, then the column names, then the cells row by
// row. Two records with the fields code and qty give "name,2,2", "code", "qty", then the code and
// qty of the first record, then those of the second, all separated by TABs.
bool writeRecordList(const std::string& name, const ListData& list, const RecordData& first,
                     const std::string& path, std::string& out, ErrorInfo* error) {
    const int32_t count = list.getCount();
    // The first record fixes the columns and their order for all rows. A field that appears only
    // in a later record gets no column and is not sent.
    const std::vector<std::string> columns = first.getFieldNames();
    if (columns.empty()) {
        KX_WIRE_ERROR(error, "invalid record value for the first element of %s(field count is 0)",
                      path.c_str());
        return false;
    }
    out += MessageConverter::ITERATOR_BASE_NAME;
    out += '\t';
    out += name;
    out += ',';
    appendUnsigned(out, columns.size());
    out += ',';
    appendUnsigned(out, static_cast<uint32_t>(count));
    for (const std::string& column : columns) {
        if (!checkText(column, path + "." + column, error)) {
            return false;
        }
        out += '\t';
        out += column;
    }
    for (int32_t i = 0; i < count; ++i) {
        RefCountedPtr<FieldValue> element = list.getElement(i);
        if (!element || element->getFieldType() != FIELD_RECORD) {
            KX_WIRE_ERROR(error, "inconsistnet data type for %s: a record is expected",
                          elementPath(path, i).c_str());
            return false;
        }
        const RecordData& row = element->asRecord();
        for (const std::string& column : columns) {
            // The TAB goes out before the value is looked up, so a missing value leaves an empty
            // cell. With columns a, b and c, a row without b becomes 1, TAB, TAB, 3; without the
            // empty cell, 3 would move into column b.
            out += '\t';
            RefCountedPtr<FieldValue> value = row.getFieldValue(column);
            if (!value) {
                continue;
            }
            // A cell holds plain text only, so a list or record nested inside a row is refused.
            if (!isSimple(value.get())) {
                KX_WIRE_ERROR(error, "invalid data type for %s.%s: a string or number is expected",
                              elementPath(path, i).c_str(), column.c_str());
                return false;
            }
            if (!checkText(value->asString(), elementPath(path, i) + "." + column, error)) {
                return false;
            }
            out += value->asString();
        }
    }
    return true;
}

}  // namespace

// Appends one field without a leading TAB; the caller places the separator. After a false return,
// out may hold part of the field and must be dropped.
bool MessageConverter::writeOneCommonGwField(const std::string& name, const FieldValue* value,
                                             const std::string& path, std::string& out,
                                             ErrorInfo* error) {
    if (!checkText(name, path, error)) {
        return false;
    }
    // A field that is defined but not set is still sent, as its name with an empty value.
    if (!value) {
        out += name;
        out += '\t';
        return true;
    }
    switch (value->getFieldType()) {
        case FIELD_STRING:
        case FIELD_NUMBER: {
            const std::string& text = value->asString();
            if (!checkText(text, path, error)) {
                return false;
            }
            out += name;
            out += '\t';
            out += text;
            return true;
        }
        case FIELD_LIST: {
            const ListData& list = value->asList();
            // Without a first element there is nothing to tell a simple list from a record list,
            // so zero columns and zero rows are written and no column names follow.
            if (list.getCount() == 0) {
                out += MessageConverter::ITERATOR_BASE_NAME;
                out += '\t';
                out += name;
                out += ",0,0";
                return true;
            }
            // The first element chooses the layout for the whole list; the chosen writer then
            // refuses elements of another kind.
            RefCountedPtr<FieldValue> first = list.getElement(0);
            if (isSimple(first.get())) {
                return writeSimpleList(name, list, path, out, error);
            }
            if (first && first->getFieldType() == FIELD_RECORD) {
                return writeRecordList(name, list, first->asRecord(), path, out, error);
            }
            // A null first element or a list within a list ends up here.
            KX_WIRE_ERROR(error, "unsupported element data type for %s", path.c_str());
            return false;
        }
        default:
            KX_WIRE_ERROR(error, "unsupported data type for %s", path.c_str());
            return false;
    }
}

// The definition decides which fields are sent and in what order, not the record: a value without
// a definition is left out, and a defined field without a value is sent empty.
bool MessageConverter::writeCommonGwRecordField(const RecordData& record, const RecordTypeDef& def,
                                                const std::string& prefix, std::string& out,
                                                ErrorInfo* error) {
    for (const FieldDef* field : def.getFieldDefList()) {
        const std::string& name = field->getName();
        RefCountedPtr<FieldValue> value = record.getFieldValue(name);
        // Testing the buffer rather than a field index lets header and message share it: the very
        // first header field gets no TAB, while the first message field after a header does.
        if (!out.empty()) {
            out += '\t';
        }
        if (!writeOneCommonGwField(name, value.get(), prefix + "." + name, out, error)) {
            return false;
        }
    }
    return true;
}

// Needs a successful loadMessageDef first, which sets the request head definition. A good result
// starts with the prefix, so an empty string means failure.
std::string MessageConverter::messageToCommonGwRawRequestData(const VodavoZeverMessage& message,
                                                              ErrorInfo* error) const {
    ErrorInfo local;
    ErrorInfo* err = error ? error : &local;
    const std::string& typeId = message.header().getMessageTypeId();
    const MessageTypeDef* def = m_messageDefs->getMessageDefByName(typeId);
    if (!def || !m_requestHeadDef) {
        // When both definitions are absent, the error names the message type; the head is named
        // only if the message type was found.
        KX_WIRE_ERROR(err, "no message definition for %s",
                      def ? COMMON_REQUEST_HEAD_NAME.c_str() : typeId.c_str());
        return std::string();
    }
    std::string fields;
    fields.reserve(512);
    if (!writeCommonGwRecordField(message.header(), *m_requestHeadDef, COMMON_REQUEST_HEAD_NAME,
                                  fields, err) ||
        !writeCommonGwRecordField(message, *def, typeId, fields, err)) {
        // A partial text must never be sent: the caller gets nothing but the error.
        return std::string();
    }
    std::string body(kRequestPrefix);
    // Encoding comes last, over the assembled text, so the TABs between the fields are encoded
    // along with the values.
    body += StringUtil::urlEncode(fields.data(), fields.size());
    return body;
}

}  // namespace kxl
