#include "tradeagent-api/DocumentArena.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <utility>

#include "ValueConversion.h"
#include "tradeagent-api/MappedRecordData.h"
#include "tradeagent-api/NumberData.h"
#include "tradeagent-api/StringData.h"

// Under AddressSanitizer a document's blocks are freed at once, so that a value used after its
// document is gone is reported.
#if defined(__SANITIZE_ADDRESS__)
#define KX_KEEP_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KX_KEEP_BLOCKS 0
#endif
#endif
#ifndef KX_KEEP_BLOCKS
#define KX_KEEP_BLOCKS 1
#endif

namespace kxl {

namespace {

// The blocks of documents that are gone, kept for the next documents (of any thread) up to
// kShelfBytes: a kept block's pages are in place already, where the first use of each page of a
// new block (one the allocator maps afresh, as it does blocks of this size) is a page fault. The
// most recently kept block of a size is handed out first; its memory is the likeliest to be in
// the processor's caches still. A 2.6 MB reply takes about 18 page faults fewer per parse with
// the shelf than with every block freed, and its parse and release take about 3% less time.
//
// Not BlockPool: that pool keeps blocks of at most 256 bytes, in fixed size classes, in lists of
// each thread bounded by count, for values and records that come and go one by one. These blocks
// are 4 KB to 256 KB, aligned to a page (a value finds its document from its page), come and go a
// document at a time, and are bounded by the bytes the process keeps, wherever it frees them.
class BlockShelf {
public:
    static constexpr std::size_t kShelfBytes = 16 << 20;

    // A kept block of `bytes` (a power of two from the first block's size up to the largest);
    // null when none is kept.
    void* take(std::size_t bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        Kept*& top = tops_[classOf(bytes)];
        Kept* block = top;
        if (block) {
            top = block->next;
            keptBytes_ -= bytes;
        }
        return block;
    }
    // Keeps the block, or frees it when the shelf is full.
    void put(void* block, std::size_t bytes) noexcept {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (keptBytes_ + bytes <= kShelfBytes) {
                Kept*& top = tops_[classOf(bytes)];
                top = new (block) Kept{top};
                keptBytes_ += bytes;
                return;
            }
        }
        std::free(block);
    }

private:
    struct Kept {
        Kept* next;
    };
    static constexpr std::size_t kClasses = 16;
    static std::size_t classOf(std::size_t bytes) {
        return static_cast<std::size_t>(__builtin_ctzll(bytes / DocumentArena::kPageBytes)) %
               kClasses;
    }

    std::mutex mutex_;
    Kept* tops_[kClasses] = {};
    std::size_t keptBytes_ = 0;
};

// Never destroyed: documents may be let go of during the process's exit.
[[maybe_unused]] BlockShelf& shelf() {
    static BlockShelf* const instance = new BlockShelf();
    return *instance;
}

}  // namespace

DocumentArena* DocumentArena::create() {
    return new DocumentArena();
}

DocumentArena::~DocumentArena() {
    // The held values were met all over the parse and are mostly out of the processor's caches
    // by now: each one's count is fetched a few values ahead of its release.
    constexpr std::size_t kAhead = 8;
    const std::size_t held = heldValues_.size();
    for (std::size_t i = 0; i < held; ++i) {
        if (i + kAhead < held) {
            __builtin_prefetch(heldValues_[i + kAhead], 1);
        }
        heldValues_[i]->removeRef();
    }
    for (FieldValue* value : withDestructor_) {
        value->~FieldValue();
    }
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
#if KX_KEEP_BLOCKS
        shelf().put(blocks_[i], blockBytes(i));
#else
        std::free(blocks_[i]);
#endif
    }
}

void DocumentArena::destroy() noexcept {
    delete this;
}

void DocumentArena::nextPage() {
    char* page;
    if (blockEnd_ != nullptr && pageEnd_ != blockEnd_) {
        page = pageEnd_;
    } else {
        const std::size_t bytes = blockBytes(blocks_.size());
        blocks_.reserve(blocks_.size() + 1);  // so that keeping the block cannot fail
#if KX_KEEP_BLOCKS
        page = static_cast<char*>(shelf().take(bytes));
#else
        page = nullptr;
#endif
        if (!page) {
            page = static_cast<char*>(std::aligned_alloc(kPageBytes, bytes));
            if (!page) {
                throw std::bad_alloc();
            }
        }
        blocks_.push_back(page);
        blockEnd_ = page + bytes;
    }
    new (page) PageHead{this, 0};
    next_ = page + sizeof(PageHead);
    pageEnd_ = page + kPageBytes;
}

// The values are marked as counted by the document; one whose text does not lie inside it (too
// long to be kept in place) is destroyed with the document.
template <class Value>
FieldValue* DocumentArena::adopt(Value* value) {
    static_cast<RefCounted*>(value)->refCount_ = RefCounted::DOCUMENT_REF_COUNT;
    const char* text = value->Value::asString().data();
    const char* self = reinterpret_cast<const char*>(value);
    if (text < self || text >= self + sizeof(Value)) [[unlikely]] {
        try {
            withDestructor_.push_back(value);
        } catch (...) {
            value->~Value();
            throw;
        }
    }
    return value;
}

FieldValue* DocumentArena::newString(const char* bytes, std::size_t length) {
    void* where = allocate(sizeof(StringData));
    std::string repaired;
    if (value_conversion::keptAsIs(bytes, length, repaired)) [[likely]] {
        return adopt(new (where) StringData(bytes, length));
    }
    return adopt(new (where) StringData(std::move(repaired)));
}

// These three make a value for every id, time and amount of a reply: everything they call (the
// text's copy inside the value among it) is inlined into them.
[[gnu::flatten]] FieldValue* DocumentArena::newAsciiString(const char* bytes, std::size_t length) {
    return adopt(new (allocate(sizeof(StringData))) StringData(bytes, length));
}

FieldValue* DocumentArena::newNumber(const char* bytes, std::size_t length, const char* fraction,
                                     const char* exponent) {
    const value_conversion::Number number =
        value_conversion::numberOf(bytes, length, fraction, exponent);
    if (number.integer) {
        return newNumber(bytes, length, number.integerValue);
    }
    return newNumber(bytes, length, number.doubleValue);
}

[[gnu::flatten]] FieldValue* DocumentArena::newNumber(const char* bytes, std::size_t length,
                                                      long long value) {
    return adopt(new (allocate(sizeof(NumberData))) NumberData(value, bytes, length));
}

[[gnu::flatten]] FieldValue* DocumentArena::newNumber(const char* bytes, std::size_t length,
                                                      double value) {
    return adopt(new (allocate(sizeof(NumberData))) NumberData(value, bytes, length));
}

MappedRecordData* DocumentArena::newRecord() {
    auto* record = new (allocate(sizeof(MappedRecordData))) MappedRecordData();
    record->document_ = this;
    retainUnshared();
    return record;
}

}  // namespace kxl

#undef KX_KEEP_BLOCKS
