#pragma once

#include <type_traits>
#include <utility>

#include "tradeagent-api/RefCounted.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

// Counted pointer over a RefCounted class; may be null. Taking a non-null pointer adds a
// reference, letting go of it (destruction, re-assignment) removes one. A function returning
// a RefCountedPtr hands one reference to the caller.
template <class T>
class RefCountedPtr {
public:
    RefCountedPtr() noexcept = default;
    RefCountedPtr(std::nullptr_t) noexcept {}
    RefCountedPtr(T* p) : p_(p) {
        if (p_) {
            p_->addRef();
        }
    }
    RefCountedPtr(const RefCountedPtr& other) : RefCountedPtr(other.p_) {}
    RefCountedPtr(RefCountedPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RefCountedPtr(const RefCountedPtr<U>& other) : RefCountedPtr(other.get()) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RefCountedPtr(RefCountedPtr<U>&& other) noexcept : p_(other.release()) {}

    ~RefCountedPtr() {
        if (p_) {
            p_->removeRef();
        }
    }

    RefCountedPtr& operator=(T* p) {
        if (p != p_) {
            if (p) {
                p->addRef();
            }
            T* old = std::exchange(p_, p);
            if (old) {
                old->removeRef();
            }
        }
        return *this;
    }
    RefCountedPtr& operator=(const RefCountedPtr& other) { return *this = other.p_; }
    RefCountedPtr& operator=(RefCountedPtr&& other) noexcept {
        if (this != &other) {
            T* old = std::exchange(p_, std::exchange(other.p_, nullptr));
            if (old) {
                old->removeRef();
            }
        }
        return *this;
    }
    RefCountedPtr& operator=(std::nullptr_t) { return *this = static_cast<T*>(nullptr); }

    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    T& operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    bool isNull() const noexcept { return p_ == nullptr; }

    // Gives up the pointer without removing its reference; the caller now owns that reference.
    T* release() noexcept { return std::exchange(p_, nullptr); }
    // The counterpart of release: takes over a reference the caller owns, without adding one.
    static RefCountedPtr adopt(T* p) noexcept {
        RefCountedPtr taken;
        taken.p_ = p;
        return taken;
    }

    friend bool operator==(const RefCountedPtr& a, const RefCountedPtr& b) { return a.p_ == b.p_; }
    friend bool operator==(const RefCountedPtr& a, const T* b) { return a.p_ == b; }
    friend bool operator==(const RefCountedPtr& a, std::nullptr_t) { return a.p_ == nullptr; }

private:
    T* p_ = nullptr;
};

}  // namespace kxl

#pragma GCC visibility pop
