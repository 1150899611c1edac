/*
 * Builds field values, wraps messages into list messages, finds values by path in nested records
 * and renders messages as indented text. A path is split into segments, and stepInto resolves them
 * one at a time, with null as the answer once a segment does not fit. The dump methods create a
 * buffer and hand it to appendRecord and appendField, which call each other for nested values. No
 * state is kept between calls.
 */
#include "tradeagent-api/VodavoZeverUtil.h"

#include "tradeagent-api/StringUtil.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tradeagent-api/ListData.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/RawDataImpl.h"
#include "tradeagent-api/StringData.h"
#include "tradeagent-api/VodavoZeverConstants.h"

namespace kxl {

namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr int kListMessageRoom = 50;

// Four spaces per level; none for a level below 1.
void appendPad(std::string& out, int indent) {
    // The test also keeps a negative level from turning into a huge size_t count.
    if (indent > 0) {
        out.append(4 * static_cast<std::size_t>(indent), ' ');
    }
}

// The value one path segment names inside `record`; null on any mismatch.
RefCountedPtr<FieldValue> stepInto(const RecordData& record, const std::string& segment) {
    // A segment is a plain field name or a name with an index: "legs[2]" has its bracket at 4,
    // which gives the name "legs" and, from position 5 with length 7 - 4 - 2 = 1, the index text
    // "2".
    const std::size_t open = segment.find(VodavoZeverConstants::OPENING_SQUARE_BRACKET);
    if (open == std::string::npos) {
        return record.getFieldValue(segment);
    }
    // find succeeded, so the segment is not empty and back() is valid. A closing bracket at the
    // end also means size() is at least open + 2, so the length computed below cannot wrap around.
    if (segment.back() != VodavoZeverConstants::CLOSING_SQUARE_BRACKET[0]) {
        return nullptr;
    }
    const std::string name = segment.substr(0, open);
    const std::string indexText = segment.substr(open + 1, segment.size() - open - 2);
    // The C library's atoi, without its undefined behaviour for numbers beyond 32 bits
    // (those are outside every list anyway).
    const long long parsed = std::strtoll(indexText.c_str(), nullptr, 10);
    if (parsed < INT32_MIN || parsed > INT32_MAX) {
        return nullptr;
    }
    // A negative index becomes a large unsigned number, -1 for example 4294967295, so the one
    // comparison with the count below rejects it along with an index past the end.
    const auto index = static_cast<uint32_t>(static_cast<int32_t>(parsed));
    RefCountedPtr<FieldValue> field = record.getFieldValue(name);
    if (!field || field->getFieldType() != FIELD_LIST) {
        return nullptr;
    }
    const ListData& list = field->asList();
    if (index >= static_cast<uint32_t>(list.getCount())) {
        return nullptr;
    }
    return list.getElement(static_cast<int32_t>(index));
}

const char* kindTag(MessageKindEnum kind) {
    switch (kind) {
        case MESSAGE_NOTICE:
            return "[notice]";
        case MESSAGE_REPLY:
            return "[reply]";
        // Any kind other than notice and reply is shown as a request.
        default:
            return "[request]";
    }
}

}  // namespace

RefCountedPtr<FieldValue> VodavoZeverUtil::stringFieldValue(const char* text) {
    return RefCountedPtr<FieldValue>(new StringData(text));
}

RefCountedPtr<FieldValue> VodavoZeverUtil::stringFieldValue(const char* bytes, std::size_t count) {
    return RefCountedPtr<FieldValue>(new StringData(bytes, count));
}

RefCountedPtr<FieldValue> VodavoZeverUtil::stringFieldValue(const std::string& text) {
    return RefCountedPtr<FieldValue>(new StringData(text));
}

RefCountedPtr<RawData> VodavoZeverUtil::rawFieldValue(uint32_t capacity) {
    return RefCountedPtr<RawData>(new RawDataImpl(capacity));
}

RefCountedPtr<RawData> VodavoZeverUtil::rawFieldValue(const void* bytes, uint32_t count) {
    return RefCountedPtr<RawData>(new RawDataImpl(bytes, count));
}

// The type id alone decides, not the class of the message.
bool VodavoZeverUtil::isListMessage(const VodavoZeverMessage& message) {
    return message.header().getMessageTypeId() == VodavoZeverMessage::MSGTYPE_LIST_MESSAGE;
}

// Null and messages that already are lists come back as the same pointer, so repeated calls do not
// nest lists. Any other message is added to a new list that takes over its kind, so that a wrapped
// reply still counts as a reply.
RefCountedPtr<VodavoZeverMessage> VodavoZeverUtil::toListMessage(
    const RefCountedPtr<VodavoZeverMessage>& message) {
    if (!message || isListMessage(*message)) {
        return message;
    }
    RefCountedPtr<MappedMessage> list = MappedMessage::createListMessage(kListMessageRoom);
    list->header().setMessageKind(message->header().getMessageKind());
    list->addSubMessage(message.get());
    return list;
}

RefCountedPtr<FieldValue> VodavoZeverUtil::getFieldValueWithPath(const RecordData& record,
                                                                 const std::string& path) {
    const std::vector<std::string> segments =
        StringUtil::split(path, VodavoZeverConstants::FIELD_PATH_DELIMITER);
    return getFieldValueWithPath(record, static_cast<int>(segments.size()), segments.data());
}

// Every segment but the last must lead to a record. For order, legs[0], price the first two steps
// must give records, while the third may give a value of any kind, or null if the field is
// missing.
RefCountedPtr<FieldValue> VodavoZeverUtil::getFieldValueWithPath(const RecordData& record,
                                                                 int segmentCount,
                                                                 const std::string* segments) {
    if (segmentCount <= 0 || !segments) {
        return nullptr;
    }
    const RecordData* current = &record;
    RefCountedPtr<FieldValue> value;  // keeps the record we walk through alive
    for (int i = 0; i < segmentCount; ++i) {
        // The old value still holds *current while stepInto reads it and lets go when the new one
        // is assigned. From then on current may dangle, so it must be pointed at the new record
        // before its next use.
        value = stepInto(*current, segments[i]);
        if (i == segmentCount - 1) {
            return value;
        }
        if (!value || value->getFieldType() != FIELD_RECORD) {
            return nullptr;
        }
        current = &value->asRecord();
    }
    return nullptr;
}

// The dumps are built in one buffer that every level appends to, so a dump costs time in
// proportion to its text. A level that returned its own text for its caller to copy would have
// each text copied once per level above it: with the indentation growing with the depth, the
// cube of the nesting depth.
namespace {

// Declared ahead because appendField and appendRecord call each other.
void appendRecord(std::string& out, int indent, const RecordData& record);

// Appends the value without a leading pad or a closing line end, since the caller has already
// written a label on the current line and ends that line itself. indent is the level of that line;
// the closing bracket of a nested value returns to it.
void appendField(std::string& out, int indent, const FieldValue& value) {
    switch (value.getFieldType()) {
        case FIELD_STRING:
            out += '<';
            out += value.asString();
            out += '>';
            return;
        case FIELD_RECORD:
            appendRecord(out, indent, value.asRecord());
            return;
        // A list of the strings a and b at level 0 gives "List(2)<type>=[", then "    [0]=<a>" and
        // "    [1]=<b>", then "]", each on its own line.
        case FIELD_LIST: {
            const ListData& list = value.asList();
            const int32_t count = list.getCount();
            out += "List(";
            out += std::to_string(count);
            out += ")<";
            out += list.getElementTypeName();
            out += ">=[";
            out += kLineEnd;
            for (int32_t i = 0; i < count; ++i) {
                appendPad(out, indent);
                out += "    [";
                out += std::to_string(i);
                out += "]=";
                RefCountedPtr<FieldValue> element = list.getElement(i);
                if (element) {
                    appendField(out, indent + 1, *element);
                } else {
                    out += "null";
                }
                out += kLineEnd;
            }
            appendPad(out, indent);
            out += ']';
            return;
        }
        case FIELD_RAW: {
            const RawData& raw = value.asRawData();
            // With a ten-digit size and a pointer printed in 18 characters the text has 49
            // characters, so it fits; snprintf would cut a longer one. The bytes themselves are
            // not dumped, just their size and address.
            char text[96];
            std::snprintf(text, sizeof text, "<%u bytes of raw data@%p>", raw.getSize(),
                          static_cast<void*>(raw.getBuffer()));
            out += text;
            return;
        }
        default:
            out += "<unknown>";
            return;
    }
}

void appendRecord(std::string& out, int indent, const RecordData& record) {
    out += '{';
    out += kLineEnd;
    for (const RecordData::Field& field : record.getAllFields()) {
        appendPad(out, indent);
        out += "    ";
        out += *field.name;
        out += '=';
        if (field.value) {
            appendField(out, indent + 1, *field.value);
        } else {
            out += "null";
        }
        out += kLineEnd;
    }
    appendPad(out, indent);
    out += '}';
}

}  // namespace

// A list message shows the type id and body of each sub-message but not their headers; any other
// message shows its header and body. Unlike the two dumps below, the text starts with the pad and
// ends with a line end.
std::string VodavoZeverUtil::dumpMessage(int indent, const VodavoZeverMessage& message) {
    const VodavoZeverMessageHeader& header = message.header();
    std::string out;
    appendPad(out, indent);
    out += kindTag(header.getMessageKind());
    out += header.getMessageTypeId();
    if (isListMessage(message)) {
        const int32_t count = message.getSubMessageCount();
        out += '(';
        out += std::to_string(count);
        out += ")=[";
        out += kLineEnd;
        for (int32_t i = 0; i < count; ++i) {
            appendPad(out, indent);
            out += "    [";
            out += std::to_string(i);
            out += ']';
            RefCountedPtr<VodavoZeverMessage> sub = message.getSubMessage(i);
            if (!sub) {
                out += "=null";
            } else {
                out += sub->header().getMessageTypeId();
                out += '=';
                // A message is itself a record, so its body goes straight to appendRecord. The
                // sub-message stands one level deeper, hence indent + 1.
                appendRecord(out, indent + 1, *sub);
            }
            out += kLineEnd;
        }
        appendPad(out, indent);
        out += ']';
    } else {
        out += "=<";
        out += kLineEnd;
        appendPad(out, indent);
        out += "header=";
        // The label stands at level indent itself, so the header is passed the same level and its
        // closing brace lines up with the label.
        appendRecord(out, indent, header);
        out += kLineEnd;
        appendPad(out, indent);
        out += "body=";
        appendRecord(out, indent, message);
        out += kLineEnd;
        appendPad(out, indent);
        out += '>';
    }
    out += kLineEnd;
    return out;
}

std::string VodavoZeverUtil::dumpRecordField(int indent, const RecordData& record) {
    std::string out;
    appendRecord(out, indent, record);
    return out;
}

std::string VodavoZeverUtil::dumpOneField(int indent, const FieldValue& value) {
    std::string out;
    appendField(out, indent, value);
    return out;
}

}  // namespace kxl
