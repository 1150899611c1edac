/*
 * Answers where the program lives and builds paths from there. The executable's folder is looked
 * up once through /proc/self/exe and kept; an override, guarded by a mutex, takes its place while
 * it is not empty. Joining and checking names are pure string work that never touches the disk.
 */
#include "platform/core/AppPath.h"

#include <unistd.h>

#include <array>
#include <mutex>

namespace platform {
namespace {

std::mutex g_appPathMutex;
std::string g_appPathOverride;

std::string ReadExecutableFolder() {
    std::array<char, 4096> buffer{};
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) {
        return ".";
    }
    // readlink writes no terminator, so the path is built from the returned length.
    std::string path(buffer.data(), static_cast<size_t>(length));
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

const std::string& GetAppPath() {
    static const std::string executableFolder = ReadExecutableFolder();
    std::lock_guard lock(g_appPathMutex);
    return g_appPathOverride.empty() ? executableFolder : g_appPathOverride;
}

// Trailing slashes go, but a lone "/" stays. An empty path brings the executable's folder back.
void SetAppPathForTesting(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    std::lock_guard lock(g_appPathMutex);
    g_appPathOverride = std::move(path);
}

// Exactly one slash is added where base has none: "/a" and "//b" give "/a/b". An empty base gives
// a relative path, "/b" becoming "b".
std::string JoinPath(std::string_view base, std::string_view part) {
    std::string joined(base);
    while (!part.empty() && part.front() == '/') {
        part.remove_prefix(1);
    }
    if (joined.empty()) {
        joined.assign(part);
        return joined;
    }
    if (joined.back() != '/') {
        joined.push_back('/');
    }
    joined.append(part);
    return joined;
}

bool IsSafePathComponent(std::string_view text) {
    if (text.empty() || text == "." || text == "..") {
        return false;
    }
    for (const unsigned char c : text) {
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') {
            return false;
        }
    }
    return true;
}

}  // namespace platform
