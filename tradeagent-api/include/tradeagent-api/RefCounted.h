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
// Counts are plain integers: an object is used by one thread at a time.
class RefCounted {
public:
    static constexpr int32_t CONSTANT_REF_COUNT = 0x7fffffff;

    RefCounted() = default;
    // The count is never part of the value: a copy starts at 0 and assignment keeps it.
    RefCounted(const RefCounted&) {}
    RefCounted& operator=(const RefCounted&) { return *this; }
    virtual ~RefCounted() = default;

    void addRef() const {
        if (refCount_ != CONSTANT_REF_COUNT) {
            ++refCount_;
        }
    }
    // Drops one reference; destroys the object when the count reaches 0.
    void removeRef() const {
        if (refCount_ == CONSTANT_REF_COUNT) {
            return;
        }
        if (--refCount_ == 0) {
            const_cast<RefCounted*>(this)->destroyObject();
        }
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
    mutable int32_t refCount_ = 0;
};

}  // namespace kxl

#pragma GCC visibility pop
