/*
 * Runs a non-blocking TCP socket whose events arrive as messages posted to a window through the UI
 * message queue. Callers open first, then select the window and events, and connect. Two Qt
 * notifiers watch the descriptor; each switches itself off when it fires, so one notice is posted
 * until the caller reacts. A receive arms reading again, while writing is armed again by a send
 * that would block.
 */
#include "platform/core/AsyncSocket.h"

#include <fcntl.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <cerrno>

namespace platform {

// Owns the descriptor and its notifiers. The notifier callbacks capture this, so the object must
// stay at one address.
class AsyncSocket::Impl {
public:
    ~Impl() { close(); }

    // Returns 0 or the errno value. A socket that was open is closed first, and its selection is
    // forgotten.
    int open() {
        close();
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
        if (fd_ < 0) {
            const int error = errno;
            fd_ = -1;
            return error;
        }
        const int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        readNotifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
        writeNotifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Write);
        // A new notifier starts enabled; nothing may fire until select has named a window.
        readNotifier_->setEnabled(false);
        writeNotifier_->setEnabled(false);
        QObject::connect(readNotifier_.get(), &QSocketNotifier::activated,
                         [this] { onReadable(); });
        QObject::connect(writeNotifier_.get(), &QSocketNotifier::activated,
                         [this] { onWritable(); });
        return 0;
    }

    int fd() const { return fd_; }

    // Replaces the earlier selection and arms its events afresh. Close shares the read notifier,
    // since the end of the stream shows up as readability.
    int select(WindowHandle window, uint32_t message, uint32_t events) {
        if (fd_ < 0) {
            return EBADF;
        }
        window_ = window;
        message_ = message;
        wanted_ = events;
        readArmed_ = (events & (kSocketRead | kSocketClose)) != 0;
        writeArmed_ = (events & kSocketWrite) != 0;
        updateNotifiers();
        return 0;
    }

    // EINPROGRESS is returned like an error but means the attempt is running; its outcome comes
    // later as kSocketConnect, if selected. An immediate success returns 0 and posts no
    // kSocketConnect.
    int connect(const sockaddr_in& address) {
        if (fd_ < 0) {
            return EBADF;
        }
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            connected_ = true;
            updateNotifiers();
            return 0;
        }
        const int error = errno;
        if (error == EINPROGRESS) {
            connecting_ = true;
            updateNotifiers();
        }
        return error;
    }

    ssize_t receive(void* buffer, size_t size, int& error) {
        error = 0;
        if (fd_ < 0) {
            error = EBADF;
            return -1;
        }
        const ssize_t count = ::recv(fd_, buffer, size, 0);
        if (count < 0) {
            error = errno == EAGAIN ? EWOULDBLOCK : errno;
        }
        // Any receive arms reading again, even one that got nothing. Bytes left in the socket make
        // the notifier fire again, so a caller need not drain it in one go.
        readArmed_ = (wanted_ & (kSocketRead | kSocketClose)) != 0;
        updateNotifiers();
        return count;
    }

    ssize_t send(const void* buffer, size_t size, int& error) {
        error = 0;
        if (fd_ < 0) {
            error = EBADF;
            return -1;
        }
        // MSG_NOSIGNAL turns a write to a closed connection into EPIPE instead of a SIGPIPE that
        // could end the process. The count may be less than size; the next kSocketWrite comes only
        // after a send that reports EWOULDBLOCK.
        const ssize_t count = ::send(fd_, buffer, size, MSG_NOSIGNAL);
        if (count < 0) {
            error = errno == EAGAIN ? EWOULDBLOCK : errno;
            if (error == EWOULDBLOCK) {
                writeArmed_ = (wanted_ & kSocketWrite) != 0;
                updateNotifiers();
            }
        }
        return count;
    }

    void close() {
        // The notifiers go before the descriptor, so none is left watching a closed number that
        // the system may hand out again.
        readNotifier_.reset();
        writeNotifier_.reset();
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = -1;
        connecting_ = connected_ = false;
        wanted_ = 0;
        readArmed_ = writeArmed_ = false;
    }

private:
    void updateNotifiers() {
        if (!readNotifier_) {
            return;
        }
        // While connecting, writability signals the outcome of the attempt, so reading is held
        // back and the write notifier runs for either connect or write.
        readNotifier_->setEnabled(readArmed_ && !connecting_);
        writeNotifier_->setEnabled(connecting_ ? (wanted_ & (kSocketConnect | kSocketWrite)) != 0
                                               : writeArmed_ && connected_);
    }

    // The message carries the descriptor in wParam, the event in the low 16 bits of lParam and the
    // error in the next 16: error 111 adds 0x006F0000.
    void notify(uint32_t event, int error) {
        const LParam lParam =
            static_cast<LParam>((static_cast<uint32_t>(error) & 0xffffu) << 16 | (event & 0xffffu));
        MessageQueue::ui().post(window_, message_, static_cast<WParam>(fd_), lParam);
    }

    void onReadable() {
        readArmed_ = false;
        updateNotifiers();
        char probe = 0;
        // Peeking tells data from the end of the stream without consuming it. Unread data still
        // peeks as 1, so a close is reported only once the data before it has been received.
        const ssize_t peeked = ::recv(fd_, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
        if (peeked == 0 && (wanted_ & kSocketClose) != 0) {
            notify(kSocketClose, 0);
        } else if (peeked < 0 && errno != EAGAIN && (wanted_ & kSocketClose) != 0) {
            notify(kSocketClose, errno);
        } else if ((wanted_ & kSocketRead) != 0) {
            notify(kSocketRead, 0);
        }
    }

    void onWritable() {
        if (connecting_) {
            int error = 0;
            // SO_ERROR holds the result of the finished attempt, 0 for success.
            socklen_t length = sizeof error;
            ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length);
            connecting_ = false;
            connected_ = error == 0;
            updateNotifiers();
            if ((wanted_ & kSocketConnect) != 0) {
                notify(kSocketConnect, error);
            }
            // Posted after kSocketConnect, so the window hears of the connection before it is told
            // to write.
            if (error == 0 && (wanted_ & kSocketWrite) != 0) {
                writeArmed_ = false;
                updateNotifiers();
                notify(kSocketWrite, 0);
            }
            return;
        }
        writeArmed_ = false;
        updateNotifiers();
        if ((wanted_ & kSocketWrite) != 0) {
            notify(kSocketWrite, 0);
        }
    }

    int fd_ = -1;
    WindowHandle window_ = 0;
    uint32_t message_ = 0;
    uint32_t wanted_ = 0;
    // True from select or receive until the next readable event.
    bool readArmed_ = false;
    bool writeArmed_ = false;
    bool connecting_ = false;
    bool connected_ = false;
    std::unique_ptr<QSocketNotifier> readNotifier_;
    std::unique_ptr<QSocketNotifier> writeNotifier_;
};

AsyncSocket::AsyncSocket() : impl_(std::make_unique<Impl>()) {}
AsyncSocket::~AsyncSocket() = default;
int AsyncSocket::open() {
    return impl_->open();
}
bool AsyncSocket::isOpen() const {
    return impl_->fd() >= 0;
}
int AsyncSocket::id() const {
    return impl_->fd();
}
int AsyncSocket::select(WindowHandle window, uint32_t message, uint32_t events) {
    return impl_->select(window, message, events);
}
int AsyncSocket::connect(const sockaddr_in& address) {
    return impl_->connect(address);
}
ssize_t AsyncSocket::receive(void* buffer, size_t size, int& error) {
    return impl_->receive(buffer, size, error);
}
ssize_t AsyncSocket::send(const void* buffer, size_t size, int& error) {
    return impl_->send(buffer, size, error);
}
void AsyncSocket::close() {
    impl_->close();
}

}  // namespace platform
