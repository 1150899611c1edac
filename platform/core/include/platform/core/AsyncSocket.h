#pragma once
// A non-blocking TCP socket whose readiness arrives as a window message on the UI thread.
//
// select() names a window, a message number and the events wanted. Each wanted event is posted
// once, as (message, wParam = socket id, lParam = event | error << 16), and then rests until it is
// armed again: by the next select(), by receive() for kSocketRead, by a send() that would block
// for kSocketWrite. kSocketConnect is posted when a pending connect ends, with the connect's
// error (0 on success); a successful connect also posts kSocketWrite when that is wanted.
// Errors are errno values. Every call is for the UI thread, which must run Qt's event loop.

#include <netinet/in.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>

#include "platform/core/MessageQueue.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace platform {

inline constexpr uint32_t kSocketRead = 1;
inline constexpr uint32_t kSocketWrite = 2;
inline constexpr uint32_t kSocketConnect = 16;
inline constexpr uint32_t kSocketClose = 32;

inline constexpr uint32_t SocketEventOf(LParam lParam) {
    return static_cast<uint32_t>(lParam) & 0xffffu;
}
inline constexpr int SocketErrorOf(LParam lParam) {
    return static_cast<int>((static_cast<uint32_t>(lParam) >> 16) & 0xffffu);
}

class AsyncSocket {
public:
    AsyncSocket();
    // Closes the socket; no notification is posted afterwards.
    ~AsyncSocket();
    AsyncSocket(const AsyncSocket&) = delete;
    AsyncSocket& operator=(const AsyncSocket&) = delete;

    // Creates a non-blocking IPv4 stream socket. Returns 0 or the errno of the failure.
    int open();
    bool isOpen() const;
    // The socket's id as carried in wParam; -1 when closed.
    int id() const;

    // Replaces the wanted events (0 stops all notifications). Returns 0, or EBADF when closed.
    int select(WindowHandle window, uint32_t message, uint32_t events);
    // Starts a connect. Returns 0 when connected at once, EINPROGRESS when kSocketConnect will
    // follow, or the errno of the failure.
    int connect(const sockaddr_in& address);
    // Reads up to size bytes. Returns the count, 0 when the peer closed the connection, or -1
    // with error set (EWOULDBLOCK when nothing is waiting).
    ssize_t receive(void* buffer, size_t size, int& error);
    // Writes up to size bytes. Returns the count or -1 with error set (EWOULDBLOCK when full).
    ssize_t send(const void* buffer, size_t size, int& error);
    void close();

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform

#pragma GCC visibility pop
