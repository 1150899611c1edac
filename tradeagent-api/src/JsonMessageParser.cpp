#include "tradeagent-api/JsonMessageParser.h"

#include <algorithm>
#include <string>
#include <vector>

#include "JsonReader.h"
#include "NameOrder.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedRecordData.h"
#include "tradeagent-api/SimpleObjectCache.h"
#include "tradeagent-api/VodavoZeverConstants.h"

namespace kxl {

namespace {

enum class Top { Object, Value };

// a == b; member names are short, so test the length and the first byte before calling.
bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && (a.empty() || (a[0] == b[0] && a == b));
}

void reportSyntaxError(const JsonUtil::XParsingError& e, ErrorInfo* error) {
    if (!error) {
        return;
    }
    error->setDomain(VodavoZeverConstants::ErrorDomain_VodavoZever);
    error->setErrorCode(VodavoZeverConstants::ERR_InvalidMessageData);
    error->setErrorMessage(e.getErrorMessage());
}

// Objects of up to this many members are sorted by insertion, larger ones by a radix sort of their
// names' first bytes (name_order).
constexpr size_t kInsertionSortLimit = 32;

}  // namespace

// The parser's state doubles as the reader's event sink: one frame per open object or array.
//
// The members of open objects and the elements of open arrays are collected on two stacks that
// the parser keeps between parses, and go into their record or list when it closes: each record
// and list is then allocated once at its final size, records get their fields in ascending name
// order (appended, never shifted), and the memory freed by the previous result is reused
// instead of being consolidated for growing vectors.
struct JsonMessageParser::State {
    struct Frame {
        bool isArray;
        std::string name;  // an object's pending member name; an array's element type name
        size_t first;      // the container's first entry on the member or element stack
    };
    using Member = FieldMap::Entry;  // name, value

    explicit State(SimpleObjectCache* c) : cache(c) {}

    // Resets the root and the stacks before a parse; `message` (may be null) receives the
    // members of the top-level object.
    void begin(MappedMessage* message) {
        frames.clear();
        frames.reserve(32);
        root = message;
        rootRecord = message;
        memberCount = 0;
        elementCount = 0;
    }

    // Drops what a failed or finished parse left on the stacks; their storage stays.
    void end() {
        frames.clear();
        for (size_t i = 0; i < memberCount; ++i) {
            members[i].second = nullptr;
        }
        for (size_t i = 0; i < elementCount; ++i) {
            elements[i] = nullptr;
        }
        memberCount = 0;
        elementCount = 0;
    }

    // Keeps a value for the innermost open container.
    void store(RefCountedPtr<FieldValue>&& value) {
        if (frames.empty()) {
            return;  // a top-level scalar has nowhere to go
        }
        Frame& top = frames.back();
        if (top.isArray) {
            if (elementCount == elements.size()) {
                elements.emplace_back();
            }
            elements[elementCount++] = std::move(value);
            return;
        }
        if (memberCount == members.size()) {
            members.emplace_back();
        }
        Member& m = members[memberCount++];
        // The pending name is used up: the next member brings its own.
        m.first.swap(top.name);
        m.second = std::move(value);
    }

    // Moves the members from `first` on into `record`, by name; of equal names the later one
    // is set last and wins.
    template <class Record>
    void fillRecord(Record& record, size_t first) {
        sortMembers(first, memberCount - first);
        for (uint32_t i : order) {
            record.takeField(std::move(members[first + i]));
        }
        for (size_t i = first; i < memberCount; ++i) {
            members[i].second = nullptr;
        }
        memberCount = first;
    }

    // Leaves in `order` the member offsets (from `first`) in ascending name order, equal names
    // in document order. The records of a list usually repeat their member names in the same
    // order, so the order found for the previous object is tried first.
    void sortMembers(size_t first, size_t count) {
        if (count == lastNames.size()) {
            size_t i = 0;
            while (i < count && sameName(members[first + i].first, lastNames[i])) {
                ++i;
            }
            if (i == count) {
                return;
            }
        }
        order.resize(count);
        for (size_t i = 0; i < count; ++i) {
            order[i] = static_cast<uint32_t>(i);
        }
        const Member* m = members.data() + first;
        const auto byName = [m](uint32_t a, uint32_t b) { return m[a].first < m[b].first; };
        if (count <= kInsertionSortLimit) {
            // Insertion sort: stable, no allocation, and most objects are small.
            for (size_t i = 1; i < count; ++i) {
                const uint32_t moving = order[i];
                size_t j = i;
                while (j > 0 && byName(moving, order[j - 1])) {
                    order[j] = order[j - 1];
                    --j;
                }
                order[j] = moving;
            }
        } else if (!std::is_sorted(order.begin(), order.end(), byName)) {
            // A large object may come in any order, at the same cost whatever it is.
            name_order::stableOrder(
                order, count, [m](uint32_t i) -> const std::string& { return m[i].first; },
                sortKeys, sortScratch);
        }
        lastNames.resize(count);
        for (size_t i = 0; i < count; ++i) {
            lastNames[i] = members[first + i].first;
        }
    }

    // Reader events.
    void startObject() { frames.push_back(Frame{false, std::string(), memberCount}); }
    void endObject() {
        const size_t first = frames.back().first;
        frames.pop_back();
        if (frames.empty() && rootRecord) {
            fillRecord(*rootRecord, first);
            return;
        }
        RefCountedPtr<MappedRecordData> record(new MappedRecordData());
        record->reserveFields(memberCount - first);
        fillRecord(*record, first);
        if (frames.empty()) {
            root = std::move(record);
        } else {
            store(std::move(record));
        }
    }
    void startArray() {
        // The element type name is the member that holds the array (empty at the top level
        // and inside another array).
        std::string name;
        if (!frames.empty() && !frames.back().isArray) {
            name = frames.back().name;
        }
        frames.push_back(Frame{true, std::move(name), elementCount});
    }
    void endArray() {
        const Frame& frame = frames.back();
        const size_t first = frame.first;
        RefCountedPtr<ListDataImpl> list(new ListDataImpl(elementCount - first, frame.name));
        for (size_t i = first; i < elementCount; ++i) {
            list->addElement(elements[i].get());
            elements[i] = nullptr;
        }
        elementCount = first;
        frames.pop_back();
        if (frames.empty()) {
            root = std::move(list);
        } else {
            store(std::move(list));
        }
    }
    void fieldName(const char* name, size_t length) { frames.back().name.assign(name, length); }
    void stringValue(uint32_t hash, const char* bytes, size_t length) {
        store(cache->cachedString(hash, bytes, length));
    }
    void numberValue(uint32_t hash, const char* first, size_t length, const char* fraction,
                     const char* exponent) {
        store(cache->cachedNumber(hash, first, length, fraction, exponent));
    }
    void booleanValue(int flag) {
        store(RefCountedPtr<FieldValue>(flag ? FieldValue::TRUE_VALUE : FieldValue::FALSE_VALUE));
    }
    void nullValue() {}

    // Runs the reader over the text with this state as its sink. Returns false on a syntax
    // error.
    bool run(Top top, const char* text, size_t length, int options, ErrorInfo* error) {
        struct EndGuard {
            State& s;
            ~EndGuard() { s.end(); }
        } guard{*this};
        char* buffer = scratch.reserve(json_detail::scratchBytesFor(length));
        json_detail::JsonReader<State> reader(text, length, options, buffer, *this);
        // What a parse caches becomes the cache's only when the whole text has been read: the
        // values of a refused text, made from input that was never checked to its end, must
        // not be handed to later parses.
        SimpleObjectCache::Tentative tentative(*cache);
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
        tentative.commit();
        return true;
    }

    SimpleObjectCache* cache;
    RefCountedPtr<FieldValue> root;
    MappedMessage* rootRecord = nullptr;
    std::vector<Frame> frames;
    std::vector<Member> members;                      // members of the open objects
    size_t memberCount = 0;                           // entries of `members` in use
    std::vector<RefCountedPtr<FieldValue>> elements;  // elements of the open arrays
    size_t elementCount = 0;                          // entries of `elements` in use
    std::vector<uint32_t> order;            // member offsets of the closing object by name
    std::vector<std::string> lastNames;     // member names, in document order, that `order` sorts
    std::vector<name_order::Key> sortKeys;  // working storage of a large object's sort
    std::vector<name_order::Key> sortScratch;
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
    if (!state_->run(Top::Object, text, length, options, error)) {
        return nullptr;
    }
    return message;
}

RefCountedPtr<FieldValue> JsonMessageParser::parseOneJsonValue(const char* text, size_t length,
                                                               int options, ErrorInfo* error) {
    state_->begin(nullptr);
    if (!state_->run(Top::Value, text, length, options, error)) {
        return nullptr;
    }
    return state_->root;
}

}  // namespace kxl
