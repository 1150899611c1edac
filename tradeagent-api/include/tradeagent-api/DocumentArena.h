#pragma once
// The memory of the texts and numbers a parse makes for one document without sharing them
// through the value cache (the values of a list's columns that do not repeat: ids, times,
// amounts), and of the document's records and their arrays of values.
//
// Each such value is placed in the document's blocks by bumping a pointer. Its references count
// for the document as a whole: one count for all its values, not one per value (see
// RefCounted::DOCUMENT_REF_COUNT). When the last reference to any of them goes, and the parser
// that made them has let go of the document, every block is freed at once; only the values whose
// text did not fit inside the value itself have a destructor to run then. A value kept after its
// message is dropped therefore keeps its document's blocks, and stays valid as long as it is held,
// as any counted value does.
//
// The values the parse takes from the value cache (those a list's records share) are not made
// here, but the document holds each of them once, with one count of the value's own, for all the
// records of the document that use it: the records keep them marked as held, as they keep the
// values made here, so neither making nor dropping a record touches a shared value's count. A
// counted reference taken from a record to such a value counts the value itself, so it stays
// valid after the document and the cache are gone.
//
// A record made here is counted on its own, as any record, so that records referring to each
// other across documents free as they always did; while it lives it holds one count of the
// document, and its last reference destroys it in place and lets go of that count.
//
// Blocks are aligned to kPageBytes and every page of a block starts with the document's address,
// so a value finds its document from its own address; a value never crosses a page's end.
//
// The document's count is shared by every record and value of the document, and a record copied
// to another thread holds it too while the reply stays with its reader: it is atomic. While the
// parse that makes the document runs, no other thread can reach any of its values, and the holds
// the parser hands out are added without an atomic read-modify-write (retainUnshared).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

// The public classes' own headers, not declarations here: a class takes its visibility from its
// first declaration, and these are exported.
#include "tradeagent-api/FieldValue.h"
#include "tradeagent-api/MappedRecordData.h"

// Everything declared below is this library's exported interface: the readers of other libraries
// (the gateway's reply reader) make their replies' values and records here too.
#pragma GCC visibility push(default)

namespace kxl {

class DocumentArena {
public:
    static constexpr std::size_t kPageBytes = 4096;

    // A new document with no values, held once by the caller.
    static DocumentArena* create();
    DocumentArena(const DocumentArena&) = delete;
    DocumentArena& operator=(const DocumentArena&) = delete;

    // Adds a hold, on any thread.
    void retain() { count_.fetch_add(1, std::memory_order_relaxed); }
    // Adds a hold while the document is its parser's alone (the parse that makes it has not
    // returned, so no other thread holds any of it): no atomic read-modify-write.
    void retainUnshared() {
        count_.store(count_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    // Drops `holds` holds, on any thread; the last frees the document and the memory of all its
    // values.
    void release(std::int64_t holds = 1) {
        if (count_.fetch_sub(holds, std::memory_order_acq_rel) == holds) {
            destroy();
        }
    }
    // The holds on the document now (for tests: exact only while no other thread changes them).
    std::int64_t holdCount() const { return count_.load(std::memory_order_relaxed); }

    // A text value holding the bytes as the value cache's default converter makes it (ill-formed
    // UTF-8 replaced), and a number value from its text as that converter makes it; both live in
    // this document and are counted by it. Returned without a reference (a RefCountedPtr taking
    // one holds the document). Throw std::bad_alloc.
    FieldValue* newString(const char* bytes, std::size_t length);
    // The same for bytes the caller has found to be all below 0x80, so well-formed UTF-8 as they
    // stand: kept without looking at them again.
    FieldValue* newAsciiString(const char* bytes, std::size_t length);
    FieldValue* newNumber(const char* bytes, std::size_t length, const char* fraction,
                          const char* exponent);
    // The same for a number whose value the caller has read from its text as that converter
    // reads it: an integer or a fraction.
    FieldValue* newNumber(const char* bytes, std::size_t length, long long value);
    FieldValue* newNumber(const char* bytes, std::size_t length, double value);
    // An empty record in this document, new (count 0) like any: unlike the texts and numbers it
    // is counted on its own, and holds the document while it lives (see MappedRecordData). Only
    // while the document is its parser's alone (see retainUnshared). Throws std::bad_alloc.
    MappedRecordData* newRecord();
    // Room for `count` entries of a record's values in this document, or null when they would
    // not fit in a page. The entries are preceded by a word saying whether each of them is null
    // or held by the document (none needs a release when the map lends them): false at first; the
    // reader that fills them sets it, a map that stores a counted value there clears it. Throws
    // std::bad_alloc.
    FieldValue** newValueArray(std::size_t count) {
        const std::size_t bytes = (count + 1) * sizeof(FieldValue*);
        if (bytes > kPageBytes - sizeof(PageHead)) {
            return nullptr;
        }
        auto* words = static_cast<std::uintptr_t*>(allocate(bytes));
        words[0] = 0;
        return reinterpret_cast<FieldValue**>(words + 1);
    }
    static bool holdsAll(FieldValue* const* values) {
        return reinterpret_cast<const std::uintptr_t*>(values)[-1] != 0;
    }
    static void setHoldsAll(FieldValue** values, bool all) {
        reinterpret_cast<std::uintptr_t*>(values)[-1] = all ? 1 : 0;
    }

    // The values from outside the document that it holds, with one count each, until it is
    // freed (SimpleObjectCache::Holding adds them). Only while the document is its parser's
    // alone.
    std::vector<FieldValue*>& heldValues() { return heldValues_; }

    // A map that holds a document (FieldMap::holdDocument) keeps the values the document holds
    // (made in it, or in heldValues) without a count each, marked in their address's lowest bit
    // (values are aligned to at least two bytes): making and dropping the map then touches none
    // of them. Such an entry is read through unmark; unmark leaves any other pointer as it is.
    static FieldValue* markHeld(FieldValue* value) {
        return reinterpret_cast<FieldValue*>(reinterpret_cast<std::uintptr_t>(value) | 1);
    }
    static bool isHeld(const FieldValue* entry) {
        return (reinterpret_cast<std::uintptr_t>(entry) & 1) != 0;
    }
    static FieldValue* unmark(FieldValue* entry) {
        return reinterpret_cast<FieldValue*>(reinterpret_cast<std::uintptr_t>(entry) &
                                             ~std::uintptr_t{1});
    }

    // The document of a value it made.
    static DocumentArena* of(const void* value) {
        const auto page = reinterpret_cast<std::uintptr_t>(value) & ~(kPageBytes - 1);
        return reinterpret_cast<const PageHead*>(page)->document;
    }

private:
    struct PageHead {
        DocumentArena* document;
        std::uintptr_t unused;
    };
    static constexpr std::size_t kAlign = 16;
    static constexpr std::size_t kFirstBlockBytes = kPageBytes;
    static constexpr std::size_t kLargestBlockBytes = 64 * kPageBytes;

    DocumentArena() = default;
    ~DocumentArena();

    // Room for an object of `size` bytes (at most a page less its head), aligned to kAlign.
    void* allocate(std::size_t size) {
        size = (size + kAlign - 1) & ~(kAlign - 1);
        if (static_cast<std::size_t>(pageEnd_ - next_) < size) {
            nextPage();
        }
        void* p = next_;
        next_ += size;
        return p;
    }
    // Moves to the next page of the current block, or to a new block.
    void nextPage();
    // Marks a value just placed here as counted by the document; a value whose text lies outside
    // it is destroyed with the document.
    template <class Value>
    FieldValue* adopt(Value* value);
    void destroy() noexcept;

    std::atomic<std::int64_t> count_{1};
    char* next_ = nullptr;     // the next free byte of the current page
    char* pageEnd_ = nullptr;  // the end of the current page
    char* blockEnd_ = nullptr;
    // Block i has blockBytes(i) bytes: each twice the one before, up to kLargestBlockBytes.
    static std::size_t blockBytes(std::size_t i) {
        return i < 6 ? kFirstBlockBytes << i : kLargestBlockBytes;
    }
    static_assert((kFirstBlockBytes << 6) == kLargestBlockBytes);
    std::vector<void*> blocks_;
    std::vector<FieldValue*> withDestructor_;
    std::vector<FieldValue*> heldValues_;  // one count each
};

}  // namespace kxl

#pragma GCC visibility pop
