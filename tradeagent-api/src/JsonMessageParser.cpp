#include "tradeagent-api/JsonMessageParser.h"

#include <string>
#include <vector>

#include "JsonReader.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedRecordData.h"
#include "tradeagent-api/SimpleObjectCache.h"
#include "tradeagent-api/VodavoZeverConstants.h"

namespace kxl {

namespace {

enum class Top { Object, Value };

void reportSyntaxError(const JsonUtil::XParsingError& e, ErrorInfo* error) {
    if (!error)
        return;
    error->setDomain(VodavoZeverConstants::ErrorDomain_VodavoZever);
    error->setErrorCode(VodavoZeverConstants::ERR_InvalidMessageData);
    error->setErrorMessage(e.getErrorMessage());
}

}  // namespace

// The parser's state doubles as the reader's event sink: one frame per open object or array.
struct JsonMessageParser::State {
    struct Frame {
        RefCountedPtr<RecordData> record;  // the record being filled, or null
        RefCountedPtr<ListData> list;      // the list being filled, or null
        std::string pendingName;           // the member whose value comes next
    };

    explicit State(SimpleObjectCache* c) : cache(c) {}

    // Resets the root and the frames before a parse; `message` (may be null) receives the
    // top-level object.
    void begin(MappedMessage* message) {
        frames.clear();
        frames.reserve(32);
        root = message;
        rootRecord = message;
    }

    // Drops what a failed or finished parse left on the stack.
    void end() { frames.clear(); }

    void store(FieldValue* value) {
        if (frames.empty())
            return;  // a top-level scalar has nowhere to go
        Frame& top = frames.back();
        if (top.list) {
            top.list->addElement(value);
        } else {
            top.record->setFieldValue(top.pendingName, value);
        }
    }

    // Reader events.
    void startObject() {
        RefCountedPtr<RecordData> record;
        if (frames.empty() && rootRecord) {
            record = rootRecord;
        } else {
            record = new MappedRecordData();
            if (frames.empty())
                root = record.get();
        }
        frames.push_back(Frame{std::move(record), nullptr, std::string()});
    }
    void endObject() {
        RefCountedPtr<RecordData> done = std::move(frames.back().record);
        frames.pop_back();
        store(done.get());
    }
    void startArray() {
        RefCountedPtr<ListData> list;
        if (frames.empty()) {
            list = new ListDataImpl();
            root = list.get();
        } else {
            list = new ListDataImpl(frames.back().pendingName);
        }
        frames.push_back(Frame{nullptr, std::move(list), std::string()});
    }
    void endArray() {
        RefCountedPtr<ListData> done = std::move(frames.back().list);
        frames.pop_back();
        store(done.get());
    }
    void fieldName(const char* name, size_t length) {
        frames.back().pendingName.assign(name, length);
    }
    void stringValue(uint32_t hash, const char* bytes, size_t length) {
        store(cache->cachedString(hash, bytes, length).get());
    }
    void numberValue(uint32_t hash, const char* first, size_t length, const char* fraction,
                     const char* exponent) {
        store(cache->cachedNumber(hash, first, length, fraction, exponent).get());
    }
    void booleanValue(int flag) { store(flag ? FieldValue::TRUE_VALUE : FieldValue::FALSE_VALUE); }
    void nullValue() {}

    // Runs the reader over the text with the state as its sink. Returns false on a syntax error.
    bool run(Top top, const char* text, size_t length, int options, ErrorInfo* error) {
        struct EndGuard {
            State& s;
            ~EndGuard() { s.end(); }
        } guard{*this};
        char* buffer = scratch.reserve(json_detail::scratchBytesFor(length));
        json_detail::JsonReader<State> reader(text, length, options, buffer, *this);
        try {
            if (top == Top::Object) {
                reader.readObject();
            } else {
                reader.readValue();
            }
        } catch (const JsonUtil::XParsingError& e) {
            root = nullptr;
            reportSyntaxError(e, error);
            return false;
        }
        return true;
    }

    SimpleObjectCache* cache;
    RefCountedPtr<FieldValue> root;
    RecordData* rootRecord = nullptr;
    std::vector<Frame> frames;
    json_detail::ScratchBuffer scratch;  // kept between parses: its pages stay touched
};

JsonMessageParser::JsonMessageParser(SimpleObjectCache* cache)
    : state_(std::make_unique<State>(cache)) {}

JsonMessageParser::~JsonMessageParser() = default;

SimpleObjectCache* JsonMessageParser::cache() const {
    return state_->cache;
}

RefCountedPtr<MappedMessage> JsonMessageParser::parseJsonMessage(const char* text, size_t length,
                                                                 int options, ErrorInfo* error) {
    RefCountedPtr<MappedMessage> message(new MappedMessage());
    state_->begin(message.get());
    if (!state_->run(Top::Object, text, length, options, error))
        return nullptr;
    return message;
}

RefCountedPtr<FieldValue> JsonMessageParser::parseOneJsonValue(const char* text, size_t length,
                                                               int options, ErrorInfo* error) {
    state_->begin(nullptr);
    if (!state_->run(Top::Value, text, length, options, error))
        return nullptr;
    return state_->root;
}

}  // namespace kxl
