#pragma once
// Socket helpers shared by the rate server and its client.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/core/IpcCommon.h"

namespace platform::dde {

inline std::string ErrnoMessage(std::string_view what, int error) {
    return std::string(what) + ": " + std::strerror(error) + " (errno " + std::to_string(error) +
           ")";
}

inline void SetIpcError(IpcError* error, IpcStatus status, std::string text) {
    if (error != nullptr) {
        error->status = status;
        error->text = std::move(text);
    }
}

inline bool FillUnixAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

// A conversation's socket, closed when its last holder lets go: the reader thread reads from it
// and the writer thread may be sending on it while the conversation ends.
struct OwnedSocket {
    explicit OwnedSocket(int descriptor) : fd(descriptor) {}
    ~OwnedSocket() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    OwnedSocket(const OwnedSocket&) = delete;
    OwnedSocket& operator=(const OwnedSocket&) = delete;
    const int fd;
};

// True when the process at the other end of the connected socket runs as this user; its pid
// into *pid when asked.
inline bool PeerIsThisUser(int fd, pid_t* pid = nullptr) {
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || length != sizeof peer ||
        peer.uid != ::geteuid()) {
        return false;
    }
    if (pid != nullptr) {
        *pid = peer.pid;
    }
    return true;
}

// True when something accepts connections at the address.
inline bool ProbeListener(const sockaddr_un& address) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const bool live =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return live;
}

}  // namespace platform::dde
