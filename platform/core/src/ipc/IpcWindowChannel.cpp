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

// The messages of the channel's own window: a process whose last connection closed, a post of
// a peer to hand to its window (wParam: the connection), an answered send without a waiting
// caller (wParam: the call).
constexpr uint32_t kProcessClosedMessage = kUserMessage + 1;
constexpr uint32_t kDeliverPostMessage = kUserMessage + 2;
constexpr uint32_t kAsyncAnsweredMessage = kUserMessage + 3;
// The sends held by holding sends, served once the last of those has ended.
constexpr uint32_t kServeHeldMessage = kUserMessage + 4;
// Frames read in one readiness call, so one busy peer cannot hold the UI thread.
constexpr int kFramesPerRead = 64;
// How long a connect may wait for a listener whose backlog is full.
constexpr int kConnectSeconds = 1;
// Longest wait in one poll of a waiting send: a bounded slice, like every nested loop's.
constexpr std::chrono::milliseconds kPollSlice(50);

// Refusal lines logged in one second; the refusals past them are counted and reported in one
// line when the next second begins (a peer that floods bad frames must not flood the log).
constexpr int kRefusalLinesPerSecond = 10;
constexpr std::uintptr_t kRefusalTimer = 1;
// Accepting resumes after this pause when the process ran out of descriptors.
constexpr std::uintptr_t kAcceptTimer = 2;
constexpr std::chrono::milliseconds kAcceptPause(200);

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
        // An asynchronous send: told its result from the event loop.
        std::function<void(const IpcSendResult&)> answered = {};
        // An asynchronous send that holds incoming sends until it ends.
        bool holds = false;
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
            call.done = true;
            call.status = IpcSendStatus::Disconnected;
        }
        listenNotifier_.reset();
        flushRefusals();
        if (reserveFd_ >= 0) {
            ::close(reserveFd_);
        }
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
        // A descriptor kept in reserve: when the process has none left, it is freed to accept
        // and close the waiting connections, so they do not keep the listener ready for ever.
        reserveFd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        listenNotifier_ = std::make_unique<QSocketNotifier>(listenFd_, QSocketNotifier::Read);
        QObject::connect(listenNotifier_.get(), &QSocketNotifier::activated,
                         [this] { acceptAll(); });
        window_ = std::make_unique<MessageWindow>(
            [this](Message& message) -> MessageResult {
                switch (message.message) {
                    case kProcessClosedMessage: {
                        const auto processId = static_cast<uint32_t>(message.wParam);
                        listeners_.forEach(
                            [processId](IpcProcessListener* l) { l->onProcessClosed(processId); });
                        break;
                    }
                    case kDeliverPostMessage:
                        deliverPost(static_cast<uint64_t>(message.wParam));
                        break;
                    case kAsyncAnsweredMessage:
                        tellAnswered(static_cast<uint64_t>(message.wParam));
                        break;
                    case kServeHeldMessage:
                        serveHeld();
                        break;
                    case kTimerMessage:
                        if (message.wParam == kRefusalTimer) {
                            queue_.killTimer(window_->handle(), kRefusalTimer);
                            flushRefusals();
                        } else if (message.wParam == kAcceptTimer) {
                            queue_.killTimer(window_->handle(), kAcceptTimer);
                            resumeAccepting();
                        }
                        break;
                    default:
                        break;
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
            const IpcSendResult result = sendAndWait(target, message, wParam, lParam, timeLimit,
                                                     /*holding=*/true);
            // The held sends run from the event loop, after the caller has seen this outcome.
            if (--holding_ == 0) {
                scheduleHeld();
            }
            return result;
        }
        return sendAndWait(target, message, wParam, lParam, timeLimit, /*holding=*/false);
    }

    IpcSendResult sendAndWait(ProcessWindowHandle target, uint32_t message, WParam wParam,
                              LParam lParam, std::chrono::milliseconds timeLimit, bool holding) {
        const uint32_t processId = ProcessOfWindow(target);
        const WindowHandle local = LocalWindowOf(target);
        if (processId == processId_) {
            if (!queue_.isWindow(local)) {
                return {IpcSendStatus::NoSuchWindow, 0};
            }
            return {IpcSendStatus::Answered, queue_.send(local, message, wParam, lParam)};
        }
        // A process that a send further up waits on and that is not itself waiting on this one
        // has not answered that send: waiting on it again inside would only add a time limit.
        if (std::find(waitingOn_.begin(), waitingOn_.end(), processId) != waitingOn_.end() &&
            (serving_.empty() || serving_.back().first != processId)) {
            refuse("a send of message " + std::to_string(message) + " to process " +
                   std::to_string(processId) +
                   " inside another send to it is refused: it has not answered that one");
            return {IpcSendStatus::Busy, 0};
        }
        const uint64_t serial = connectionTo(processId);
        if (serial == 0) {
            return {IpcSendStatus::NoSuchProcess, 0};
        }
        const uint64_t id = newCall();
        const Frame frame = sendFrame(serial, id, local, message, wParam, lParam);
        calls_[id] = Call{serial};
        const IpcSendStatus written = write(serial, frame);
        if (written != IpcSendStatus::Answered) {
            calls_.erase(id);
            return {written, 0};
        }
        waitingOn_.push_back(processId);
        struct LeaveWaiting {
            std::vector<uint32_t>& processes;
            ~LeaveWaiting() { processes.pop_back(); }
        } leaveWaiting{waitingOn_};
        // While a holding send waits, the sends its target makes from inside the handler of
        // this very send are served (the target has what this process prepared for it in hand);
        // other sends wait in held_.
        if (holding) {
            holdingCalls_.emplace_back(processId, id);
        }
        struct LeaveHolding {
            std::vector<std::pair<uint32_t, uint64_t>>& calls;
            bool holding;
            ~LeaveHolding() {
                if (holding) {
                    calls.pop_back();
                }
            }
        } leaveHolding{holdingCalls_, holding};
        // Wait in a nested loop that dispatches no queued records and no timers; its idle hook
        // polls the sockets, serving incoming sends and taking the reply.
        timeLimit = std::clamp(timeLimit, std::chrono::milliseconds(0), kLongestSend);
        const auto deadline = MessageQueue::Clock::now() + timeLimit;
        ++waits_;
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
            const uint64_t id = newCall();
            const Frame frame =
                sendFrame(serial, id, LocalWindowOf(targets[i]), message, wParam, lParam);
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
        ++waits_;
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

    IpcAsyncSend sendAsync(ProcessWindowHandle target, uint32_t message, WParam wParam,
                           LParam lParam, std::function<void(const IpcSendResult&)> answered,
                           IncomingSends incoming) {
        if (!queue_.isUiThread()) {
            return {IpcSendStatus::Refused, 0};
        }
        const uint32_t processId = ProcessOfWindow(target);
        const WindowHandle local = LocalWindowOf(target);
        const uint64_t id = newCall();
        if (processId == processId_) {
            // A window of this process is served at once; the caller still hears of it from
            // the event loop, like of any other.
            if (!queue_.isWindow(local)) {
                return {IpcSendStatus::NoSuchWindow, 0};
            }
            Call call{0, true, IpcSendStatus::Answered, queue_.send(local, message, wParam, lParam),
                      std::move(answered)};
            calls_[id] = std::move(call);
            queue_.post(window_->handle(), kAsyncAnsweredMessage, static_cast<WParam>(id), 0);
            return {IpcSendStatus::Answered, id};
        }
        const uint64_t serial = connectionTo(processId);
        if (serial == 0) {
            return {IpcSendStatus::NoSuchProcess, 0};
        }
        const Frame frame = sendFrame(serial, id, local, message, wParam, lParam);
        Call call{serial};
        call.answered = std::move(answered);
        calls_[id] = std::move(call);
        const IpcSendStatus written = write(serial, frame);
        if (written != IpcSendStatus::Answered) {
            calls_.erase(id);
            return {written, 0};
        }
        if (incoming == IncomingSends::Hold) {
            calls_[id].holds = true;
            ++holding_;
            asyncHolds_.emplace_back(processId, id);
        }
        return {IpcSendStatus::Answered, id};
    }

    void forget(uint64_t call) {
        auto found = calls_.find(call);
        if (found != calls_.end() && found->second.answered) {
            endHold(found->first, found->second);
            calls_.erase(found);
        }
    }

    uint64_t refusedCount() const { return refusedTotal_; }
    bool servingWithinHold() const { return !servingWithin_.empty() && servingWithin_.back(); }
    uint64_t waitCount() const { return waits_; }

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
        const Frame frame{ipc::kFrameMagic,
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
    void serveReady() {
        pollOnce(MessageQueue::Clock::now());
        serveHeld();
    }
    MessageQueue& queue() { return queue_; }

private:
    void log(const std::string& line) {
        if (logSink_) {
            logSink_(line);
        } else {
            std::fprintf(stderr, "[ipc] %s\n", line.c_str());
        }
    }

    // A line about what a peer did wrong: at most kRefusalLinesPerSecond a second are logged,
    // the rest counted and reported together.
    void refuse(const std::string& line) {
        ++refusedTotal_;
        const auto now = MessageQueue::Clock::now();
        if (now - refusalSecond_ >= std::chrono::seconds(1)) {
            flushRefusals();
            refusalSecond_ = now;
            refusalLines_ = 0;
        }
        if (refusalLines_ < kRefusalLinesPerSecond) {
            ++refusalLines_;
            log(line);
        } else if (++refusalsUnlogged_ == 1 && window_) {
            // The count is reported when this second ends, whether or not more refusals come.
            queue_.setTimer(window_->handle(), kRefusalTimer, std::chrono::seconds(1));
        }
    }

    void flushRefusals() {
        if (refusalsUnlogged_ > 0) {
            log(std::to_string(refusalsUnlogged_) + " more refusals not logged (" +
                std::to_string(refusedTotal_) + " in all)");
            refusalsUnlogged_ = 0;
        }
    }

    uint64_t newCall() {
        uint64_t id = nextCall_++;
        if (static_cast<uint32_t>(id) == 0) {  // a Send frame's "within" 0 means none
            id = nextCall_++;
        }
        return id;
    }

    // A Send frame to the connection, marked with the send of its process this process's
    // handler is serving, when there is one (the innermost). Processes are compared, not
    // connections: two processes that connected to each other at once have two.
    Frame sendFrame(uint64_t serial, uint64_t id, WindowHandle local, uint32_t message,
                    WParam wParam, LParam lParam) {
        const Connection* connection = find(serial);
        const uint32_t processId = connection != nullptr ? connection->processId : 0;
        uint32_t within = 0;
        for (auto it = serving_.rbegin(); it != serving_.rend(); ++it) {
            if (it->first == processId) {
                within = static_cast<uint32_t>(it->second);
                break;
            }
        }
        return Frame{ipc::kFrameMagic,
                     static_cast<uint16_t>(FrameKind::Send),
                     0,
                     id,
                     static_cast<uint64_t>(local),
                     message,
                     within,
                     static_cast<uint64_t>(wParam),
                     static_cast<int64_t>(lParam)};
    }

    // True when the frame is a send that a target of one of our holding sends makes from inside
    // that send's handler.
    bool withinHoldingSend(uint32_t processId, const Frame& frame) const {
        const auto within = [&](const auto& call) {
            return call.first == processId && static_cast<uint32_t>(call.second) == frame.within;
        };
        return frame.within != 0 &&
               (std::any_of(holdingCalls_.begin(), holdingCalls_.end(), within) ||
                std::any_of(asyncHolds_.begin(), asyncHolds_.end(), within));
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
            refuse("refused the listener at " + path + ": uid " + std::to_string(peer.uid) +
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
        if (acceptPaused_) {
            return;
        }
        for (int i = 0; i < kFramesPerRead; ++i) {
            const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED) {
                    continue;
                }
                if (errno == EMFILE || errno == ENFILE) {
                    shedOneAndPause();
                } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
                    refuse(ipc::ErrnoText("accept on " + path_, errno));
                }
                return;
            }
            ucred peer{};
            socklen_t length = sizeof peer;
            if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
                peer.uid != ::geteuid() || peer.pid <= 0) {
                refuse("refused a connection from uid " + std::to_string(peer.uid) + ", process " +
                       std::to_string(peer.pid));
                ::close(fd);
                continue;
            }
            // Every connection holds a descriptor: one process may hold a few, all of them
            // together a bounded number; past that the connection is closed at once.
            const auto ofProcess = static_cast<std::size_t>(
                std::count_if(connections_.begin(), connections_.end(), [&](const auto& c) {
                    return c.second->processId == static_cast<uint32_t>(peer.pid);
                }));
            if (connections_.size() >= IpcWindowChannel::kMaxConnections ||
                ofProcess >= IpcWindowChannel::kMaxConnectionsPerProcess) {
                refuse("refused a connection from process " + std::to_string(peer.pid) + ": " +
                       std::to_string(ofProcess) + " of its connections and " +
                       std::to_string(connections_.size()) + " in all are open");
                ::close(fd);
                continue;
            }
            addConnection(fd, static_cast<uint32_t>(peer.pid));
        }
    }

    // The process has no descriptor left: the reserve one is freed to take the waiting
    // connection and close it, and accepting pauses a while instead of spinning on the ready
    // listener.
    void shedOneAndPause() {
        if (reserveFd_ >= 0) {
            ::close(reserveFd_);
            const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                ::close(fd);
            }
            reserveFd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        }
        refuse("no descriptor left to accept a connection on " + path_ + "; accepting pauses for " +
               std::to_string(kAcceptPause.count()) + " ms");
        acceptPaused_ = true;
        if (listenNotifier_) {
            listenNotifier_->setEnabled(false);
        }
        if (window_) {
            queue_.setTimer(window_->handle(), kAcceptTimer, kAcceptPause);
        }
    }

    void resumeAccepting() {
        acceptPaused_ = false;
        if (listenNotifier_) {
            listenNotifier_->setEnabled(true);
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
            refuse("process " + std::to_string(connection->processId) +
                   " does not read: frame for message " + std::to_string(frame.message) +
                   " not sent");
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
                refuse("refused a frame of " + std::to_string(length) + " bytes from process " +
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
            refuse("refused a frame with an unknown mark from process " + std::to_string(from));
            return;
        }
        switch (static_cast<FrameKind>(frame.kind)) {
            case FrameKind::Post: {
                // Each connection has a bounded share of the UI queue: past it, its posts are
                // refused.
                std::deque<Frame>& waiting = posts_[serial];
                if (waiting.size() >= IpcWindowChannel::kMaxQueuedPostsPerConnection) {
                    refuse("refused a post of message " + std::to_string(frame.message) +
                           " from process " + std::to_string(from) + ": " +
                           std::to_string(waiting.size()) + " of its posts wait already");
                    return;
                }
                if (queue_.post(window_->handle(), kDeliverPostMessage, static_cast<WParam>(serial),
                                0) == PostStatus::Posted) {
                    waiting.push_back(frame);
                }
                return;
            }
            case FrameKind::Send:
                if (withinHoldingSend(from, frame) || (holding_ == 0 && held_.empty())) {
                    serveSend(serial, frame);
                    return;
                }
                // Behind the sends held already, so they keep their order.
                if (held_.size() >= IpcWindowChannel::kMaxHeldSends) {
                    refuse("refused a send of message " + std::to_string(frame.message) +
                           " from process " + std::to_string(from) + ": " +
                           std::to_string(held_.size()) + " sends are held already");
                    answerBusy(serial, frame);
                    return;
                }
                held_.emplace_back(serial, frame);
                if (holding_ == 0) {
                    serveHeld();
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
                finish(found->first, found->second, status,
                       static_cast<MessageResult>(frame.lParam));
                return;
            }
        }
        refuse("refused a frame of unknown kind " + std::to_string(frame.kind) + " from process " +
               std::to_string(from));
    }

    void answerBusy(uint64_t serial, const Frame& frame) {
        const Frame reply{ipc::kFrameMagic,
                          static_cast<uint16_t>(FrameKind::Reply),
                          static_cast<uint16_t>(ReplyCode::Busy),
                          frame.call,
                          frame.window,
                          frame.message,
                          0,
                          frame.wParam,
                          0};
        write(serial, reply);
    }

    // The held sends are served from the event loop once no holding send is under way.
    void scheduleHeld() {
        if (holding_ == 0 && !held_.empty() && window_) {
            queue_.post(window_->handle(), kServeHeldMessage, 0, 0);
        }
    }

    // An asynchronous holding send that ended (answered, failed or forgotten) holds no longer.
    void endHold(uint64_t id, Call& call) {
        if (!call.holds) {
            return;
        }
        call.holds = false;
        asyncHolds_.erase(std::remove_if(asyncHolds_.begin(), asyncHolds_.end(),
                                         [id](const auto& hold) { return hold.second == id; }),
                          asyncHolds_.end());
        if (--holding_ == 0) {
            scheduleHeld();
        }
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
            const Connection* connection = find(serial);
            const uint32_t from = connection != nullptr ? connection->processId : 0;
            serving_.emplace_back(from, frame.call);
            servingWithin_.push_back(withinHoldingSend(from, frame));
            struct Leave {
                int& depth;
                std::vector<std::pair<uint32_t, uint64_t>>& serving;
                std::vector<bool>& within;
                ~Leave() {
                    --depth;
                    serving.pop_back();
                    within.pop_back();
                }
            } leave{depth_, serving_, servingWithin_};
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

    void finish(uint64_t id, Call& call, IpcSendStatus status, MessageResult result) {
        call.done = true;
        call.status = status;
        call.result = result;
        if (call.answered && window_) {
            // A holding call holds until its caller has been told (tellAnswered).
            queue_.post(window_->handle(), kAsyncAnsweredMessage, static_cast<WParam>(id), 0);
        } else {
            endHold(id, call);
        }
    }

    // An asynchronous send's outcome, told from the event loop.
    void tellAnswered(uint64_t id) {
        auto found = calls_.find(id);
        if (found == calls_.end() || !found->second.done || !found->second.answered) {
            return;  // forgotten by its caller meanwhile
        }
        const std::function<void(const IpcSendResult&)> answered =
            std::move(found->second.answered);
        const IpcSendResult result{found->second.status, found->second.result};
        Call ended = found->second;
        calls_.erase(found);
        answered(result);
        // The sends it held are served only now, after its caller has seen the outcome.
        endHold(id, ended);
    }

    // A peer's post, handed to its window in the order it came (also after the peer closed its
    // end, as a post already queued would be).
    void deliverPost(uint64_t serial) {
        auto found = posts_.find(serial);
        if (found == posts_.end() || found->second.empty()) {
            return;
        }
        const Frame frame = found->second.front();
        found->second.pop_front();
        if (found->second.empty()) {
            posts_.erase(found);
        }
        const auto window = static_cast<WindowHandle>(frame.window);
        if (!queue_.isWindow(window)) {
            return;
        }
        try {
            queue_.send(window, frame.message, static_cast<WParam>(frame.wParam),
                        static_cast<LParam>(frame.lParam));
        } catch (const std::exception& e) {
            log("handler of message " + std::to_string(frame.message) + " threw: " + e.what());
        } catch (...) {
            log("handler of message " + std::to_string(frame.message) + " threw");
        }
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
                finish(id, call, IpcSendStatus::Disconnected, 0);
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
        if (!acceptPaused_) {
            fds.push_back({listenFd_, POLLIN, 0});
            serials.push_back(0);
        }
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
    int reserveFd_ = -1;
    bool acceptPaused_ = false;
    std::unique_ptr<QSocketNotifier> listenNotifier_;
    std::map<uint64_t, std::unique_ptr<Connection>> connections_;
    std::map<uint64_t, Call> calls_;
    uint64_t nextSerial_ = 1;
    uint64_t nextCall_ = 1;
    int depth_ = 0;
    int holding_ = 0;  // holding sends under way: incoming sends wait in held_
    std::deque<std::pair<uint64_t, Frame>> held_;
    // Each connection's posts that wait for the UI queue to hand them to their windows.
    std::map<uint64_t, std::deque<Frame>> posts_;
    // (target process, call) of the holding sends under way, innermost last.
    std::vector<std::pair<uint32_t, uint64_t>> holdingCalls_;
    // (target process, call) of the asynchronous holding sends not yet ended.
    std::vector<std::pair<uint32_t, uint64_t>> asyncHolds_;
    // The processes that sends of this thread wait on, innermost last.
    std::vector<uint32_t> waitingOn_;
    // (sending process, call) of the incoming sends being served, innermost last.
    std::vector<std::pair<uint32_t, uint64_t>> serving_;
    // Whether each of them was made from inside the sender's handler of a holding send of ours.
    std::vector<bool> servingWithin_;
    uint64_t refusedTotal_ = 0;
    uint64_t waits_ = 0;  // waits for an answer begun by send and sendToEach
    uint64_t refusalsUnlogged_ = 0;
    int refusalLines_ = 0;
    MessageQueue::Clock::time_point refusalSecond_{};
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

IpcAsyncSend IpcWindowChannel::sendAsync(ProcessWindowHandle target, uint32_t message,
                                         WParam wParam, LParam lParam,
                                         std::function<void(const IpcSendResult&)> answered,
                                         IncomingSends incoming) {
    return impl_->sendAsync(target, message, wParam, lParam, std::move(answered), incoming);
}

void IpcWindowChannel::forgetAsync(uint64_t call) {
    impl_->forget(call);
}

uint64_t IpcWindowChannel::refusalCount() const {
    return impl_->refusedCount();
}

bool IpcWindowChannel::isServingWithinHold() const {
    return impl_->servingWithinHold();
}

uint64_t IpcWindowChannel::waitCount() const {
    return impl_->waitCount();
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
