/*
 * Turns records and lists into JSON text in one heap buffer that the serializer owns and keeps
 * between calls. Each call makes a short-lived writer that copies the caller's prefix to the start
 * of the buffer, then appends the JSON and returns the combined length. Records and lists recurse
 * into each other through the writer's value step, so nested data lands in the same buffer. A new
 * writer starts again at position zero, so each call overwrites the previous result, while any
 * growth in capacity stays for later calls.
 */
#include "tradeagent-api/JsonMessageSerializer.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "tradeagent-api/JsonUtil.h"
#include "tradeagent-api/ListData.h"
#include "tradeagent-api/RecordData.h"
#include "tradeagent-api/VodavoZeverMessage.h"

namespace kxl {
namespace {

constexpr std::size_t kInitialCapacity = 8192;
constexpr std::size_t kPrefixSlack = 2048;

}  // namespace

// One write into the serializer's buffer.
class JsonMessageSerializer::Writer {
public:
    Writer(JsonMessageSerializer& owner, int options) : owner_(owner), options_(options) {}

    // Must run before any JSON is written, because it sets the write position outright. A
    // 7000-byte prefix needs 7000 + 2048 = 9048 bytes, more than the initial 8192, so the buffer
    // grows first. With length 0 the pointer is never read, so it may be null.
    void prefix(const char* bytes, std::size_t length) {
        if (length != 0 && owner_.capacity_ < length + kPrefixSlack) {
            reallocate(length + kPrefixSlack);
        }
        if (length != 0)
            std::memcpy(owner_.buffer_, bytes, length);
        pos_ = length;
    }

    void record(const RecordData& record) {
        put('{');
        bool first = true;
        for (const RecordData::Field& field : record.getAllFields()) {
            if (!first)
                put(',');
            first = false;
            // Unquoted names still pass through the escaping writer; only the surrounding quotes
            // are dropped.
            if (options_ & JSON_WRITE_UNQUOTED_NAMES) {
                escaped(*field.name);
            } else {
                put('"');
                escaped(*field.name);
                put('"');
            }
            put(':');
            value(field.value);
        }
        put('}');
    }

    void list(const ListData& list) {
        put('[');
        const int32_t count = list.getCount();
        for (int32_t i = 0; i < count; ++i) {
            if (i != 0)
                put(',');
            // A null element is written as null, not skipped, so later elements keep their index.
            value(list.getElement(i).get());
        }
        put(']');
    }

    std::size_t length() const { return pos_; }

private:
    void value(const FieldValue* v) {
        if (!v) {
            put("null", 4);
            return;
        }
        switch (v->getFieldType()) {
            case FIELD_STRING:
                quoted(v->asString());
                return;
            case FIELD_NUMBER:
                // Booleans share the number type and are recognised by address, not content, so
                // this test must come before the number's text is written out unquoted.
                if (v == FieldValue::TRUE_VALUE) {
                    put("true", 4);
                } else if (v == FieldValue::FALSE_VALUE) {
                    put("false", 5);
                } else {
                    const std::string& text = v->asString();
                    put(text.data(), text.size());
                }
                return;
            case FIELD_LIST:
                list(v->asList());
                return;
            case FIELD_RECORD:
                record(v->asRecord());
                return;
            default:
                quoted(v->asString());  // raw data throws here
                return;
        }
    }

    void quoted(const std::string& text) {
        put('"');
        escaped(text);
        put('"');
    }

    // Texts and names should be UTF-8; the escaping writer puts the replacement character for
    // what is not. Room: three bytes per input byte covers every short escape and a replacement
    // character for a single bad byte; control characters written as \u00XX need three more
    // each; one byte stays free for the escaping writer.
    void escaped(const std::string& text) {
        std::size_t controls = 0;
        for (unsigned char c : text)
            controls += c < 0x20;
        reserve(3 * text.size() + 3 * controls + 1);
        // The write address is computed only after the reserve above, which may have moved the
        // buffer.
        pos_ +=
            JsonUtil::writeUnquotedJsonStringValue(text.data(), text.size(), owner_.buffer_ + pos_,
                                                   owner_.capacity_ - pos_, nullptr, options_);
    }

    void put(char c) {
        reserve(1);
        owner_.buffer_[pos_++] = c;
    }

    void put(const char* bytes, std::size_t n) {
        reserve(n);
        std::memcpy(owner_.buffer_ + pos_, bytes, n);
        pos_ += n;
    }

    // Doubles the capacity unless that is still too small. At position 8000 of 8192, 301 more
    // bytes give 16384, while 20000 more give exactly 28000.
    void reserve(std::size_t n) {
        if (pos_ + n > owner_.capacity_) {
            const std::size_t doubled = owner_.capacity_ * 2;
            reallocate(doubled > pos_ + n ? doubled : pos_ + n);
        }
    }

    void reallocate(std::size_t capacity) {
        void* grown = std::realloc(owner_.buffer_, capacity);
        // A failed realloc leaves the old block intact, and the owner's pointer and capacity are
        // not yet changed, so the destructor still frees the right block.
        if (!grown)
            throw std::bad_alloc();
        owner_.buffer_ = static_cast<char*>(grown);
        owner_.capacity_ = capacity;
    }

    JsonMessageSerializer& owner_;
    int options_;
    std::size_t pos_ = 0;
};

JsonMessageSerializer::JsonMessageSerializer()
    : buffer_(static_cast<char*>(std::malloc(kInitialCapacity))), capacity_(kInitialCapacity) {
    if (!buffer_)
        throw std::bad_alloc();
}

JsonMessageSerializer::~JsonMessageSerializer() {
    std::free(buffer_);
}

std::size_t JsonMessageSerializer::messageToJson(const char* prefix, std::size_t prefixLength,
                                                 const VodavoZeverMessage& message, int options) {
    return recordDataToJson(prefix, prefixLength, message, options);
}

std::size_t JsonMessageSerializer::recordDataToJson(const char* prefix, std::size_t prefixLength,
                                                    const RecordData& record, int options) {
    Writer writer(*this, options);
    writer.prefix(prefix, prefixLength);
    writer.record(record);
    // The count includes the prefix. No terminating zero is added, so this length is what marks
    // the end of the text.
    return writer.length();
}

std::size_t JsonMessageSerializer::listDataToJson(const char* prefix, std::size_t prefixLength,
                                                  const ListData& list, int options) {
    Writer writer(*this, options);
    writer.prefix(prefix, prefixLength);
    writer.list(list);
    return writer.length();
}

}  // namespace kxl
