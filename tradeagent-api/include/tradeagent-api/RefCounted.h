#pragma once

#include <cstddef>
#include <cstdint>

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

// Intrusive reference-counted base of every shared object of the client-agent API.
//
// A new object (and a copy) starts with count 0 and belongs to its creator until a
// RefCountedPtr takes it; when the count falls back to 0 the object destroys itself.
// The count 0x7fffffff marks a constant that is never counted nor destroyed.
// The count 0x7ffffffe marks a value that lives in a parsed document's memory (see
// DocumentArena): its references are counted by the document, which releases the memory of all
// its values at once when the last reference to any of them goes. Such a value is never
// destroyed on its own.
// Counts are plain integers: an object is used by one thread at a time. A document's count is
// atomic: the copy of a record posted to another thread holds it as the reply's reader does.
class RefCounted {
public:
    static constexpr int32_t CONSTANT_REF_COUNT = 0x7fffffff;
    static constexpr int32_t DOCUMENT_REF_COUNT = 0x7ffffffe;

    RefCounted() = default;
    // The count is never part of the value: a copy starts at 0 and assignment keeps it.
    RefCounted(const RefCounted&) {}
    RefCounted& operator=(const RefCounted&) { return *this; }
    virtual ~RefCounted() = default;

    [[gnu::always_inline]] void addRef() const {
        if (refCount_ < DOCUMENT_REF_COUNT) [[likely]] {
            ++refCount_;
        } else {
            addUncountedRef();
        }
    }
    // Drops one reference; destroys the object when the count reaches 0.
    void removeRef() const {
        if (refCount_ < DOCUMENT_REF_COUNT && --refCount_ != 0) [[likely]] {
            return;
        }
        removeLastOrUncountedRef();
    }
    int32_t getRefCount() const { return refCount_; }
    // Makes the object a constant: counting no longer changes it and it is never destroyed.
    void setConstantRefCount() { refCount_ = CONSTANT_REF_COUNT; }

    // Every module of the process allocates counted objects through these functions of this
    // library, so an object made in one library may be released in any other, on any thread.
    // Small objects come from per-thread pools of fixed-size blocks.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
    static void* operator new[](std::size_t size);
    static void operator delete[](void* p) noexcept;
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    static void operator delete(void*, void*) noexcept {}
    static void* operator new[](std::size_t, void* where) noexcept { return where; }
    static void operator delete[](void*, void*) noexcept {}

protected:
    // Called when the count drops to 0; deletes the object.
    virtual void destroyObject();

private:
    friend class DocumentArena;

    // A reference to a constant (not counted) or to a value in a document's memory (counted by
    // its document).
    void addUncountedRef() const;
    // The last reference gone (the count is 0), or a reference to a constant or to a value in a
    // document's memory.
    void removeLastOrUncountedRef() const;

    mutable int32_t refCount_ = 0;
};

}  // namespace kxl

#pragma GCC visibility pop
