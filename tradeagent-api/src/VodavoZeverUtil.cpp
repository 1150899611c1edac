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

std::string pad(int indent) {
    return std::string(indent > 0 ? 4 * indent : 0, ' ');
}

// The value one path segment names inside `record`; null on any mismatch.
RefCountedPtr<FieldValue> stepInto(const RecordData& record, const std::string& segment) {
    const std::size_t open = segment.find(VodavoZeverConstants::OPENING_SQUARE_BRACKET);
    if (open == std::string::npos) {
        return record.getFieldValue(segment);
    }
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

bool VodavoZeverUtil::isListMessage(const VodavoZeverMessage& message) {
    return message.header().getMessageTypeId() == VodavoZeverMessage::MSGTYPE_LIST_MESSAGE;
}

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

RefCountedPtr<FieldValue> VodavoZeverUtil::getFieldValueWithPath(const RecordData& record,
                                                                 int segmentCount,
                                                                 const std::string* segments) {
    if (segmentCount <= 0 || !segments) {
        return nullptr;
    }
    const RecordData* current = &record;
    RefCountedPtr<FieldValue> value;  // keeps the record we walk through alive
    for (int i = 0; i < segmentCount; ++i) {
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

std::string VodavoZeverUtil::dumpMessage(int indent, const VodavoZeverMessage& message) {
    const std::string p = pad(indent);
    const VodavoZeverMessageHeader& header = message.header();
    std::string out = p + kindTag(header.getMessageKind()) + header.getMessageTypeId();
    if (isListMessage(message)) {
        const int32_t count = message.getSubMessageCount();
        out += "(" + std::to_string(count) + ")=[" + kLineEnd;
        for (int32_t i = 0; i < count; ++i) {
            out += p + "    [" + std::to_string(i) + "]";
            RefCountedPtr<VodavoZeverMessage> sub = message.getSubMessage(i);
            if (!sub) {
                out += "=null";
            } else {
                out += sub->header().getMessageTypeId() + "=" + dumpRecordField(indent + 1, *sub);
            }
            out += kLineEnd;
        }
        out += p + "]";
    } else {
        out += std::string("=<") + kLineEnd;
        out += p + "header=" + dumpRecordField(indent, header) + kLineEnd;
        out += p + "body=" + dumpRecordField(indent, message) + kLineEnd;
        out += p + ">";
    }
    out += kLineEnd;
    return out;
}

std::string VodavoZeverUtil::dumpRecordField(int indent, const RecordData& record) {
    const std::string p = pad(indent);
    std::string out = std::string("{") + kLineEnd;
    for (const RecordData::Field& field : record.getAllFields()) {
        out += p + "    " + *field.name + "=";
        out += field.value ? dumpOneField(indent + 1, *field.value) : "null";
        out += kLineEnd;
    }
    out += p + "}";
    return out;
}

std::string VodavoZeverUtil::dumpOneField(int indent, const FieldValue& value) {
    switch (value.getFieldType()) {
        case FIELD_STRING:
            return "<" + value.asString() + ">";
        case FIELD_RECORD:
            return dumpRecordField(indent, value.asRecord());
        case FIELD_LIST: {
            const ListData& list = value.asList();
            const std::string p = pad(indent);
            const int32_t count = list.getCount();
            std::string out = "List(" + std::to_string(count) + ")<" + list.getElementTypeName() +
                              ">=[" + kLineEnd;
            for (int32_t i = 0; i < count; ++i) {
                out += p + "    [" + std::to_string(i) + "]=";
                RefCountedPtr<FieldValue> element = list.getElement(i);
                out += element ? dumpOneField(indent + 1, *element) : "null";
                out += kLineEnd;
            }
            out += p + "]";
            return out;
        }
        case FIELD_RAW: {
            const RawData& raw = value.asRawData();
            char text[96];
            std::snprintf(text, sizeof text, "<%u bytes of raw data@%p>", raw.getSize(),
                          static_cast<void*>(raw.getBuffer()));
            return text;
        }
        default:
            return "<unknown>";
    }
}

}  // namespace kxl
