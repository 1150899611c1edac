/*
 * Runs the client's side of a conversation over a blocking Unix stream socket, one exchange at a
 * time. Each operation sends one frame through exchange() and then reads until a Reply comes;
 * advise data met on the way is queued for nextAdvise(). Both waits go through readMessage(),
 * which takes whole frames out of reader_ before it touches the socket. connect() has to succeed
 * first, and a negative fd_ means there is no connection.
 */
#include "platform/dde/DdeClient.h"

#include <poll.h>
#include <sys/stat.h>

#include "DdeSocket.h"
#include "platform/dde/DdeServer.h"

namespace platform::dde {
namespace {

using Clock = std::chrono::steady_clock;

// The text goes into data, the member that carries the reply's value on success, so a caller has
// to look at kind before using it.
DdeResult Fail(DdeResult::Kind kind, std::string why) {
    DdeResult result;
    result.kind = kind;
    result.data = std::move(why);
    return result;
}

// Past the deadline this gives 0, with which poll() still reports bytes that are already there but
// does not wait. The cap of 1 << 30 ms, about 12 days, keeps a very long time-out within an int.
int MillisecondsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() <= 0 ? 0 : static_cast<int>(std::min<int64_t>(left.count(), 1 << 30));
}

}  // namespace

DdeClient::~DdeClient() {
    close();
}

// Closes the connection but keeps reader_ and advises_, so values received before the server went
// away can still be fetched with nextAdvise().
void DdeClient::dropSocket() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

void DdeClient::close() {
    dropSocket();
    // The old reader may hold half a frame or a format error that it repeats for good; either
    // would spoil the next conversation.
    reader_ = DdeFrameReader();
    advises_.clear();
}

DdeResult DdeClient::connect(std::string_view service, std::string_view topic, Duration timeout) {
    // Any earlier conversation ends here, even when the new one then fails.
    close();
    if (service.size() > kMaxFieldLength || topic.size() > kMaxFieldLength) {
        return Fail(DdeResult::Kind::BadInput, "service or topic longer than 255 bytes");
    }
    IpcError error;
    const std::string path = DdeSocketPath(service, &error);
    if (path.empty()) {
        return Fail(DdeResult::Kind::Disconnected, error.text);
    }
    struct stat info {};
    // lstat() does not follow a symbolic link, so a link at this path fails the S_ISSOCK test
    // below even when it points to a socket.
    if (::lstat(path.c_str(), &info) != 0) {
        return Fail(DdeResult::Kind::Disconnected, ErrnoMessage("no server at " + path, errno));
    }
    std::string why;
    if (!S_ISSOCK(info.st_mode) || !IsPrivateObjectOf(info, ::geteuid(), &why)) {
        return Fail(DdeResult::Kind::Disconnected, "refused the socket " + path + ": " + why);
    }
    sockaddr_un address{};
    if (!FillUnixAddress(path, address)) {
        return Fail(DdeResult::Kind::Disconnected, "the socket path " + path + " is too long");
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return Fail(DdeResult::Kind::Disconnected, ErrnoMessage("socket", errno));
    }
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // close() may change errno, so the reason is saved first.
        const int code = errno;
        ::close(fd);
        return Fail(DdeResult::Kind::Disconnected, ErrnoMessage("connect to " + path, code));
    }
    // Checked before the first byte is sent, so another user's process does not even learn the
    // topic.
    if (!PeerIsThisUser(fd)) {
        ::close(fd);
        return Fail(DdeResult::Kind::Disconnected, "the server at " + path + " is another user's");
    }
    // exchange() works on fd_, so it is set before the Connect is answered. A refusal or time-out
    // undoes it through close().
    fd_ = fd;
    DdeResult result = exchange(DdeMessageType::Connect, 0, {service, topic}, timeout);
    if (!result.ok()) {
        close();
    }
    return result;
}

DdeResult DdeClient::request(std::string_view item, Duration timeout, uint16_t format) {
    return exchange(DdeMessageType::Request, format, {item}, timeout);
}

DdeResult DdeClient::adviseStart(std::string_view item, Duration timeout, uint16_t format) {
    return exchange(DdeMessageType::AdviseStart, format, {item}, timeout);
}

DdeResult DdeClient::adviseStop(std::string_view item, Duration timeout) {
    return exchange(DdeMessageType::AdviseStop, 0, {item}, timeout);
}

DdeResult DdeClient::poke(std::string_view item, std::string_view data, Duration timeout,
                          uint16_t format) {
    return exchange(DdeMessageType::Poke, format, {item, data}, timeout);
}

DdeResult DdeClient::execute(std::string_view command, Duration timeout) {
    return exchange(DdeMessageType::Execute, 0, {command}, timeout);
}

// send() may take only part of the bytes, so the loop goes on with the rest. MSG_NOSIGNAL turns a
// vanished peer into an error return instead of a SIGPIPE. A failure leaves the socket open here;
// exchange() closes it.
bool DdeClient::sendRaw(std::string_view bytes) {
    while (fd_ >= 0 && !bytes.empty()) {
        const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return fd_ >= 0;
}

DdeResult DdeClient::exchange(DdeMessageType type, uint16_t number,
                              const std::vector<std::string_view>& fields, Duration timeout) {
    if (fd_ < 0) {
        return Fail(DdeResult::Kind::Disconnected, "not connected");
    }
    std::string frame;
    if (!AppendDdeFrame(frame, type, number, fields)) {
        return Fail(DdeResult::Kind::BadInput, "a name or value is longer than 255 bytes");
    }
    // Fixed before the send, so time spent sending is taken off the wait for the reply.
    const auto deadline = Clock::now() + timeout;
    if (!sendRaw(frame)) {
        close();
        return Fail(DdeResult::Kind::Disconnected, "the server closed the conversation");
    }
    return awaitReply(deadline);
}

DdeResult DdeClient::awaitReply(Clock::time_point deadline) {
    for (;;) {
        DdeMessage message;
        DdeResult::Kind failure{};
        if (!readMessage(&message, deadline, &failure)) {
            return Fail(failure, failure == DdeResult::Kind::TimedOut
                                     ? "no reply in time"
                                     : "the server closed the conversation");
        }
        if (message.type == DdeMessageType::Reply) {
            DdeResult result;
            // The reader rejects a Reply without its one field, so fields[0] exists. The field is
            // handed on for Ack only, and a status other than the two named counts as a refusal.
            switch (static_cast<DdeStatus>(message.number)) {
                case DdeStatus::Ack:
                    result.kind = DdeResult::Kind::Ok;
                    result.data = message.fields[0];
                    break;
                case DdeStatus::NotProcessed:
                    result.kind = DdeResult::Kind::NotProcessed;
                    break;
                default:
                    result.kind = DdeResult::Kind::Refused;
                    break;
            }
            return result;
        }
        // Advise data (anything else from a server is a format error and ends the read).
        advises_.push_back({message.fields[0], message.fields[1], message.fields[2]});
    }
}

// Queued values are returned first, oldest first, and the socket is read only when none waits. A
// time-out and a lost connection both give nullopt.
std::optional<DdeAdvise> DdeClient::nextAdvise(Duration timeout) {
    const auto deadline = Clock::now() + timeout;
    while (advises_.empty()) {
        DdeMessage message;
        DdeResult::Kind failure{};
        if (!readMessage(&message, deadline, &failure)) {
            return std::nullopt;
        }
        // A Reply read here is dropped, since no exchange is waiting for it.
        if (message.type == DdeMessageType::AdviseData) {
            advises_.push_back({message.fields[0], message.fields[1], message.fields[2]});
        }
    }
    DdeAdvise advise = std::move(advises_.front());
    advises_.pop_front();
    return advise;
}

// Returns the next Reply or AdviseData, reading in pieces until a whole frame is buffered. A
// buffered frame is returned even when the deadline has passed or the socket is gone. On false,
// *failure says whether time ran out or the connection ended.
bool DdeClient::readMessage(DdeMessage* message, Clock::time_point deadline,
                            DdeResult::Kind* failure) {
    for (;;) {
        switch (reader_.next(message)) {
            case DdeFrameReader::Result::Message:
                if (message->type == DdeMessageType::Reply ||
                    message->type == DdeMessageType::AdviseData) {
                    return true;
                }
                // A well-formed frame of a type only clients send is treated like a broken one.
                [[fallthrough]];
            case DdeFrameReader::Result::Error:
                dropSocket();
                *failure = DdeResult::Kind::Disconnected;
                return false;
            case DdeFrameReader::Result::NeedMore:
                break;
        }
        if (fd_ < 0) {
            *failure = DdeResult::Kind::Disconnected;
            return false;
        }
        pollfd poller{fd_, POLLIN, 0};
        const int ready = ::poll(&poller, 1, MillisecondsLeft(deadline));
        // The next round works out the time left from the deadline again, so signals do not
        // lengthen the wait.
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            *failure = DdeResult::Kind::TimedOut;
            return false;
        }
        char buffer[4096];
        const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            dropSocket();
            *failure = DdeResult::Kind::Disconnected;
            return false;
        }
        reader_.feed(buffer, static_cast<std::size_t>(got));
    }
}

}  // namespace platform::dde
