/*
 * Reads JSON text and reports what it finds through a caller's table of callbacks. The public
 * parse functions differ only in the Start value they hand to parse, which sets up a scratch
 * buffer, a sink and a reader for that one call and returns the reader's result. The reader raises
 * events on the sink, and the sink passes them on with the caller's user pointer. No state is kept
 * from one call to the next.
 */
#include "tradeagent-api/JsonUtil.h"

#include "JsonReader.h"

namespace kxl {
namespace {

// Forwards the reader's events to a caller's table of callbacks; null entries are skipped.
class TableSink {
public:
    // A null handler is allowed: the text is still read, but its events go nowhere.
    TableSink(const SimpleJsonHandler* handler, void* user) : h_(handler), user_(user) {}

    void startObject() {
        if (h_ && h_->onStartObject)
            h_->onStartObject(user_);
    }
    void endObject() {
        if (h_ && h_->onEndObject)
            h_->onEndObject(user_);
    }
    void startArray() {
        if (h_ && h_->onStartArray)
            h_->onStartArray(user_);
    }
    void endArray() {
        if (h_ && h_->onEndArray)
            h_->onEndArray(user_);
    }
    void fieldName(const char* name, size_t length) {
        if (h_ && h_->onFieldName)
            h_->onFieldName(user_, name, length);
    }
    void stringValue(uint32_t hash, const char* bytes, size_t length) {
        if (h_ && h_->onStringValue)
            h_->onStringValue(user_, hash, bytes, length);
    }
    void booleanValue(int flag) {
        if (h_ && h_->onBooleanValue)
            h_->onBooleanValue(user_, flag);
    }
    void nullValue() {
        if (h_ && h_->onNullValue)
            h_->onNullValue(user_);
    }
    // The number is passed on as pieces of text; nothing is converted here, so a callback that
    // wants a value must do that itself.
    void numberValue(uint32_t hash, const char* first, size_t length, const char* fraction,
                     const char* exponent) {
        if (h_ && h_->onNumberValue)
            h_->onNumberValue(user_, hash, first, length, fraction, exponent);
    }

private:
    // Neither pointer is owned. The sink lives inside one parse call, so the table and the user
    // data must stay valid until that call returns.
    const SimpleJsonHandler* h_;
    void* user_;
};

enum class Start { Object, Array, Value, Fields };

size_t parse(Start start, const char* text, size_t length, const SimpleJsonHandler* handler,
             void* user, int options) {
    // The scratch buffer lives for this call only and is released however the call ends.
    json_detail::ScratchBuffer scratch;
    // Declared after the scratch buffer and before the reader: locals are destroyed in reverse
    // order, so the reader goes first and its memory last.
    TableSink sink(handler, user);
    json_detail::JsonReader<TableSink> reader(
        text, length, options, scratch.reserve(json_detail::scratchBytesFor(length)), sink);
    switch (start) {
        case Start::Object:
            return reader.readObject();
        case Start::Array:
            return reader.readArray();
        case Start::Value:
            return reader.readValue();
        case Start::Fields:
            return reader.readFields();
    }
    // Reached only if start holds none of the enumerators, since every case above returns.
    return 0;
}

}  // namespace

// A null message becomes the empty one, because a string must not be built from a null pointer.
JsonUtil::XParsingError::XParsingError(const char* message) : message_(message ? message : "") {}

JsonUtil::XParsingError::XParsingError(const std::string& message) : message_(message) {}

void JsonUtil::XParsingError::setErrorMessage(const char* message) {
    message_ = message ? message : "";
}

void JsonUtil::XParsingError::setErrorMessage(const std::string& message) {
    message_ = message;
}

size_t JsonUtil::parseOneJsonObject(const char* text, size_t length,
                                    const SimpleJsonHandler* handler, void* user, int options) {
    return parse(Start::Object, text, length, handler, user, options);
}

size_t JsonUtil::parseOneJsonArray(const char* text, size_t length,
                                   const SimpleJsonHandler* handler, void* user, int options) {
    return parse(Start::Array, text, length, handler, user, options);
}

size_t JsonUtil::parseOneJsonValue(const char* text, size_t length,
                                   const SimpleJsonHandler* handler, void* user, int options) {
    return parse(Start::Value, text, length, handler, user, options);
}

size_t JsonUtil::parseObjectFields(const char* text, size_t length,
                                   const SimpleJsonHandler* handler, void* user, int options) {
    return parse(Start::Fields, text, length, handler, user, options);
}

}  // namespace kxl
