#include "tradeagent-api/JsonMessageParser.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "FieldNames.h"
#include "JsonReader.h"
#include "NameOrder.h"
#include "ValueConversion.h"
#include "tradeagent-api/DocumentArena.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedRecordData.h"
#include "tradeagent-api/SimpleObjectCache.h"
#include "tradeagent-api/VodavoZeverConstants.h"

namespace kxl {

namespace {

enum class Top { Object, Value };

// An entry of the parser's stacks: a counted reference, null, or a value the parse's document
// holds, marked as held (DocumentArena::markHeld), which has no count of its own.
void dropReference(FieldValue* entry) {
    if (entry && !DocumentArena::isHeld(entry)) {
        entry->removeRef();
    }
}

// a == the `length` bytes at b.
bool sameName(std::string_view a, const char* b, size_t length) {
    return a.size() == length && json_detail::sameBytes(a.data(), b, length);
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
// and list is then allocated once at its final size, and the memory freed by the previous result
// is reused instead of being consolidated for growing vectors.
//
// The objects of a list usually have the same names in the same order. For each depth the parser
// keeps the names of the last object closed there (its shape: a name table records share and the
// order its members came in); the members of the next object at that depth are compared with it
// as they come, and while they agree their names are neither copied nor sorted, and the record
// shares the table. The first member that differs (another name, a null, more or fewer members)
// turns the object to the general way: names copied, sorted, a table of its own, which becomes the
// depth's shape.
struct JsonMessageParser::State {
    struct Frame {
        bool isArray;
        bool matching;  // an object whose names so far are those of its depth's shape
        // Names of the shape met so far (matching objects): the pending member's name is the
        // shape's name at matched - 1.
        uint32_t matched;
        std::string name;  // an object's pending member name; an array's element type name
        size_t first;      // the container's first entry on the member or element stack
    };

    struct Shape {
        FieldMap::Names* names = nullptr;       // held by the parser; null: no shape yet
        std::vector<std::string_view> inOrder;  // the names as the members came (into `names`)
        std::vector<uint32_t> slotOf;           // member position -> position in `names`
        // By member position, with one entry more past the last: the name holds no quote,
        // backslash, zero or byte above 0x7F, so a quoted name in the input is this one exactly
        // when its bytes are (never past the last name); and for such a name, the name as the
        // reader looks for it where it stands (expectedName).
        std::vector<uint8_t> plain;
        std::vector<json_detail::ExpectedName> expected;
        // By member position: whether the member's values go through the cache (the members of
        // a list's records are its columns).
        std::vector<SimpleObjectCache::ColumnSharing> sharing;
        // Holds on `names` taken ahead for the records that share it (kHoldBatch at a time: one
        // atomic count change for many records instead of one each), not yet given to any.
        int32_t spareHolds = 0;

        Shape() = default;
        Shape(Shape&& other) noexcept
            : names(std::exchange(other.names, nullptr)),
              inOrder(std::move(other.inOrder)),
              slotOf(std::move(other.slotOf)),
              plain(std::move(other.plain)),
              expected(std::move(other.expected)),
              sharing(std::move(other.sharing)),
              spareHolds(std::exchange(other.spareHolds, 0)) {}
        Shape(const Shape&) = delete;
        Shape& operator=(const Shape&) = delete;
        ~Shape() { reset(); }
        // A hold on `names` for a record that shares it.
        void takeHold() {
            if (spareHolds == 0) {
                names->retain(kHoldBatch);
                spareHolds = kHoldBatch;
            }
            --spareHolds;
        }
        void reset() {
            if (names) {
                names->release(spareHolds + 1);  // the spare holds and the parser's own
                names = nullptr;
                spareHolds = 0;
            }
            inOrder.clear();
            slotOf.clear();
            plain.clear();
            expected.clear();
            sharing.clear();
        }
    };

    // Holds a shape takes at once on its name table for the records that share it.
    static constexpr int32_t kHoldBatch = 1024;
    // Names and strings are copied or looked up while the text is still there.
    static constexpr bool kStringsInPlace = true;
    // A text of at least this many bytes has its members' values from the cache held by its
    // document, once each (see SimpleObjectCache::Holding), and its records count none of them:
    // a long text's list has many records sharing each value. A shorter one has too few records
    // to make up for holding each value (a list entry and a mark per value, a list per text), and
    // its records count the values they take.
    static constexpr size_t kHoldFromBytes = 4096;
    // Room the document first makes for the values it holds.
    static constexpr size_t kHeldValuesAtFirst = 64;

    explicit State(SimpleObjectCache* c) : cache(c) {}

    // Resets the root and the stacks before a parse; `message` (may be null) receives the
    // members of the top-level object.
    void begin(MappedMessage* message) {
        frames.clear();
        frames.reserve(32);
        refreshTop();
        root = message;
        rootRecord = message;
        memberCount = 0;
        elementCount = 0;
    }

    // Drops what a failed or finished parse left on the stacks, and the parser's hold on the
    // document's memory; the stacks' storage stays.
    void end() {
        holding = nullptr;
        frames.clear();
        refreshTop();
        for (size_t i = 0; i < memberCount; ++i) {
            dropReference(std::exchange(memberValues[i], nullptr));
        }
        for (size_t i = 0; i < elementCount; ++i) {
            dropReference(std::exchange(elements[i], nullptr));
        }
        memberCount = 0;
        elementCount = 0;
        if (document) {
            std::exchange(document, nullptr)->release();
        }
    }

    // The memory of this parse's values that are made directly (see DocumentArena), made on first
    // use; the parser holds it until the parse ends, the values then hold it themselves.
    DocumentArena& documentArena() {
        if (!document) {
            document = DocumentArena::create();
        }
        return *document;
    }

    // Keeps a value for the innermost open container. The events a member or an element brings
    // are inlined into the reader.
    [[gnu::always_inline]] void store(RefCountedPtr<FieldValue>&& value) {
        storeEntry(value.release());
    }
    // The same with a stack entry: a counted reference the stack takes over, or a value the
    // document holds, marked as held (kept so only for an object's member: a list counts its
    // elements).
    [[gnu::always_inline]] void storeEntry(FieldValue* entry) {
        if (!innermost) {
            dropReference(entry);
            return;  // a top-level scalar has nowhere to go
        }
        Frame& top = *innermost;
        if (top.isArray) {
            if (DocumentArena::isHeld(entry)) [[unlikely]] {
                entry = DocumentArena::unmark(entry);
                entry->addRef();
            }
            if (elementCount == elements.size()) {
                elements.push_back(nullptr);
            }
            elements[elementCount++] = entry;
            return;
        }
        if (memberCount == memberValues.size()) {
            memberNames.emplace_back();
            memberValues.push_back(nullptr);
        }
        if (!top.matching) {
            // The pending name is used up: the next member brings its own.
            memberNames[memberCount].swap(top.name);
        }
        memberValues[memberCount++] = entry;
    }

    // The object of `frame` (at `depth`) leaves its shape: the names of the members it has
    // stored are copied from the shape, and from now on every name is kept.
    void leaveShape(Frame& frame, size_t depth) {
        const Shape& shape = shapes[depth];
        for (size_t i = frame.first; i < memberCount; ++i) {
            memberNames[i].assign(shape.inOrder[i - frame.first]);
        }
        frame.matching = false;
    }

    // Where the values of a record of `count` fields go: the document's memory for a record made
    // there (`inDocument`), otherwise the map's own.
    FieldValue** valueArray(bool inDocument, size_t count) {
        return inDocument ? document->newValueArray(count) : nullptr;
    }

    // Moves the members from `first` on into `fields`, the depth's shape's table shared.
    // Every entry of the record's array is set: the members are the shape's names, each once.
    void fillFromShape(FieldMap& fields, Shape& shape, size_t first, bool inDocument) {
        FieldValue** lent = valueArray(inDocument, shape.names->list.size());
        shape.takeHold();
        FieldValue** values;
        try {
            values = fields.adoptHeld(shape.names, lent);
        } catch (...) {
            shape.names->release();  // the spare taken for it; the parser still holds the table
            throw;
        }
        const uint32_t* slot = shape.slotOf.data();
        std::uintptr_t marks = 0;
        std::uintptr_t held = 1;  // lowest bit: every entry so far is null or held
        for (size_t i = first; i < memberCount; ++i) {
            const auto entry = reinterpret_cast<std::uintptr_t>(memberValues[i]);
            marks |= entry;
            held &= entry | (entry == 0);
            values[*slot++] = memberValues[i];
        }
        memberCount = first;
        holdDocumentIfMarked(fields, marks);
        noteHeldIfAll(lent, held);
    }

    // An array lent by the document (null: none) whose entries are all null or held (the lowest
    // bit of `held`) says so, and the release of its record reads none of them.
    static void noteHeldIfAll(FieldValue** lent, std::uintptr_t held) {
        if (lent && (held & 1) != 0) {
            DocumentArena::setHoldsAll(lent, true);
        }
    }

    // `fields` was given values marked as held by the document when `marks` (their addresses
    // or-ed) has the mark: it holds the document for them.
    void holdDocumentIfMarked(FieldMap& fields, std::uintptr_t marks) {
        if (DocumentArena::isHeld(reinterpret_cast<const FieldValue*>(marks))) {
            document->retainUnshared();  // the parse has not returned
            fields.holdDocument(document);
        }
    }

    // Moves the members from `first` on into `fields`, by name; of equal names the later one
    // wins. Without equal names the object's names become the shape of `depth`.
    void fillByName(FieldMap& fields, size_t first, size_t depth, bool inDocument) {
        const size_t count = memberCount - first;
        sortMembers(first, count);
        std::vector<std::string> sortedNames;
        sortedNames.reserve(count);
        keptOrder.clear();
        for (size_t k = 0; k < count; ++k) {
            std::string& name = memberNames[first + order[k]];
            if (k + 1 < count && memberNames[first + order[k + 1]] == name) {
                continue;  // set again afterwards
            }
            sortedNames.push_back(std::move(name));  // the stack's names are used up
            keptOrder.push_back(order[k]);
        }
        // The record takes over the table's first hold.
        auto* names = new FieldMap::Names(std::move(sortedNames));
        FieldValue** values;
        FieldValue** lent;
        try {
            lent = valueArray(inDocument, names->list.size());
            values = fields.adoptHeld(names, lent);
        } catch (...) {
            names->release();
            throw;
        }
        std::uintptr_t marks = 0;
        std::uintptr_t held = 1;
        for (size_t k = 0; k < keptOrder.size(); ++k) {
            values[k] = std::exchange(memberValues[first + keptOrder[k]], nullptr);
            const auto entry = reinterpret_cast<std::uintptr_t>(values[k]);
            marks |= entry;
            held &= entry | (entry == 0);
        }
        holdDocumentIfMarked(fields, marks);
        noteHeldIfAll(lent, held);
        if (keptOrder.size() == count) {
            rememberShape(depth, names);
        }
        // The values a later member of the same name replaced.
        for (size_t i = first; i < memberCount; ++i) {
            dropReference(memberValues[i]);
        }
        memberCount = first;
    }

    // `names`, the names of the object just filled (keptOrder gives each one's member position),
    // become the shape of `depth`.
    void rememberShape(size_t depth, FieldMap::Names* names) {
        if (shapes.size() <= depth) {
            shapes.resize(depth + 1);
        }
        Shape& shape = shapes[depth];
        shape.reset();
        names->retain();
        shape.names = names;
        const size_t count = keptOrder.size();
        shape.inOrder.resize(count);
        shape.slotOf.resize(count);
        shape.plain.resize(count + 1);
        shape.expected.assign(count + 1, json_detail::ExpectedName());
        shape.sharing.resize(count);
        for (size_t k = 0; k < count; ++k) {
            shape.slotOf[keptOrder[k]] = static_cast<uint32_t>(k);
            shape.inOrder[keptOrder[k]] = names->list[k];
            const bool plain =
                std::all_of(names->list[k].begin(), names->list[k].end(), [](char c) {
                    return c != '"' && c != '\\' && c != 0 && static_cast<unsigned char>(c) < 0x80;
                });
            shape.plain[keptOrder[k]] = plain;
            if (plain) {
                shape.expected[keptOrder[k]] = json_detail::ExpectedName(names->list[k]);
            }
        }
    }

    // Leaves in `order` the member offsets (from `first`) in ascending name order, equal names
    // in document order.
    void sortMembers(size_t first, size_t count) {
        order.resize(count);
        for (size_t i = 0; i < count; ++i) {
            order[i] = static_cast<uint32_t>(i);
        }
        const std::string* m = memberNames.data() + first;
        const auto byName = [m](uint32_t a, uint32_t b) { return m[a] < m[b]; };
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
                order, count, [m](uint32_t i) -> const std::string& { return m[i]; }, sortKeys,
                sortScratch);
        }
    }

    // Fills `fields`, which have none yet, with the members of the object of the frame just
    // closed at `depth`. `inDocument`: for a record made in the document's memory.
    void fill(FieldMap& fields, const Frame& frame, size_t depth, bool inDocument) {
        if (frame.matching) {
            Shape& shape = shapes[depth];
            if (frame.matched == shape.inOrder.size() &&
                memberCount - frame.first == frame.matched) {
                fillFromShape(fields, shape, frame.first, inDocument);
                return;
            }
            // Fewer members than the shape has.
            Frame copy{false, false, 0, std::string(), frame.first};
            leaveShape(copy, depth);
        }
        fillByName(fields, frame.first, depth, inDocument);
    }

    // Reader events.
    void startObject() {
        const size_t depth = frames.size();
        const bool shaped = depth < shapes.size() && shapes[depth].names;
        frames.push_back(Frame{false, shaped, 0, std::string(), memberCount});
        refreshTop();
    }
    // The closing frame is read where it stands and dropped once its object is filled.
    void endObject() {
        const size_t depth = frames.size() - 1;
        const Frame& frame = frames.back();
        if (depth == 0 && rootRecord) {
            FieldMap fields;
            fill(fields, frame, depth, false);
            frames.pop_back();
            rootRecord->takeFields(std::move(fields));
            refreshTop();
            return;
        }
        // Made in the document's memory, with its values' array, and filled in place.
        RefCountedPtr<MappedRecordData> record(documentArena().newRecord());
        fill(record->fieldsToFill(), frame, depth, true);
        frames.pop_back();
        refreshTop();  // after fill: a new shape may have moved the shapes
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
            const Frame& holder = frames.back();
            if (holder.matching) {
                name.assign(innermostShape->inOrder[holder.matched - 1]);
            } else {
                name = holder.name;
            }
        }
        frames.push_back(Frame{true, false, 0, std::move(name), elementCount});
        refreshTop();
    }
    void endArray() {
        const Frame& frame = frames.back();
        const size_t first = frame.first;
        RefCountedPtr<ListDataImpl> list(new ListDataImpl(elementCount - first, frame.name));
        // The list takes over the stack's references: the elements (a reply's records, written
        // long ago) are not read again.
        list->takeElements(elements.data() + first, elementCount - first);
        elementCount = first;
        frames.pop_back();
        refreshTop();
        if (frames.empty()) {
            root = std::move(list);
        } else {
            store(std::move(list));
        }
    }
    // The name the open object's next member has if it keeps to its depth's shape, when the
    // reader may compare it with the input's bytes as they stand; null otherwise.
    [[gnu::always_inline]] const json_detail::ExpectedName* expectedName() const {
        const Frame& frame = *innermost;
        if (!frame.matching) {
            return nullptr;
        }
        // Past the last name, the entry at the end, which is not plain.
        const Shape& shape = *innermostShape;
        return shape.plain[frame.matched] ? &shape.expected[frame.matched] : nullptr;
    }
    // The reader found the name expectedName gave.
    [[gnu::always_inline]] void expectedNameMet() {
        Frame& frame = *innermost;
        ++frame.matched;
    }
    [[gnu::always_inline]] void fieldName(const char* name, size_t length) {
        Frame& frame = *innermost;
        if (frame.matching) {
            const size_t depth = frames.size() - 1;
            const Shape& shape = *innermostShape;
            if (frame.matched < shape.inOrder.size() &&
                sameName(shape.inOrder[frame.matched], name, length)) {
                ++frame.matched;
                return;
            }
            leaveShape(frame, depth);
        }
        frame.name.assign(name, length);
    }
    // Where the value that comes next goes: an element of a list (or nowhere, at the top level)
    // takes a counted reference from the cache; a member of an object takes a value made
    // directly or from the cache as its column decides (kColumn, while the object keeps to its
    // depth's shape) or from the cache (kMember), held by the document where it can be.
    enum class Destination { kElement, kMember, kColumn };
    [[gnu::always_inline]] Destination destination() const {
        const Frame* frame = innermost;
        if (!frame || frame->isArray) {
            return Destination::kElement;
        }
        return frame->matching && frame->matched != 0 ? Destination::kColumn : Destination::kMember;
    }
    // The column of the member whose value comes next (Destination::kColumn).
    [[gnu::always_inline]] SimpleObjectCache::ColumnSharing& valueColumn() {
        return innermostShape->sharing[innermost->matched - 1];
    }
    // Strings and numbers come without their hash (see JsonReader): it is computed only for a
    // value that is looked up, not for one a column makes directly.
    static uint32_t stringHash(const char* bytes, size_t length) {
        return json_detail::hashSigned(json_detail::kHashInitial,
                                       reinterpret_cast<const unsigned char*>(bytes), length);
    }
    static uint32_t numberHash(const char* first, size_t length) {
        return json_detail::hashUnsigned(json_detail::kHashInitial,
                                         reinterpret_cast<const unsigned char*>(first), length);
    }
    // A value that is not looked up, as a stack entry: made in the document's memory and marked
    // as held by it when it is what the cache's converter would make, otherwise a counted
    // reference.
    // `ascii`: the reader found every byte below 0x80, and the text needs no check.
    FieldValue* directString(const char* bytes, size_t length, bool ascii) {
        if (!cache->convertsByDefault()) {
            return cache->newString(bytes, length).release();
        }
        DocumentArena& arena = documentArena();
        return DocumentArena::markHeld(ascii ? arena.newAsciiString(bytes, length)
                                             : arena.newString(bytes, length));
    }
    FieldValue* directNumber(const char* first, size_t length, const char* fraction,
                             const char* exponent) {
        if (!cache->convertsByDefault()) {
            return cache->newNumber(first, length, fraction, exponent).release();
        }
        // The reader has checked the text: a plain number is read without checking it again.
        DocumentArena& arena = documentArena();
        value_conversion::Number number;
        if (exponent || !value_conversion::checkedNumberOf(first, length, fraction, number)) {
            return DocumentArena::markHeld(arena.newNumber(first, length, fraction, exponent));
        }
        return DocumentArena::markHeld(number.integer
                                           ? arena.newNumber(first, length, number.integerValue)
                                           : arena.newNumber(first, length, number.doubleValue));
    }
    // A member's value from the cache, as a stack entry: held by the document while a Holding is
    // open (null when the cache's converter made none), otherwise a counted reference.
    static FieldValue* heldEntry(FieldValue* value) {
        return value ? DocumentArena::markHeld(value) : nullptr;
    }
    // Inlined into the reader, with the value cache's first probe: a reply's records take most of
    // their values this way.
    [[gnu::always_inline]] FieldValue* sharedString(const char* bytes, size_t length) {
        const uint32_t hash = stringHash(bytes, length);
        if (holding) {
            return heldEntry(holding->string(hash, bytes, length));
        }
        return cache->cachedString(hash, bytes, length).release();
    }
    [[gnu::always_inline]] FieldValue* sharedNumber(const char* first, size_t length,
                                                    const char* fraction, const char* exponent) {
        const uint32_t hash = numberHash(first, length);
        if (holding) {
            return heldEntry(holding->number(hash, first, length, fraction, exponent));
        }
        return cache->cachedNumber(hash, first, length, fraction, exponent).release();
    }
    [[gnu::always_inline]] void unhashedString(const char* bytes, size_t length, bool ascii) {
        switch (destination()) {
            case Destination::kElement:
                store(cache->cachedString(stringHash(bytes, length), bytes, length));
                return;
            case Destination::kMember:
                storeEntry(sharedString(bytes, length));
                return;
            case Destination::kColumn:
                break;
        }
        SimpleObjectCache::ColumnSharing& column = valueColumn();
        if (!column.shares()) {
            storeEntry(directString(bytes, length, ascii));
        } else {
            const uint32_t hits = cache->fastHitCount();
            storeEntry(sharedString(bytes, length));
            column.looked(cache->fastHitCount() != hits);
        }
    }
    [[gnu::always_inline]] void unhashedNumber(const char* first, size_t length,
                                               const char* fraction, const char* exponent) {
        switch (destination()) {
            case Destination::kElement:
                store(cache->cachedNumber(numberHash(first, length), first, length, fraction,
                                          exponent));
                return;
            case Destination::kMember:
                storeEntry(sharedNumber(first, length, fraction, exponent));
                return;
            case Destination::kColumn:
                break;
        }
        SimpleObjectCache::ColumnSharing& column = valueColumn();
        if (!column.shares()) {
            storeEntry(directNumber(first, length, fraction, exponent));
        } else {
            const uint32_t hits = cache->fastHitCount();
            storeEntry(sharedNumber(first, length, fraction, exponent));
            column.looked(cache->fastHitCount() != hits);
        }
    }
    void booleanValue(int flag) {
        store(RefCountedPtr<FieldValue>(flag ? FieldValue::TRUE_VALUE : FieldValue::FALSE_VALUE));
    }
    void nullValue() {
        // A member holding null is left out, so its object no longer matches its shape.
        if (!frames.empty() && frames.back().matching) {
            leaveShape(frames.back(), frames.size() - 1);
        }
    }

    // Points innermost and innermostShape at the innermost open container and its depth's shape;
    // called whenever frames or shapes change.
    void refreshTop() {
        if (frames.empty()) {
            innermost = nullptr;
            innermostShape = nullptr;
            return;
        }
        innermost = &frames.back();
        const size_t depth = frames.size() - 1;
        innermostShape = depth < shapes.size() ? &shapes[depth] : nullptr;
    }

    // Runs the reader over the text with this state as its sink. Returns false on a syntax
    // error.
    bool run(Top top, const char* text, size_t length, int options, ErrorInfo* error) {
        struct EndGuard {
            State& s;
            ~EndGuard() { s.end(); }
        } guard{*this};
        std::optional<SimpleObjectCache::Holding> held;
        if (length >= kHoldFromBytes) {
            std::vector<FieldValue*>& heldValues = documentArena().heldValues();
            heldValues.reserve(kHeldValuesAtFirst);
            holding = &held.emplace(*cache, heldValues);
        }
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
    DocumentArena* document = nullptr;              // held by the parser while a parse runs
    SimpleObjectCache::Holding* holding = nullptr;  // the document's, while a parse runs
    RefCountedPtr<FieldValue> root;
    MappedMessage* rootRecord = nullptr;
    std::vector<Frame> frames;
    // Every member reads the innermost open container and, for an object that keeps to its
    // depth's shape, that shape: kept at hand instead of found in the vectors each time. An object
    // matches its shape only where one exists, so innermostShape is set whenever
    // innermost->matching.
    Frame* innermost = nullptr;
    Shape* innermostShape = nullptr;
    // The members of the open objects: their names (unset while an object matches its shape)
    // and their values in the entries in use: one counted reference each (null allowed), or a
    // value the document holds, marked as held (see storeEntry).
    std::vector<std::string> memberNames;
    std::vector<FieldValue*> memberValues;
    size_t memberCount = 0;                 // entries of memberNames and memberValues in use
    std::vector<FieldValue*> elements;      // elements of the open arrays, one reference each
    size_t elementCount = 0;                // entries of `elements` in use
    std::vector<uint32_t> order;            // member offsets of the closing object by name
    std::vector<uint32_t> keptOrder;        // `order` without the members a later one replaced
    std::vector<Shape> shapes;              // by depth: the names of the last object closed there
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
    const bool read = state_->run(Top::Object, text, length, options, error);
    state_->root = nullptr;  // the parser keeps nothing of the reply
    if (!read) {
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
    return std::move(state_->root);  // the parser keeps nothing of the reply
}

}  // namespace kxl
