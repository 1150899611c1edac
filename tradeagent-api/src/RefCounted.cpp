/*
 * Supplies the allocation and the rarer release paths of reference-counted objects. Single objects
 * come from block_pool, or from the global heap under AddressSanitizer, and arrays always use the
 * global heap. A count equal to DOCUMENT_REF_COUNT means that references are counted by the
 * object's DocumentArena instead.
 */
#include "tradeagent-api/RefCounted.h"

#include <new>

#include "BlockPool.h"
#include "tradeagent-api/DocumentArena.h"

// Under AddressSanitizer every object gets its own allocation, so that use after release and
// leaks of single objects stay visible.
#if defined(__SANITIZE_ADDRESS__)
#define KX_POOL_OBJECTS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KX_POOL_OBJECTS 0
#endif
#endif
#ifndef KX_POOL_OBJECTS
#define KX_POOL_OBJECTS 1
#endif

namespace kxl {

void* RefCounted::operator new(std::size_t size) {
#if KX_POOL_OBJECTS
    return block_pool::allocate(size);
#else
    return ::operator new(size);
#endif
}

// The pool needs the size back, so deleting through a base class relies on a virtual destructor to
// supply that of the complete object.
void RefCounted::operator delete(void* p, std::size_t size) noexcept {
#if KX_POOL_OBJECTS
    block_pool::deallocate(p, size);
#else
    (void)size;
    ::operator delete(p);
#endif
}

void* RefCounted::operator new[](std::size_t size) {
    return ::operator new[](size);
}

void RefCounted::operator delete[](void* p) noexcept {
    ::operator delete[](p);
}

void RefCounted::destroyObject() {
    delete this;
}

void RefCounted::addUncountedRef() const {
    if (refCount_ == DOCUMENT_REF_COUNT) {
        DocumentArena::of(this)->retain();
    }
}

void RefCounted::removeLastOrUncountedRef() const {
    // The count must already have been lowered: zero means the last reference is gone. Any other
    // value except DOCUMENT_REF_COUNT is left alone.
    if (refCount_ == 0) {
        const_cast<RefCounted*>(this)->destroyObject();
    } else if (refCount_ == DOCUMENT_REF_COUNT) {
        DocumentArena::of(this)->release();
    }
}

}  // namespace kxl

#undef KX_POOL_OBJECTS
