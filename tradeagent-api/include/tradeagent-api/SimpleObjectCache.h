#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tradeagent-api/FieldValue.h"
#include "tradeagent-api/RefCountedPtr.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

// Turns runs of bytes into shared text and number values, handing out the same value object
// again when the same bytes come back, so that parsing a large reply allocates few objects.
//
// A fixed-size open-addressed table (the capacity, a power of two) with at most
// MAX_HASH_ATTEMPTS probes per lookup; it never grows by itself. Each slot has a one-byte usage
// history: hits raise it, failed probes age it, and a slot is replaced only when a failed
// lookup meets it with a usage of 0. When no slot is free or replaceable the value is made but
// not cached.
//
// Values handed out are shared by every caller that presented the same bytes: treat them as
// read-only. They stay valid after clear, purgeMemory or destruction while someone holds them.
// Not thread-safe: one cache per owner thread.
class SimpleObjectCache {
public:
    static constexpr uint32_t DEFAULT_OBJECT_CACHE_SIZE = 4096;
    static constexpr uint32_t MIN_OBJECT_CACHE_SIZE = 1024;
    static constexpr uint32_t LARGER_OBJECT_CACHE_SIZE = 8192;
    static constexpr uint32_t HASH_CODE_INITIAL_VALUE = 0x539C1505;
    static constexpr int MAX_HASH_ATTEMPTS = 4;

    // Makes new values from bytes. Returned values are new objects with count 0.
    class RawDataToObjectConverter {
    public:
        virtual ~RawDataToObjectConverter() = default;
        virtual FieldValue* convertString(const char* bytes, std::size_t length) = 0;
        // `fraction` and `exponent` are null when the number text has no fraction part or no
        // exponent part; they are only tested for null.
        virtual FieldValue* convertNumber(const char* bytes, std::size_t length,
                                          const char* fraction, const char* exponent) = 0;
    };

    // UTF-8 bytes to text values (invalid sequences become "－"), decimal text to numbers
    // that keep the text as received.
    class DefaultRawDataToObjectConverter : public RawDataToObjectConverter {
    public:
        FieldValue* convertString(const char* bytes, std::size_t length) override;
        // Integer (C library base rules: a leading 0 is octal, 0x hexadecimal) when both
        // pointers are null, otherwise a double.
        FieldValue* convertNumber(const char* bytes, std::size_t length, const char* fraction,
                                  const char* exponent) override;
    };

    // Makes the values a reader caches provisional until it has read its whole input: a value
    // cached while a scope is open is taken out of the cache again when the scope ends without
    // commit() (for instance by a syntax error thrown through it), so a failed read leaves no
    // entry made from its input. Values handed out stay valid; only their slots are emptied
    // (a slot whose earlier entry a provisional one replaced stays empty). Scopes may nest; an
    // inner commit keeps its entries provisional until the outer scope commits. The cache must
    // outlive the scope.
    class Tentative {
    public:
        explicit Tentative(SimpleObjectCache& cache);
        ~Tentative();
        Tentative(const Tentative&) = delete;
        Tentative& operator=(const Tentative&) = delete;
        void commit() { committed_ = true; }

    private:
        SimpleObjectCache& cache_;
        std::size_t mark_;  // journal length when the scope opened
        bool committed_ = false;
    };

    // Lets a reader's document hold each value it takes from the cache once, instead of the
    // reader taking and later dropping a count of a value each time it uses it: while a Holding
    // is open, string and number hand out the value cachedString and cachedNumber would, but
    // without a count for the caller; the first time a value is handed out, one count of it is
    // added to `held`, the holder's list, whose counts the holder drops when it lets go of the
    // values it handed on (so a value stays valid as long as the holder does). The slots of the
    // values handed out so far are marked, so that a value met again is handed out without
    // touching it. Opening another Holding on the same cache ends this one's marks (its later
    // lookups then add a count again for a value already held, which is harmless); closing it
    // ends them too. The cache and `held` must outlive the Holding. Throw std::bad_alloc.
    class Holding {
    public:
        Holding(SimpleObjectCache& cache, std::vector<FieldValue*>& held)
            : cache_(cache), held_(held) {
            cache_.beginHolding(this);
        }
        ~Holding() { cache_.endHolding(this); }
        Holding(const Holding&) = delete;
        Holding& operator=(const Holding&) = delete;

        [[gnu::always_inline]] FieldValue* string(uint32_t hash, const char* bytes,
                                                  std::size_t length) {
            return cache_.held(FIELD_STRING, hash, bytes, length, nullptr, nullptr, *this);
        }
        [[gnu::always_inline]] FieldValue* number(uint32_t hash, const char* bytes,
                                                  std::size_t length, const char* fraction,
                                                  const char* exponent) {
            return cache_.held(FIELD_NUMBER, hash, bytes, length, fraction, exponent, *this);
        }

    private:
        friend class SimpleObjectCache;
        SimpleObjectCache& cache_;
        std::vector<FieldValue*>& held_;
    };

    // The converter must outlive the cache. A capacity that is not a power of two is rounded
    // up to one. Throws std::bad_alloc when the tables cannot be allocated.
    explicit SimpleObjectCache(RawDataToObjectConverter* converter);
    SimpleObjectCache(RawDataToObjectConverter* converter, uint32_t capacity);
    ~SimpleObjectCache();
    SimpleObjectCache(const SimpleObjectCache&) = delete;
    SimpleObjectCache& operator=(const SimpleObjectCache&) = delete;

    // The shared value for these bytes. `hash` must come from the same function for the same
    // bytes every time (hashCode or the JSON reader's running hash).
    RefCountedPtr<FieldValue> cachedString(uint32_t hash, const char* bytes, std::size_t length);
    RefCountedPtr<FieldValue> cachedNumber(uint32_t hash, const char* bytes, std::size_t length,
                                           const char* fraction, const char* exponent);
    // A text value made from these bytes as cachedString makes one, neither looked up nor kept:
    // for a reader that knows the bytes are unlikely to come back.
    RefCountedPtr<FieldValue> newString(const char* bytes, std::size_t length) {
        return RefCountedPtr<FieldValue>(converter_->convertString(bytes, length));
    }
    // The same for a number as cachedNumber makes one.
    RefCountedPtr<FieldValue> newNumber(const char* bytes, std::size_t length, const char* fraction,
                                        const char* exponent) {
        return RefCountedPtr<FieldValue>(
            converter_->convertNumber(bytes, length, fraction, exponent));
    }

    // Whether the values of one column of a list (a field of its rows) go through the cache. A
    // column whose values do not repeat (ids, times, amounts) gains nothing from it: every
    // lookup probes the table in vain and pushes out a value that another column shares. After
    // kMissesBeforeDirect lookups in a row that found nothing, a column's values are made
    // directly (newString, newNumber) for a stretch of rows; one lookup after the stretch finds
    // out whether the column has started to repeat: a hit shares the column again, a miss
    // doubles the next stretch (up to kLongestDirectStretch rows). A reader tells a hit by
    // fastHitCount changing over the lookup.
    class ColumnSharing {
    public:
        // Whether this row's value of the column is looked up.
        bool shares() {
            if (directRows_ == 0) {
                return true;
            }
            --directRows_;
            return false;
        }
        // After a lookup of this column: whether the cache had the value.
        void looked(bool found) {
            if (found) {
                misses_ = 0;
                stretch_ = kFirstDirectStretch;
            } else if (++misses_ >= kMissesBeforeDirect) {
                directRows_ = stretch_;
                stretch_ =
                    stretch_ * 2 < kLongestDirectStretch ? stretch_ * 2 : kLongestDirectStretch;
            }
        }

    private:
        static constexpr uint32_t kMissesBeforeDirect = 16;
        static constexpr uint32_t kFirstDirectStretch = 16;
        static constexpr uint32_t kLongestDirectStretch = 256;

        uint32_t misses_ = 0;
        uint32_t directRows_ = 0;
        uint32_t stretch_ = kFirstDirectStretch;
    };

    // h = h * 33 + byte over the bytes, from HASH_CODE_INITIAL_VALUE, modulo 2^32.
    static uint32_t hashCode(const void* bytes, std::size_t length);
    static uint32_t nextHash(uint32_t h, uint32_t value) { return h * 33 + value; }
    static uint32_t nextHash(uint32_t h, const void* bytes, int count);

    // Empties every slot; the capacity stays. What open Tentative scopes cached before a clear,
    // purgeMemory or setCapacity is no longer theirs to take out (setCapacity keeps it cached).
    void clear();
    // Empties the cache and shrinks it to MIN_OBJECT_CACHE_SIZE slots.
    void purgeMemory();
    // Moves the entries into a table of the new capacity; an entry that finds none of its
    // probe positions free is dropped. Throws std::bad_alloc and leaves the cache unchanged
    // when the new table cannot be allocated.
    void setCapacity(uint32_t capacity);

    uint32_t size() const { return size_; }
    uint32_t capacity() const { return capacity_; }
    uint32_t conflictCount() const { return conflictCount_; }
    uint32_t fastHitCount() const { return fastHitCount_; }

    static RawDataToObjectConverter* defaultRawDataConverter();
    // Whether the cache makes its values with defaultRawDataConverter (so a reader that makes a
    // value itself by the same rules makes the value the cache would).
    bool convertsByDefault() const { return convertsByDefault_; }

private:
    // Keys of up to this many bytes are kept inside their slot; longer ones get a heap copy.
    static constexpr std::size_t INLINE_KEY_BYTES = 15;

    // One table entry, half a cache line. A lookup compares the hash, the length, the value's
    // kind (recorded when the value was stored: a value never changes its kind) and the key
    // bytes without leaving the slot for short keys.
    struct Slot {
        uint32_t hash;
        uint32_t length;
        FieldValue* value;  // one counted reference held by the cache; null marks an empty slot
        // The key bytes when length <= INLINE_KEY_BYTES, otherwise a pointer to a heap copy.
        alignas(char*) char key[INLINE_KEY_BYTES];
        // value->getFieldType() when stored, with kHeldMark while the open Holding's holder
        // holds a count of the value.
        uint8_t kind;
    };
    static constexpr uint8_t kHeldMark = 0x80;
    static constexpr uint8_t kKindBits = 0x7f;

    // Where the probes of a key of this kind (FIELD_STRING or FIELD_NUMBER) start, before the
    // capacity's mask: a text's hash, a number's hash moved by a fixed odd amount, so that a text
    // and a number of the same bytes (a reply's "1" and 1, "0" and 0, each in many rows) do not
    // compete for one slot, one of them landing on its second probe every time.
    static uint32_t homeOf(uint32_t hash, int kind) {
        return hash + static_cast<uint32_t>(kind) * 0x9E3779B9u;
    }

    static const char* keyBytes(const Slot& slot);
    static bool sameKey(const Slot& slot, const char* bytes, uint32_t length);
    // Fills `slot` with the key and one reference to `value`; throws std::bad_alloc (leaving
    // the slot untouched) when a long key cannot be copied.
    static void fillSlot(Slot& slot, uint32_t hash, const char* bytes, uint32_t length,
                         FieldValue* value);
    // Frees the slot's heap key, if any, and releases its value; the slot becomes empty.
    static void emptySlot(Slot& slot);
    // Releases the value a replaced slot held a few replacements later: it was cached long ago
    // and is rarely in the processor's cache, so its count is fetched now and read then.
    void retire(FieldValue* value);
    // Releases every value retire still holds.
    void releaseRetired();

    // The value of a lookup that finds it at its first probe position; null otherwise (the
    // length is not checked against the slot's limit: a longer key never equals a slot's).
    FieldValue* firstProbeHit(int kind, uint32_t hash, const char* bytes, std::size_t length);
    // `where` is set to the slot that holds the value handed out, or null when it is not cached.
    RefCountedPtr<FieldValue> lookup(int kind, uint32_t hash, const char* bytes, std::size_t length,
                                     const char* fraction, const char* exponent, Slot*& where);
    // Holding's lookups: a value met again at its first probe position is handed out here,
    // inlined into the reader; anything else goes to heldOtherwise.
    FieldValue* held(int kind, uint32_t hash, const char* bytes, std::size_t length,
                     const char* fraction, const char* exponent, Holding& holding);
    FieldValue* heldOtherwise(int kind, uint32_t hash, const char* bytes, std::size_t length,
                              const char* fraction, const char* exponent, Holding& holding);
    // Adds the holder's count of the slot's value and marks the slot.
    FieldValue* hold(Slot& slot, Holding& holding);
    // Makes `holding` the open one; any other's marks end.
    void beginHolding(Holding* holding) {
        endHolding(holding_);
        holding_ = holding;
    }
    // Unmarks every marked slot; `holding`, when it is the open one, is no longer.
    void endHolding(const Holding* holding);
    FieldValue* convert(int kind, const char* bytes, std::size_t length, const char* fraction,
                        const char* exponent);
    void halveUsageByScramble();
    // Inside a Tentative scope, a slot filled is noted for taking out. Room for the note is
    // made before the slot changes (this may throw), so that noting it cannot fail.
    void makeRoomToNote();
    void note(Slot& slot, FieldValue* value);
    // Empties the slots noted since journal entry `mark` that still hold what was put there.
    void takeOutSince(std::size_t mark);
    // Makes what the journal notes so far permanent (the slots were emptied or moved).
    void forgetJournal();

    // A slot filled inside a Tentative scope, with the value put there.
    struct JournalEntry {
        Slot* slot;         // read only while value is not null
        FieldValue* value;  // null once the entry is no longer the scope's to take out
    };

    RawDataToObjectConverter* converter_;
    bool convertsByDefault_;
    Slot* slots_ = nullptr;
    uint8_t* usage_ = nullptr;
    uint32_t scramble_ = 0;
    uint32_t size_ = 0;
    uint32_t capacity_ = 0;
    uint32_t conflictCount_ = 0;
    uint32_t fastHitCount_ = 0;
    int tentativeDepth_ = 0;
    std::vector<JournalEntry> journal_;
    static constexpr uint32_t RETIRING_VALUES = 8;
    FieldValue* retiring_[RETIRING_VALUES] = {};  // one counted reference each; null allowed
    uint32_t retiringNext_ = 0;
    Holding* holding_ = nullptr;         // the open Holding whose marks stand; null: none
    std::vector<uint32_t> markedSlots_;  // the slots it marked (some since emptied or refilled)
};

[[gnu::always_inline]] inline bool SimpleObjectCache::sameKey(const Slot& slot, const char* bytes,
                                                              uint32_t length) {
    if (length > INLINE_KEY_BYTES) {
        return std::memcmp(keyBytes(slot), bytes, length) == 0;
    }
    // Short keys: two overlapping words cover every byte without a call.
    auto word8 = [](const char* p) {
        uint64_t w;
        std::memcpy(&w, p, sizeof w);
        return w;
    };
    auto word4 = [](const char* p) {
        uint32_t w;
        std::memcpy(&w, p, sizeof w);
        return w;
    };
    if (length >= 8) {
        return word8(slot.key) == word8(bytes) &&
               word8(slot.key + length - 8) == word8(bytes + length - 8);
    }
    if (length >= 4) {
        return word4(slot.key) == word4(bytes) &&
               word4(slot.key + length - 4) == word4(bytes + length - 4);
    }
    for (uint32_t i = 0; i < length; ++i) {
        if (slot.key[i] != bytes[i]) {
            return false;
        }
    }
    return true;
}

[[gnu::always_inline]] inline FieldValue* SimpleObjectCache::held(
    int kind, uint32_t hash, const char* bytes, std::size_t length, const char* fraction,
    const char* exponent, Holding& holding) {
    const uint32_t index = homeOf(hash, kind) & (capacity_ - 1);
    Slot& slot = slots_[index];
    if (holding_ == &holding && slot.value && slot.hash == hash && slot.length == length &&
        (slot.kind & kKindBits) == kind && sameKey(slot, bytes, static_cast<uint32_t>(length)))
        [[likely]] {
        ++fastHitCount_;
        usage_[index] = static_cast<uint8_t>(usage_[index] * 2 + 1);
        // A value this holder holds already is handed out without reading it.
        return (slot.kind & kHeldMark) != 0 ? slot.value : hold(slot, holding);
    }
    return heldOtherwise(kind, hash, bytes, length, fraction, exponent, holding);
}

}  // namespace kxl

#pragma GCC visibility pop
