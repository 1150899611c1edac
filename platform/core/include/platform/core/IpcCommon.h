#pragma once
// What the inter-process pieces (SharedMemory, ProcessMutex, IpcWindowChannel) share: the error
// they report and the private folder that holds this user's sockets and lock files.
//
// Only processes of the same user talk to each other. Every object is made readable and writable
// by its owner alone (mode 0600, folders 0700), and whoever opens an object made by someone else
// checks that its owner is this user and that nobody else may use it.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace platform {

enum class IpcStatus {
    Ok,
    AlreadyExists,  // another live process owns the name
    NotFound,       // nothing of that name exists
    NotOwner,       // the object belongs to another user or others may use it
    WrongSize,      // the object is not of the size both sides agreed on
    BadName,        // the name cannot name an object (empty, '/', control characters, too long)
    MapFailed,      // the object exists but cannot be mapped into memory
    SystemError,    // another system call failed; the text names it and its errno
    Unsealed,       // the object could be shrunk under its mappings (it carries no shrink seal)
};

// A failure with its cause: status plus a text naming the object and the facts.
struct IpcError {
    IpcStatus status = IpcStatus::Ok;
    std::string text;
};

// The private folder of this user's IPC sockets and lock files: $XDG_RUNTIME_DIR/kx-ipc, or
// /tmp/kx-ipc-<uid> when XDG_RUNTIME_DIR is unset, empty or not an absolute path. Made with mode
// 0700 when missing. Empty, with *error filled, when the folder cannot be made or is not a
// directory of this user that only this user may use (a symbolic link is refused too).
std::string IpcRuntimeFolder(IpcError* error);

// True when the object described by info belongs to the user uid and neither its group nor
// others have any access. Fills *why with the facts when false.
bool IsPrivateObjectOf(const struct stat& info, uid_t uid, std::string* why);

}  // namespace platform

#pragma GCC visibility pop
