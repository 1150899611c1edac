/*
 * Settles where a user's IPC objects live and what they are called. IpcRuntimeFolder() makes the
 * folder or takes an existing one, and returns it only once IsPrivateObjectOf() accepts it; an
 * empty string means failure, with the reason in error. SharedObjectName() puts a hash of that
 * folder into the shared-memory name, which separates equal names used under different folders.
 */
#include "platform/core/IpcCommon.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "ipc/IpcInternal.h"

namespace platform {

bool IsPrivateObjectOf(const struct stat& info, uid_t uid, std::string* why) {
    if (info.st_uid != uid) {
        if (why != nullptr) {
            *why = "owned by uid " + std::to_string(info.st_uid) + ", not by uid " +
                   std::to_string(uid);
        }
        return false;
    }
    // One group or other permission bit is enough to fail: 0700 and 0600 pass, 0750 does not.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        if (why != nullptr) {
            char mode[8];
            std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
            *why = std::string("mode ") + mode + " lets other users in";
        }
        return false;
    }
    return true;
}

std::string IpcRuntimeFolder(IpcError* error) {
    const uid_t uid = ::geteuid();
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string folder;
    if (runtime != nullptr && runtime[0] == '/') {
        folder = std::string(runtime) + "/kx-ipc";
    } else {
        folder = "/tmp/kx-ipc-" + std::to_string(uid);
    }
    // An existing folder is no error here; it goes through the same checks below as a new one.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        ipc::SetError(error, IpcStatus::SystemError,
                      ipc::ErrnoText("cannot make the IPC folder " + folder, errno));
        return {};
    }
    struct stat info {};
    // lstat does not follow a symbolic link, so a link fails the directory test even when it
    // points to a directory.
    if (::lstat(folder.c_str(), &info) != 0) {
        ipc::SetError(error, IpcStatus::SystemError,
                      ipc::ErrnoText("cannot inspect the IPC folder " + folder, errno));
        return {};
    }
    if (!S_ISDIR(info.st_mode)) {
        ipc::SetError(error, IpcStatus::NotOwner,
                      "the IPC folder " + folder + " is not a directory (or is a symbolic link)");
        return {};
    }
    std::string why;
    if (!IsPrivateObjectOf(info, uid, &why)) {
        ipc::SetError(error, IpcStatus::NotOwner, "the IPC folder " + folder + " is " + why);
        return {};
    }
    return folder;
}

namespace ipc {

std::string SharedObjectName(std::string_view folder, std::string_view name) {
    // NAME_MAX bounds one name in /dev/shm; the prefix takes up to 25 bytes of it.
    if (name.empty() || name.size() > NAME_MAX - 25) {
        return {};
    }
    for (const char c : name) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and
        // non-ASCII names would be refused as control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || byte < 0x20 || byte == 0x7f) {
            return {};
        }
    }
    uint32_t hash = 2166136261u;  // FNV-1a
    for (const char c : folder) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    char prefix[40];
    std::snprintf(prefix, sizeof prefix, "/kx-%u-%08x-", static_cast<unsigned>(::geteuid()), hash);
    return prefix + std::string(name);
}

}  // namespace ipc
}  // namespace platform
