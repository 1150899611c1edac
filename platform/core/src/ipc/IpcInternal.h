#pragma once
// Helpers shared by the IPC sources.

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/core/IpcCommon.h"

namespace platform::ipc {

// "what: <strerror> (errno n)".
inline std::string ErrnoText(std::string_view what, int error) {
    std::string text(what);
    text += ": ";
    text += std::strerror(error);
    text += " (errno " + std::to_string(error) + ")";
    return text;
}

inline void SetError(IpcError* error, IpcStatus status, std::string text) {
    if (error != nullptr) {
        error->status = status;
        error->text = std::move(text);
    }
}

// The POSIX shared-memory name of the object called name for this user and IPC folder:
// "/kx-<uid>-<hash of the folder>-<name>". Processes that share an IPC folder (the same user's
// session) share its objects; a test with a folder of its own has objects of its own. Empty when
// name cannot be part of such a name (empty, '/', control characters, too long).
std::string SharedObjectName(std::string_view folder, std::string_view name);

}  // namespace platform::ipc
