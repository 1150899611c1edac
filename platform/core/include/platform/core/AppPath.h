#pragma once
// The install folder and the paths built on it.
//
// Every file the system reads or writes lives under the folder of the running program. Paths are
// joined with '/' and use the canonical folder names below.

#include <string>
#include <string_view>

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace platform {

// Canonical folder names under the install folder.
inline constexpr std::string_view kConfigFolder = "Config";
inline constexpr std::string_view kDataFolder = "Data";
inline constexpr std::string_view kImageFolder = "Image";
inline constexpr std::string_view kScreenFolder = "Screen";
inline constexpr std::string_view kSoundFolder = "Sound";
inline constexpr std::string_view kUserFolder = "User";
inline constexpr std::string_view kLogFolder = "log";

// The folder of the running program, without a trailing '/'. Read once from /proc/self/exe;
// an override set with SetAppPathForTesting wins.
const std::string& GetAppPath();

// Points GetAppPath at another folder (tests run from the build tree, not from dist/).
void SetAppPathForTesting(std::string path);

// Joins path parts with exactly one '/' between them.
std::string JoinPath(std::string_view base, std::string_view part);

template <typename... Parts>
std::string JoinPath(std::string_view base, std::string_view part, Parts&&... rest) {
    return JoinPath(JoinPath(base, part), std::forward<Parts>(rest)...);
}

// True when text can safely be used as one path component: not empty, not "." or "..", and
// without '/', '\\' or control characters. Outside text (a login id, a document id) must pass
// this check before it becomes part of a path.
bool IsSafePathComponent(std::string_view text);

}  // namespace platform

#pragma GCC visibility pop
