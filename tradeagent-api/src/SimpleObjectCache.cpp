/*
 * Shares string and number values between equal texts, using a hash table with a few probe
 * positions per key. A lookup tries the first position, then the others, and on a miss converts
 * the bytes and stores the result in a free or little-used slot. Each filled slot owns one
 * reference to its value and, for long keys, a heap copy of the key. Values stored inside a
 * Tentative scope are noted in journal_ and taken out again unless it is committed. A Holding
 * collects references for a caller, with marks on slots preventing double counting.
 */
#include "tradeagent-api/SimpleObjectCache.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace kxl {

namespace {

// Gives 1 for 0 and 8 for 5, and stops at 0x80000000, since one more shift would give 0 and never
// end. Tables need a power of two because capacity - 1 serves as the index mask.
uint32_t roundUpToPowerOfTwo(uint32_t n) {
    uint32_t p = 1;
    while (p < n && p < 0x80000000u) {
        p <<= 1;
    }
    return p;
}

// Probe position `attempt` (0 to MAX_HASH_ATTEMPTS - 1) of a key whose probes start at `home`
// (SimpleObjectCache::homeOf): the home itself, then the home plus 3, 5 and 7 times d.
uint32_t probeIndex(uint32_t home, uint32_t d, int attempt, uint32_t mask) {
    // With home 10, d 7 and mask 15 the positions are 10, 15, 13 and 11. Unsigned wrapping does no
    // harm, as only the low bits are kept.
    return attempt == 0 ? home & mask : (home + d * static_cast<uint32_t>(2 * attempt + 1)) & mask;
}

// The step must depend only on what a slot stores, since setCapacity works it out again from
// there. The kind is passed without the held mark.
uint32_t probeStep(uint32_t length, int kind) {
    return length + 3 + static_cast<uint32_t>(kind);
}

}  // namespace

SimpleObjectCache::SimpleObjectCache(RawDataToObjectConverter* converter)
    : SimpleObjectCache(converter, DEFAULT_OBJECT_CACHE_SIZE) {}

SimpleObjectCache::SimpleObjectCache(RawDataToObjectConverter* converter, uint32_t capacity)
    : converter_(converter), convertsByDefault_(converter == defaultRawDataConverter()) {
    capacity = roundUpToPowerOfTwo(capacity);
    // Zeroed memory makes every slot empty: a null value is what marks a free slot.
    slots_ = static_cast<Slot*>(std::calloc(capacity, sizeof(Slot)));
    usage_ = static_cast<uint8_t*>(std::calloc(capacity, 1));
    if (!slots_ || !usage_) {
        // The destructor does not run when a constructor throws, so both arrays are freed here;
        // free accepts null.
        std::free(slots_);
        std::free(usage_);
        throw std::bad_alloc();
    }
    capacity_ = capacity;
}

SimpleObjectCache::~SimpleObjectCache() {
    // Must come before the arrays are freed, because the slots lead to the references and heap
    // keys to release.
    clear();
    std::free(slots_);
    std::free(usage_);
}

uint32_t SimpleObjectCache::hashCode(const void* bytes, std::size_t length) {
    uint32_t h = HASH_CODE_INITIAL_VALUE;
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (std::size_t i = 0; i < length; ++i) {
        h = h * 33 + p[i];
    }
    return h;
}

// Continues a hash with the same step as hashCode, so a text can be hashed in pieces: hashing "a"
// and carrying on with "b" equals hashing "ab".
uint32_t SimpleObjectCache::nextHash(uint32_t h, const void* bytes, int count) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (int i = 0; i < count; ++i) {
        h = h * 33 + p[i];
    }
    return h;
}

[[gnu::always_inline]] inline FieldValue* SimpleObjectCache::convert(int kind, const char* bytes,
                                                                     std::size_t length,
                                                                     const char* fraction,
                                                                     const char* exponent) {
    return kind == FIELD_STRING ? converter_->convertString(bytes, length)
                                : converter_->convertNumber(bytes, length, fraction, exponent);
}

// Ages a slot picked by a shift register, so that values lose rank even when no lookup collides
// with them. scramble_ must not be 0, a state it would never leave.
void SimpleObjectCache::halveUsageByScramble() {
    const bool low = (scramble_ & 1) != 0;
    scramble_ = static_cast<uint32_t>(static_cast<int32_t>(scramble_) >> 1);
    if (low) {
        scramble_ ^= 0x80200003u;
    }
    usage_[scramble_ & (capacity_ - 1)] >>= 1;
}

// The length tells where the key is: short keys lie in the slot itself, longer ones on the heap
// with the pointer's bytes stored in slot.key. memcpy reads the pointer without alignment or
// aliasing trouble.
const char* SimpleObjectCache::keyBytes(const Slot& slot) {
    if (slot.length <= INLINE_KEY_BYTES) {
        return slot.key;
    }
    char* heap;
    std::memcpy(&heap, slot.key, sizeof heap);
    return heap;
}

// The only step that can fail, the malloc, comes before any change to the slot. Whatever the slot
// held is overwritten without being released, so the caller must save it first. The kind is taken
// from the value, so a converter has to return the kind asked for if later lookups are to match.
void SimpleObjectCache::fillSlot(Slot& slot, uint32_t hash, const char* bytes, uint32_t length,
                                 FieldValue* value) {
    if (length <= INLINE_KEY_BYTES) {
        if (length) {
            std::memcpy(slot.key, bytes, length);
        }
    } else {
        char* heap = static_cast<char*>(std::malloc(length));
        if (!heap) {
            throw std::bad_alloc();
        }
        std::memcpy(heap, bytes, length);
        std::memcpy(slot.key, &heap, sizeof heap);
    }
    value->addRef();
    slot.hash = hash;
    slot.length = length;
    slot.value = value;
    slot.kind = static_cast<uint8_t>(value->getFieldType());
}

// Clears the slot before giving up the reference, so that no slot points at a value being
// destroyed. The slot must be filled; size_ and usage_ are left to the caller.
void SimpleObjectCache::emptySlot(Slot& slot) {
    if (slot.length > INLINE_KEY_BYTES) {
        std::free(const_cast<char*>(keyBytes(slot)));
    }
    FieldValue* value = slot.value;
    slot = Slot{};
    value->removeRef();
}

// Called before a slot is changed, so that the push_back in note needs no allocation and cannot
// throw with the slot already filled. An empty journal asks for 64 entries, a full one of 64 for
// 192.
[[gnu::always_inline]] inline void SimpleObjectCache::makeRoomToNote() {
    if (tentativeDepth_ != 0 && journal_.size() == journal_.capacity()) {
        journal_.reserve(2 * journal_.size() + 64);
    }
}

[[gnu::always_inline]] inline void SimpleObjectCache::note(Slot& slot, FieldValue* value) {
    if (tentativeDepth_ != 0) {
        journal_.push_back(JournalEntry{&slot, value});  // room was made before the slot changed
    }
}

// Returns the cached value for the key, or converts the bytes and tries to cache the result. where
// points to the slot holding the value, or is null if it was not cached: conversion gave null, the
// key is too long, or no probed slot could be replaced.
RefCountedPtr<FieldValue> SimpleObjectCache::lookup(int kind, uint32_t hash, const char* bytes,
                                                    std::size_t length, const char* fraction,
                                                    const char* exponent, Slot*& where) {
    where = nullptr;
    if (length > std::numeric_limits<uint32_t>::max()) {
        // Far beyond anything worth sharing; the key length would not fit a slot.
        return RefCountedPtr<FieldValue>(convert(kind, bytes, length, fraction, exponent));
    }
    const auto length32 = static_cast<uint32_t>(length);
    const uint32_t d = probeStep(length32, kind);
    const uint32_t mask = capacity_ - 1;
    const uint32_t home = homeOf(hash, kind);
    // A lookup that misses visits every probe position; fetch them all at once rather than
    // one miss after another.
    for (int attempt = 1; attempt < MAX_HASH_ATTEMPTS; ++attempt) {
        __builtin_prefetch(&slots_[probeIndex(home, d, attempt, mask)]);
    }
    Slot* victim = nullptr;
    for (int attempt = 0; attempt < MAX_HASH_ATTEMPTS; ++attempt) {
        const uint32_t index = probeIndex(home, d, attempt, mask);
        Slot& slot = slots_[index];
        if (!slot.value) {
            // Conversion comes before the slot is touched, so a null result or an exception leaves
            // the table unchanged.
            RefCountedPtr<FieldValue> value(convert(kind, bytes, length, fraction, exponent));
            if (!value) {
                return value;
            }
            makeRoomToNote();
            fillSlot(slot, hash, bytes, length32, value.get());
            note(slot, value.get());
            ++size_;
            where = &slot;
            return value;
        }
        // The cheap comparisons come first, the key bytes last. Masking the kind lets a slot match
        // whether or not it is marked as held.
        if (slot.hash == hash && slot.length == length32 && (slot.kind & kKindBits) == kind &&
            sameKey(slot, bytes, length32)) {
            ++fastHitCount_;
            // Each hit shifts in a one bit: 0, 1, 3, 7 and so on up to 255, where the cast to 8
            // bits keeps it.
            usage_[index] = static_cast<uint8_t>(usage_[index] * 2 + 1);
            where = &slot;
            return RefCountedPtr<FieldValue>(slot.value);
        }
        ++conflictCount_;
        if (!victim) {
            // The first probed slot with usage 0 will be replaced. Slots still in use lose one
            // hit's worth instead, 7 becoming 3, and can be chosen only by a later lookup once
            // they reach 0.
            if (usage_[index] == 0) {
                victim = &slot;
            } else {
                usage_[index] >>= 1;
                halveUsageByScramble();
                halveUsageByScramble();
            }
        }
    }
    RefCountedPtr<FieldValue> value(convert(kind, bytes, length, fraction, exponent));
    if (victim && value) {
        // fillSlot overwrites the key and value fields, so this copy is what still reaches the old
        // heap key and reference. size_ stays the same, as one value replaces another.
        Slot old = *victim;
        makeRoomToNote();
        fillSlot(*victim, hash, bytes, length32, value.get());
        note(*victim, value.get());
        if (old.length > INLINE_KEY_BYTES) {
            std::free(const_cast<char*>(keyBytes(old)));
        }
        retire(old.value);
        where = victim;
    }
    return value;
}

// Most lookups of a reply find their value at the first probe position. That hit is taken here,
// with exactly the effects lookup has for it; anything else goes the whole way.
[[gnu::always_inline]] inline FieldValue* SimpleObjectCache::firstProbeHit(int kind, uint32_t hash,
                                                                           const char* bytes,
                                                                           std::size_t length) {
    const uint32_t index = homeOf(hash, kind) & (capacity_ - 1);
    const Slot& slot = slots_[index];
    // length is compared at full width before it is cast, so one beyond 32 bits never matches.
    if (!slot.value || slot.hash != hash || slot.length != length ||
        (slot.kind & kKindBits) != kind || !sameKey(slot, bytes, static_cast<uint32_t>(length))) {
        return nullptr;
    }
    ++fastHitCount_;
    usage_[index] = static_cast<uint8_t>(usage_[index] * 2 + 1);
    return slot.value;
}

RefCountedPtr<FieldValue> SimpleObjectCache::cachedString(uint32_t hash, const char* bytes,
                                                          std::size_t length) {
    if (FieldValue* hit = firstProbeHit(FIELD_STRING, hash, bytes, length)) {
        return RefCountedPtr<FieldValue>(hit);
    }
    Slot* where;
    return lookup(FIELD_STRING, hash, bytes, length, nullptr, nullptr, where);
}

RefCountedPtr<FieldValue> SimpleObjectCache::cachedNumber(uint32_t hash, const char* bytes,
                                                          std::size_t length, const char* fraction,
                                                          const char* exponent) {
    if (FieldValue* hit = firstProbeHit(FIELD_NUMBER, hash, bytes, length)) {
        return RefCountedPtr<FieldValue>(hit);
    }
    Slot* where;
    return lookup(FIELD_NUMBER, hash, bytes, length, fraction, exponent, where);
}

// Returns a plain pointer that stays valid through a reference kept in holding. A value in a
// marked slot is already counted there, one in an unmarked slot is added by hold, and an uncached
// one hands over its own reference.
FieldValue* SimpleObjectCache::heldOtherwise(int kind, uint32_t hash, const char* bytes,
                                             std::size_t length, const char* fraction,
                                             const char* exponent, Holding& holding) {
    if (holding_ != &holding) {
        beginHolding(&holding);  // another holder's marks end here
    }
    Slot* where;
    RefCountedPtr<FieldValue> value = lookup(kind, hash, bytes, length, fraction, exponent, where);
    if (!value) {
        return nullptr;
    }
    if (where) {
        // The slot holds a count, and so does the holder once it is marked.
        return (where->kind & kHeldMark) != 0 ? value.get() : hold(*where, holding);
    }
    // Not cached: the holder takes the caller's count.
    holding.held_.push_back(value.get());
    // Let go only after push_back has succeeded; had it thrown, the smart pointer would still
    // release the reference.
    return value.release();
}

// Steps that may throw come first, so the reference and the mark are always added together.
FieldValue* SimpleObjectCache::hold(Slot& slot, Holding& holding) {
    FieldValue* value = slot.value;
    markedSlots_.reserve(markedSlots_.size() + 1);  // so that noting the mark cannot fail
    holding.held_.push_back(value);
    value->addRef();
    markedSlots_.push_back(static_cast<uint32_t>(&slot - slots_));
    slot.kind |= kHeldMark;
    return value;
}

// Does nothing unless holding is the current one. Only the marks end here; the references in held_
// stay.
void SimpleObjectCache::endHolding(const Holding* holding) {
    if (holding_ != holding || !holding) {
        return;
    }
    for (uint32_t index : markedSlots_) {
        slots_[index].kind &= kKindBits;  // harmless on a slot emptied or filled again since
    }
    markedSlots_.clear();
    holding_ = nullptr;
}

void SimpleObjectCache::takeOutSince(std::size_t mark) {
    // Newest first: a slot filled twice in one scope holds the later value.
    for (std::size_t i = journal_.size(); i-- > mark;) {
        const JournalEntry& entry = journal_[i];
        // The value is tested first because forgetJournal leaves entries whose slot pointer may no
        // longer be valid. A slot that has since received another value is left alone, and a value
        // replaced during the scope does not come back.
        if (entry.value && entry.slot->value == entry.value) {
            usage_[entry.slot - slots_] = 0;
            emptySlot(*entry.slot);
            --size_;
        }
    }
    journal_.resize(mark);
}

// Entries are blanked rather than removed, because open Tentative scopes remember positions in
// journal_ and later shrink it to them.
void SimpleObjectCache::forgetJournal() {
    for (JournalEntry& entry : journal_) {
        entry.value = nullptr;
    }
}

SimpleObjectCache::Tentative::Tentative(SimpleObjectCache& cache)
    : cache_(cache), mark_(cache.journal_.size()) {
    ++cache_.tentativeDepth_;
}

// Scopes nest and must end innermost first. A committed inner scope leaves its entries in place,
// so an outer one that is not committed still takes those values out; only the outermost commit
// clears the journal.
SimpleObjectCache::Tentative::~Tentative() {
    --cache_.tentativeDepth_;
    if (!committed_) {
        cache_.takeOutSince(mark_);
    } else if (cache_.tentativeDepth_ == 0) {
        cache_.journal_.clear();
    }
}

// Delays the release: the value waits in a ring and is released when its place comes round again,
// after RETIRING_VALUES further calls. The prefetch starts loading the object that will be written
// to then.
[[gnu::always_inline]] inline void SimpleObjectCache::retire(FieldValue* value) {
    __builtin_prefetch(value, 1);
    FieldValue* due = std::exchange(retiring_[retiringNext_], value);
    retiringNext_ = (retiringNext_ + 1) % RETIRING_VALUES;
    if (due) {
        due->removeRef();
    }
}

void SimpleObjectCache::releaseRetired() {
    for (FieldValue*& value : retiring_) {
        if (FieldValue* due = std::exchange(value, nullptr)) {
            due->removeRef();
        }
    }
}

// Gives up the cache's own references only; a value someone else still holds lives on. The
// capacity stays.
void SimpleObjectCache::clear() {
    releaseRetired();
    for (uint32_t i = 0; i < capacity_; ++i) {
        Slot& slot = slots_[i];
        if (slot.value) {
            emptySlot(slot);
        }
    }
    std::memset(usage_, 0, capacity_);
    markedSlots_.clear();  // every slot is empty: no mark stands
    forgetJournal();
    size_ = 0;
    conflictCount_ = 0;
    fastHitCount_ = 0;
}

void SimpleObjectCache::purgeMemory() {
    // If the allocation below fails, the cache stays usable, empty and with its old arrays.
    clear();
    auto* slots = static_cast<Slot*>(std::calloc(MIN_OBJECT_CACHE_SIZE, sizeof(Slot)));
    auto* usage = static_cast<uint8_t*>(std::calloc(MIN_OBJECT_CACHE_SIZE, 1));
    if (!slots || !usage) {
        std::free(slots);
        std::free(usage);
        throw std::bad_alloc();
    }
    std::free(slots_);
    std::free(usage_);
    slots_ = slots;
    usage_ = usage;
    capacity_ = MIN_OBJECT_CACHE_SIZE;
}

// Moves the entries into a new table using their stored hashes. Both arrays are allocated first,
// so a failure leaves the cache as it was. Entries that find no free probe position are dropped,
// and usage starts again from 0.
void SimpleObjectCache::setCapacity(uint32_t capacity) {
    capacity = roundUpToPowerOfTwo(capacity);
    auto* slots = static_cast<Slot*>(std::calloc(capacity, sizeof(Slot)));
    auto* usage = static_cast<uint8_t*>(std::calloc(capacity, 1));
    if (!slots || !usage) {
        std::free(slots);
        std::free(usage);
        throw std::bad_alloc();
    }
    const uint32_t mask = capacity - 1;
    uint32_t moved = 0;
    for (uint32_t i = 0; i < capacity_; ++i) {
        Slot& old = slots_[i];
        if (!old.value) {
            continue;
        }
        old.kind &= kKindBits;  // marks do not move: the holder adds a count again if need be
        const uint32_t d = probeStep(old.length, old.kind);
        const uint32_t home = homeOf(old.hash, old.kind);
        Slot* target = nullptr;
        for (int attempt = 0; attempt < MAX_HASH_ATTEMPTS && !target; ++attempt) {
            Slot& candidate = slots[probeIndex(home, d, attempt, mask)];
            if (!candidate.value) {
                target = &candidate;
            }
        }
        if (target) {
            *target = old;
            ++moved;
            // The reference and any heap key moved with the copy, so the old slot is blanked
            // without releasing them.
            old = Slot{};
        } else {
            emptySlot(old);
        }
    }
    std::free(slots_);
    std::free(usage_);
    slots_ = slots;
    usage_ = usage;
    capacity_ = capacity;
    markedSlots_.clear();
    releaseRetired();
    forgetJournal();
    size_ = moved;
    conflictCount_ = 0;
    fastHitCount_ = 0;
}

SimpleObjectCache::RawDataToObjectConverter* SimpleObjectCache::defaultRawDataConverter() {
    static DefaultRawDataToObjectConverter converter;
    return &converter;
}

}  // namespace kxl
