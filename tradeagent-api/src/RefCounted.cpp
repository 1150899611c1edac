#include "tradeagent-api/RefCounted.h"

#include <new>

namespace kxl {

void* RefCounted::operator new(std::size_t size) {
    return ::operator new(size);
}

void RefCounted::operator delete(void* p) noexcept {
    ::operator delete(p);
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

}  // namespace kxl
