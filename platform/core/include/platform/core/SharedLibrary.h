#pragma once
// A loaded shared library (dlopen/dlsym) that stays loaded while this object lives.
//
// The screen framework loads each screen library by name and resolves its C exports; every
// failure keeps the path and the loader's own text, so the report says which file failed and why.
// UI thread only, like every other loading step of the framework.

#include <memory>
#include <string>
#include <string_view>

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace platform {

class SharedLibrary {
public:
    // Loads path (RTLD_NOW | RTLD_LOCAL: every symbol is resolved now, a missing dependency fails
    // here and not at the first call). On failure the result is not loaded and error() holds
    // "cannot load <path>: <loader text>".
    static SharedLibrary open(const std::string& path);

    SharedLibrary() = default;
    ~SharedLibrary();
    SharedLibrary(SharedLibrary&& other) noexcept;
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool isLoaded() const { return handle_ != nullptr; }
    const std::string& path() const { return path_; }
    // The last failure of open() or symbol(); empty after a success.
    const std::string& error() const { return error_; }

    // The address of an exported symbol, or null with error() set to
    // "<path> does not export <name>: <loader text>".
    void* symbol(const char* name);

    // Typed form for C function exports.
    template <typename Function>
    Function* function(const char* name) {
        return reinterpret_cast<Function*>(symbol(name));
    }

    // Unloads now; isLoaded() is false afterwards. False with error() set when the loader refused.
    bool close();

private:
    void* handle_ = nullptr;
    std::string path_;
    std::string error_;
};

}  // namespace platform

#pragma GCC visibility pop
