#include "platform/core/IpcWindowChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <map>
#include <vector>

#include "ipc/IpcFrame.h"
#include "ipc/IpcInternal.h"
#include "platform/core/MessageWindow.h"

namespace platform {
namespace {

using ipc::Frame;
using ipc::FrameKind;
using ipc::ReplyCode;

// The message the channel's own window receives for a process whose last connection closed.
constexpr uint32_t kProcessClosedMessage = kUserMessage + 1;
// Frames read in one readiness call, so one busy peer cannot hold the UI thread.
constexpr int kFramesPerRead = 64;
// How long a connect may wait for a listener whose backlog is full.
constexpr int kConnectSeconds = 1;
// Longest wait in one poll of a waiting send: a bounded slice, like every nested loop's.
constexpr std::chrono::milliseconds kPollSlice(50);

// Longer time limits are cut to this one (kNoTimeLimit included).
constexpr std::chrono::milliseconds kLongestSend = std::chrono::hours(24);

bool g_channelOpen = false;

std::string SocketPathOf(const std::string& folder, uint32_t processId) {
    return folder + "/" + std::to_string(processId) + ".sock";
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

}  // namespace

class IpcWindowChannel::Impl {
public:
    struct Connection {
        int fd = -1;
        uint32_t processId = 0;
        std::unique_ptr<QSocketNotifier> notifier;
    };
    struct Call {
        uint64_t connection = 0;
        bool done = false;
        IpcSendStatus status = IpcSendStatus::TimedOut;
        MessageResult result = 0;
    };

    Impl(MessageQueue& queue, std::string folder) : queue_(queue), folder_(std::move(folder)) {
        processId_ = static_cast<uint32_t>(::getpid());
        path_ = SocketPathOf(folder_, processId_);
    }

    ~Impl() {
        for (auto& [serial, connection] : connections_) {
            connection->notifier.reset();
            ::close(connection->fd);
        }
        connections_.clear();
        for (auto& [id, call] : calls_) {
            finish(call, IpcSendStatus::Disconnected, 0);
        }
        listenNotifier_.reset();
        if (listenFd_ >= 0) {
            ::close(listenFd_);
            ::unlink(path_.c_str());
        }
    }

    bool listen(IpcError* error) {
        sockaddr_un address{};
        if (!FillAddress(path_, address)) {
            ipc::SetError(error, IpcStatus::BadName, "the socket path " + path_ + " is too long");
            return false;
        }
        listenFd_ = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (listenFd_ < 0) {
            ipc::SetError(error, IpcStatus::SystemError, ipc::ErrnoText("socket", errno));
            return false;
        }
        // A socket of our process id can only be left by a dead process that had the same id.
        ::unlink(path_.c_str());
        if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::chmod(path_.c_str(), 0600) != 0 || ::listen(listenFd_, 128) != 0) {
            ipc::SetError(error, IpcStatus::SystemError,
                          ipc::ErrnoText("cannot listen on " + path_, errno));
            ::close(listenFd_);
            listenFd_ = -1;
            return false;
        }
        listenNotifier_ = std::make_unique<QSocketNotifier>(listenFd_, QSocketNotifier::Read);
        QObject::connect(listenNotifier_.get(), &QSocketNotifier::activated,
                         [this] { acceptAll(); });
        window_ = std::make_unique<MessageWindow>(
            [this](Message& message) -> MessageResult {
                if (message.message == kProcessClosedMessage) {
                    const auto processId = static_cast<uint32_t>(message.wParam);
                    listeners_.forEach(
                        [processId](IpcProcessListener* l) { l->onProcessClosed(processId); });
                }
                return 0;
            },
            queue_);
        return true;
    }

    uint32_t processId() const { return processId_; }
    const std::string& path() const { return path_; }
    std::size_t connectionCount() const { return connections_.size(); }

    void setLogSink(std::function<void(std::string_view)> sink) { logSink_ = std::move(sink); }

    ListenerList<IpcProcessListener>::Registration addListener(IpcProcessListener* listener) {
        return listeners_.registerListener(listener);
    }

    IpcSendResult send(ProcessWindowHandle target, uint32_t message, WParam wParam, LParam lParam,
                       std::chrono::milliseconds timeLimit, IncomingSends incoming) {
        if (!queue_.isUiThread()) {
            return {IpcSendStatus::Refused, 0};
        }
        if (incoming == IncomingSends::Hold) {
            ++holding_;
            const IpcSendResult result =
                send(target, message, wParam, lParam, timeLimit, IncomingSends::Serve);
            if (--holding_ == 0) {
                serveHeld();
            }
            return result;
        }
        const uint32_t processId = ProcessOfWindow(target);
        const WindowHandle local = LocalWindowOf(target);
        if (processId == processId_) {
            if (!queue_.isWindow(local)) {
                return {IpcSendStatus::NoSuchWindow, 0};
            }
            return {IpcSendStatus::Answered, queue_.send(local, message, wParam, lParam)};
        }
        const uint64_t serial = connectionTo(processId);
        if (serial == 0) {
            return {IpcSendStatus::NoSuchProcess, 0};
        }
        const uint64_t id = nextCall_++;
        Frame frame{ipc::kFrameMagic,
                    static_cast<uint16_t>(FrameKind::Send),
                    0,
                    id,
                    static_cast<uint64_t>(local),
                    message,
                    0,
                    static_cast<uint64_t>(wParam),
                    static_cast<int64_t>(lParam)};
        calls_[id] = Call{serial};
        const IpcSendStatus written = write(serial, frame);
        if (written != IpcSendStatus::Answered) {
            calls_.erase(id);
            return {written, 0};
        }
        // Wait in a nested loop that dispatches no queued records and no timers; its idle hook
        // polls the sockets, serving incoming sends and taking the reply.
        timeLimit = std::clamp(timeLimit, std::chrono::milliseconds(0), kLongestSend);
        const auto deadline = MessageQueue::Clock::now() + timeLimit;
        FilteredLoop loop(queue_, {});
        loop.setIdleHook([this, deadline] { pollOnce(deadline); }, std::chrono::milliseconds(0));
        loop.runUntil(
            [this, id] {
                auto found = calls_.find(id);
                return found == calls_.end() || found->second.done;
            },
            timeLimit);
        auto found = calls_.find(id);
        if (found == calls_.end()) {
            return {IpcSendStatus::Disconnected, 0};
        }
        const Call call = found->second;
        calls_.erase(found);
        if (!call.done) {
            return {IpcSendStatus::TimedOut, 0};
        }
        return {call.status, call.result};
    }

    std::vector<IpcSendResult> sendToEach(const std::vector<ProcessWindowHandle>& targets,
                                          uint32_t message, WParam wParam, LParam lParam,
                                          std::chrono::milliseconds timeLimit) {
        std::vector<IpcSendResult> results(targets.size(), {IpcSendStatus::Refused, 0});
        if (!queue_.isUiThread()) {
            return results;
        }
        // Every remote frame goes out first, so the targets' handlers run side by side; then
        // this process's own windows are served; then one wait takes every answer.
        std::vector<std::pair<std::size_t, uint64_t>> waiting;
        for (std::size_t i = 0; i < targets.size(); ++i) {
            const uint32_t processId = ProcessOfWindow(targets[i]);
            if (processId == processId_) {
                continue;
            }
            const uint64_t serial = connectionTo(processId);
            if (serial == 0) {
                results[i] = {IpcSendStatus::NoSuchProcess, 0};
                continue;
            }
            const uint64_t id = nextCall_++;
            Frame frame{ipc::kFrameMagic,
                        static_cast<uint16_t>(FrameKind::Send),
                        0,
                        id,
                        static_cast<uint64_t>(LocalWindowOf(targets[i])),
                        message,
                        0,
                        static_cast<uint64_t>(wParam),
                        static_cast<int64_t>(lParam)};
            calls_[id] = Call{serial};
            const IpcSendStatus written = write(serial, frame);
            if (written != IpcSendStatus::Answered) {
                calls_.erase(id);
                results[i] = {written, 0};
                continue;
            }
            waiting.emplace_back(i, id);
        }
        for (std::size_t i = 0; i < targets.size(); ++i) {
            if (ProcessOfWindow(targets[i]) == processId_) {
                const WindowHandle local = LocalWindowOf(targets[i]);
                results[i] = queue_.isWindow(local)
                                 ? IpcSendResult{IpcSendStatus::Answered,
                                                 queue_.send(local, message, wParam, lParam)}
                                 : IpcSendResult{IpcSendStatus::NoSuchWindow, 0};
            }
        }
        if (waiting.empty()) {
            return results;
        }
        timeLimit = std::clamp(timeLimit, std::chrono::milliseconds(0), kLongestSend);
        const auto deadline = MessageQueue::Clock::now() + timeLimit;
        FilteredLoop loop(queue_, {});
        loop.setIdleHook([this, deadline] { pollOnce(deadline); }, std::chrono::milliseconds(0));
        loop.runUntil(
            [this, &waiting] {
                return std::all_of(waiting.begin(), waiting.end(), [this](const auto& entry) {
                    auto found = calls_.find(entry.second);
                    return found == calls_.end() || found->second.done;
                });
            },
            timeLimit);
        for (const auto& [index, id] : waiting) {
            auto found = calls_.find(id);
            if (found == calls_.end()) {
                results[index] = {IpcSendStatus::Disconnected, 0};
                continue;
            }
            const Call call = found->second;
            calls_.erase(found);
            results[index] = call.done ? IpcSendResult{call.status, call.result}
                                       : IpcSendResult{IpcSendStatus::TimedOut, 0};
        }
        return results;
    }

    IpcPostStatus post(ProcessWindowHandle target, uint32_t message, WParam wParam, LParam lParam) {
        if (!queue_.isUiThread()) {
            return IpcPostStatus::Refused;
        }
        const uint32_t processId = ProcessOfWindow(target);
        const WindowHandle local = LocalWindowOf(target);
        if (processId == processId_) {
            return queue_.post(local, message, wParam, lParam) == PostStatus::Posted
                       ? IpcPostStatus::Posted
                       : IpcPostStatus::InvalidWindow;
        }
        const uint64_t serial = connectionTo(processId);
        if (serial == 0) {
            return IpcPostStatus::NoSuchProcess;
        }
        Frame frame{ipc::kFrameMagic,
                    static_cast<uint16_t>(FrameKind::Post),
                    0,
                    0,
                    static_cast<uint64_t>(local),
                    message,
                    0,
                    static_cast<uint64_t>(wParam),
                    static_cast<int64_t>(lParam)};
        switch (write(serial, frame)) {
            case IpcSendStatus::Answered:
                return IpcPostStatus::Posted;
            case IpcSendStatus::Busy:
                return IpcPostStatus::Busy;
            default:
                return IpcPostStatus::NoSuchProcess;
        }
    }

    // Serves what is ready on the sockets without waiting: the queue's service hook, run by
    // every filtered loop, so another process's send is answered while this process waits in a
    // nested loop of its own (a synchronous request, say).
    void serveReady() { pollOnce(MessageQueue::Clock::now()); }
    MessageQueue& queue() { return queue_; }

private:
    void log(const std::string& line) {
        if (logSink_) {
            logSink_(line);
        } else {
            std::fprintf(stderr, "[ipc] %s\n", line.c_str());
        }
    }

    Connection* find(uint64_t serial) {
        auto found = connections_.find(serial);
        return found == connections_.end() ? nullptr : found->second.get();
    }

    // A connection to the process, made when there is none; 0 when none can be made.
    uint64_t connectionTo(uint32_t processId) {
        for (const auto& [serial, connection] : connections_) {
            if (connection->processId == processId) {
                return serial;
            }
        }
        if (processId == 0) {
            return 0;
        }
        sockaddr_un address{};
        const std::string path = SocketPathOf(folder_, processId);
        if (!FillAddress(path, address)) {
            return 0;
        }
        const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            log(ipc::ErrnoText("socket", errno));
            return 0;
        }
        timeval limit{kConnectSeconds, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return 0;
        }
        ucred peer{};
        socklen_t length = sizeof peer;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
            peer.uid != ::geteuid() || static_cast<uint32_t>(peer.pid) != processId) {
            log("refused the listener at " + path + ": uid " + std::to_string(peer.uid) +
                ", process " + std::to_string(peer.pid));
            ::close(fd);
            return 0;
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        return addConnection(fd, processId);
    }

    uint64_t addConnection(int fd, uint32_t processId) {
        const uint64_t serial = nextSerial_++;
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        connection->processId = processId;
        connection->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(connection->notifier.get(), &QSocketNotifier::activated,
                         [this, serial] { readFrames(serial); });
        connections_.emplace(serial, std::move(connection));
        return serial;
    }

    void acceptAll() {
        for (;;) {
            const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR &&
                    errno != ECONNABORTED) {
                    log(ipc::ErrnoText("accept on " + path_, errno));
                }
                if (errno == EINTR || errno == ECONNABORTED) {
                    continue;
                }
                return;
            }
            ucred peer{};
            socklen_t length = sizeof peer;
            if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
                peer.uid != ::geteuid() || peer.pid <= 0) {
                log("refused a connection from uid " + std::to_string(peer.uid) + ", process " +
                    std::to_string(peer.pid));
                ::close(fd);
                continue;
            }
            addConnection(fd, static_cast<uint32_t>(peer.pid));
        }
    }

    // Writes one frame. Answered when it went out, Busy when the peer's socket is full,
    // Disconnected (and the connection closed) on any other failure.
    IpcSendStatus write(uint64_t serial, const Frame& frame) {
        Connection* connection = find(serial);
        if (connection == nullptr) {
            return IpcSendStatus::Disconnected;
        }
        const ssize_t sent =
            ::send(connection->fd, &frame, sizeof frame, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent == static_cast<ssize_t>(sizeof frame)) {
            return IpcSendStatus::Answered;
        }
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            log("process " + std::to_string(connection->processId) + " does not read: frame " +
                "for message " + std::to_string(frame.message) + " not sent");
            return IpcSendStatus::Busy;
        }
        closeConnection(serial);
        return IpcSendStatus::Disconnected;
    }

    void readFrames(uint64_t serial) {
        for (int i = 0; i < kFramesPerRead; ++i) {
            Connection* connection = find(serial);
            if (connection == nullptr) {
                return;
            }
            Frame frame{};
            // MSG_TRUNC makes recv return the datagram's real length, so a longer one is seen.
            const ssize_t length =
                ::recv(connection->fd, &frame, sizeof frame, MSG_DONTWAIT | MSG_TRUNC);
            if (length < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                    return;
                }
                closeConnection(serial);
                return;
            }
            if (length == 0) {
                closeConnection(serial);  // the peer closed its end
                return;
            }
            if (length != static_cast<ssize_t>(sizeof frame)) {
                log("refused a frame of " + std::to_string(length) + " bytes from process " +
                    std::to_string(connection->processId) + ": a frame has " +
                    std::to_string(sizeof frame) + " bytes");
                continue;
            }
            handleFrame(serial, frame);
        }
    }

    void handleFrame(uint64_t serial, const Frame& frame) {
        Connection* connection = find(serial);
        const uint32_t from = connection != nullptr ? connection->processId : 0;
        if (frame.magic != ipc::kFrameMagic) {
            log("refused a frame with an unknown mark from process " + std::to_string(from));
            return;
        }
        const auto window = static_cast<WindowHandle>(frame.window);
        switch (static_cast<FrameKind>(frame.kind)) {
            case FrameKind::Post:
                queue_.post(window, frame.message, static_cast<WParam>(frame.wParam),
                            static_cast<LParam>(frame.lParam));
                return;
            case FrameKind::Send:
                if (holding_ > 0) {
                    held_.emplace_back(serial, frame);
                } else {
                    serveSend(serial, frame);
                }
                return;
            case FrameKind::Reply: {
                auto found = calls_.find(frame.call);
                if (found == calls_.end() || found->second.connection != serial) {
                    return;  // an answer that came after its send gave up
                }
                IpcSendStatus status = IpcSendStatus::Answered;
                switch (static_cast<ReplyCode>(frame.code)) {
                    case ReplyCode::Answered:
                        break;
                    case ReplyCode::NoSuchWindow:
                        status = IpcSendStatus::NoSuchWindow;
                        break;
                    default:
                        status = IpcSendStatus::Busy;
                        break;
                }
                finish(found->second, status, static_cast<MessageResult>(frame.lParam));
                return;
            }
        }
        log("refused a frame of unknown kind " + std::to_string(frame.kind) + " from process " +
            std::to_string(from));
    }

    // The sends that came in while a holding send waited, in arrival order (a connection that
    // closed meanwhile is skipped by serveSend's reply write).
    void serveHeld() {
        while (!held_.empty() && holding_ == 0) {
            const auto [serial, frame] = held_.front();
            held_.pop_front();
            if (find(serial) != nullptr) {
                serveSend(serial, frame);
            }
        }
    }

    void serveSend(uint64_t serial, const Frame& frame) {
        const auto window = static_cast<WindowHandle>(frame.window);
        Frame reply{ipc::kFrameMagic,
                    static_cast<uint16_t>(FrameKind::Reply),
                    static_cast<uint16_t>(ReplyCode::Answered),
                    frame.call,
                    frame.window,
                    frame.message,
                    0,
                    frame.wParam,
                    0};
        if (depth_ >= kMaxNestedSends) {
            reply.code = static_cast<uint16_t>(ReplyCode::Busy);
        } else if (!queue_.isWindow(window)) {
            reply.code = static_cast<uint16_t>(ReplyCode::NoSuchWindow);
        } else {
            ++depth_;
            struct Leave {
                int& depth;
                ~Leave() { --depth; }
            } leave{depth_};
            try {
                reply.lParam = static_cast<int64_t>(queue_.send(window, frame.message,
                                                                static_cast<WParam>(frame.wParam),
                                                                static_cast<LParam>(frame.lParam)));
            } catch (const std::exception& e) {
                log("handler of message " + std::to_string(frame.message) + " threw: " + e.what());
            } catch (...) {
                log("handler of message " + std::to_string(frame.message) + " threw");
            }
        }
        write(serial, reply);  // the sender may have gone meanwhile; write() then closes
    }

    void finish(Call& call, IpcSendStatus status, MessageResult result) {
        call.done = true;
        call.status = status;
        call.result = result;
    }

    void closeConnection(uint64_t serial) {
        auto found = connections_.find(serial);
        if (found == connections_.end()) {
            return;
        }
        std::unique_ptr<Connection> connection = std::move(found->second);
        connections_.erase(found);
        // The notifier may be the one whose signal runs now: let Qt delete it later.
        connection->notifier->setEnabled(false);
        connection->notifier.release()->deleteLater();
        ::close(connection->fd);
        for (auto& [id, call] : calls_) {
            if (call.connection == serial && !call.done) {
                finish(call, IpcSendStatus::Disconnected, 0);
            }
        }
        const bool more = std::any_of(connections_.begin(), connections_.end(), [&](const auto& c) {
            return c.second->processId == connection->processId;
        });
        if (!more && window_) {
            queue_.post(window_->handle(), kProcessClosedMessage, connection->processId, 0);
        }
    }

    // One wait of a waiting send: polls the listener and every connection until one is ready,
    // the deadline or a short slice, then serves what is ready.
    void pollOnce(MessageQueue::Clock::time_point deadline) {
        std::vector<pollfd> fds;
        std::vector<uint64_t> serials;
        fds.push_back({listenFd_, POLLIN, 0});
        serials.push_back(0);
        for (const auto& [serial, connection] : connections_) {
            fds.push_back({connection->fd, POLLIN, 0});
            serials.push_back(serial);
        }
        const auto now = MessageQueue::Clock::now();
        auto wait = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        wait = std::clamp(wait, std::chrono::milliseconds(0), kPollSlice);
        const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(wait.count()));
        if (ready <= 0) {
            return;
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].revents == 0) {
                continue;
            }
            if (serials[i] == 0) {
                acceptAll();
            } else {
                readFrames(serials[i]);
            }
        }
    }

    MessageQueue& queue_;
    std::string folder_;
    std::string path_;
    uint32_t processId_ = 0;
    int listenFd_ = -1;
    std::unique_ptr<QSocketNotifier> listenNotifier_;
    std::map<uint64_t, std::unique_ptr<Connection>> connections_;
    std::map<uint64_t, Call> calls_;
    uint64_t nextSerial_ = 1;
    uint64_t nextCall_ = 1;
    int depth_ = 0;
    int holding_ = 0;  // holding sends under way: incoming sends wait in held_
    std::deque<std::pair<uint64_t, Frame>> held_;
    ListenerList<IpcProcessListener> listeners_;
    std::unique_ptr<MessageWindow> window_;
    std::function<void(std::string_view)> logSink_;
};

IpcWindowChannel::IpcWindowChannel(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

IpcWindowChannel::~IpcWindowChannel() {
    impl_->queue().setLoopServiceHook({});
    impl_.reset();
    g_channelOpen = false;
}

std::unique_ptr<IpcWindowChannel> IpcWindowChannel::Open(IpcError* error, MessageQueue& queue) {
    if (!queue.isUiThread()) {
        ipc::SetError(error, IpcStatus::SystemError, "the channel is opened off the UI thread");
        return nullptr;
    }
    if (g_channelOpen) {
        ipc::SetError(error, IpcStatus::AlreadyExists, "this process has a channel already");
        return nullptr;
    }
    const std::string folder = IpcRuntimeFolder(error);
    if (folder.empty()) {
        return nullptr;
    }
    auto impl = std::make_unique<Impl>(queue, folder);
    if (!impl->listen(error)) {
        return nullptr;
    }
    g_channelOpen = true;
    Impl* serving = impl.get();
    queue.setLoopServiceHook([serving] { serving->serveReady(); });
    return std::unique_ptr<IpcWindowChannel>(new IpcWindowChannel(std::move(impl)));
}

uint32_t IpcWindowChannel::processId() const {
    return impl_->processId();
}

ProcessWindowHandle IpcWindowChannel::handleOf(WindowHandle local) const {
    return MakeProcessWindowHandle(impl_->processId(), local);
}

const std::string& IpcWindowChannel::socketPath() const {
    return impl_->path();
}

IpcSendResult IpcWindowChannel::send(ProcessWindowHandle target, uint32_t message, WParam wParam,
                                     LParam lParam, std::chrono::milliseconds timeLimit,
                                     IncomingSends incoming) {
    return impl_->send(target, message, wParam, lParam, timeLimit, incoming);
}

std::vector<IpcSendResult> IpcWindowChannel::sendToEach(
    const std::vector<ProcessWindowHandle>& targets, uint32_t message, WParam wParam, LParam lParam,
    std::chrono::milliseconds timeLimit) {
    return impl_->sendToEach(targets, message, wParam, lParam, timeLimit);
}

IpcPostStatus IpcWindowChannel::post(ProcessWindowHandle target, uint32_t message, WParam wParam,
                                     LParam lParam) {
    return impl_->post(target, message, wParam, lParam);
}

ListenerList<IpcProcessListener>::Registration IpcWindowChannel::addProcessClosedListener(
    IpcProcessListener* listener) {
    return impl_->addListener(listener);
}

void IpcWindowChannel::setLogSink(std::function<void(std::string_view line)> sink) {
    impl_->setLogSink(std::move(sink));
}

std::size_t IpcWindowChannel::connectionCount() const {
    return impl_->connectionCount();
}

}  // namespace platform
