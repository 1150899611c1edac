#pragma once
// Wakes a thread that sleeps in poll(): the thread polls the pipe's read end beside its sockets,
// and any other thread writes a byte to end the sleep. Both ends are non-blocking, so a full pipe
// (the thread has wake-ups waiting already) never blocks the waker.

#include <fcntl.h>
#include <unistd.h>

namespace platform::dde {

class WakePipe {
public:
    WakePipe() {
        if (::pipe2(fds_, O_NONBLOCK | O_CLOEXEC) != 0) {
            fds_[0] = fds_[1] = -1;
        }
    }
    ~WakePipe() {
        for (const int fd : fds_) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    WakePipe(const WakePipe&) = delete;
    WakePipe& operator=(const WakePipe&) = delete;

    // The end to poll for POLLIN; -1 when the pipe could not be made (poll ignores it).
    int readEnd() const { return fds_[0]; }

    void wake() const {
        if (fds_[1] >= 0) {
            const char byte = 0;
            [[maybe_unused]] const ssize_t n = ::write(fds_[1], &byte, 1);
        }
    }

    // Empties the pipe after poll reported it readable.
    void drain() const {
        char bytes[64];
        while (::read(fds_[0], bytes, sizeof bytes) > 0) {
        }
    }

private:
    int fds_[2] = {-1, -1};
};

}  // namespace platform::dde
