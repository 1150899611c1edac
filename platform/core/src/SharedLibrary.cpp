/*
 * Owns one dlopen handle and unloads the library when the owner goes away. open() returns an
 * object even on failure, with a null handle and the reason in error_. Moving transfers the
 * handle, leaving the source with nothing to close.
 */
#include "platform/core/SharedLibrary.h"

#include <dlfcn.h>

#include <utility>

namespace platform {

namespace {

// dlerror clears its text when read, so this must be called once, directly after the failing call.
std::string LoaderText() {
    const char* text = ::dlerror();
    return text ? text : "unknown loader error";
}

}  // namespace

SharedLibrary SharedLibrary::open(const std::string& path) {
    SharedLibrary library;
    library.path_ = path;
    ::dlerror();
    // RTLD_NOW makes unresolved functions fail here instead of at their first call; RTLD_LOCAL
    // keeps the symbols out of later libraries' lookups.
    library.handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library.handle_)
        library.error_ = "cannot load " + path + ": " + LoaderText();
    return library;
}

SharedLibrary::~SharedLibrary() {
    close();
}

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      path_(std::move(other.path_)),
      error_(std::move(other.error_)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
    // Without this test, self-assignment would unload the library it should keep.
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, nullptr);
        path_ = std::move(other.path_);
        error_ = std::move(other.error_);
    }
    return *this;
}

void* SharedLibrary::symbol(const char* name) {
    if (!handle_) {
        error_ = path_ + " is not loaded";
        return nullptr;
    }
    ::dlerror();
    void* address = ::dlsym(handle_, name);
    // A symbol whose address is really null is also treated as not exported.
    if (!address) {
        error_ = path_ + " does not export " + name + ": " + LoaderText();
        return nullptr;
    }
    error_.clear();
    return address;
}

bool SharedLibrary::close() {
    if (!handle_)
        return true;
    // The handle is given up before dlclose, so a failed unload is not retried and the next
    // close() returns true.
    void* handle = std::exchange(handle_, nullptr);
    if (::dlclose(handle) != 0) {
        error_ = "cannot unload " + path_ + ": " + LoaderText();
        return false;
    }
    return true;
}

}  // namespace platform
