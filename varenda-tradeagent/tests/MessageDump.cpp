/*
 * Flattens a message into text that can be compared as one string. dumpMessage passes first the
 * header and then the message itself, which is also a record, to dumpRecord, and both calls append
 * to the same vector of lines. The lines are then sorted and joined with newlines, with none at
 * the end.
 */
#include "MessageDump.h"

#include <algorithm>
#include <vector>

#include "tradeagent-api/ListData.h"
#include "tradeagent-api/RecordData.h"
#include "tradeagent-api/VodavoZeverMessage.h"
#include "tradeagent-api/VodavoZeverMessageHeader.h"

namespace kxtest {

namespace {

// A null value gives the same empty text as an empty string. Types other than string and number
// show only their type number in angle brackets.
std::string textOf(const kxl::FieldValue* value) {
    if (!value) {
        return std::string();
    }
    const kxl::FieldTypeEnum type = value->getFieldType();
    if (type == kxl::FIELD_STRING || type == kxl::FIELD_NUMBER) {
        return value->asString();
    }
    return "<" + std::to_string(static_cast<int>(type)) + ">";
}

void dumpRecord(const char* tag, const kxl::RecordData& record, std::vector<std::string>& lines) {
    for (const kxl::RecordData::Field& field : record.getAllFields()) {
        const std::string prefix = std::string(tag) + " " + *field.name;
        const kxl::FieldValue* value = field.value;
        if (!value || value->getFieldType() != kxl::FIELD_LIST) {
            lines.push_back(prefix + "=" + textOf(value));
            continue;
        }
        const kxl::ListData& list = value->asList();
        // The count has its own line, so an empty list still leaves a trace. A list f of one
        // record with cell x prints "B f list 1" and "B f[0].x=...".
        lines.push_back(prefix + " list " + std::to_string(list.getCount()));
        for (int32_t i = 0; i < list.getCount(); ++i) {
            const std::string element = prefix + "[" + std::to_string(i) + "]";
            kxl::RefCountedPtr<kxl::FieldValue> item = list.getElement(i);
            if (item && item->getFieldType() == kxl::FIELD_RECORD) {
                for (const kxl::RecordData::Field& cell : item->asRecord().getAllFields()) {
                    lines.push_back(element + "." + *cell.name + "=" + textOf(cell.value));
                }
            } else {
                lines.push_back(element + "=" + textOf(item.get()));
            }
        }
    }
}

}  // namespace

std::string dumpMessage(const kxl::VodavoZeverMessage& message) {
    std::vector<std::string> lines;
    dumpRecord("H", message.header(), lines);
    dumpRecord("B", message, lines);
    // Sorting removes any dependence on field order. It compares characters, so element [10] comes
    // before [2].
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty()) {
            text += '\n';
        }
        text += line;
    }
    return text;
}

}  // namespace kxtest
