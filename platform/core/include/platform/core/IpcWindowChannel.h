#pragma once
// Window messages between processes of one user.
//
// Rules
// - A window is named across processes by a 64-bit handle: the process id in the high 32 bits,
//   the local MessageWindow handle in the low 32 (ProcessWindowHandle). It fits the 8-byte
//   handle fields of shared records.
// - Each process opens one channel: a Unix-domain SOCK_SEQPACKET socket named after its process
//   id in the private IPC folder (IpcCommon.h), mode 0600. Connections are made on first use
//   and kept; both ends check with SO_PEERCRED that the other end runs as the same user, and
//   the connecting end that the listener is the process its handle names.
// - post() queues the message for the target window in its process, like PostWindowMessage.
//   send() waits until the target's handler has run there and returns its result, like
//   SendWindowMessage. sendAsync() sends without waiting and hears of the result later from the
//   event loop. A handle of this process is served locally by the same calls.
// - While send() waits it serves the sends that come in from other processes (so two processes
//   that send to each other at once do not lock up), runs no posted records and no timers, and
//   gives up after its time limit. Posts that come in meanwhile wait in the queue.
// - Sends held by a holding send are served once control is back in the event loop (or in a
//   filtered loop's service), never inside the send() that held them: its caller sees the
//   outcome first (and can stop sending to a peer that did not answer) before any of them runs.
// - A send() to a process that a send further up this thread waits on already fails at once as
//   Busy, unless that process is itself waiting on this one (the send being served came from
//   it): a peer that does not answer holds the UI thread for one time limit, never for nested
//   ones.
// - Incoming messages reach the local windows on the UI thread: sends are answered at once from
//   the socket's readiness (a QSocketNotifier in Qt's event loop), inside a waiting send, or
//   inside any other filtered loop of the UI queue (the channel is the queue's loop service
//   hook while it is open), so a process waiting in a synchronous request still answers;
//   posts go through the UI queue, at most kMaxQueuedPostsPerConnection of one connection at a
//   time: past that its posts are refused (a peer that floods posts cannot fill the UI queue).
// - When a peer process's last connection closes, every send waiting on it ends as
//   Disconnected and, once control is back in the event loop (never inside a waiting send),
//   the process-closed listeners are told its process id, so that lists of its windows drop
//   them. A message to a window of a process that has no channel fails at once.
// - Every frame read from a socket has the one fixed size of the protocol; a shorter, longer or
//   unknown frame is refused. Refusals are logged at most ten a second; the rest are counted
//   and reported in one line.
// UI thread only, after the QCoreApplication exists.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/IpcCommon.h"
#include "platform/core/ListenerList.h"
#include "platform/core/MessageQueue.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace platform {

using ProcessWindowHandle = uint64_t;

constexpr ProcessWindowHandle MakeProcessWindowHandle(uint32_t processId, WindowHandle local) {
    return (static_cast<uint64_t>(processId) << 32) | (static_cast<uint64_t>(local) & 0xffffffffu);
}
constexpr uint32_t ProcessOfWindow(ProcessWindowHandle window) {
    return static_cast<uint32_t>(window >> 32);
}
constexpr WindowHandle LocalWindowOf(ProcessWindowHandle window) {
    return static_cast<WindowHandle>(window & 0xffffffffu);
}

enum class IpcSendStatus {
    Answered,       // the handler ran; result holds what it returned
    NoSuchWindow,   // the target process has no such window
    NoSuchProcess,  // no channel answers for the target's process
    TimedOut,       // no answer within the time limit (the handler may still run later)
    Disconnected,   // the target's process closed its end while the send waited
    Busy,           // the target does not read (its socket is full) or sends nest too deeply
    Refused,        // not called on the UI thread
};

enum class IncomingSends { Serve, Hold };

struct IpcSendResult {
    IpcSendStatus status = IpcSendStatus::Refused;
    MessageResult result = 0;
};

// What sendAsync did: Answered when the frame went out (call names it); otherwise the send
// failed at once with that status, and nothing will be told.
struct IpcAsyncSend {
    IpcSendStatus status = IpcSendStatus::Refused;
    uint64_t call = 0;
};

enum class IpcPostStatus {
    Posted,         // handed to the target's process (which drops it when the window is gone)
    InvalidWindow,  // a window of this process that does not exist
    NoSuchProcess,
    Busy,  // the target does not read (its socket is full)
    Refused,
};

class IpcProcessListener {
public:
    virtual ~IpcProcessListener() = default;
    virtual void onProcessClosed(uint32_t processId) = 0;
};

class IpcWindowChannel {
public:
    // Opens this process's channel. Null with *error filled when the folder or the socket cannot
    // be made, or when the process has a channel already (AlreadyExists).
    static std::unique_ptr<IpcWindowChannel> Open(IpcError* error,
                                                  MessageQueue& queue = MessageQueue::ui());
    // Closes every connection (sends waiting elsewhere on this process end as Disconnected) and
    // removes the socket.
    ~IpcWindowChannel();
    IpcWindowChannel(const IpcWindowChannel&) = delete;
    IpcWindowChannel& operator=(const IpcWindowChannel&) = delete;

    uint32_t processId() const;
    // The cross-process handle of a window of this process.
    ProcessWindowHandle handleOf(WindowHandle local) const;
    // The socket's path, for diagnostics.
    const std::string& socketPath() const;

    // A time limit above a day counts as a day. With IncomingSends::Hold the sends that other
    // processes make meanwhile are not served while this one waits but right after it (in
    // arrival order), so the target reads what this process prepared for it (a shared area)
    // before a handler here can change it. The sends that the target itself makes from inside
    // its handler of this send are still served at once (it has read what was prepared for it,
    // and it would otherwise wait out this send's time limit).
    IpcSendResult send(ProcessWindowHandle target, uint32_t message, WParam wParam, LParam lParam,
                       std::chrono::milliseconds timeLimit,
                       IncomingSends incoming = IncomingSends::Serve);
    // Sends the message to every target at once and waits, within one time limit, until each
    // has answered: the results in the order of the targets. The targets' handlers run side by
    // side (a window of this process is served after the other processes' frames are out), so
    // the wait is about the slowest target's, not the sum of all; every handler has run (or
    // failed) when it returns. Serves incoming sends while it waits, like send().
    std::vector<IpcSendResult> sendToEach(const std::vector<ProcessWindowHandle>& targets,
                                          uint32_t message, WParam wParam, LParam lParam,
                                          std::chrono::milliseconds timeLimit);
    IpcPostStatus post(ProcessWindowHandle target, uint32_t message, WParam wParam, LParam lParam);
    // Sends without waiting. answered runs later, on the UI thread from the event loop (never
    // inside this call or inside a waiting send), with the handler's result, or with
    // NoSuchWindow, Busy or Disconnected; there is no time limit: the caller keeps its own and
    // calls forgetAsync to stop listening. A window of this process is served inside the call.
    // With IncomingSends::Hold the sends that other processes make are held, as a holding
    // send() holds them, until the call is answered or forgotten, and are then served from the
    // event loop; the UI thread does not wait meanwhile.
    IpcAsyncSend sendAsync(ProcessWindowHandle target, uint32_t message, WParam wParam,
                           LParam lParam, std::function<void(const IpcSendResult&)> answered,
                           IncomingSends incoming = IncomingSends::Serve);
    // answered of the call will not run (nothing when it ran already); a holding call stops
    // holding.
    void forgetAsync(uint64_t call);

    // Told, on the UI thread from the event loop, the id of a process whose last connection
    // closed. The listener is not owned; the registration removes it.
    [[nodiscard]] ListenerList<IpcProcessListener>::Registration addProcessClosedListener(
        IpcProcessListener* listener);

    // Where refused frames and connections are reported; the default writes to standard error.
    void setLogSink(std::function<void(std::string_view line)> sink);

    // Number of open connections, for tests and diagnostics.
    std::size_t connectionCount() const;
    // True while the innermost send being served was made by its sender from inside its
    // handler of a holding send of this process (it has read what that send prepared for it).
    bool isServingWithinHold() const;
    // Frames, posts and connections refused since the channel opened, logged or not.
    uint64_t refusalCount() const;
    // Waits for an answer that send and sendToEach began since the channel opened (a send to a
    // window of this process or one that could not be written waits for nothing), for tests and
    // diagnostics: code that must never make the UI thread wait on a peer leaves it unchanged.
    uint64_t waitCount() const;

    // Posts of one connection that wait for the UI queue at most.
    static constexpr std::size_t kMaxQueuedPostsPerConnection = 256;

    // Sends served inside one another (each waiting send may serve one that sends again)
    // beyond which an incoming send is answered Busy.
    static constexpr int kMaxNestedSends = 16;

    // Open connections of all peers together, and of one peer process; a connection past either
    // is closed as soon as it is accepted (a process that opens connections without end holds
    // a few descriptors, never all of them). When the process has no descriptor left, accepting
    // pauses a moment (one waiting connection is taken and closed with a descriptor kept in
    // reserve) instead of spinning on the ready listener.
    static constexpr std::size_t kMaxConnections = 64;
    static constexpr std::size_t kMaxConnectionsPerProcess = 8;

    // Incoming sends held while holding sends wait, of every peer together; past that an
    // incoming send is answered Busy at once (a peer that floods sends cannot grow the queue).
    static constexpr std::size_t kMaxHeldSends = 256;

    class Impl;

private:
    explicit IpcWindowChannel(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform

#pragma GCC visibility pop
