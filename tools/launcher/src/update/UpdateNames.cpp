/*
 * Checks the names and folders that version list records carry, and builds archive names and paths
 * from them. The checks stack: a writable folder must first pass the folder check, which puts each
 * component through the file name check. The two builders check nothing, so a caller validates
 * first.
 */
#include "update/UpdateNames.h"

#include <array>
#include <cctype>

#include "platform/core/AppPath.h"

namespace launcher::update {

namespace {

constexpr std::size_t kMaxNameBytes = 255;

// The casts keep bytes above 0x7f from reaching tolower as negative values, which is undefined.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace

bool IsSafeFileName(std::string_view name) {
    return name.size() <= kMaxNameBytes && platform::IsSafePathComponent(name) &&
           name.find('\x7f') == std::string_view::npos;
}

bool IsSafeRecordFolder(std::string_view folder) {
    if (folder.empty() || folder.front() != '/' || folder.back() != '/')
        return false;
    std::string_view rest = folder.substr(1);
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        // A slash is always found, as the folder ends with one: "/Data/" leaves "Data/", slash is
        // 4, and "Data" is checked.
        if (!IsSafeFileName(rest.substr(0, slash)))
            return false;
        rest.remove_prefix(slash + 1);
    }
    return true;
}

bool IsWritableRecordFolder(std::string_view folder) {
    if (!IsSafeRecordFolder(folder))
        return false;
    if (folder.size() == 1)
        return true;
    // "/user/x/" gives "user", which matches "User" and is refused; "/Data/log/" gives "Data" and
    // passes.
    const std::string_view first = folder.substr(1, folder.find('/', 1) - 1);
    constexpr std::array<std::string_view, 4> kReserved = {"User", "log", kTempFolder,
                                                           kBackupFolder};
    for (const std::string_view reserved : kReserved) {
        if (EqualsIgnoringCase(first, reserved))
            return false;
    }
    return true;
}

// "X.dat" and "X.so" both give "X.zip", a clash that CheckServerList refuses.
std::string ArchiveNameFor(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot)) + ".zip";
}

std::string RecordPath(std::string_view base, std::string_view folder, std::string_view name) {
    std::string path(base);
    // Trailing slashes go because folder brings its own: "/i/" and "/Data/" join as "/i/Data/".
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    path += folder;
    if (path.empty() || path.back() != '/')
        path += '/';
    path += name;
    return path;
}

}  // namespace launcher::update
