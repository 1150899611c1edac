#pragma once
// The memory of the texts and numbers a parse makes for one document without sharing them
// through the value cache (the values of a list's columns that do not repeat: ids, times,
// amounts).
//
// Each such value is placed in the document's blocks by bumping a pointer. Its references count
// for the document as a whole: one count for all its values, not one per value (see
// RefCounted::DOCUMENT_REF_COUNT). When the last reference to any of them goes, and the parser
// that made them has let go of the document, every block is freed at once; only the values whose
// text did not fit inside the value itself have a destructor to run then. A value kept after its
// message is dropped therefore keeps its document's blocks, and stays valid as long as it is held,
// as any counted value does.
//
// Blocks are aligned to kPageBytes and every page of a block starts with the document's address,
// so a value finds its document from its own address; a value never crosses a page's end.
//
// Like every count of the value model, the document's count is a plain integer: the values of
// one document are used by one thread at a time, and go to another thread only inside a posted
// record that the receiver owns.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kxl {

class FieldValue;

class DocumentArena {
public:
    static constexpr std::size_t kPageBytes = 4096;

    // A new document with no values, held once by the caller.
    static DocumentArena* create();
    DocumentArena(const DocumentArena&) = delete;
    DocumentArena& operator=(const DocumentArena&) = delete;

    void retain() { ++count_; }
    // Drops one hold; the last frees the document and the memory of all its values.
    void release() {
        if (--count_ == 0) {
            destroy();
        }
    }

    // A text value holding the bytes as the value cache's default converter makes it (ill-formed
    // UTF-8 replaced), and a number value from its text as that converter makes it; both live in
    // this document and are counted by it. Returned without a reference (a RefCountedPtr taking
    // one holds the document). Throw std::bad_alloc.
    FieldValue* newString(const char* bytes, std::size_t length);
    FieldValue* newNumber(const char* bytes, std::size_t length, const char* fraction,
                          const char* exponent);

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

    std::int64_t count_ = 1;
    char* next_ = nullptr;     // the next free byte of the current page
    char* pageEnd_ = nullptr;  // the end of the current page
    char* blockEnd_ = nullptr;
    std::size_t nextBlockBytes_ = kFirstBlockBytes;
    std::vector<void*> blocks_;
    std::vector<FieldValue*> withDestructor_;
};

}  // namespace kxl
